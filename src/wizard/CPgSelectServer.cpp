/*
 * Lets the user pick a server group, edit its servers, and create, rename or delete groups, all in
 * the application's server group list, which this page holds by reference. Each activation refills
 * the drop-down list, adjusts the first group's servers for the source method, and selects the
 * group the last choice names. Choosing a group refills the server list, and m_pGroup follows the
 * current group. Every change marks the shared wizard state modified. Next requires a current
 * group and at least one listed server, records the group as selected, and shows the warnings
 * about its servers.
 */
#include "wizard/CPgSelectServer.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

#include "StringTable.h"
#include "app/CAssistantApp.h"
#include "app/CServerGroupList.h"
#include "app/GroupNames.h"
#include "app/GroupServerWarnings.h"
#include "app/ServerPathIdentity.h"
#include "app/ServerValidation.h"
#include "platform/PathResolver.h"
#include "platform/Prompts.h"
#include "platform/Text.h"
#include "ui/DirectoryPicker.h"
#include "ui/QtText.h"
#include "wizard/CNameDlg.h"
#include "wizard/WizardState.h"

namespace pld {

namespace {

constexpr int kExistingServerMethod = 3;

// The form in which the list shows a server: the short form when the system has one.
std::string ShownForm(const std::string& server)
{
    // An empty short form means there is none, and the full path is shown instead.
    std::string shortForm = ShortPathName(server);
    return shortForm.empty() ? server : shortForm;
}

} // namespace

CPgSelectServer::CPgSelectServer(CAssistantApp& app, WizardState& state, DriveTable drives, ProgramEnd endProgram)
    : PropertyPage(app.GetPlatform().prompts, "Select Server Group"),
      m_app(app),
      m_state(state),
      m_drives(std::move(drives)),
      m_endProgram(std::move(endProgram)),
      m_groupList(app.m_ServerGroups),
      m_groups(new QComboBox(this)),
      m_new(new QPushButton(this)),
      m_rename(new QPushButton(this)),
      m_delete(new QPushButton(this)),
      m_servers(new QListWidget(this)),
      m_add(new QPushButton(this)),
      m_remove(new QPushButton(this)),
      m_clear(new QPushButton(this))
{
    auto* groupLabel = new QLabel(ToQString(LoadString(ids::kGroupComboLabel)), this);
    groupLabel->setBuddy(m_groups);
    auto* serversLabel = new QLabel(ToQString(LoadString(ids::kIncludedServersLabel)), this);
    serversLabel->setBuddy(m_servers);
    m_new->setText(ToQString(LoadString(ids::kGroupNewButton)));
    m_rename->setText(ToQString(LoadString(ids::kGroupRenameButton)));
    m_delete->setText(ToQString(LoadString(ids::kGroupDeleteButton)));
    m_add->setText(ToQString(LoadString(ids::kServerAddButton)));
    m_remove->setText(ToQString(LoadString(ids::kServerRemoveButton)));
    m_clear->setText(ToQString(LoadString(ids::kServerClearButton)));
    m_groups->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The drop-down list is at least wide enough for 24 characters.
    m_groups->setMinimumContentsLength(24);
    // Extended selection, so that Remove can take away several servers at once.
    m_servers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_servers->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Label, drop-down list and its buttons; label, server list and its buttons beside it.
    auto* layout = new QGridLayout(this);
    // Row 0 holds the group label, row 1 the drop-down list and the group buttons, row 2 a gap,
    // row 3 the server label, and row 4 the server list and its buttons. Column 0 and row 4 take
    // any extra space.
    layout->addWidget(groupLabel, 0, 0, 1, 2);
    layout->addWidget(m_groups, 1, 0);
    auto* groupButtons = new QHBoxLayout;
    for (QPushButton* button : {m_new, m_rename, m_delete})
        groupButtons->addWidget(button);
    layout->addLayout(groupButtons, 1, 1);
    layout->addItem(new QSpacerItem(0, layout->spacing()), 2, 0);
    layout->addWidget(serversLabel, 3, 0, 1, 2);
    layout->addWidget(m_servers, 4, 0);
    auto* serverButtons = new QVBoxLayout;
    for (QPushButton* button : {m_add, m_remove, m_clear})
        serverButtons->addWidget(button);
    serverButtons->addStretch(1);
    layout->addLayout(serverButtons, 4, 1);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(4, 1);

    setTabOrder(m_groups, m_new);
    setTabOrder(m_new, m_rename);
    setTabOrder(m_rename, m_delete);
    setTabOrder(m_delete, m_servers);
    setTabOrder(m_servers, m_add);
    setTabOrder(m_add, m_remove);
    setTabOrder(m_remove, m_clear);

    // Refilling follows every change of the current group. OnSetActive, OnRename and OnDelete
    // block this signal and refill themselves where they need to.
    connect(m_groups, &QComboBox::currentIndexChanged, this, &CPgSelectServer::RefreshServerList);
    connect(m_add, &QPushButton::clicked, this, &CPgSelectServer::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &CPgSelectServer::OnRemove);
    connect(m_clear, &QPushButton::clicked, this, &CPgSelectServer::OnClearList);
    connect(m_new, &QPushButton::clicked, this, &CPgSelectServer::OnNew);
    connect(m_rename, &QPushButton::clicked, this, &CPgSelectServer::OnRename);
    connect(m_delete, &QPushButton::clicked, this, &CPgSelectServer::OnDelete);
}

void CPgSelectServer::OnInitDialog()
{
    PropertyPage::OnInitDialog();
}

bool CPgSelectServer::OnSetActive()
{
    // The base class's result is not used; the page always reports true.
    PropertyPage::OnSetActive();
    // No server was ever named, so nothing was loaded: the run's own group is still there.
    if (m_groupList.Groups().empty())
        m_groupList.Add(CServerGroupList::kTemporaryGroupName);
    // Blocked until the function returns, so neither adding the items nor the setCurrentIndex
    // below refreshes the server list. The explicit RefreshServerList call at the end does it
    // once.
    const QSignalBlocker blocker(m_groups);
    m_groups->clear();
    for (const auto& group : m_groupList.Groups()) {
        // Groups with an empty name are not listed, so an index in the drop-down list need not
        // match the group's position in the list.
        if (!group->m_strName.empty())
            m_groups->addItem(ToQString(group->m_strName));
    }
    // The first group is the one adjusted below.
    m_pGroup = m_groupList.Groups().empty() ? nullptr : m_groupList.Groups().front().get();

    if (m_pGroup) {
        auto& temporary = m_pGroup->m_astrServers;
        const std::string& current = m_app.m_strCurrentServer;
        // For an existing-server source, the first entry equal to the current server, ignoring
        // case, is taken out of the first group. Otherwise, when that group is the only one, has
        // no servers yet and a current server exists, the current server becomes its single
        // server.
        if (m_app.m_nSourceMethod == kExistingServerMethod) {
            // The source server keeps its own definitions.
            const auto found = std::find_if(temporary.begin(), temporary.end(),
                                            [&](const std::string& s) { return EqualsIgnoreCase(s, current); });
            if (found != temporary.end())
                temporary.erase(found);
        } else if (m_groupList.Groups().size() == 1 && temporary.empty() && !current.empty()) {
            temporary.push_back(PickedServerPath(current));
        }
    }

    // Index 0 is the default, or -1 when the list is empty. When a last group is remembered, the
    // first entry that begins with that name, ignoring case, is chosen. With no such entry the
    // index is -1 and no group is current. Example: "Sales" picks "Sales East" at index 1 if it
    // comes before any "Sales" entry.
    int selected = m_groups->count() > 0 ? 0 : -1;
    if (const std::string& last = m_app.m_strLastSelectedGroup; !last.empty()) {
        selected = -1;
        for (int i = 0; i < m_groups->count() && selected < 0; ++i) {
            const std::string entry = FromQString(m_groups->itemText(i)).value_or(std::string());
            if (entry.size() >= last.size() && EqualsIgnoreCase(std::string_view(entry).substr(0, last.size()), last))
                selected = i;
        }
    }
    m_groups->setCurrentIndex(selected);
    RefreshServerList();
    return true;
}

void CPgSelectServer::RefreshServerList()
{
    m_servers->clear();
    const int selected = m_groups->currentIndex();
    // "<Temporary Group>" can be neither renamed nor deleted; nor can no group at all.
    m_delete->setEnabled(selected > 0);
    m_rename->setEnabled(selected > 0);
    if (selected < 0)
        return;
    // When no group has the current text, m_pGroup keeps its old group and the server list stays
    // empty.
    CServerGroup* group = m_groupList.Find(FromQString(m_groups->currentText()).value_or(std::string()));
    if (!group)
        return;
    m_pGroup = group;
    for (const std::string& server : group->m_astrServers)
        m_servers->addItem(ToQString(ShownForm(server)));
}

void CPgSelectServer::SetModified()
{
    m_state.m_bModified = 1;
}

void CPgSelectServer::OnAdd()
{
    // If adding runs out of memory, the user is told and the program is ended through the callback
    // it was given.
    try {
        AddServer();
    } catch (const std::bad_alloc&) {
        try {
            GetPrompts().Tell("Insufficient resources - shutting down the program!", PromptIcon::Stop);
        } catch (const std::bad_alloc&) {
            // Too little memory even for the message: the program ends all the same.
        }
        m_endProgram();
    }
}

void CPgSelectServer::AddServer()
{
    if (!m_pGroup)
        return;
    // The picked directory is normalised; a cancelled picker gives an empty path and nothing is
    // added.
    const std::string path = PickedServerPath(
        PickDirectory(this, LoadString(ids::kSelectServerTitle), m_app.m_nOSMajorVersion, m_drives));
    if (path.empty())
        return;
    Platform& platform = m_app.GetPlatform();
    // A path that fails ValidateServer is not added.
    if (!ValidateServer(platform, path))
        return;
    std::vector<std::string> listed;
    for (int i = 0; i < m_servers->count(); ++i)
        listed.push_back(FromQString(m_servers->item(i)->text()).value_or(std::string()));
    // The duplicate check goes against the texts as listed, with the drive table at hand for
    // comparing paths.
    if (AlreadyInList(platform, m_drives, path, listed))
        return;
    // The same stored form goes both into the list and into the group, so the two stay alike.
    const std::string stored = StoredServerPath(path);
    m_servers->addItem(ToQString(stored));
    m_pGroup->m_astrServers.push_back(stored);
    SetModified();
}

void CPgSelectServer::OnRemove()
{
    if (!m_pGroup)
        return;
    bool removed = false;
    // Rows are visited from the last one back, so removing a row never shifts a row still to be
    // checked. For each selected item, only the first group entry equal to its text is erased.
    for (int row = m_servers->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = m_servers->item(row);
        if (!item->isSelected())
            continue;
        auto& servers = m_pGroup->m_astrServers;
        const std::string text = FromQString(item->text()).value_or(std::string());
        if (const auto found = std::find(servers.begin(), servers.end(), text); found != servers.end())
            servers.erase(found);
        // takeItem gives up the list's ownership, so the item must be deleted here.
        delete m_servers->takeItem(row);
        removed = true;
    }
    if (removed)
        SetModified();
}

void CPgSelectServer::OnClearList()
{
    // An empty list, or anything but OK, leaves both the list and the group as they were.
    if (m_servers->count() == 0 ||
        GetPrompts().Show(LoadString(ids::kClearListQuestion), PromptIcon::Question, PromptButtons::OkCancel) !=
            PromptAnswer::Ok)
        return;
    m_servers->clear();
    if (m_pGroup)
        m_pGroup->m_astrServers.clear();
    SetModified();
}

std::optional<std::string> CPgSelectServer::AskGroupName(std::string_view caption, std::string_view prompt,
                                                         std::string_view initial)
{
    // One dialog for all the attempts, so that a refused name is shown again for correction.
    CNameDlg dialog(this, GetPrompts(), initial);
    dialog.SetCaption(caption);
    dialog.SetPrompt(prompt);
    for (;;) {
        // Cancel gives no name.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // A group keeping its name is no clash with itself.
        if (!initial.empty() && dialog.m_strName == initial)
            return dialog.m_strName;
        // A name AcceptGroupName refuses keeps the loop going, and the same dialog opens again.
        if (AcceptGroupName(GetPrompts(), dialog.m_strName, m_groupList))
            return dialog.m_strName;
    }
}

void CPgSelectServer::OnNew()
{
    // There is no initial name, so every name entered goes through AcceptGroupName.
    const std::optional<std::string> name = AskGroupName({}, {}, {});
    if (!name)
        return;
    CServerGroup* group = m_groupList.Add(*name);
    if (!group)
        return; // out of memory, and the user has been told
    // The new group becomes the remembered choice and the current item, and its empty server list
    // is shown.
    m_app.m_strLastSelectedGroup = *name;
    m_groups->addItem(ToQString(*name));
    m_groups->setCurrentIndex(m_groups->count() - 1);
    RefreshServerList();
    SetModified();
}

void CPgSelectServer::OnRename()
{
    const int selected = m_groups->currentIndex();
    // The temporary group at index 0, or no group at all, cannot be renamed.
    if (selected <= 0 || !m_pGroup)
        return;
    const std::string oldName = m_pGroup->m_strName;
    const std::optional<std::string> name =
        AskGroupName(LoadString(ids::kRenameGroupCaption), LoadString(ids::kRenameGroupPrompt), oldName);
    // Cancel, or keeping the same name, changes nothing.
    if (!name || *name == oldName)
        return;
    // The group is looked up again by its old name rather than trusted through m_pGroup.
    CServerGroup* group = m_groupList.Find(oldName);
    if (!group)
        return;
    group->m_strName = *name;
    // The group chosen last is stored by name.
    if (m_app.m_strLastSelectedGroup == oldName)
        m_app.m_strLastSelectedGroup = *name;
    const QSignalBlocker blocker(m_groups);
    // Only the shown text changes. The group and its server list stay as they are, so no refill is
    // needed.
    m_groups->setItemText(selected, ToQString(*name));
    SetModified();
}

void CPgSelectServer::OnDelete()
{
    const int selected = m_groups->currentIndex();
    if (selected <= 0)
        return;
    const std::string name = FromQString(m_groups->currentText()).value_or(std::string());
    // The group's name is shown in quotes on a line of its own below the question.
    if (GetPrompts().Show(std::string(LoadString(ids::kDeleteGroupQuestion)) + "\n\"" + name + "\"",
                          PromptIcon::Question, PromptButtons::OkCancel) != PromptAnswer::Ok)
        return;
    if (CServerGroup* group = m_groupList.Find(name)) {
        // m_pGroup must not keep pointing at the group being removed, so it moves to the first
        // group. RefreshServerList below then sets it to the new current group.
        if (group == m_pGroup)
            m_pGroup = m_groupList.Groups().front().get();
        m_groupList.Remove(group);
    }
    const QSignalBlocker blocker(m_groups);
    // Example: deleting index 2 out of 3 leaves 2 entries, and min(2, 1) makes index 1 current.
    // Deleting a middle entry keeps the same index, which now holds the following group.
    m_groups->removeItem(selected);
    m_groups->setCurrentIndex(std::min(selected, m_groups->count() - 1));
    RefreshServerList();
    SetModified();
}

int CPgSelectServer::OnWizardNext()
{
    // The check counts the listed servers. Without a current group, or with none listed, the page
    // stays.
    if (m_servers->count() == 0 || !m_pGroup) {
        GetPrompts().Tell(LoadString(ids::kNoIncludedServer), PromptIcon::Information);
        return -1;
    }
    m_app.m_strLastSelectedGroup = m_pGroup->m_strName;
    m_groupList.m_pSelectedGroup = m_pGroup;
    // Cleared first, so that it holds only what this check finds.
    m_app.m_bSourceServerInGroup = 0;
    // Without a short form the server itself stands in, so that the short name never lags.
    m_app.m_strShortCurrentServer = ShownForm(m_app.m_strCurrentServer);

    // CutGroupWarning's text is shown only when it is not empty.
    if (const std::string warning = m_groupList.CutGroupWarning(*m_pGroup); !warning.empty())
        GetPrompts().Tell(warning, PromptIcon::Exclamation);
    // The group's servers are the ones the distribution writes to.
    const GroupServerCheck check =
        WarnAboutGroupServers(m_app.GetPlatform(), m_pGroup->m_astrServers, m_app.m_nSourceMethod,
                              m_app.m_strCurrentServer, m_app.m_strShortCurrentServer);
    m_app.m_bSourceServerInGroup = check.sourceServerInGroup ? 1 : 0;
    // A group whose only server is the source server keeps the page open.
    return check.onlySourceServer ? -1 : 0;
}

} // namespace pld
