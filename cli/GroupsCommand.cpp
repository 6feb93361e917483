/*
 * Runs the groups subcommand. ParseOptions turns the words after "groups" into an action, its
 * operands and an optional server, and converts the name operands before anything is loaded. The
 * command then loads the group list from that server's SYSTEM\PLD.INI into app.m_ServerGroups and
 * either prints it or applies one edit through GroupEditor. GroupEditor works directly on the
 * app's list and reports each refusal through the prompts. Save runs only when the edit returns
 * true. A refusal part way through an add therefore leaves the file untouched, even though the
 * list in memory may already hold the servers accepted before it.
 */
#include "GroupsCommand.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <utility>

#include "ArgumentText.h"
#include "ConsolePrompts.h"
#include "SourceOptions.h"
#include "TerminalText.h"
#include "app/CAssistantApp.h"
#include "app/CServerGroupList.h"
#include "app/DuplicatePreference.h"
#include "app/GroupNames.h"
#include "app/ServerPathIdentity.h"
#include "app/ServerValidation.h"
#include "model/DefinitionsLayout.h"
#include "platform/DriveTable.h"
#include "platform/Text.h"

namespace pld {

// Printed to out for --help, and to err after a parse problem.
const char* const kGroupsUsage =
    "usage: pldadd-cli groups [--server DIR]\n"
    "       pldadd-cli groups add NAME [DIR ...] [--server DIR]\n"
    "       pldadd-cli groups remove NAME [DIR ...] [--server DIR]\n"
    "       pldadd-cli groups rename OLD NEW [--server DIR]\n"
    "\n"
    "Lists or edits the server groups kept in SYSTEM\\PLD.INI of the server DIR (default: the\n"
    "home installation), as the assistant's server group page does.\n"
    "  (no action)   each group with its duplicate preference, then its servers, indented\n"
    "  add           adds the servers DIR to the group NAME, creating the group when there is\n"
    "                none of that name; each server must be a metering server (version 2 or\n"
    "                later, with a LOGS folder) not in the group yet in either form (drive or\n"
    "                network path); names have at most 64 characters, no \",\" and no\n"
    "                control characters, and differ from every other group's name in more\n"
    "                than letter case\n"
    "  remove        removes the servers DIR from the group, or the whole group\n"
    "  rename        gives the group OLD the name NEW\n"
    "Names are typed in UTF-8 and kept in the servers' Windows-1252; a character it cannot hold\n"
    "is refused.\n"
    "Nothing is saved unless the whole command is accepted.\n"
    "Exit status: 0 done, 1 refused or not saved (the reason is printed), 2 wrong arguments.\n";

namespace {

// Starts the messages written to err here; GroupEditor's refusals go through the prompts instead.
constexpr const char* kPrefix = "pldadd-cli groups: ";

// The parsed command line. action is the first word that is not an option, and operands are the
// words after it.
struct Options {
    std::string action; // "" lists
    std::vector<std::string> operands;
    std::optional<std::string> server;
};

// Returns the options, or nullopt with problem set to the message for err. --server may stand
// anywhere, but only once. Any other word starting with "--" is refused. Example: "add Lab F:\PLD
// --server G:\PLD" gives action "add", operands {"Lab", "F:\PLD"} and the server taken from
// G:\PLD.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& problem)
{
    Options options;
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--server") {
            // A second --server is refused even when it has a value; a --server at the very end
            // has none.
            if (i + 1 == args.size() || options.server) {
                problem = options.server ? "give --server once" : "--server needs a value";
                return std::nullopt;
            }
            // ++i consumes the value, so it is never read as a word, even when it starts with
            // "--".
            options.server = PickedServerPath(args[++i]);
        } else if (args[i].starts_with("--")) {
            problem = "unexpected argument '" + args[i] + "'";
            return std::nullopt;
        } else {
            words.push_back(args[i]);
        }
    }
    if (!words.empty()) {
        options.action = words.front();
        options.operands.assign(words.begin() + 1, words.end());
    }
    // An empty problem means the counts fit. "list" behaves like no action. add and remove need at
    // least the group name; rename needs exactly two names.
    const size_t count = options.operands.size();
    if (options.action.empty() || options.action == "list")
        problem = count == 0 ? "" : "listing takes no names";
    else if (options.action == "add" || options.action == "remove")
        problem = count >= 1 ? "" : options.action + " needs a group name";
    else if (options.action == "rename")
        problem = count == 2 ? "" : "rename needs the old and the new name";
    else
        problem = "unknown action '" + options.action + "'";
    if (!problem.empty())
        return std::nullopt;
    // The group's name, and the new one of rename; the other operands are servers.
    const size_t names = options.action == "rename" ? 2 : std::min<size_t>(count, 1);
    for (size_t i = 0; i < names; ++i) {
        // problem is handed on so that a refused name returns with a message for err.
        std::optional<std::string> name = NameFromArgument(options.operands[i], problem);
        if (!name)
            return std::nullopt;
        options.operands[i] = std::move(*name);
    }
    return options;
}

// Prints each stored group on its own line, followed by one indented line per server. The
// duplicate preference appears in brackets unless it is kDuplicateNone. Every name and server
// passes through TerminalText.
void PrintGroups(const CServerGroupList& groups, std::ostream& out)
{
    for (const auto& group : groups.Groups()) {
        if (group->m_strName == CServerGroupList::kTemporaryGroupName)
            continue;
        out << TerminalText(group->m_strName);
        if (group->m_nDuplicate != kDuplicateNone)
            out << " [" << DuplicatePreferenceWord(group->m_nDuplicate) << ']';
        out << '\n';
        for (const std::string& server : group->m_astrServers)
            out << "  " << TerminalText(server) << '\n';
    }
}

// The edits of one command on the loaded list. Each returns false when it is refused, the
// reason having been printed.
class GroupEditor {
public:
    // m_groups is the app's own list, so every edit lands in what RunGroupsCommand later saves.
    GroupEditor(CAssistantApp& app, Prompts& prompts) : m_app(app), m_groups(app.m_ServerGroups), m_prompts(prompts) {}

    // Finds the group or creates it, checking the name before creating. It then validates each
    // server in turn and appends it. The first failure stops the loop, but the servers before it
    // stay appended in memory. An existing temporary group is refused.
    bool Add(const std::string& name, const std::vector<std::string>& servers)
    {
        CServerGroup* group = m_groups.Find(name);
        if (!group) {
            if (!AcceptName(name))
                return false;
            group = m_groups.Add(name);
            if (!group)
                return false; // out of memory, and the user has been told
        } else if (!IsStored(*group)) {
            return false;
        }
        // The checks of the group page's Add, one server after the other.
        const DriveTable drives = DriveTable::FromEnvironment();
        Platform& platform = m_app.GetPlatform();
        for (const std::string& picked : servers) {
            const std::string path = PickedServerPath(picked);
            if (path.empty())
                return Refuse("A server path cannot be empty.");
            // The comparison includes servers appended earlier in this same command. So "add Lab
            // F:\PLD F:\PLD" accepts the first path and stops at the second.
            if (!ValidateServer(platform, path) ||
                AlreadyInList(platform, drives, path, group->m_astrServers))
                return false;
            group->m_astrServers.push_back(StoredServerPath(path));
        }
        return true;
    }

    // With no servers, the whole group is removed. Otherwise each argument is matched by passing
    // both it and every listed entry through PickedServerPath, so both sides are compared in the
    // same form. The first argument with no match refuses the command.
    bool Remove(const std::string& name, const std::vector<std::string>& servers)
    {
        CServerGroup* group = FindStored(name);
        if (!group)
            return false;
        if (servers.empty()) {
            m_groups.Remove(group);
            return true;
        }
        for (const std::string& server : servers) {
            auto& listed = group->m_astrServers;
            const std::string path = PickedServerPath(server);
            const auto found = std::find_if(listed.begin(), listed.end(),
                                            [&](const std::string& s) { return PickedServerPath(s) == path; });
            if (found == listed.end())
                return Refuse(server + " is not in the server group \"" + name + "\".");
            // Only the first match is erased. The same server given twice in one command is
            // therefore refused the second time.
            listed.erase(found);
        }
        return true;
    }

    // The last selected group follows the rename, because Save is given m_strLastSelectedGroup
    // together with the list.
    bool Rename(const std::string& oldName, const std::string& newName)
    {
        CServerGroup* group = FindStored(oldName);
        if (!group || !AcceptName(newName))
            return false;
        group->m_strName = newName;
        if (m_app.m_strLastSelectedGroup == oldName)
            m_app.m_strLastSelectedGroup = newName;
        return true;
    }

private:
    // An empty name is refused here with its own message. Every other verdict is left to
    // AcceptGroupName, which uses the prompts.
    bool AcceptName(const std::string& name)
    {
        if (CheckGroupName(name, m_groups) == GroupNameVerdict::Empty)
            return Refuse("A server group needs a name.");
        return AcceptGroupName(m_prompts, name, m_groups);
    }

    // The group of exactly this name that the file keeps, or null, having said why.
    CServerGroup* FindStored(const std::string& name)
    {
        CServerGroup* group = m_groups.Find(name);
        if (!group) {
            Refuse("There is no server group named \"" + name + "\".");
            return nullptr;
        }
        // The temporary group can be found, but it is refused by IsStored, which has already shown
        // the reason.
        return IsStored(*group) ? group : nullptr;
    }

    // True for every group except the one with the temporary name.
    bool IsStored(const CServerGroup& group)
    {
        if (group.m_strName != CServerGroupList::kTemporaryGroupName)
            return true;
        return Refuse(std::string(CServerGroupList::kTemporaryGroupName) + " exists for one run only and is never stored.");
    }

    // Tells why, as the group page's own refusals do; always false.
    bool Refuse(const std::string& reason)
    {
        m_prompts.Show(reason, PromptIcon::Exclamation, PromptButtons::Ok);
        return false;
    }

    CAssistantApp& m_app;
    CServerGroupList& m_groups;
    Prompts& m_prompts;
};

} // namespace

// --help or -h anywhere in the arguments wins, even over other wrong arguments. It prints the
// usage to out and returns 0.
int RunGroupsCommand(CAssistantApp& app, ConsolePrompts& prompts, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err)
{
    if (std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; })) {
        out << kGroupsUsage;
        return 0;
    }
    std::string problem;
    const std::optional<Options> options = ParseOptions(args, problem);
    if (!options) {
        err << kPrefix << problem << '\n' << kGroupsUsage;
        return 2;
    }
    // Without --server, the home installation is used; it is empty when there is none.
    const std::string server = options->server.value_or(app.m_strHomeDirectory);
    if (server.empty()) {
        err << kPrefix << "no home installation (see PLDHPATH); name the server with --server\n";
        return 1;
    }
    // IsServerDirectory is given err for its own message.
    if (!IsServerDirectory(app.GetPlatform(), server, err))
        return 1;
    const std::string configPath = JoinPath(server, kServerIniName);
    // Cleared so that no selection left in the app from earlier is passed into Load, and from
    // there to Save.
    app.m_strLastSelectedGroup.clear();
    app.m_ServerGroups.Load(configPath, app.m_strLastSelectedGroup);
    // Any warning that CutGroupWarning returns for a loaded group is shown before the edit.
    // Listing shows these warnings too.
    for (const auto& group : app.m_ServerGroups.Groups()) {
        if (const std::string warning = app.m_ServerGroups.CutGroupWarning(*group); !warning.empty())
            prompts.Show(warning, PromptIcon::Exclamation, PromptButtons::Ok);
    }

    const std::vector<std::string>& operands = options->operands;
    // The operands after the group name. min keeps begin() + 1 from passing end() when listing has
    // no operands. For rename, this vector holds the new name but is not used.
    const std::vector<std::string> servers(operands.begin() + std::min<size_t>(1, operands.size()), operands.end());
    GroupEditor editor(app, prompts);
    bool accepted = true;
    if (options->action == "add")
        accepted = editor.Add(operands[0], servers);
    else if (options->action == "remove")
        accepted = editor.Remove(operands[0], servers);
    else if (options->action == "rename")
        accepted = editor.Rename(operands[0], operands[1]);
    else {
        // Listing never saves. It returns 1 only if writing to out failed.
        PrintGroups(app.m_ServerGroups, out);
        return out ? 0 : 1;
    }
    if (!accepted)
        return 1;
    // The whole list is written at once, and only after the edit was accepted.
    if (!app.m_ServerGroups.Save(configPath, app.m_strLastSelectedGroup)) {
        err << kPrefix << "the server groups could not be saved to " << configPath << '\n';
        return 1;
    }
    return 0;
}

} // namespace pld
