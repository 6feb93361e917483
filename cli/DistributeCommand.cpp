/*
 * Implements the distribute command, which takes a definition source and writes its definitions to
 * the servers of a group in the same order of steps as the assistant's wizard. ParseOptions turns
 * the arguments into Options. RunDistributeCommand then loads the source, picks the group with
 * ChooseGroup, and works out the checked names with CheckedNames. It sets per-server licence
 * counts, checks the number limit, and hands everything to Distribute. The steps share state
 * through CAssistantApp fields such as the current server, its server group list and the duplicate
 * preference, so each step relies on the ones before it. TakeLatencyOption is a separate pass that
 * must strip --latency from the arguments before ParseOptions sees them, because ParseOptions
 * refuses that option as unexpected.
 */
#include "DistributeCommand.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <ostream>
#include <utility>

#include "ArgumentText.h"
#include "ConsolePrompts.h"
#include "Json.h"
#include "SourceOptions.h"
#include "StopSignals.h"
#include "TerminalText.h"
#include "app/CAssistantApp.h"
#include "app/CServerGroupList.h"
#include "app/DistributionJobs.h"
#include "app/DuplicatePreference.h"
#include "app/GroupServerWarnings.h"
#include "app/ServerPathIdentity.h"
#include "distribute/DistributionContext.h"
#include "distribute/DistributionRun.h"
#include "distribute/LicenseSet.h"
#include "distribute/SessionRecord.h"
#include "model/CAppDefList.h"
#include "model/DefinitionsLayout.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "sources/ApplicationChoice.h"

namespace pld {

// Printed, followed by the source options' usage, on --help and after every argument problem; the
// exit statuses listed here are the values RunDistributeCommand returns.
const char* const kDistributeUsage =
    "usage: pldadd-cli distribute SOURCE (--to DIR [--to DIR ...] | --group NAME)\n"
    "                             [--select NAME ...] [--licenses N] [--licenses SERVER=N ...]\n"
    "                             [--duplicate WORD] [--answer yes|no] [--jobs N] [--dry-run]\n"
    "                             [--json]\n"
    "\n"
    "Writes definitions of a source to the servers of a group, in the group's order, as the\n"
    "assistant does when its wizard finishes.\n"
    "  --to DIR          a server; the servers named form the group of this run\n"
    "  --group NAME      the server group of that name kept in SYSTEM\\PLD.INI of the current\n"
    "                    server: the source server, or the home installation for --file\n"
    "  --select NAME     a definition to distribute: the first of exactly that name, else the\n"
    "                    first whose name differs only in letter case. A suite of a --server\n"
    "                    source goes with the members it names, as the wizard's list checks\n"
    "                    and locks them with it. When none is named, all that the wizard's\n"
    "                    list offers: of two of one name the first, and never the metering\n"
    "                    product's own (code PLD)\n"
    "  --licenses N      licences of each definition on each server, 0 to 5000 (default 0)\n"
    "  --licenses SERVER=N  licences on that server, named as the group or --to names it\n"
    "  --duplicate WORD  what to do with a definition that a server already has as a local\n"
    "                    one: \"Overwrite\", \"No overwrite\", \"Ask\" or \"Backup-overwrite\"\n"
    "                    (default: the preference of the home installation); a group's own\n"
    "                    preference wins over it\n"
    "  --answer yes|no   the answer to every question the distribution asks (default no)\n"
    "  --jobs N          servers worked on at once, 1 to 64 (default 16)\n"
    "  --dry-run         shows what each server would get and writes nothing anywhere\n"
    "  --json            the results (or the plan) as one JSON object on standard output\n"
    "Names are typed in UTF-8 and kept in the servers' Windows-1252; a character it cannot hold\n"
    "is refused.\n"
    "The session is logged to SYSTEM\\SESSIONS.DAT of the home installation and reported in its\n"
    "SYSTEM\\SESSION.TXT; the results are printed server by server. A terminal shows the\n"
    "progress on standard error. Ctrl+C (or SIGTERM) stops the run: the servers under way are\n"
    "finished, no other is started, and those are listed as not reached.\n"
    "More definitions than the fullest server of the group has numbers left for (101 in all)\n"
    "are refused before anything is written, as the wizard refuses them.\n"
    "Exit status: 0 every server was written (or would be), 1 the source or the group cannot\n"
    "be read, or the definitions do not fit, 2 a server reported (or would report) an error,\n"
    "or wrong arguments, 3 the run was stopped before it reached every server.\n";

namespace {

constexpr const char* kPrefix = "pldadd-cli distribute: ";
// Options of distribute itself that take a value (the source options are SourceOptions').
constexpr std::string_view kValueOptions[] = {"--to", "--group", "--select", "--licenses", "--duplicate", "--answer", "--jobs"};
// Not among kValueOptions, so ParseOptions rejects it; only TakeLatencyOption recognises it.
constexpr std::string_view kLatencyOption = "--latency";
// The upper bound that ParseLatency checks; zero is the lower bound.
constexpr int kMostLatencyMs = 1000;

bool TakesValue(std::string_view option)
{
    // An exact, case-sensitive match, so "--TO" is not an option and falls to "unexpected
    // argument".
    return std::find(std::begin(kValueOptions), std::end(kValueOptions), option) != std::end(kValueOptions);
}
// A run stopped by a signal before it reached every server.
constexpr int kExitStopped = 3;

// Filled in a single pass by ParseOptions; the arguments can come in any order, because the checks
// between options run after the loop.
struct Options {
    DefinitionSourceChoice source;
    std::vector<std::string> targets;
    std::optional<std::string> group;
    std::vector<std::string> names;
    // The count for every server that no SERVER=N entry names.
    unsigned int licenses = 0;
    // Counts for single servers, the last one given for a server winning.
    std::vector<std::pair<std::string, unsigned int>> serverLicenses;
    // Left empty when --duplicate is absent, so the preference already held by the app stays in
    // force.
    std::optional<int> duplicate;
    PromptAnswer answer = PromptAnswer::No;
    int jobs = kDefaultJobs;
    // Also copied into source.writeNothing, so that loading the source writes nothing either.
    bool dryRun = false;
    bool json = false;
};

// "N" or "SERVER=N", the count checked as the Licenses dialog checks an edit.
bool TakeLicenses(Prompts& prompts, const std::string& value, Options& options)
{
    // The last '=' splits the value: "F:\NORTH=12" gives server "F:\NORTH" and count "12", and a
    // name holding an '=' keeps everything before the last one.
    const size_t equals = value.rfind('=');
    const std::string_view text = equals == std::string::npos ? std::string_view(value) : std::string_view(value).substr(equals + 1);
    // The count is checked before the empty-name case, so "=5" is refused only after 5 has passed
    // the licence check.
    const std::optional<unsigned int> count = AcceptLicenseCountEdit(prompts, text);
    if (!count || equals == 0)
        return false;
    if (equals == std::string::npos)
        options.licenses = *count;
    else
        options.serverLicenses.emplace_back(PickedServerPath(value.substr(0, equals)), *count);
    return true;
}

// Digits only, 1 to kMostJobs.
std::optional<int> ParseJobs(std::string_view text)
{
    const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Nine digits at most keep the value below the int range, so LeadingInteger cannot overflow;
    // leading zeros pass, so "0016" gives 16.
    if (text.empty() || text.size() > 9 || !digits)
        return std::nullopt;
    const int jobs = LeadingInteger(text);
    if (jobs < 1 || jobs > kMostJobs)
        return std::nullopt;
    return jobs;
}

// The options, or the message that says what is wrong with them.
std::optional<Options> ParseOptions(Prompts& prompts, const std::vector<std::string>& args, std::string& problem)
{
    // Source options are tried first; when one is taken with a problem set, parsing stops at once.
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        if (TakeSourceOption(args, i, options.source, problem)) {
            if (!problem.empty())
                return std::nullopt;
            continue;
        }
        const std::string& option = args[i];
        // Both flags take no value; repeating either one changes nothing.
        if (option == "--dry-run" || option == "--json") {
            (option == "--json" ? options.json : options.dryRun) = true;
            continue;
        }
        // Any other word that is not a value option is refused here, including --latency and a
        // positional argument.
        if (!TakesValue(option)) {
            problem = "unexpected argument '" + option + "'";
            return std::nullopt;
        }
        // A value option as the last argument has nothing to take.
        if (i + 1 == args.size()) {
            problem = option + " needs a value";
            return std::nullopt;
        }
        // The value is taken as it stands, even when it looks like an option, so "--select --json"
        // selects a definition named "--json".
        const std::string& value = args[++i];
        if (option == "--to") {
            options.targets.push_back(PickedServerPath(value));
        } else if (option == "--group" || option == "--select") {
            // --to and --select may repeat, but a second --group is refused.
            if (option == "--group" && options.group) {
                problem = "give one --group only";
                return std::nullopt;
            }
            // Group and definition names go through NameFromArgument, which fills in the problem
            // when a name is refused.
            std::optional<std::string> name = NameFromArgument(value, problem);
            if (!name)
                return std::nullopt;
            if (option == "--group")
                options.group = std::move(*name);
            else
                options.names.push_back(std::move(*name));
        } else if (option == "--licenses") {
            if (!TakeLicenses(prompts, value, options)) {
                problem = "--licenses takes a count from 0 to " + std::to_string(kLicenseLimit) + ", or SERVER=COUNT";
                return std::nullopt;
            }
        } else if (option == "--duplicate") {
            const int preference = ParseDuplicatePreference(value);
            if (preference == kDuplicateNone) {
                problem = "--duplicate takes \"Overwrite\", \"No overwrite\", \"Ask\" or \"Backup-overwrite\"";
                return std::nullopt;
            }
            options.duplicate = preference;
        } else if (option == "--jobs") {
            const std::optional<int> jobs = ParseJobs(value);
            if (!jobs) {
                problem = "--jobs takes a number of servers from 1 to " + std::to_string(kMostJobs);
                return std::nullopt;
            }
            options.jobs = *jobs;
        } else if (EqualsIgnoreCase(value, "yes") || EqualsIgnoreCase(value, "no")) {
            // Only --answer is left at this point; "YES" and "No" are accepted because the
            // comparison ignores case.
            options.answer = EqualsIgnoreCase(value, "yes") ? PromptAnswer::Yes : PromptAnswer::No;
        } else {
            problem = "--answer takes yes or no";
            return std::nullopt;
        }
    }
    // The cross-option checks come after the loop: the source first, then that exactly one of --to
    // or --group is present.
    problem = CheckSourceChoice(options.source);
    if (problem.empty() && options.targets.empty() && !options.group)
        problem = "no server to distribute to (--to or --group)";
    if (problem.empty() && !options.targets.empty() && options.group)
        problem = "give --to or --group, not both";
    if (!problem.empty())
        return std::nullopt;
    options.source.writeNothing = options.dryRun;
    return options;
}

// The group that receives the definitions, from the current server's file as the server
// group page loads it; null, having said why, when there is none to use.
CServerGroup* ChooseGroup(CAssistantApp& app, Prompts& prompts, const Options& options, std::ostream& err)
{
    // The group file lives under the current server, which is the source server or, for --file,
    // the home installation.
    const std::string configPath = JoinPath(app.m_strCurrentServer, kServerIniName);
    // Cleared so that the load starts from an empty last-selected name.
    app.m_strLastSelectedGroup.clear();
    app.m_ServerGroups.Load(configPath, app.m_strLastSelectedGroup);
    // Without --group, the servers named by --to replace the servers of the temporary group, and
    // that group becomes the group of the run.
    if (!options.group) {
        CServerGroup* temporary = app.m_ServerGroups.Find(CServerGroupList::kTemporaryGroupName);
        if (temporary)
            temporary->m_astrServers = options.targets;
        return temporary; // null when out of memory, and the user has been told
    }
    // A named group is read from the current server's file, so a run with no current server has
    // nowhere to find it.
    if (app.m_strCurrentServer.empty()) {
        err << kPrefix << "no home installation (see PLDHPATH) to keep the server group " << *options.group << '\n';
        return nullptr;
    }
    CServerGroup* group = app.m_ServerGroups.Find(*options.group);
    // The temporary group cannot be picked by name; it exists only for --to.
    if (!group || group->m_strName == CServerGroupList::kTemporaryGroupName) {
        err << kPrefix << TerminalText(configPath) << " keeps no server group named \"" << TerminalText(*options.group)
            << "\"\n";
        return nullptr;
    }
    if (group->m_astrServers.empty()) {
        err << kPrefix << "the server group \"" << TerminalText(group->m_strName) << "\" has no servers\n";
        return nullptr;
    }
    // The warning is shown through the prompts, but the group is still used.
    if (const std::string warning = app.m_ServerGroups.CutGroupWarning(*group); !warning.empty())
        prompts.Show(warning, PromptIcon::Exclamation, PromptButtons::Ok);
    return group;
}

// The definition a typed name picks: the first of exactly that name, else the first whose name
// differs from it in letter case only, as the collection finds names.
CAppDef* FindNamedDefinition(const CAppDefList& list, std::string_view name)
{
    // Slots run from 1 to GetCount inclusive. The exact pass comes first, so "Word" wins over an
    // earlier "WORD".
    for (int slot = 1; slot <= list.GetCount(); ++slot) {
        if (list.GetAt(slot)->m_strName == name)
            return list.GetAt(slot);
    }
    return list.FindByName(name);
}

// The names the choose page's check list would have checked for these options: every entry
// when none is named, else the entry of each named definition and, for a suite of a server,
// the entries it checks and locks with it. Empty, having said why, when a name is refused.
std::optional<std::vector<std::string>> CheckedNames(const CAppDefList& definitions, const Options& options, int sourceKind,
                                                     std::ostream& err)
{
    // The names the wizard's list offers, in its order; these are also the indices
    // SuiteMemberEntries works with.
    std::vector<std::string> listed;
    for (const ListedDefinition& entry : ListedDefinitions(definitions))
        listed.push_back(entry.name);
    // With no --select, every offered entry is checked.
    if (options.names.empty())
        return listed;
    std::vector<std::string> checked;
    for (const std::string& name : options.names) {
        const CAppDef* record = FindNamedDefinition(definitions, name);
        if (!record) {
            err << kPrefix << TerminalText(options.source.path) << " has no definition named \"" << TerminalText(name)
                << "\"\n";
            return std::nullopt;
        }
        // Naming the product's own definition is refused outright, although the unnamed case
        // simply never offers it.
        if (IsOwnProductDefinition(*record)) {
            err << kPrefix << "\"" << TerminalText(record->m_strName)
                << "\" is the metering product's own definition, which is never distributed\n";
            return std::nullopt;
        }
        checked.push_back(record->m_strName);
        // Members are added only for a suite (type "S") read from an existing server; for other
        // sources the suite goes alone.
        if (sourceKind != CAppDefList::kExistingServer || record->m_strType != "S")
            continue;
        // The position of the suite's own entry in the offered list, which SuiteMemberEntries
        // needs to find the members it locks.
        const size_t own = static_cast<size_t>(std::find(listed.begin(), listed.end(), record->m_strName) - listed.begin());
        for (const size_t member : SuiteMemberEntries(definitions, *record, listed, own))
            checked.push_back(listed[member]);
    }
    return checked;
}

// Server headings, each followed by its definitions and errors, indented.
void PrintResults(const std::vector<std::string>& lines, std::ostream& out)
{
    for (const std::string& line : lines) {
        // Each line carries a one-letter tag and a separator; the text starts at index 2, so "E
        // Disk full" prints as "  error: Disk full".
        const std::string_view text = std::string_view(line).substr(std::min<size_t>(line.size(), 2));
        switch (line.front()) {
        case 'V': out << TerminalText(text) << '\n'; break;
        case 'P':
        case 'S': out << "  " << TerminalText(text) << '\n'; break;
        case 'E': out << "  error: " << TerminalText(text) << '\n'; break;
        // Lines with any other tag are left out of the printed results.
        default: break;
        }
    }
}

std::string_view StatusWord(ServerStatus status)
{
    switch (status) {
    case ServerStatus::Written: return "written";
    case ServerStatus::Planned: return "planned";
    case ServerStatus::NotSaved: return "not saved";
    case ServerStatus::SourceServer: return "source server";
    case ServerStatus::SameServer: return "same server";
    case ServerStatus::VersionRefused: return "refused";
    case ServerStatus::Unreachable: return "unreachable";
    case ServerStatus::Busy: return "busy";
    case ServerStatus::NotReached: return "not reached";
    }
    // Reached only for a value outside the listed enumerators; the JSON then carries an empty
    // status.
    return "";
}

std::string_view FateWord(DefinitionFate fate)
{
    switch (fate) {
    case DefinitionFate::New: return "new";
    case DefinitionFate::Replaced: return "replaces";
    case DefinitionFate::KeptNoOverwrite: return "kept: no overwrite";
    case DefinitionFate::KeptAnsweredNo: return "kept: answered no";
    case DefinitionFate::LimitReached: return "limit reached";
    case DefinitionFate::Unwritable: return "unwritable";
    case DefinitionFate::NotBackedUp: return "not backed up";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

std::string PlanText(const PlannedDefinition& planned)
{
    // Every kept-out fate returns a fixed sentence; only New and Replaced fall through to build a
    // text with numbers.
    switch (planned.fate) {
    case DefinitionFate::KeptNoOverwrite:
        return "kept out: the server keeps its local definition (\"No overwrite\")";
    case DefinitionFate::KeptAnsweredNo:
        return "kept out: the server keeps its local definition (the answer was no)";
    case DefinitionFate::LimitReached:
        return "kept out: the server has no definition number left";
    case DefinitionFate::Unwritable:
        return "kept out: one of its values cannot be stored in a definitions file";
    case DefinitionFate::NotBackedUp:
        return "kept out: the definition it replaces could not be backed up";
    case DefinitionFate::New:
    case DefinitionFate::Replaced:
        break;
    }
    // For example, New with number 7, no backup, a code changed to "AB" and 3 licences gives "new
    // number 7, code changes to AB, 3 licenses".
    std::string text = planned.fate == DefinitionFate::New ? "new number " : "replaces number ";
    text += std::to_string(planned.number);
    if (planned.backup)
        text += " (the old one goes to OLDDEFS.BAK)";
    if (planned.codeChanged)
        text += ", code changes to " + planned.code;
    return text + ", " + std::to_string(planned.licenses) + " licenses";
}

// What each server would get, in the order of the run.
void PrintPlan(const std::vector<ServerOutcome>& outcomes, std::ostream& out)
{
    for (const ServerOutcome& server : outcomes) {
        // A server that was not reached is headed by its path alone; the others are headed by
        // location and path.
        std::string heading = server.status == ServerStatus::NotReached ? "Not reached (" + server.path + ")"
                                                                        : server.location + " (" + server.path + ")";
        if (!server.version.empty())
            heading += ", version " + server.version;
        out << TerminalText(heading) << '\n';
        if (server.status == ServerStatus::SourceServer)
            out << "  nothing: the source server keeps its own definitions\n";
        else if (server.status == ServerStatus::SameServer)
            out << "  nothing: the same server as " << TerminalText(server.sameAs) << ", listed before\n";
        else if (server.status == ServerStatus::Unreachable)
            out << "  nothing: the server is out of reach\n";
        // Errors are printed before the planned definitions of the same server.
        for (const std::string& error : server.write.errors)
            out << "  error: " << TerminalText(error) << '\n';
        for (const PlannedDefinition& planned : server.write.definitions)
            out << "  " << TerminalText(planned.record->m_strName + ": " + PlanText(planned)) << '\n';
    }
}

std::string OutcomesJson(const std::vector<ServerOutcome>& outcomes, bool dryRun)
{
    std::vector<std::string> servers;
    for (const ServerOutcome& server : outcomes) {
        std::vector<std::string> definitions;
        for (const PlannedDefinition& planned : server.write.definitions) {
            // Each JsonObject lives inside the inner braces, so it has ended before its text is
            // moved into the list.
            std::string json;
            {
                JsonObject o(json);
                o.Member("name", planned.record->m_strName);
                o.Member("type", planned.record->m_strType);
                o.Member("outcome", FateWord(planned.fate));
                o.Member("number", planned.number);
                o.Member("code", planned.code);
                o.Member("codeChanged", planned.codeChanged);
                o.Member("backup", planned.backup);
                o.Member("licenses", planned.licenses);
            }
            definitions.push_back(std::move(json));
        }
        std::string json;
        {
            JsonObject o(json);
            o.Member("path", server.path);
            o.Member("location", server.location);
            o.Member("version", server.version);
            o.Member("status", StatusWord(server.status));
            // The definition objects are already JSON text, so they are inserted raw rather than
            // quoted as strings.
            o.Raw("definitions", JsonArray(definitions));
            o.Array("errors", server.write.errors);
            // sameAs appears only for a server that repeats an earlier one.
            if (server.status == ServerStatus::SameServer)
                o.Member("sameAs", server.sameAs);
        }
        servers.push_back(std::move(json));
    }
    std::string json;
    {
        JsonObject o(json);
        o.Member("dryRun", dryRun);
        o.Raw("servers", JsonArray(servers));
    }
    // The trailing newline ends the single JSON object on standard output.
    return json + '\n';
}

bool ReportsAnError(const ServerOutcome& server)
{
    // These cases make the exit status 2. Written, Planned, Busy, SourceServer and SameServer
    // count as errors only when the server's write has errors.
    return !server.write.errors.empty() || server.status == ServerStatus::Unreachable ||
           server.status == ServerStatus::VersionRefused || server.status == ServerStatus::NotSaved;
}

// The session record, with the progress of the run on the console's progress line.
class ConsoleSession : public SessionSink {
public:
    // Forwards the record calls to the SessionRecord, and sends notices and progress to the
    // console's progress line.
    ConsoleSession(SessionRecord& record, ProgressLine& progress) : m_record(record), m_progress(progress) {}

    void AddLogLine(std::string_view text) override { m_record.AddLogLine(text); }
    void AddResultLine(std::string_view text) override { m_record.AddResultLine(text); }
    void SetStatusText(std::string_view text) override { m_record.SetStatusText(text); }
    // A wait is said even when no progress is shown, so that a script's log tells why it took long.
    void ShowNotice(std::string_view text) override { m_progress.Say("pldadd-cli: " + TerminalText(text)); }
    // An empty server name clears the line; otherwise it reads, for example, "pldadd-cli: 3 of 10
    // servers done, now F:\NORTH".
    void ReportProgress(int done, int total, std::string_view server) override
    {
        if (server.empty())
            m_progress.Clear();
        else
            m_progress.Show(Format("pldadd-cli: %d of %d servers done, now ", done, total) + TerminalText(server));
    }

private:
    SessionRecord& m_record;
    ProgressLine& m_progress;
};

// The value of --latency, or the problem with it.
std::optional<std::chrono::milliseconds> ParseLatency(const std::string& value, std::string& problem)
{
    // At most four digits, so std::stoi cannot overflow before the range check; "0" gives no
    // latency and "1001" is refused.
    const bool digits = !value.empty() && value.size() <= 4 &&
                        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || std::stoi(value) > kMostLatencyMs) {
        problem = std::string(kLatencyOption) + " takes a whole number of milliseconds from 0 to " +
                  std::to_string(kMostLatencyMs);
        return std::nullopt;
    }
    return std::chrono::milliseconds(std::stoi(value));
}

} // namespace

bool TakeLatencyOption(std::vector<std::string>& args, std::chrono::milliseconds& latency, std::ostream& err)
{
    // Reset first, so a list without --latency leaves zero.
    latency = std::chrono::milliseconds::zero();
    std::string problem;
    bool taken = false;
    // The scan stops at the first problem, leaving that problem for the message below.
    for (size_t i = 0; i < args.size() && problem.empty(); ++i) {
        // A value is never taken for the option, whatever it reads.
        DefinitionSourceChoice skipped;
        std::string ignored;
        // Source options are recognised with a throwaway choice and problem, only to step past
        // them; the real parse comes later in ParseOptions.
        if (TakeSourceOption(args, i, skipped, ignored))
            continue;
        // The argument after another value option is skipped, so in "--select --latency" the word
        // "--latency" is a definition name.
        if (TakesValue(args[i])) {
            ++i;
            continue;
        }
        if (args[i] != kLatencyOption)
            continue;
        if (i + 1 == args.size()) {
            problem = std::string(kLatencyOption) + " needs a value";
        } else if (std::exchange(taken, true)) {
            problem = "give one " + std::string(kLatencyOption) + " only";
        } else if (const std::optional<std::chrono::milliseconds> value = ParseLatency(args[i + 1], problem)) {
            latency = *value;
            // Both the option and its value are removed, so ParseOptions never sees them.
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i + 2));
            // Steps back so that the loop's increment lands on the argument that moved into
            // position i; at i 0 the unsigned index wraps and comes back to 0.
            --i;
        }
    }
    if (problem.empty())
        return true;
    // The same message form ParseOptions failures get: prefix, problem, then both usages.
    err << kPrefix << problem << '\n' << kDistributeUsage << kSourceOptionsUsage;
    return false;
}

int RunDistributeCommand(CAssistantApp& app, ConsolePrompts& prompts, const std::vector<std::string>& args,
                         std::ostream& out, std::ostream& err)
{
    // --help or -h anywhere wins before any other argument is checked.
    if (std::find_if(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) !=
        args.end()) {
        out << kDistributeUsage << kSourceOptionsUsage;
        return 0;
    }
    std::string problem;
    const std::optional<Options> options = ParseOptions(prompts, args, problem);
    if (!options) {
        err << kPrefix << problem << '\n' << kDistributeUsage << kSourceOptionsUsage;
        // Wrong arguments give 2, as the usage states.
        return 2;
    }

    // The wizard's pages, in order: source, server group, choose, licences, preference.
    Platform& platform = app.GetPlatform();
    CAppDefList definitions(platform, app.m_DateFormat);
    // The source page: a source that cannot be read gives 1, with the message written by
    // LoadDefinitionSource.
    if (!LoadDefinitionSource(app, prompts, definitions, options->source, err))
        return 1;
    if (definitions.GetCount() < 1) {
        err << kPrefix << TerminalText(options->source.path) << " holds no definitions to distribute\n";
        return 1;
    }

    // The server group page: a null group has already been explained on err.
    CServerGroup* group = ChooseGroup(app, prompts, *options, err);
    if (!group)
        return 1;
    // Recorded on the app as the selected group before the group's servers are checked and the
    // definitions are distributed.
    app.m_ServerGroups.m_pSelectedGroup = group;
    const std::vector<std::string>& servers = group->m_astrServers;
    // The warnings of the group page's Next; the source server alone leaves nobody to write to.
    const GroupServerCheck check = WarnAboutGroupServers(platform, servers, app.m_nSourceMethod,
                                                         app.m_strCurrentServer, app.m_strShortCurrentServer);
    app.m_bSourceServerInGroup = check.sourceServerInGroup ? 1 : 0;
    // A group holding only the source server leaves nobody to write to.
    if (check.onlySourceServer)
        return 1;
    // A server named in --licenses is kept as --to keeps it; group entries are compared in the same form.
    std::vector<std::string> picked;
    // Group entries are normalised in the same form as --to and --licenses names, so they compare
    // equal.
    std::transform(servers.begin(), servers.end(), std::back_inserter(picked), PickedServerPath);
    for (const auto& [server, count] : options->serverLicenses) {
        // A SERVER=N naming no server of the group is refused, rather than silently ignored.
        if (std::find(picked.begin(), picked.end(), server) == picked.end()) {
            err << kPrefix << "--licenses names " << TerminalText(server) << ", which is not a server of the group "
                << "(name it as the group does)\n";
            return 2;
        }
    }
    // One count per group entry, by position. For example, with --licenses 5 --licenses NORTH=2
    // --licenses NORTH=9, NORTH gets 9 and every other server gets 5, because the later entry
    // overwrites the earlier one.
    std::vector<unsigned int> counts(servers.size(), options->licenses);
    for (size_t i = 0; i < servers.size(); ++i) {
        for (const auto& [server, count] : options->serverLicenses) {
            if (server == picked[i])
                counts[i] = count;
        }
    }

    // What Next on the choose page does: each checked entry marks the first definition of its name.
    const std::optional<std::vector<std::string>> checked = CheckedNames(definitions, *options, app.m_nSourceMethod, err);
    // A refused name gives 2, as for wrong arguments.
    if (!checked)
        return 2;
    // The choose page's Next: the checked names mark definitions as selected against these
    // servers.
    SelectCheckedDefinitions(definitions, *checked, servers);
    int selected = 0;
    for (int slot = 1; slot <= definitions.GetCount(); ++slot) {
        CAppDef& record = *definitions.GetAt(slot);
        if (!record.m_bSelected)
            continue;
        ++selected;
        // Each selected definition gets the group's servers and the matching counts, as parallel
        // lists in the group's order.
        record.m_astrLicenseServers = servers;
        record.m_anLicenseCounts = counts;
    }
    // Checked names can still select nothing, which is reported as an empty source.
    if (selected == 0) {
        err << kPrefix << TerminalText(options->source.path) << " holds no definitions to distribute\n";
        return 1;
    }
    // Refused as the choose page refuses it, before anything is written: more definitions
    // than the fullest server has numbers left for.
    if (const int fullest = LargestServerDefinitions(platform.profile, servers); selected > SelectionLimit(fullest)) {
        // Exit 1 before anything is written, with the choose page's own message.
        err << kPrefix << TerminalText(CheckedOverLimitMessage(fullest, selected)) << '\n';
        return 1;
    }
    // Stored as the app's global preference; the usage says a group's own preference still wins
    // over it.
    if (options->duplicate)
        app.m_nGlobalDuplicatePreference = *options->duplicate;
    // Every question asked from here on gets this fixed answer.
    prompts.SetAnswer(options->answer);

    // From here to the end of the session record Ctrl+C stops the run, not the process; before,
    // nothing has been written that a signal could leave half done.
    StopSignals stop(prompts.Progress());
    // What the main window does after Finish; the report is written, not printed. A dry run
    // keeps the session in memory only.
    SessionRecord session(platform, PrintAction{});
    // The session is started even on a dry run, but dated only when it will be logged.
    session.BeginSession();
    const std::string& home = app.m_strHomeDirectory;
    // Logged only for a real run with a known home installation.
    const bool logged = !options->dryRun && !home.empty();
    if (logged)
        session.DateSession();
    // The definitions carry the source kind and short source path into the distribution.
    definitions.SetSourceKind(app.m_nSourceMethod);
    definitions.SetSourcePath(app.m_strShortCurrentServer);
    ConsoleSession console(session, prompts.Progress());
    // PlanOnly on a dry run, the --jobs limit on servers at once, and the stop flag that ends the
    // run without starting further servers.
    const std::vector<ServerOutcome> outcomes =
        Distribute(definitions,
                   DistributionContext{platform, console, app.GetAdministrationLibrary(), app.m_nGlobalDuplicatePreference},
                   *group, {options->dryRun ? WriteMode::PlanOnly : WriteMode::Write, options->jobs, &stop.Flag()});
    // Logging and report failures are only reported on err; they do not change the exit status.
    if (logged) {
        const bool logWritten = session.AppendLogLines(home) && session.HeaderWritten();
        if (!logWritten)
            err << kPrefix << "the session could not be logged in SYSTEM\\SESSIONS.DAT of " << TerminalText(home)
                << " (a link, a file that is not a regular file, or one that cannot be written)\n";
        if (!session.PrintReport(home))
            err << kPrefix << "the report SYSTEM\\SESSION.TXT of " << TerminalText(home) << " could not be written\n";
    } else if (!options->dryRun) {
        err << kPrefix << "no home installation (see PLDHPATH): the session was not logged\n";
    }

    // JSON wins over the other outputs; otherwise a dry run prints the plan and a real run prints
    // the session's result lines.
    if (options->json)
        out << OutcomesJson(outcomes, options->dryRun);
    else if (options->dryRun)
        PrintPlan(outcomes, out);
    else
        PrintResults(session.ResultLines(), out);
    // A stopped run gives 3 even when some servers also reported errors.
    if (std::any_of(outcomes.begin(), outcomes.end(),
                    [](const ServerOutcome& server) { return server.status == ServerStatus::NotReached; }))
        return kExitStopped;
    return std::any_of(outcomes.begin(), outcomes.end(), ReportsAnError) ? 2 : 0;
}

} // namespace pld
