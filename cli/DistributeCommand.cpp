#include "DistributeCommand.h"

#include <algorithm>
#include <optional>
#include <ostream>

#include "ConsolePrompts.h"
#include "SourceOptions.h"
#include "app/CAssistantApp.h"
#include "app/CServerGroupList.h"
#include "app/DuplicatePreference.h"
#include "distribute/DistributionContext.h"
#include "distribute/DistributionRun.h"
#include "distribute/LicenseSet.h"
#include "distribute/SessionRecord.h"
#include "model/CAppDefList.h"
#include "model/DefinitionsLayout.h"
#include "platform/Platform.h"
#include "platform/ServerFiles.h"
#include "platform/Text.h"

namespace pld {

const char* const kDistributeUsage =
    "usage: pldadd-cli distribute SOURCE --to DIR [--to DIR ...] [--select NAME ...]\n"
    "                             [--licenses N] [--duplicate WORD] [--answer yes|no]\n"
    "\n"
    "Writes definitions of a source to the servers DIR, one after the other, as the assistant\n"
    "does when its wizard finishes.\n"
    "  --select NAME     a definition to distribute, in any letter case; all of them when none\n"
    "                    is named\n"
    "  --licenses N      licences of each definition on each server, 0 to 5000 (default 0)\n"
    "  --duplicate WORD  what to do with a definition that a server already has as a local\n"
    "                    one: \"Overwrite\", \"No overwrite\", \"Ask\" or \"Backup-overwrite\"\n"
    "                    (default: the preference of the home installation)\n"
    "  --answer yes|no   the answer to every question the distribution asks (default no)\n"
    "The session is logged to SYSTEM\\SESSIONS.DAT of the home installation and reported in its\n"
    "SYSTEM\\SESSION.TXT; the results are printed server by server.\n"
    "Exit status: 0 every server was written, 1 the source cannot be read, 2 a server reported\n"
    "an error, or wrong arguments.\n";

namespace {

constexpr const char* kPrefix = "pldadd-cli distribute: ";
constexpr std::string_view kUnreachablePrefix = "P;Unable to access server ";

struct Options {
    DefinitionSourceChoice source;
    std::vector<std::string> targets;
    std::vector<std::string> names;
    unsigned int licenses = 0;
    std::optional<int> duplicate;
    PromptAnswer answer = PromptAnswer::No;
};

std::optional<unsigned int> LicenseCount(const std::string& text)
{
    if (text.empty() || text.size() > 4 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto count = static_cast<unsigned int>(LeadingInteger(text));
    return count <= kLicenseLimit ? std::optional(count) : std::nullopt;
}

// The options, or the message that says what is wrong with them.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& problem)
{
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        if (TakeSourceOption(args, i, options.source, problem)) {
            if (!problem.empty())
                return std::nullopt;
            continue;
        }
        const std::string& option = args[i];
        if (option != "--to" && option != "--select" && option != "--licenses" &&
            option != "--duplicate" && option != "--answer") {
            problem = "unexpected argument '" + option + "'";
            return std::nullopt;
        }
        if (i + 1 == args.size()) {
            problem = option + " needs a value";
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (option == "--to") {
            options.targets.push_back(value);
        } else if (option == "--select") {
            options.names.push_back(value);
        } else if (option == "--licenses") {
            const std::optional<unsigned int> count = LicenseCount(value);
            if (!count) {
                problem = "--licenses takes a count from 0 to " + std::to_string(kLicenseLimit);
                return std::nullopt;
            }
            options.licenses = *count;
        } else if (option == "--duplicate") {
            const int preference = ParseDuplicatePreference(value);
            if (preference == kDuplicateNone) {
                problem = "--duplicate takes \"Overwrite\", \"No overwrite\", \"Ask\" or \"Backup-overwrite\"";
                return std::nullopt;
            }
            options.duplicate = preference;
        } else if (EqualsIgnoreCase(value, "yes") || EqualsIgnoreCase(value, "no")) {
            options.answer = EqualsIgnoreCase(value, "yes") ? PromptAnswer::Yes : PromptAnswer::No;
        } else {
            problem = "--answer takes yes or no";
            return std::nullopt;
        }
    }
    problem = CheckSourceChoice(options.source);
    if (problem.empty() && options.targets.empty())
        problem = "no server to distribute to (--to)";
    if (!problem.empty())
        return std::nullopt;
    return options;
}

// Server headings, each followed by its definitions and errors, indented.
void PrintResults(const std::vector<std::string>& lines, std::ostream& out)
{
    for (const std::string& line : lines) {
        const std::string_view text = std::string_view(line).substr(std::min<size_t>(line.size(), 2));
        switch (line.front()) {
        case 'V': out << text << '\n'; break;
        case 'P':
        case 'S': out << "  " << text << '\n'; break;
        case 'E': out << "  error: " << text << '\n'; break;
        default: break;
        }
    }
}

// The session record, with the progress of the run shown on the error stream.
class ConsoleSession : public SessionSink {
public:
    ConsoleSession(SessionRecord& record, std::ostream& err) : m_record(record), m_err(err) {}

    void AddLogLine(std::string_view text) override { m_record.AddLogLine(text); }
    void AddResultLine(std::string_view text) override { m_record.AddResultLine(text); }
    void SetStatusText(std::string_view text) override { m_record.SetStatusText(text); }
    void ReportProgress(int done, int total, std::string_view server) override
    {
        if (!server.empty())
            m_err << kPrefix << "server " << done + 1 << " of " << total << ": " << server << '\n';
    }

private:
    SessionRecord& m_record;
    std::ostream& m_err;
};

bool ReportsAnError(const std::string& line)
{
    return line.starts_with("E;") || line.starts_with(kUnreachablePrefix);
}

} // namespace

int RunDistributeCommand(CAssistantApp& app, ConsolePrompts& prompts, const std::vector<std::string>& args,
                         std::ostream& out, std::ostream& err)
{
    if (std::find_if(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) !=
        args.end()) {
        out << kDistributeUsage << kSourceOptionsUsage;
        return 0;
    }
    std::string problem;
    const std::optional<Options> options = ParseOptions(args, problem);
    if (!options) {
        err << kPrefix << problem << '\n' << kDistributeUsage << kSourceOptionsUsage;
        return 2;
    }

    // The wizard's pages, in order: source, server group, choose, licences, preference.
    Platform& platform = app.GetPlatform();
    CAppDefList definitions(platform, app.m_DateFormat);
    if (!LoadDefinitionSource(app, prompts, definitions, options->source, err))
        return 1;
    if (definitions.GetCount() < 1) {
        err << kPrefix << options->source.path << " holds no definitions to distribute\n";
        return 1;
    }

    app.m_ServerGroups.Load(JoinPath(app.m_strCurrentServer, kServerIniName), app.m_strLastSelectedGroup);
    CServerGroup* group = app.m_ServerGroups.Find(CServerGroupList::kTemporaryGroupName);
    if (!group)
        return 1; // out of memory, and the user has been told
    group->m_astrServers = options->targets;
    app.m_ServerGroups.m_pSelectedGroup = group;

    for (const std::string& name : options->names) {
        CAppDef* record = definitions.FindByName(name);
        if (!record) {
            err << kPrefix << options->source.path << " has no definition named \"" << name << "\"\n";
            return 2;
        }
        record->m_bSelected = 1;
    }
    for (int slot = 1; slot <= definitions.GetCount(); ++slot) {
        CAppDef& record = *definitions.GetAt(slot);
        // All of them means all that the choose page shows.
        if (options->names.empty() && record.m_bVisible)
            record.m_bSelected = 1;
        if (!record.m_bSelected)
            continue;
        record.m_astrLicenseServers = options->targets;
        record.m_anLicenseCounts.assign(options->targets.size(), options->licenses);
    }
    if (options->duplicate)
        app.m_nGlobalDuplicatePreference = *options->duplicate;
    prompts.SetAnswer(options->answer);

    // What the main window does after Finish; the report is written, not printed.
    SessionRecord session(platform, PrintAction{});
    session.BeginSession();
    const std::string& home = app.m_strHomeDirectory;
    if (!home.empty())
        session.WriteSessionHeader(home);
    definitions.SetSourceKind(app.m_nSourceMethod);
    definitions.SetSourcePath(app.m_strShortCurrentServer);
    ConsoleSession console(session, err);
    Distribute(definitions,
               DistributionContext{platform, console, app.GetAdministrationLibrary(), app.m_nGlobalDuplicatePreference},
               *group);
    if (home.empty()) {
        err << kPrefix << "no home installation (see PLDHPATH): the session was not logged\n";
    } else {
        session.AppendLogLines(home);
        session.PrintReport(home);
    }

    PrintResults(session.ResultLines(), out);
    const std::vector<std::string>& results = session.ResultLines();
    return std::any_of(results.begin(), results.end(), ReportsAnError) ? 2 : 0;
}

} // namespace pld
