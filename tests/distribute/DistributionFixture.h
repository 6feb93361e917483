#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/AdministrationLibrary.h"
#include "app/CServerGroup.h"
#include "distribute/DistributionContext.h"
#include "distribute/DistributionRun.h"
#include "distribute/ServerWriter.h"
#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "model/DefinitionsLayout.h"
#include "platform/Text.h"
#include "support/RecordingSessionSink.h"
#include "support/SiteBuilder.h"
#include "support/TestPlatform.h"

namespace pld::test {

// Also keeps the progress the run reports.
class ProgressRecordingSink : public RecordingSessionSink {
public:
    struct Progress {
        int done;
        int total;
        std::string server;
        bool operator==(const Progress&) const = default;
    };

    void ReportProgress(int done, int total, std::string_view server) override
    {
        m_progress.push_back({done, total, std::string(server)});
    }
    const std::vector<Progress>& ProgressReports() const { return m_progress; }

private:
    std::vector<Progress> m_progress;
};

// Servers laid down on drive F:, the real administration library, and a collection whose
// records the test adds and selects.
class DistributionFixture : public ::testing::Test {
protected:
    DistributionFixture()
        : platform(site.Drives()),
          library(AdministrationLibrary::LoadForRun(platform.Prompts())),
          list(platform.Get(), dateFormat)
    {
        list.ResetToBlankSlot();
        // Identifiers are numbered from the source server, as in every run.
        SiteServer origin;
        origin.location = "Origin;O1";
        list.SetSourceKind(CAppDefList::kPredefinedList);
        list.SetSourcePath(site.AddServer("ORIGIN", origin));
    }

    DistributionContext Context(int globalPreference = 1)
    {
        return {platform.Get(), sink, library.get(), globalPreference};
    }

    // A selected program record that gets `licenses` on each of `servers`.
    CAppDef& AddProgram(std::string_view name, std::string_view code, const std::vector<std::string>& servers = {},
                        unsigned int licenses = 0)
    {
        auto record = list.NewRecord();
        record->m_strName = name;
        record->m_strCode = code;
        record->m_bSelected = 1;
        for (const std::string& server : servers) {
            record->m_astrLicenseServers.push_back(server);
            record->m_anLicenseCounts.push_back(licenses);
        }
        CAppDef& added = *record;
        list.Add(std::move(record));
        return added;
    }

    CAppDef& AddSuite(std::string_view name, std::string_view code, const std::vector<std::string>& members)
    {
        CAppDef& suite = AddProgram(name, code);
        suite.m_strType = "S";
        for (size_t i = 0; i < members.size(); ++i)
            suite.m_astrComponents[i] = members[i];
        return suite;
    }

    // What the distribution run does for one server that passed its checks.
    void WriteTo(std::string_view server, int duplicateMode = 1)
    {
        list.m_nDuplicateMode = duplicateMode;
        ReadServerTables(list, platform.Ini(), JoinPath(server, "SYSTEM\\PLD.INI"));
        WriteToServer(list, Context(), server);
    }

    void Run(const std::vector<std::string>& servers, int groupPreference = 0, int globalPreference = 1)
    {
        CServerGroup group;
        group.m_strName = "Group";
        group.m_nDuplicate = groupPreference;
        group.m_astrServers = servers;
        Distribute(list, Context(globalPreference), group);
    }

    // A value of a server's INI file named by its path below the site ("SRV1/SYSTEM/PLD.INI").
    std::string Value(std::string_view file, std::string_view section, std::string_view key)
    {
        return platform.Ini().GetString((site.Root() / file).string(), section, key);
    }
    // A definition line where the server's version keeps it.
    std::string DefinitionLine(std::string_view server, int number, std::string_view suffix = {})
    {
        return DefinitionsLayout(platform.Ini(), JoinPath(server, "SYSTEM\\PLD.INI")).ReadLine(number, suffix);
    }

    SiteBuilder site;
    TestPlatform platform;
    std::unique_ptr<AdministrationLibrary> library;
    CDateFormat dateFormat;
    CAppDefList list;
    ProgressRecordingSink sink;
};

// Definitions named and coded NAME1/CODE1, NAME2/CODE2 ... up to count.
inline std::vector<SiteDefinition> NumberedDefinitions(int count, std::string_view stem = "Def")
{
    std::vector<SiteDefinition> definitions;
    for (int i = 1; i <= count; ++i)
        definitions.push_back({std::string(stem) + std::to_string(i), ToUpperAscii(stem) + std::to_string(i), {}, {}});
    return definitions;
}

} // namespace pld::test
