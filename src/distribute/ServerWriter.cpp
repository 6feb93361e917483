#include "distribute/ServerWriter.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "StringTable.h"
#include "app/DuplicatePreference.h"
#include "distribute/DefinitionsBackup.h"
#include "distribute/DistributionContext.h"
#include "distribute/EnterpriseId.h"
#include "distribute/LicenseFiles.h"
#include "distribute/LicenseSet.h"
#include "distribute/ServerEvent.h"
#include "distribute/ServerLock.h"
#include "model/CAppDefList.h"
#include "model/DefinitionsLayout.h"
#include "model/NextToken.h"
#include "model/NumberedCode.h"
#include "model/SessionSink.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/ProfileFiles.h"
#include "platform/Prompts.h"
#include "platform/ServerFiles.h"
#include "platform/TemporaryFiles.h"
#include "platform/Text.h"

namespace pld {

namespace {

constexpr std::string_view kApplicationsKey = "Applications";
constexpr std::string_view kDuplicateLocalKey = "AppDefDuplicateLocal";
constexpr std::string_view kRefreshKey = "AppdefRefreshRequired";
constexpr int kEventAttempts = 6;
constexpr std::chrono::seconds kEventRetryWait{1};
// A suite's member codes are fields 8 to 27 of its main line.
constexpr size_t kFirstComponentField = 7;

// Calls visit(number, line) for the main lines 1, 2 ... up to the first missing one and
// returns how many there are.
template <typename Visit>
int ForEachMainLine(const DefinitionsLayout& layout, Visit visit)
{
    int number = 1;
    for (; number <= CAppDefList::m_nMaxApps; ++number) {
        const std::string line = layout.ReadLine(number);
        if (line.empty())
            break;
        visit(number, line);
    }
    return number - 1;
}

struct NameAndCode {
    std::string name;
    std::string code;
};

// A main line's name and code: after the type and, unless it is a suite, the platform.
NameAndCode NameAndCodeOf(std::string line)
{
    if (NextToken(line, ";") != "S")
        NextToken(line, ";");
    NameAndCode fields;
    fields.name = NextToken(line, ";");
    fields.code = NextToken(line, ";");
    return fields;
}

// The suite line with its first member oldCode replaced by newCode, or nothing when the line
// is no suite or does not list oldCode. Only whole member fields match: a code that merely
// ends another one, or equals the suite's own code or a reminder, is left alone.
std::optional<std::string> RepointedSuiteLine(const std::string& line, std::string_view oldCode,
                                              std::string_view newCode)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t end; (end = line.find(';', start)) != std::string::npos; start = end + 1)
        fields.push_back(line.substr(start, end - start));
    fields.push_back(line.substr(start));
    if (fields.front() != "S" || fields.size() <= kFirstComponentField)
        return std::nullopt;
    const auto member = std::find(fields.begin() + kFirstComponentField, fields.end(), oldCode);
    if (member == fields.end())
        return std::nullopt;
    *member = newCode;
    std::string repointed = fields.front();
    for (size_t i = 1; i < fields.size(); ++i)
        repointed += ";" + fields[i];
    return repointed;
}

// The selected suites of the collection that list oldCode list newCode instead, in every
// member slot.
void RepointCollectionSuites(CAppDefList& list, std::string_view oldCode, std::string_view newCode)
{
    for (int slot = 1; slot <= list.GetCount(); ++slot) {
        CAppDef& suite = *list.GetAt(slot);
        if (!suite.m_bSelected || suite.m_strType != "S")
            continue;
        for (std::string& component : suite.m_astrComponents) {
            if (component == oldCode)
                component = newCode;
        }
    }
}

// The suites of the server that list oldCode list newCode instead, once each.
void RepointServerSuites(const DefinitionsLayout& layout, std::string_view oldCode, std::string_view newCode)
{
    ForEachMainLine(layout, [&](int number, const std::string& line) {
        if (const std::optional<std::string> repointed = RepointedSuiteLine(line, oldCode, newCode))
            layout.WriteLine(number, "", *repointed);
    });
}

// Gives the record a code that no definition of the server has. When the code was in the
// way because the server holds this very definition (same name, letter case counting) under
// it, returns the server's code so that the collection's suites can follow; else "". The
// server tables stand for the server's lines: the plan decides before anything is written.
std::string MakeServerUniqueCode(CAppDefList& list, CAppDef& record)
{
    const int holder = list.FindServerCode(record.m_strCode);
    if (holder == -1)
        return {};
    const auto held = static_cast<size_t>(holder - 1);
    const std::string code = record.m_strCode;
    // The tables hold at most 101 codes, so one of the first 102 numbered codes is free.
    for (int number = 1;; ++number) {
        std::string candidate = NumberedCode(code, number);
        if (list.FindServerCode(candidate) == -1) {
            record.m_strCode = std::move(candidate);
            break;
        }
    }
    if (list.m_astrServerNames[held] != record.m_strName)
        return {};
    return list.m_astrServerCodes[held];
}

// The code of the definition at that number which a record now written there with
// newCode takes the place of, when it differs: the server's suites and the licence texts
// follow it to the new code. "" when the codes are the same or the server's is empty.
std::string ReplacedCode(const CAppDefList& list, int number, std::string_view newCode)
{
    const std::string& replaced = list.m_astrServerCodes[static_cast<size_t>(number - 1)];
    return replaced == newCode ? std::string() : replaced;
}

// The "E" line of a definition whose code cannot name its licence and queue files.
std::string LicenseFileProblem(const CAppDef& record)
{
    const std::string start = "No licence or queue file for " + record.m_strName + ": ";
    if (record.m_strCode.empty())
        return start + "it has no code.";
    if (!IsSafeFileCode(record.m_strCode))
        return start + "its code would name a file outside the server directory.";
    return {};
}

// The fate of a record whose name the server has as a local definition, asking the user
// where the duplicate mode says so.
DefinitionFate LocalDuplicateFate(const CAppDefList& list, Prompts& prompts, const CAppDef& record,
                                  std::string_view serverDirectory)
{
    switch (list.m_nDuplicateMode) {
    case kDuplicateOverwrite:
    case kDuplicateBackupOverwrite:
        return DefinitionFate::Replaced;
    case kDuplicateAsk:
        return prompts.Show("\"" + record.m_strName + "\" already exists at \"" + std::string(serverDirectory) +
                                "\". Do you want to overwrite the existing definition?",
                            PromptIcon::Question, PromptButtons::YesNo) == PromptAnswer::Yes
                   ? DefinitionFate::Replaced
                   : DefinitionFate::KeptAnsweredNo;
    default: // "No overwrite", and no preference at all
        return DefinitionFate::KeptNoOverwrite;
    }
}

// A record the server has no number left for, from the one that found none on: the server
// keeps what it has, and the session says which definitions it did not get.
void KeepOutAtLimit(PlannedDefinition& planned, std::string_view serverDirectory)
{
    planned.fate = DefinitionFate::LimitReached;
    planned.problem = "The application definition limit for " + std::string(serverDirectory) + " has been reached: " +
                      planned.record->m_strName + " was not written to it.";
}

// Decides, in slot order, what each selected record becomes on the server: its number, or
// why it is kept out, asking the user where the duplicate mode says so; and the code it
// takes there, repointing the collection's suites when the code moves. Nothing is written
// here; the names and codes taken by new numbers enter the server tables so that later
// records see them.
std::vector<PlannedDefinition> PlanServerWrites(CAppDefList& list, Prompts& prompts, const ServerSnapshot& server,
                                                std::string_view serverDirectory)
{
    // New definitions go right after the last one every reader sees, whatever Applications
    // says: a count above them would put a new definition behind a hole, where no reader finds
    // it, and one below them over a definition. A definition hidden behind the hole is passed
    // over and kept: it is seen again once the numbers before it are filled.
    int lastNumber = static_cast<int>(server.mainLines.size());
    std::vector<PlannedDefinition> plan;
    bool full = false;
    for (int slot = 1; slot <= list.GetCount(); ++slot) {
        CAppDef& record = *list.GetAt(slot);
        if (!record.m_bSelected)
            continue;
        PlannedDefinition& planned = plan.emplace_back();
        planned.record = &record;
        planned.slot = slot;
        planned.code = record.m_strCode;
        if (full) {
            KeepOutAtLimit(planned, serverDirectory);
            continue;
        }
        // Decided before a number is taken, so that the next definition takes it: a line the
        // file refuses would leave a hole that hides every later definition.
        record.CorrectCriteria();
        if (!record.CanBeWritten(list.m_strServerVersion)) {
            planned.fate = DefinitionFate::Unwritable;
            planned.problem = "The definition " + BlankUnwritable(record.m_strName) +
                              " was not written: one of its values holds a line break or a NUL character, "
                              "which a definitions file cannot hold.";
            continue;
        }
        const int found = list.FindServerName(record.m_strName);
        if (found == -1) {
            do
                ++lastNumber;
            while (server.hiddenLines.contains(lastNumber));
            if (lastNumber > CAppDefList::m_nMaxApps) {
                prompts.Tell(Format(LoadString(ids::kDefinitionLimitReached), std::string(serverDirectory)),
                             PromptIcon::Exclamation);
                KeepOutAtLimit(planned, serverDirectory);
                full = true;
                continue;
            }
            planned.fate = DefinitionFate::New;
            planned.number = lastNumber;
        } else {
            // A record planned for this number already will leave its identifier there: the
            // number then holds a global definition.
            const bool global =
                std::any_of(plan.begin(), plan.end(), [&](const PlannedDefinition& d) { return d.number == found; }) ||
                server.IsGlobal(found);
            planned.fate = global ? DefinitionFate::Replaced : LocalDuplicateFate(list, prompts, record, serverDirectory);
            if (planned.fate != DefinitionFate::Replaced)
                continue;
            planned.number = found;
            planned.backup = !global && list.m_nDuplicateMode == kDuplicateBackupOverwrite;
        }

        if (const std::string heldCode = MakeServerUniqueCode(list, record); !heldCode.empty())
            RepointCollectionSuites(list, heldCode, record.m_strCode);
        if (planned.fate == DefinitionFate::Replaced)
            planned.previousCode = ReplacedCode(list, planned.number, record.m_strCode);
        planned.codeChanged = record.m_strCode != planned.code;
        planned.code = record.m_strCode;
        planned.problem = LicenseFileProblem(record);
        if (planned.problem.empty())
            planned.licenses = std::min<unsigned>(
                FindLicenseCount(record.m_astrLicenseServers, record.m_anLicenseCounts, serverDirectory),
                PLDADM_MAX_LICENSE_RECORD);
        // Later records see the number as it will be: this name under this code. A replaced
        // code is free again and the new one taken, so codes stay unique on the server.
        const auto entry = static_cast<size_t>(planned.number - 1);
        list.m_astrServerNames[entry] = record.m_strName;
        list.m_astrServerCodes[entry] = record.m_strCode;
    }
    return plan;
}

// Stamps the planned records that have no enterprise identifier yet and records them on the
// source server. These writes are committed before anything is written to the server, so
// that an identifier is never in use before the source server has counted its serial.
bool StampEnterpriseIds(CAppDefList& list, Profile& profile, const std::vector<PlannedDefinition>& plan)
{
    ProfileFiles::Batch batch(profile.Files());
    std::optional<DefinitionsLayout> source;
    for (const PlannedDefinition& write : plan) {
        CAppDef& record = *write.record;
        if (!write.IsWritten() || !record.m_strEnterpriseId.empty())
            continue;
        record.m_strEnterpriseId = NewEnterpriseId(profile, list.m_strSourceIni);
        if (list.m_nSourceKind == CAppDefList::kExistingServer) {
            // The collection holds the source server's definition n in slot n.
            if (!source)
                source.emplace(profile, list.m_strSourceIni);
            source->WriteLine(write.slot, "E", record.m_strEnterpriseId);
        }
    }
    return batch.Commit();
}

// Keeps what the writes to one server report until its files are saved, so that a server
// whose files could not be written is not reported as having received its definitions.
class PendingServerReport : public SessionSink {
public:
    explicit PendingServerReport(SessionSink& sink) : m_sink(sink) {}

    void AddLogLine(std::string_view text) override { m_logLines.emplace_back(text); }
    void AddResultLine(std::string_view text) override { m_resultLines.emplace_back(text); }
    void SetStatusText(std::string_view text) override { m_sink.SetStatusText(text); }
    void ReportProgress(int done, int total, std::string_view server) override
    {
        m_sink.ReportProgress(done, total, server);
    }

    // Every log line goes on, as a record of what was tried; of the result lines only the
    // errors when the files were not saved.
    void Deliver(bool saved)
    {
        for (const std::string& line : m_logLines)
            m_sink.AddLogLine(line);
        for (const std::string& line : m_resultLines) {
            if (saved || line.starts_with("E;"))
                m_sink.AddResultLine(line);
        }
    }

private:
    SessionSink& m_sink;
    std::vector<std::string> m_logLines;
    std::vector<std::string> m_resultLines;
};

// An "E" result and log line, kept with the server's errors.
void ReportError(SessionSink& sink, ServerWrite& result, const std::string& text)
{
    const std::string line = "E;" + text;
    sink.AddResultLine(line);
    sink.AddLogLine(line);
    result.errors.push_back(text);
}

// The definitions of the plan, in its order, through the report: backups, suites, licence
// and queue files and the definition lines. Each written definition's licence count becomes
// the one the file holds. The licence and queue files that were not there before are added
// to `created`.
void WritePlan(ServerDecision& decision, Platform& platform, SessionSink& report, const DefinitionsLayout& layout,
               std::vector<std::filesystem::path>& created)
{
    Profile& profile = platform.profile;
    const std::string& serverDirectory = decision.server;
    ServerWrite& result = decision.result;
    const std::string serverIni = JoinPath(serverDirectory, kServerIniName);
    const int recordSize = LicenseRecordSize(decision.version);
    DefinitionsBackup backup(platform, serverIni);
    for (size_t entry = 0; entry < result.definitions.size(); ++entry) {
        PlannedDefinition& write = result.definitions[entry];
        if (!write.IsWritten()) {
            // Kept out for what it holds or for want of a number; a kept duplicate has no problem.
            if (!write.problem.empty())
                ReportError(report, result, write.problem);
            continue;
        }
        CAppDef& record = *decision.records[entry];
        if (write.backup && !backup.Append(layout, write.number)) {
            // Replacing it without its copy would lose the server's own definition for good.
            write.fate = DefinitionFate::NotBackedUp;
            write.number = 0;
            ReportError(report, result,
                        record.m_strName + " was not written to " + std::string(serverDirectory) +
                            ": the definition it would replace could not be saved to SYSTEM\\OLDDEFS.BAK first "
                            "(a link, a file that is not a regular file, or one that cannot be written), so the "
                            "server keeps it.");
            continue;
        }
        if (!write.previousCode.empty())
            RepointServerSuites(layout, write.previousCode, write.code);
        if (write.problem.empty()) {
            for (const char* extension : {".LIC", ".QUE"}) {
                std::filesystem::path file = platform.paths.Resolve(JoinPath(serverDirectory, write.code + extension));
                if (!platform.files.Status(file))
                    created.push_back(std::move(file));
            }
            const LicenseWriteResult licenses =
                WriteLicenses(platform, report, record, serverDirectory, write.previousCode, write.code, recordSize);
            write.licenses = licenses.count;
            if (licenses.unwritten)
                ReportError(report, result,
                            "The licence or queue file of " + record.m_strName + " on " +
                                std::string(serverDirectory) +
                                " could not be written and was left as it was (a link, a file that is not a "
                                "regular file, or one that cannot be written holds its name).");
        }
        record.WriteToServer(profile, report, serverIni, write.number);
        report.AddResultLine(std::string(record.m_strType == "S" ? "S;" : "P;") + record.m_strName + " - " +
                             std::to_string(write.licenses) + " licenses");
        if (!write.problem.empty())
            ReportError(report, result, write.problem);
    }
}

// The server-wide keys of a write, and the agents asked to reload. Applications names the
// last definition the readers see once a new one is written there; otherwise it is only
// raised to it (a count left below the definitions by an interrupted write is mended, one
// above them left: it hides nothing).
void WriteServerKeys(Profile& profile, const DefinitionsLayout& layout, std::string_view serverIni,
                     const ServerWrite& result, std::optional<int> storedCount)
{
    const int highest = ForEachMainLine(layout, [](int, auto&) {});
    const bool added = std::any_of(result.definitions.begin(), result.definitions.end(),
                                   [](const PlannedDefinition& write) { return write.fate == DefinitionFate::New; });
    // A server without the key counts as holding one definition.
    if (added ? storedCount != highest : highest > storedCount.value_or(1))
        profile.WriteString(serverIni, kServerSection, kApplicationsKey, std::to_string(highest));
    profile.WriteString(serverIni, kServerSection, kRefreshKey, "Yes");
}

// The first of the server's definition files that the write would make larger than their
// readers read (ProfileFiles::kMostFileBytes), "" when they fit: the write's profile changes
// are made in a batch of their own, measured and dropped.
std::string FileTooLargeForReaders(const ServerDecision& decision, Profile& profile, const DefinitionsLayout& layout,
                                   std::string_view serverIni)
{
    ProfileFiles::Batch trial(profile.Files());
    const ServerWrite& result = decision.result;
    for (size_t entry = 0; entry < result.definitions.size(); ++entry) {
        const PlannedDefinition& write = result.definitions[entry];
        if (!write.IsWritten())
            continue;
        if (!write.previousCode.empty())
            RepointServerSuites(layout, write.previousCode, write.code);
        decision.records[entry]->WriteLines(layout, write.number);
    }
    WriteServerKeys(profile, layout, serverIni, result, decision.storedCount);
    std::string tooLarge;
    for (const std::string& file : {layout.File(), std::string(serverIni)}) {
        if (tooLarge.empty() && profile.StoredSize(file) > ProfileFiles::kMostFileBytes)
            tooLarge = file;
    }
    trial.Discard();
    return tooLarge;
}

// The event record, tried up to six times one second apart; false when every attempt failed.
bool WriteEventWithRetries(const DistributionContext& context, std::string_view serverDirectory)
{
    if (!context.adminLibrary)
        return true;
    for (int attempt = 1; attempt <= kEventAttempts; ++attempt) {
        if (attempt > 1)
            context.platform.clock.Sleep(kEventRetryWait);
        if (WriteServerEvent(context.platform, *context.adminLibrary, serverDirectory))
            return true;
    }
    return false;
}

// Entry n-1 of the server tables holds main line n's name and code.
void SetServerTableEntry(CAppDefList& list, int number, const std::string& line)
{
    NameAndCode fields = NameAndCodeOf(line);
    const auto entry = static_cast<size_t>(number - 1);
    list.m_astrServerNames[entry] = std::move(fields.name);
    list.m_astrServerCodes[entry] = std::move(fields.code);
}

// The server tables from the server's main lines. The lines hidden behind a hole stand at
// their numbers too: the tables are searched up to the first empty entry, so they count
// once the numbers before them are filled, as they do for the readers.
void FillServerTables(CAppDefList& list, const std::vector<std::string>& mainLines,
                      const std::map<int, std::string>& hiddenLines = {})
{
    list.m_astrServerNames.assign(CAppDefList::m_nMaxApps, std::string());
    list.m_astrServerCodes.assign(CAppDefList::m_nMaxApps, std::string());
    for (size_t entry = 0; entry < mainLines.size(); ++entry)
        SetServerTableEntry(list, static_cast<int>(entry) + 1, mainLines[entry]);
    for (const auto& [number, line] : hiddenLines)
        SetServerTableEntry(list, number, line);
}

std::vector<std::string> ReadMainLines(const DefinitionsLayout& layout)
{
    std::vector<std::string> lines;
    ForEachMainLine(layout, [&](int, const std::string& line) { lines.push_back(line); });
    return lines;
}

// The licence records the plan writes, each of which takes one value of the generator.
std::uint64_t PlannedLicenseRecords(const ServerWrite& result)
{
    std::uint64_t records = 0;
    for (const PlannedDefinition& planned : result.definitions) {
        if (planned.IsWritten() && planned.problem.empty())
            records += planned.licenses;
    }
    return records;
}

} // namespace

bool ServerSnapshot::IsGlobal(int number) const
{
    return global.contains(number);
}

void ReadServerTables(CAppDefList& list, Profile& profile, std::string_view serverIni)
{
    const Profile::ResolveOnce sameFiles(profile);
    FillServerTables(list, ReadMainLines(DefinitionsLayout(profile, serverIni)));
}

ServerSnapshot ReadServerSnapshot(Platform& platform, std::string_view serverDirectory)
{
    ServerSnapshot snapshot;
    const std::string server(serverDirectory);
    if (!platform.serverFiles.IsDirectory(server))
        return snapshot;
    snapshot.reachable = true;
    Profile& profile = platform.profile;
    // The server's files are named hundreds of times: each name is looked up, and each file
    // checked on the disk, once.
    const Profile::ResolveOnce sameFiles(profile);
    ProfileFiles::Batch oneLook(profile.Files());
    const std::string serverIni = JoinPath(server, kServerIniName);
    snapshot.version = profile.GetString(serverIni, kServerSection, kVersionKey);
    snapshot.duplicateLocal = profile.GetString(serverIni, kServerSection, kDuplicateLocalKey);
    const DefinitionsLayout layout(profile, serverIni, snapshot.version);
    // A file that is there but cannot be read would pass for an empty one: every number would
    // look free, and its writes are refused.
    snapshot.unreadable = layout.UnreadableFile();
    if (!snapshot.unreadable.empty())
        return snapshot;
    snapshot.applications = profile.GetString(serverIni, kServerSection, kApplicationsKey);
    snapshot.mainLines = ReadMainLines(layout);
    for (int number = static_cast<int>(snapshot.mainLines.size()) + 2; number <= CAppDefList::m_nMaxApps; ++number) {
        if (std::string line = layout.ReadLine(number); !line.empty())
            snapshot.hiddenLines.emplace(number, std::move(line));
    }
    const auto noteGlobal = [&](int number) {
        if (!layout.ReadLine(number, "E").empty())
            snapshot.global.insert(number);
    };
    for (int number = 1; number <= static_cast<int>(snapshot.mainLines.size()); ++number)
        noteGlobal(number);
    for (const auto& entry : snapshot.hiddenLines)
        noteGlobal(entry.first);
    return snapshot;
}

ServerDecision DecideServerWrites(CAppDefList& list, const DistributionContext& context, Prompts& prompts,
                                  const ServerSnapshot& snapshot, std::string_view serverDirectory, WriteMode mode,
                                  const std::atomic<bool>* stop)
{
    ServerDecision decision;
    decision.server = serverDirectory;
    const std::string& server = decision.server;
    ServerWrite& result = decision.result;
    if (!snapshot.reachable) {
        prompts.Tell(Format(LoadString(ids::kCannotAccessServer), server), PromptIcon::Exclamation);
        context.sink.AddResultLine("P;Unable to access server " + server + ".");
        result.reachable = false;
        return decision;
    }
    list.m_strServerVersion = snapshot.version;
    decision.version = snapshot.version;
    if (const int own = ParseDuplicatePreference(snapshot.duplicateLocal); own != kDuplicateNone)
        list.m_nDuplicateMode = own;
    if (!snapshot.unreadable.empty()) {
        const std::string text = CannotReadMessage(snapshot.unreadable) + ": nothing is written to " + server + ".";
        if (mode == WriteMode::PlanOnly)
            result.errors.push_back(text);
        else
            ReportError(context.sink, result, text);
        return decision;
    }
    FillServerTables(list, snapshot.mainLines, snapshot.hiddenLines);
    if (!snapshot.applications.empty())
        decision.storedCount = LeadingInteger(snapshot.applications);

    result.definitions = PlanServerWrites(list, prompts, snapshot, server);
    if (mode == WriteMode::PlanOnly) {
        for (const PlannedDefinition& planned : result.definitions) {
            if (!planned.problem.empty())
                result.errors.push_back(planned.problem);
        }
        return decision;
    }
    Platform& platform = context.platform;
    const bool needsIdentifiers = std::any_of(result.definitions.begin(), result.definitions.end(), [](const auto& d) {
        return d.IsWritten() && d.record->m_strEnterpriseId.empty();
    });
    if (needsIdentifiers) {
        // Every run distributing from the source server counts on its one serial.
        ServerLock counter(platform, SourceServerDirectory(list.m_strSourceIni));
        const ServerLock::Result locked = counter.Acquire(context.sink, stop);
        if (locked == ServerLock::Result::Stopped) {
            decision.stopped = true;
            return decision;
        }
        if (locked != ServerLock::Result::Acquired) {
            ReportError(context.sink, result,
                        counter.BusyText() + " No enterprise identifiers could be issued, so nothing was written to " +
                            server + ".");
            return decision;
        }
        // The source server is written too: what killed runs left there goes as on a target.
        const std::string_view source = SourceServerDirectory(list.m_strSourceIni);
        RemoveStaleTemporaries(platform, {source, JoinPath(source, "SYSTEM")});
        platform.profile.Files().ForgetAll(); // the serial another run may have just counted
        if (!StampEnterpriseIds(list, platform.profile, result.definitions))
            ReportError(context.sink, result,
                        "Could not record the enterprise identifiers on the source server " + list.m_strSourcePath +
                            ".");
    }
    // The servers after this one may change the records (codes, suites, identifiers) before
    // this one is written.
    for (const PlannedDefinition& planned : result.definitions)
        decision.records.push_back(planned.IsWritten() ? planned.record->Clone() : nullptr);
    // Drawn here, in the group's order, so that a server's licence keys do not depend on
    // when the servers before it are written.
    decision.keys = platform.random.Reserve(PlannedLicenseRecords(result));
    decision.toWrite = true;
    return decision;
}

void WriteDecidedServer(ServerDecision& decision, const DistributionContext& context)
{
    if (!decision.toWrite)
        return;
    const Platform& given = context.platform;
    Platform platform{given.files, given.paths, given.serverFiles, given.profile, given.prompts, given.clock,
                      decision.keys};
    Profile& profile = platform.profile;
    const std::string& server = decision.server;
    ServerWrite& result = decision.result;
    // What killed runs left behind.
    RemoveStaleTemporaries(platform, {server, JoinPath(server, "SYSTEM")});

    const Profile::ResolveOnce sameFiles(profile);
    const std::string serverIni = JoinPath(server, kServerIniName);
    const DefinitionsLayout layout(profile, serverIni, decision.version);
    // A file its readers cannot read whole hides every definition of the server from them.
    if (const std::string tooLarge = FileTooLargeForReaders(decision, profile, layout, serverIni); !tooLarge.empty()) {
        ReportError(context.sink, result,
                    "Nothing was written to " + server + ": " + tooLarge +
                        " would grow beyond " + std::to_string(ProfileFiles::kMostFileBytes >> 20) +
                        " MiB, more than the readers of a server's files read.");
        return;
    }
    // The server's files reach the disk together instead of one by one; the licence and queue
    // files before the definitions that name them, which replace files already there.
    DeferredSync durable(platform.files);
    PendingServerReport report(context.sink);
    // PLD.INI learns of new definitions only once the file that holds them is saved: a 2.9
    // server's PLDAPPS.INI is saved on its own first, and PLD.INI is left alone when it fails.
    const bool ownFile = layout.File() != serverIni;
    std::vector<std::filesystem::path> createdFiles;
    bool saved = false;
    {
        ProfileFiles::Batch batch(profile.Files());
        WritePlan(decision, platform, report, layout, createdFiles);
        if (!ownFile)
            WriteServerKeys(profile, layout, serverIni, result, decision.storedCount);
        saved = batch.Commit();
    }
    bool keysSaved = saved;
    if (saved && ownFile) {
        ProfileFiles::Batch batch(profile.Files());
        WriteServerKeys(profile, layout, serverIni, result, decision.storedCount);
        keysSaved = batch.Commit();
    }
    report.Deliver(saved);
    result.saved = saved;
    if (!saved) {
        // No definition names them.
        for (const std::filesystem::path& file : createdFiles)
            platform.files.RemoveFile(file);
        ReportError(context.sink, result,
                    "Could not save the definitions on " + server +
                        ": a file in its SYSTEM folder is read-only or out of reach. The server keeps the "
                        "definitions it had.");
        return;
    }
    if (!keysSaved)
        ReportError(context.sink, result,
                    "The definitions were saved on " + server + ", but its " + std::string(kServerIniName) +
                        " could not be written: the server was not asked to reload its definitions.");
    // A log that cannot take the event (a link, no regular file) is left alone, and said so.
    if (!WriteEventWithRetries({platform, context.sink, context.adminLibrary, context.globalDuplicatePreference},
                               server))
        ReportError(context.sink, result,
                    "No event record could be written to the event log of " + server +
                        (HasEventLogFolder(platform, server)
                             ? ": the log is a link, not a regular file, or cannot be written."
                             : ": its LOGS folder does not exist."));
    if (!durable.End())
        ReportError(context.sink, result,
                    "The files written to " + server +
                        " may not have reached its disk: the system reported an error while saving them.");
}

ServerWrite WriteToServer(CAppDefList& list, const DistributionContext& context, std::string_view serverDirectory,
                          WriteMode mode)
{
    const ServerSnapshot snapshot = ReadServerSnapshot(context.platform, serverDirectory);
    ServerDecision decision =
        DecideServerWrites(list, context, context.platform.prompts, snapshot, serverDirectory, mode);
    WriteDecidedServer(decision, context);
    return std::move(decision.result);
}

} // namespace pld
