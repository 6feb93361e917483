#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/PropertyPage.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;

namespace pld {

class CAppDef;
class CAssistantApp;
class WizardDefinitionSources;
struct WizardState;

// The fourth page: the definitions of the chosen source in a check list, the ones to
// distribute checked, within what the fullest server of the group can still take. Loading
// runs off the user-interface thread, which shows meanwhile how far it has come; the sheet
// cannot be cancelled until the load is done: Cancel is disabled, and a close from the
// window's frame waits until then.
class CPgChooseApps : public PropertyPage {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Choose Applications to Monitor";

    CPgChooseApps(CAssistantApp& app, WizardState& state, QWidget* parent = nullptr);

    bool OnSetActive() override;
    int OnWizardNext() override;

    // The list is rebuilt on the next activation (the configure page sets it).
    int m_bRefill = 0;
    // The next auto-discovered load reads the logs.
    int m_bRefreshLogs = 0;
    // M: the largest Applications count of the group's servers.
    int m_nServerApps = 0;
    // The suite whose check box changed last, and its member codes.
    CAppDef* m_pSuite = nullptr;
    std::array<std::string, 20> m_astrSuiteMembers;

    QListWidget* AppList() const { return m_lstApps; }
    QPushButton* SelectAllButton() const { return m_btnSelectAll; }
    QPushButton* UnselectAllButton() const { return m_btnUnselectAll; }
    QPushButton* FilterButton() const { return m_btnFilter; }
    QPushButton* RefreshButton() const { return m_btnRefresh; }
    QLabel* ProgressLabel() const { return m_progressLabel; }
    QProgressBar* ProgressBar() const { return m_progressBar; }
    // Lines of logs read by the load under way (or the last one).
    int LinesRead() const;

protected:
    void OnInitDialog() override;
    virtual void OnCheckChange(QListWidgetItem* item);
    // Keeps the sheet open while a load runs.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSelectAll();
    void OnUnselectAll();
    void OnRefreshOrBrowse();
    void OnFilter();
    void BrowseForProgram();
    void LoadDefinitions();
    void FillList();
    void UpdateControls();
    int CountChecked() const;
    std::vector<std::string> ListedNames() const;
    const std::vector<std::string>& Servers() const;
    int Limit() const;
    void SetLoading(bool loading);
    void ShowLoadProgress();

    CAssistantApp& m_app;
    WizardState& m_state;
    QGroupBox* m_group = nullptr;
    QListWidget* m_lstApps = nullptr;
    QPushButton* m_btnSelectAll = nullptr;
    QPushButton* m_btnUnselectAll = nullptr;
    QPushButton* m_btnFilter = nullptr;
    QPushButton* m_btnRefresh = nullptr;
    QLabel* m_progressLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    // The sources of the collection when this page gave them to it.
    WizardDefinitionSources* m_pSources = nullptr;
    std::vector<std::string> m_astrServers;
    bool m_bFilling = false;
    // The sheet was asked to close while a load ran.
    bool m_bCloseAsked = false;
};

} // namespace pld
