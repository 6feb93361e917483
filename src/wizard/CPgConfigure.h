#pragma once

#include <string>
#include <vector>

#include "ui/PropertyPage.h"

class QGroupBox;
class QListWidget;
class QPushButton;

namespace pld {

class CAppDef;
class CAssistantApp;
struct WizardState;

// The fifth page: the definitions selected for distribution, their details, licences,
// new suites and new names. Back discards the suites defined here; Next warns about
// definitions without licences.
class CPgConfigure : public PropertyPage {
    Q_OBJECT
public:
    CPgConfigure(CAssistantApp& app, WizardState& state, QWidget* parent = nullptr);

    bool OnSetActive() override;
    int OnWizardBack() override;
    int OnWizardNext() override;

    QListWidget* ApplicationList() const { return m_applicationList; }
    QPushButton* DetailsButton() const { return m_detailsButton; }
    QPushButton* LicensesButton() const { return m_licensesButton; }
    QPushButton* NewSuiteButton() const { return m_newSuiteButton; }
    QPushButton* RenameButton() const { return m_renameButton; }

    // The names of the suites defined here since the page was last reached from the previous one.
    const std::vector<std::string>& NewSuites() const { return m_astrNewSuites; }
    int NamesChanged() const { return m_bNamesChanged; }

    void OnDetails();
    void OnLicenses();
    void OnNewSuite();
    void OnRename();

private:
    void FillList();
    // The definition whose name is the selected list text, or null.
    CAppDef* PickedRecord();
    void SelectByName(const std::string& name);

    CAssistantApp& m_app;
    WizardState& m_state;
    CAppDef* m_pCurrentRecord = nullptr;
    int m_bNamesChanged = 0;
    std::vector<std::string> m_astrNewSuites;

    QGroupBox* m_applicationBox;
    QListWidget* m_applicationList;
    QPushButton* m_detailsButton;
    QPushButton* m_licensesButton;
    QPushButton* m_newSuiteButton;
    QPushButton* m_renameButton;
};

} // namespace pld
