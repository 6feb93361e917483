#include "ui/DirectoryPicker.h"

#include <QDir>
#include <QFileDialog>

#include "ui/CSelectLocationDlg.h"
#include "ui/QtText.h"

namespace pld {

namespace {

constexpr int kOldStyleSystemVersion = 3;

// The folder chooser, titled as the caller asks: the folder as PickedPath gives it. Never a
// trailing separator, except for "/" itself.
std::string ChooseFolder(QWidget* owner, std::string_view title, const DriveTable& drives)
{
    const QString current = QDir::currentPath();
    QFileDialog chooser(owner, ToQString(title));
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    const bool picked = chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty();
    QDir::setCurrent(current);
    if (!picked)
        return {};
    return PickedPath(drives, chooser.selectedFiles().front());
}

} // namespace

std::string PickedPath(const DriveTable& drives, const QString& hostPath)
{
    const QString path = QDir::cleanPath(hostPath);
    if (const std::optional<DrivePlace> place = FindDrivePlace(drives, path.toStdString())) {
        if (std::string form = DriveForm(*place); !form.empty())
            return form;
    }
    return FromQString(path).value_or(std::string());
}

std::string PickDirectory(QWidget* owner, std::string_view title, int osMajorVersion, const DriveTable& drives)
{
    if (osMajorVersion != kOldStyleSystemVersion)
        return ChooseFolder(owner, title, drives);
    // The old-style dialog has its own caption.
    CSelectLocationDlg dialog(owner, drives);
    return dialog.exec() == QDialog::Accepted ? dialog.GetFolder() : std::string();
}

} // namespace pld
