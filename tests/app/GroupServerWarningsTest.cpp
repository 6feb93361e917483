/*
 * Drives WarnAboutGroupServers over a site of five servers and checks the warnings it shows, all
 * with the exclamation icon and in group order, along with the two flags it returns. Under method
 * 3 the source server is recognised whether the group names it as given, by its short form, in
 * other case, with a trailing backslash or as a host path. The group counts as the source alone
 * when every entry is the source. Servers over the definition limit are warned of under method 1
 * and method 3 alike.
 */
#include "app/GroupServerWarnings.h"

#include <gtest/gtest.h>

#include "support/SiteBuilder.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

using test::SiteBuilder;
using test::SiteServer;

const std::string kSourceWarning = "The Source Server, \"%s\", is included in this server group. Application "
                                   "definitions and license files will not be distributed to this server.";

std::string With(std::string text, const std::string& server)
{
    text.replace(text.find("%s"), 2, server);
    return text;
}

std::string InGroup(const std::string& server) { return With(kSourceWarning, server); }
std::string Alone(const std::string& server)
{
    return InGroup(server) + " In order to continue, you will need to add another server to this group.";
}
std::string Full(const std::string& server)
{
    // The expected text ends with a space, and the comparison is exact.
    return "The application definition limit for " + server +
           " has been reached. Definitions will not be distributed to this server. ";
}

TEST(GroupServerWarningsTest, TheSourceServerAndFullServersAreNamedInGroupOrder)
{
    SiteBuilder site;
    site.AddServer("SRC", SiteServer{});
    site.AddServer("T", SiteServer{});
    SiteServer full;
    full.applications = 101;
    site.AddServer("FULL", full);
    SiteServer nearly;
    // Exactly 100 definitions draws no warning, while 101 does.
    nearly.applications = 100;
    site.AddServer("NEARLY", nearly);
    SiteServer odd;
    odd.omitApplications = true;
    // No plain Applications count is written, only this hand-made line, and the limits case still
    // expects ODD to be warned of as full.
    odd.extraPldIniLines = {"Applications=150 or so"};
    site.AddServer("ODD", odd);
    const std::string host = (site.Root() / "SRC").string();

    struct Case {
        const char* what;
        std::vector<std::string> servers;
        int method;
        std::string current;
        // The group may name the source by either current or shortCurrent.
        std::string shortCurrent;
        std::vector<std::string> shown;
        bool inGroup;
        bool alone;
    } cases[] = {
        {"the source alone", {"F:\\SRC"}, 3, "F:\\SRC", "F:\\SRC", {Alone("F:\\SRC")}, true, true},
        {"the source and another", {"F:\\SRC", "F:\\T"}, 3, "F:\\SRC", "F:\\SRC", {InGroup("F:\\SRC")}, true, false},
        {"another method keeps quiet", {"F:\\SRC"}, 1, "F:\\SRC", "F:\\SRC", {}, false, false},
        {"matched by the short form", {"F:\\T", "F:\\SRC"}, 3, "f:\\src", "F:\\SRC", {InGroup("F:\\SRC")}, true, false},
        {"spelled otherwise", {"f:\\Src\\", "F:\\T"}, 3, "F:\\SRC", "F:\\SRC", {InGroup("f:\\Src\\")}, true, false},
        {"as a host path", {host, "F:\\T"}, 3, "F:\\SRC", "F:\\SRC", {InGroup(host)}, true, false},
        {"named twice, nobody else", {"F:\\SRC", host}, 3, "F:\\SRC", "F:\\SRC", {Alone("F:\\SRC")}, true, true},
        {"limits", {"F:\\FULL", "F:\\NEARLY", "F:\\ODD", "F:\\NONE"}, 1, "F:\\SRC", "F:\\SRC",
         {Full("F:\\FULL"), Full("F:\\ODD")}, false, false},
        {"both, in order", {"F:\\FULL", "F:\\SRC"}, 3, "F:\\SRC", "F:\\SRC", {Full("F:\\FULL"), InGroup("F:\\SRC")},
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh platform for each case, so Texts() holds only this case's messages.
        test::TestPlatform platform(site.Drives());
        const GroupServerCheck check = WarnAboutGroupServers(platform.Get(), c.servers, c.method, c.current, c.shortCurrent);
        EXPECT_EQ(platform.Prompts().Texts(), c.shown);
        for (const auto& message : platform.Prompts().Messages())
            EXPECT_EQ(message.icon, PromptIcon::Exclamation);
        EXPECT_EQ(check.sourceServerInGroup, c.inGroup);
        EXPECT_EQ(check.onlySourceServer, c.alone);
    }
}

} // namespace
} // namespace pld
