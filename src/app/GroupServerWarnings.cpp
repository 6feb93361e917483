/*
 * Warns about the servers of a chosen group that would receive nothing from a distribution. A
 * first pass decides whether any server other than the method-3 source is listed. A second pass
 * then goes through the servers in group order: it tells the user about each source server, and
 * about any server whose "Applications" count in its server ini file has reached
 * CAppDefList::m_nMaxApps. The GroupServerCheck result records what the pass found.
 */
#include "app/GroupServerWarnings.h"

#include "StringTable.h"
#include "app/ServerPathIdentity.h"
#include "model/CAppDefList.h"
#include "model/DefinitionsLayout.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/Prompts.h"
#include "platform/Text.h"

namespace pld {

namespace {

// Only under this source method is there a source server to exclude; under any other method no
// server is treated as the source.
constexpr int kExistingServerMethod = 3;

bool IsSourceServer(Platform& platform, std::string_view server, std::string_view current, std::string_view shortCurrent)
{
    // A differently spelled source server would otherwise be written to as a target.
    return server == current || server == shortCurrent || IsSameServer(platform.paths, server, current);
}

} // namespace

GroupServerCheck WarnAboutGroupServers(Platform& platform, const std::vector<std::string>& servers,
                                       int sourceMethod, std::string_view currentServer,
                                       std::string_view shortCurrentServer)
{
    GroupServerCheck check;
    const bool fromServer = sourceMethod == kExistingServerMethod;
    // The source server named twice (in two spellings) leaves nobody to receive anything either.
    bool anyOther = false;
    for (const std::string& server : servers)
        anyOther = anyOther || !fromServer || !IsSourceServer(platform, server, currentServer, shortCurrentServer);
    for (const std::string& server : servers) {
        if (fromServer && IsSourceServer(platform, server, currentServer, shortCurrentServer)) {
            check.sourceServerInGroup = true;
            if (!anyOther) {
                check.onlySourceServer = true;
                platform.prompts.Tell(Format(LoadString(ids::kSourceServerAlone), server), PromptIcon::Exclamation);
                // The return comes at the first source server, so in this case no limit warning is
                // given for any server.
                return check;
            }
            platform.prompts.Tell(Format(LoadString(ids::kSourceServerInGroup), server), PromptIcon::Exclamation);
        }
        // This check also runs for the source server itself when other servers are in the group.
        const std::string applications =
            platform.profile.GetString(JoinPath(server, kServerIniName), "Pellucidor", "Applications");
        // A server with no "Applications" value is not warned about. Otherwise the value's leading
        // integer is compared with the maximum, equality included.
        if (!applications.empty() && LeadingInteger(applications) >= CAppDefList::m_nMaxApps)
            platform.prompts.Tell(Format(LoadString(ids::kServerLimitReached), server), PromptIcon::Exclamation);
    }
    return check;
}

} // namespace pld
