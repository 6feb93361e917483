#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/DriveTable.h"
#include "ui/PropertyPage.h"
#include "wizard/ProgramEnd.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace pld {

class CAssistantApp;
class CServerGroup;
class CServerGroupList;
struct WizardState;

// The third page: the server group that receives the definitions. Groups are created,
// renamed and deleted and their servers added and removed in the application's list; every
// change marks the wizard modified so that Cancel asks whether to save the groups. Running
// out of memory while adding a server ends the program.
class CPgSelectServer : public PropertyPage {
    Q_OBJECT
public:
    // `drives` name the folders that Add picks and relate the two forms of a server path.
    CPgSelectServer(CAssistantApp& app, WizardState& state, DriveTable drives = DriveTable::FromEnvironment(),
                    ProgramEnd endProgram = EndProgramAtOnce);

    QComboBox* GroupCombo() const { return m_groups; }
    QListWidget* ServerList() const { return m_servers; }
    QPushButton* NewButton() const { return m_new; }
    QPushButton* RenameButton() const { return m_rename; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* ClearButton() const { return m_clear; }
    // The group whose servers the list shows.
    CServerGroup* ShownGroup() const { return m_pGroup; }

    bool OnSetActive() override;
    int OnWizardNext() override;

protected:
    void OnInitDialog() override;

private:
    void RefreshServerList();
    void OnAdd();
    void AddServer();
    void OnRemove();
    void OnClearList();
    void OnNew();
    void OnRename();
    void OnDelete();
    // A name that the group naming rules accept, asked for until one is or the user cancels.
    std::optional<std::string> AskGroupName(std::string_view caption, std::string_view prompt,
                                            std::string_view initial);
    void SetModified();

    CAssistantApp& m_app;
    WizardState& m_state;
    const DriveTable m_drives;
    const ProgramEnd m_endProgram;
    CServerGroupList& m_groupList;
    CServerGroup* m_pGroup = nullptr;
    QComboBox* m_groups;
    QPushButton* m_new;
    QPushButton* m_rename;
    QPushButton* m_delete;
    QListWidget* m_servers;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_clear;
};

} // namespace pld
