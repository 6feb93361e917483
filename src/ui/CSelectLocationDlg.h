#pragma once

#include <QDialog>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/DriveTable.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pld {

// A folder on a drive of the drive table: the letter and the host names of the folders below
// the drive's root, outermost first.
struct DrivePlace {
    char letter = 'A';
    std::vector<std::string> folders;
};

// The drive that holds a host folder: of the drives whose host folder is it or one of its
// parents, the one whose host folder lies deepest (then the lower letter). Nothing when no
// drive holds it.
std::optional<DrivePlace> FindDrivePlace(const DriveTable& drives, const std::filesystem::path& hostFolder);
// "F:" for a drive's root, "F:\APPS\BIN" below it, in the core's Windows-1252 text; "" when a
// folder name has no place in it.
std::string DriveForm(const DrivePlace& place);

// The "Select Location" dialog of the old style: a list of the folders of the place shown
// (the path down to it, then its subfolders), the place itself, and the drives of the drive
// table. A double click, or OK or Enter on another folder of the list, opens that folder; OK
// on the folder shown chooses it. It opens where the process's current directory lies when a
// drive holds it, else at the root of the first drive, and leaves the current directory as
// it was.
class CSelectLocationDlg : public QDialog {
    Q_OBJECT
public:
    CSelectLocationDlg(QWidget* owner, const DriveTable& drives);
    ~CSelectLocationDlg() override;

    // After OK: the folder chosen in drive form, never with a trailing backslash ("F:" for a
    // drive's root); "" otherwise.
    std::string GetFolder() const { return m_strFolder; }

    QComboBox* DriveCombo() const { return m_driveCombo; }
    QTreeWidget* DirectoryList() const { return m_directoryList; }
    QLabel* CurrentDirectoryLabel() const { return m_currentDirectory; }
    QPushButton* OkButton() const { return m_okButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }

public slots:
    void accept() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Show(const DrivePlace& place);
    // Opens the folder of a list entry.
    void Open(const QTreeWidgetItem* item);
    void RestoreCurrentDirectory();

    DriveTable m_drives;
    // The process's current directory when the dialog was made.
    std::filesystem::path m_startDirectory;
    std::optional<DrivePlace> m_place;
    std::string m_strFolder;
    bool m_firstShow = true;

    QLabel* m_currentDirectory;
    QTreeWidget* m_directoryList;
    QComboBox* m_driveCombo;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
};

} // namespace pld
