#include "distribute/DistributionRun.h"

#include <string>

#include "StringTable.h"
#include "app/CServerGroup.h"
#include "app/DuplicatePreference.h"
#include "distribute/DistributionContext.h"
#include "distribute/ServerWriter.h"
#include "model/CAppDefList.h"
#include "model/DefinitionsLayout.h"
#include "model/SessionSink.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace pld {

namespace {

constexpr std::string_view kOldestWritableVersion = "2.7";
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

void Distribute(CAppDefList& list, const DistributionContext& context, const CServerGroup& group)
{
    if (group.m_astrServers.empty())
        return;
    list.m_nDuplicateMode = group.m_nDuplicate != kDuplicateNone ? group.m_nDuplicate : context.globalDuplicatePreference;

    Profile& profile = context.platform.profile;
    SessionSink& sink = context.sink;
    const int total = static_cast<int>(group.m_astrServers.size());
    for (int done = 0; done < total; ++done) {
        const std::string& server = group.m_astrServers[static_cast<size_t>(done)];
        sink.ReportProgress(done, total, server);
        const std::string serverIni = JoinPath(server, kServerIniName);
        sink.SetStatusText("Distributing definitions to " + server + "...");
        const std::string version = profile.GetString(serverIni, kServerSection, kVersionKey);
        const std::string location = LocationName(profile, serverIni);
        sink.AddLogLine("Definitions distributed to " + server + "...");
        sink.AddResultLine("V;" + location + " (" + server + ")");
        ReadServerTables(list, profile, serverIni);

        if (list.m_nSourceKind == CAppDefList::kExistingServer && server == list.m_strSourcePath)
            continue; // the source server never receives its own definitions
        if (IsVersionBelow(version, kOldestWritableVersion)) {
            const std::string refused = "E;Cannot process version " + version + " Pellucidor servers.";
            sink.AddResultLine(refused);
            sink.AddLogLine(refused);
            continue;
        }
        WriteToServer(list, context, server);
    }
    sink.ReportProgress(total, total, {});
}

} // namespace pld
