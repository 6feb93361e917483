#pragma once

#include <QDialog>

#include <string>
#include <string_view>
#include <vector>

#include "distribute/LicenseSet.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace pld {

class CAppDef;
class CAssistantApp;

// The licence counts per server of the selected definitions: a drop-down of the definitions,
// a row per server of the chosen one with its count, location and path, and the total. The
// counts are edited in copies (one set per definition); the caller applies them after OK.
class CLicensesDlg : public QDialog {
    Q_OBJECT
public:
    enum Column { kCountColumn = 0, kLocationColumn = 1, kServerColumn = 2 };

    CLicensesDlg(QWidget* parent, CAssistantApp& app, std::string_view caption, CAppDef* record);
    ~CLicensesDlg() override;

    // One per selected definition, in collection order; the edits made so far.
    const std::vector<CLicenseSet>& Sets() const { return m_aSets; }
    // The definition shown last.
    const std::string& CurrentName() const { return m_strCurrentName; }

    // Starts editing the selected row's count, as Edit does.
    void EditSelectedCount();
    // The end of an edit of a row's count; false when the text is refused.
    bool EndCountEdit(int row, const QString& text);

    QComboBox* ApplicationCombo() const { return m_applicationCombo; }
    QTreeWidget* LicenseList() const { return m_licenseList; }
    QLabel* TotalLabel() const { return m_totalLabel; }
    QPushButton* EditButton() const { return m_editButton; }
    QPushButton* OkButton() const { return m_okButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CountDelegate;

    void OnApplicationChanged(int index);
    void FillRows();
    void ShowTotal();
    void SizeColumns();
    CLicenseSet* CurrentSet();

    CAssistantApp& m_app;
    std::vector<CLicenseSet> m_aSets;
    std::string m_strCurrentName;
    std::vector<LicenseRow> m_aRows;
    QGroupBox* m_applicationBox;
    QComboBox* m_applicationCombo;
    QTreeWidget* m_licenseList;
    QLabel* m_totalLabel;
    QPushButton* m_editButton;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    CountDelegate* m_pCountDelegate;
};

} // namespace pld
