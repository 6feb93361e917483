#include "distribute/DistributionRun.h"

#include <map>
#include <optional>
#include <string>

#include "StringTable.h"
#include "app/CServerGroup.h"
#include "app/DuplicatePreference.h"
#include "distribute/DistributionContext.h"
#include "distribute/ServerLock.h"
#include "distribute/ServerWriter.h"
#include "model/CAppDefList.h"
#include "model/DefinitionsLayout.h"
#include "model/SessionSink.h"
#include "platform/PathResolver.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/ProfileFiles.h"
#include "platform/ServerFiles.h"
#include "platform/Text.h"

namespace pld {

namespace {

constexpr std::string_view kLocationKey = "Location";

// The text before the first ";" of Location when there is one after at least one character.
std::string LocationName(Profile& profile, std::string_view serverIni)
{
    const std::string location = profile.GetString(serverIni, kServerSection, kLocationKey);
    const size_t separator = location.find(';');
    if (separator == std::string::npos || separator == 0)
        return LoadString(ids::kNoLocationName);
    return location.substr(0, separator);
}

// What the run knows of one entry of the group before it handles it.
struct ServerEntry {
    const std::string& path;
    bool isSource;
    // The earlier entry that reaches the same folder, or null.
    const std::string* earlier;
};

// One server of the run: its heading, then its definitions unless it is the source server, a
// folder handled before, refused by its version, or locked by another run for the whole wait.
ServerOutcome DistributeToServer(CAppDefList& list, const DistributionContext& context, const ServerEntry& entry,
                                 WriteMode mode)
{
    Profile& profile = context.platform.profile;
    SessionSink& sink = context.sink;
    const std::string& server = entry.path;
    const std::string serverIni = JoinPath(server, kServerIniName);
    sink.SetStatusText("Distributing definitions to " + server + "...");
    ServerOutcome outcome;
    outcome.path = server;
    outcome.version = profile.GetString(serverIni, kServerSection, kVersionKey);
    outcome.location = LocationName(profile, serverIni);
    sink.AddLogLine("Definitions distributed to " + server + "...");
    sink.AddResultLine("V;" + outcome.location + " (" + server + ")");

    if (entry.isSource) {
        outcome.status = ServerStatus::SourceServer; // it never receives its own definitions
        return outcome;
    }
    if (entry.earlier) {
        sink.AddResultLine("P;This is the same server as " + *entry.earlier +
                           ", listed before; it is not written twice.");
        outcome.status = ServerStatus::SameServer;
        outcome.sameAs = *entry.earlier;
        return outcome;
    }
    if (IsVersionBelow(outcome.version, kOldestWritableVersion)) {
        const std::string refused = "Cannot process version " + outcome.version + " Pellucidor servers.";
        sink.AddResultLine("E;" + refused);
        sink.AddLogLine("E;" + refused);
        outcome.write.errors.push_back(refused);
        outcome.status = context.platform.serverFiles.IsDirectory(server) ? ServerStatus::VersionRefused
                                                                          : ServerStatus::Unreachable;
        return outcome;
    }
    // Two runs working on one server at once would each overwrite what the other wrote.
    std::optional<ServerLock> lock;
    if (mode == WriteMode::Write) {
        lock.emplace(context.platform, server);
        if (!lock->Acquire(sink)) {
            const std::string busy = lock->BusyText() + " Nothing was written to it.";
            sink.AddResultLine("E;" + busy);
            sink.AddLogLine("E;" + busy);
            outcome.write.errors.push_back(busy);
            outcome.status = ServerStatus::Busy;
            return outcome;
        }
        // What the other run wrote may look unchanged to the cache (same size, same tick).
        profile.Files().ForgetAll();
    }
    ReadServerTables(list, profile, serverIni);
    outcome.write = WriteToServer(list, context, server, mode);
    if (!outcome.write.reachable)
        outcome.status = ServerStatus::Unreachable;
    else if (mode == WriteMode::PlanOnly)
        outcome.status = ServerStatus::Planned;
    else
        outcome.status = outcome.write.saved ? ServerStatus::Written : ServerStatus::NotSaved;
    return outcome;
}

// The outcome of a server the run was stopped before.
ServerOutcome NotReached(SessionSink& sink, const std::string& server)
{
    ServerOutcome outcome;
    outcome.path = server;
    outcome.status = ServerStatus::NotReached;
    const std::string text = "The distribution was stopped before it reached " + server + ": nothing was written to it.";
    sink.AddResultLine("V;Not reached (" + server + ")");
    sink.AddResultLine("E;" + text);
    sink.AddLogLine("E;" + text);
    outcome.write.errors.push_back(text);
    return outcome;
}

} // namespace

std::vector<ServerOutcome> Distribute(CAppDefList& list, const DistributionContext& context, const CServerGroup& group,
                                      const DistributionOptions& options)
{
    const WriteMode mode = options.mode;
    std::vector<ServerOutcome> outcomes;
    if (group.m_astrServers.empty())
        return outcomes;
    list.m_nDuplicateMode = group.m_nDuplicate != kDuplicateNone ? group.m_nDuplicate : context.globalDuplicatePreference;

    const PathResolver& paths = context.platform.paths;
    const bool fromServer = list.m_nSourceKind == CAppDefList::kExistingServer;
    const std::optional<FolderIdentity> sourceFolder =
        fromServer ? paths.IdentifyFolder(list.m_strSourcePath) : std::nullopt;
    // The first entry of the group that reached each folder.
    std::map<FolderIdentity, const std::string*> firstEntries;
    const int total = static_cast<int>(group.m_astrServers.size());
    for (int done = 0; done < total; ++done) {
        const std::string& server = group.m_astrServers[static_cast<size_t>(done)];
        if (options.stop && options.stop->load()) {
            outcomes.push_back(NotReached(context.sink, server));
            continue;
        }
        context.sink.ReportProgress(done, total, server);
        const std::optional<FolderIdentity> folder = paths.IdentifyFolder(server);
        ServerEntry entry{server, fromServer && (server == list.m_strSourcePath || (folder && folder == sourceFolder)),
                          nullptr};
        if (folder) {
            const auto [first, isNew] = firstEntries.try_emplace(*folder, &server);
            if (!isNew)
                entry.earlier = first->second;
        }
        outcomes.push_back(DistributeToServer(list, context, entry, mode));
    }
    context.sink.ReportProgress(total, total, {});
    return outcomes;
}

} // namespace pld
