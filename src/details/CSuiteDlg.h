#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <string_view>

#include "details/CostAndReminderFields.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace pld {

class CAppDef;
class CAppDefList;
class CAssistantApp;
class CNumericEdit;
class DataExchange;

// The Define Suite dialog: a suite's name, its two to twenty components chosen among the
// selected definitions of the run, queuing, costs and inactive reminders. It edits copies and
// writes them to the record only when OK passes; a new suite gets its code and the licence
// entries of the selected server group then. Display-only when the definitions come from an
// existing server or after SetReadOnly.
class CSuiteDlg : public QDialog {
    Q_OBJECT
public:
    // `definitions` is the run's collection, from which the components are chosen;
    // `existing` is 1 when `record` is a suite already defined, 0 for a new one.
    CSuiteDlg(QWidget* parent, CAssistantApp& app, CAppDefList& definitions, std::string_view caption,
              CAppDef* record, int existing);

    // For "View suite details": nothing can be changed.
    void SetReadOnly() { m_bReadOnly = 1; }

    QLineEdit* NameEdit() const { return m_nameEdit; }
    QCheckBox* QueuingBox() const { return m_queuingBox; }
    QListWidget* StandAloneList() const { return m_standAloneList; }
    QListWidget* SuiteList() const { return m_suiteList; }
    QPushButton* AddButton() const { return m_addButton; }
    QPushButton* RemoveButton() const { return m_removeButton; }
    CNumericEdit* AccessCostEdit() const { return m_costs.accessCost; }
    CNumericEdit* TimeCostEdit() const { return m_costs.timeCost; }
    QComboBox* UnitCombo() const { return m_costs.unit; }
    CReminderSpin* InitialSpin() const { return m_reminders.initial; }
    CReminderSpin* SubsequentSpin() const { return m_reminders.subsequent; }
    CReminderSpin* ResetSpin() const { return m_reminders.reset; }
    QPushButton* OkButton() const { return m_okButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void OnInitDialog();
    void DoDataExchange(DataExchange& exchange);
    bool UpdateData(bool save);
    // Neither read-only nor showing an existing server's definitions.
    bool Editable() const;
    void OnAdd();
    void OnRemove();
    void OnNameChanged();
    void UpdateOkButton();
    // Selects the name's character at `index` and gives the field the focus, after the warning.
    void WarnOfCharacter(int index);

    CAssistantApp& m_app;
    CAppDefList& m_definitions;

    CostFields m_costs;
    ReminderFields m_reminders;
    QListWidget* m_suiteList = nullptr;
    QListWidget* m_standAloneList = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QCheckBox* m_queuingBox = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

    int m_nInitial = 30;
    int m_nReset = 5;
    int m_nSubsequent = 10;
    int m_bQueuing = 0;
    std::string m_strSuiteName;
    std::string m_strUnitText;
    std::string m_strCurrencyLabel1;
    std::string m_strCurrencyLabel2;
    int m_bReadOnly = 0;
    int m_bExisting = 0;
    std::string m_strCaption;
    CAppDef* m_pRecord;
    std::uint32_t m_nTimeCost = 0;
    std::uint32_t m_nAccessCost = 0;
    bool m_initialised = false;
};

} // namespace pld
