#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AdministrationLibrary.h"
#include "app/CServerGroup.h"
#include "app/DuplicatePreference.h"
#include "distribute/DistributionContext.h"
#include "distribute/DistributionRun.h"
#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "support/RecordingSessionSink.h"
#include "support/SiteBuilder.h"
#include "support/SiteSnapshot.h"
#include "support/SiteLicenses.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

using test::SiteServer;

// One site and a distribution to it: servers of each writable version, one of them holding a
// definition of a distributed name under another code with a licence to carry over, another
// a local definition under a distributed code; the platform's files behind `latency`.
class SiteRun {
public:
    explicit SiteRun(LatencyFileSystem::Delay latency)
        : platform(site.Drives(), latency), library(AdministrationLibrary::LoadForRun(platform.Prompts()))
    {
        SiteServer origin;
        origin.location = "Origin;O1";
        origin.logs = false;
        site.AddServer("ORIGIN", origin);
        for (const char* version : {"2.7", "2.8", "2.9"}) {
            SiteServer server;
            server.version = version;
            server.location = std::string("Site ") + version + ";S" + version[2];
            if (version[2] == '8') {
                server.definitions = {{"Editor", "OLDEDIT", {}, {}}};
                server.files = {{"OLDEDIT.LIC", test::OneLicenseFile("Alice")}};
            } else if (version[2] == '9') {
                server.definitions = {{"Local tool", "CALC", {}, {}}};
            }
            servers.push_back(site.AddServer(std::string("V") + version[0] + version[2], server));
        }
    }

    std::vector<ServerOutcome> Distribute()
    {
        CDateFormat dateFormat;
        CAppDefList list(platform.Get(), dateFormat);
        list.ResetToBlankSlot();
        for (const auto& [name, code] : {std::pair{"Editor", "EDIT"}, std::pair{"Calc", "CALC"}}) {
            auto record = list.NewRecord();
            record->m_strName = name;
            record->m_strCode = code;
            record->m_bSelected = 1;
            record->m_astrLicenseServers = servers;
            record->m_anLicenseCounts.assign(servers.size(), 2);
            list.Add(std::move(record));
        }
        list.SetSourceKind(CAppDefList::kPredefinedList);
        list.SetSourcePath("F:\\ORIGIN");
        CServerGroup group;
        group.m_strName = "Group";
        group.m_astrServers = servers;
        return pld::Distribute(list, {platform.Get(), sink, library.get(), kDuplicateOverwrite}, group);
    }

    // Every folder and file of the site by its path there, with the bytes of each file.
    std::map<std::string, std::string> Files() const { return test::SiteContents(site.Root()); }

    test::SiteBuilder site;
    test::TestPlatform platform;
    std::unique_ptr<AdministrationLibrary> library;
    std::vector<std::string> servers;
    test::RecordingSessionSink sink;
};

TEST(DistributionLatencyTest, ARunBehindADelayPerFileOperationWritesWhatItWritesWithout)
{
    SiteRun direct(LatencyFileSystem::Delay::zero());
    SiteRun slowed(std::chrono::milliseconds(20));
    ASSERT_NE(direct.library, nullptr);
    const std::vector<ServerOutcome> directOutcomes = direct.Distribute();
    const std::vector<ServerOutcome> slowedOutcomes = slowed.Distribute();

    ASSERT_EQ(directOutcomes.size(), 3u);
    for (size_t i = 0; i < directOutcomes.size(); ++i) {
        EXPECT_EQ(directOutcomes[i].status, ServerStatus::Written) << directOutcomes[i].path;
        EXPECT_EQ(slowedOutcomes[i].status, directOutcomes[i].status);
    }
    EXPECT_EQ(slowed.sink.ResultLines(), direct.sink.ResultLines());
    EXPECT_EQ(slowed.sink.LogLines(), direct.sink.LogLines());
    EXPECT_EQ(slowed.Files(), direct.Files());
    // The carried licence shows that the run did what the comparison is about.
    EXPECT_EQ(test::FirstLicenseText(slowed.site, "V28/EDIT.LIC"), "Alice");

    EXPECT_EQ(direct.platform.Waited(), LatencyFileSystem::Delay::zero());
    // Every operation cost whole delays, and a server costs dozens of them.
    const LatencyFileSystem::Delay waited = slowed.platform.Waited();
    EXPECT_EQ(waited % std::chrono::milliseconds(20), LatencyFileSystem::Delay::zero());
    EXPECT_GT(waited, std::chrono::milliseconds(20) * 3 * 30);
}

} // namespace
} // namespace pld
