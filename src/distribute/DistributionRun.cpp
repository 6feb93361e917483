#include "distribute/DistributionRun.h"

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

} // namespace

std::vector<ServerOutcome> Distribute(CAppDefList& list, const DistributionContext& context, const CServerGroup& group,
                                      WriteMode mode)
{
    std::vector<ServerOutcome> outcomes;
    if (group.m_astrServers.empty())
        return outcomes;
    list.m_nDuplicateMode = group.m_nDuplicate != kDuplicateNone ? group.m_nDuplicate : context.globalDuplicatePreference;

    Profile& profile = context.platform.profile;
    SessionSink& sink = context.sink;
    const int total = static_cast<int>(group.m_astrServers.size());
    for (int done = 0; done < total; ++done) {
        const std::string& server = group.m_astrServers[static_cast<size_t>(done)];
        sink.ReportProgress(done, total, server);
        const std::string serverIni = JoinPath(server, kServerIniName);
        sink.SetStatusText("Distributing definitions to " + server + "...");
        ServerOutcome& outcome = outcomes.emplace_back();
        outcome.path = server;
        outcome.version = profile.GetString(serverIni, kServerSection, kVersionKey);
        outcome.location = LocationName(profile, serverIni);
        sink.AddLogLine("Definitions distributed to " + server + "...");
        sink.AddResultLine("V;" + outcome.location + " (" + server + ")");

        if (list.m_nSourceKind == CAppDefList::kExistingServer && server == list.m_strSourcePath) {
            outcome.status = ServerStatus::SourceServer; // it never receives its own definitions
            continue;
        }
        if (IsVersionBelow(outcome.version, kOldestWritableVersion)) {
            const std::string refused = "Cannot process version " + outcome.version + " Pellucidor servers.";
            sink.AddResultLine("E;" + refused);
            sink.AddLogLine("E;" + refused);
            outcome.write.errors.push_back(refused);
            outcome.status = context.platform.serverFiles.IsDirectory(server) ? ServerStatus::VersionRefused
                                                                              : ServerStatus::Unreachable;
            continue;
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
                continue;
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
    }
    sink.ReportProgress(total, total, {});
    return outcomes;
}

} // namespace pld
