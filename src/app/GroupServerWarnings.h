#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pld {

struct Platform;

// What the warnings about the servers of the chosen group found.
struct GroupServerCheck {
    // The source server (method 3) is one of the servers: it receives nothing.
    bool sourceServerInGroup = false;
    // It is the only one, so nothing would be distributed at all: the user must add a server.
    bool onlySourceServer = false;
};

// Warns, server by server and in group order, about the servers that will receive nothing:
// the source server of method 3 (recognised by its exact text, its short form, or as the same
// folder spelled otherwise) and servers whose "Applications" count has reached the limit.
// Stops at the source server when it is the group's only server.
GroupServerCheck WarnAboutGroupServers(Platform& platform, const std::vector<std::string>& servers,
                                       int sourceMethod, std::string_view currentServer,
                                       std::string_view shortCurrentServer);

} // namespace pld
