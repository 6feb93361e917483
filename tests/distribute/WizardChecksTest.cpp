/*
 * Tests for the distribution wizard's checks: DefinitionRenameProblem returns an empty string or
 * the message to show, FirstSelectedWithoutLicenses finds a selected definition whose licence
 * counts are all zero or absent, and MakeDistributionSummary builds the group label, the server
 * list and the application tree. The fixture fills a CAppDefList through Add, and the tests then
 * change the added definitions in place.
 */
#include "distribute/WizardChecks.h"

#include <gtest/gtest.h>

#include "app/CServerGroup.h"
#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

class WizardChecksTest : public ::testing::Test {
protected:
    // The reference is taken before the record is moved into the list, and the tests later use it
    // to change the stored definition, so the list must keep this same object.
    CAppDef& Add(std::string_view name, std::string_view code, bool selected = true, std::string_view type = "P")
    {
        auto record = m_list.NewRecord();
        record->m_strName = name;
        record->m_strCode = code;
        record->m_strType = type;
        record->m_bSelected = selected ? 1 : 0;
        CAppDef& added = *record;
        EXPECT_GT(m_list.Add(std::move(record)), 0);
        return added;
    }

    test::TestPlatform m_platform;
    CDateFormat m_dateFormat;
    // This member is declared after m_platform and m_dateFormat, so both exist when the list is
    // constructed.
    CAppDefList m_list{m_platform.Get(), m_dateFormat};
};

TEST_F(WizardChecksTest, RenameRefusesANameInUseInAnyCaseAndASemicolon)
{
    Add("Editor", "EDITOR");
    Add("Sheet", "SHEET", false);
    struct Case {
        const char* name;
        std::string problem;
    };
    // An empty problem means the name is accepted. Names are compared without regard to case, and
    // the semicolon check gives its own message.
    const Case cases[] = {
        {"Editor", "The name \n\"Editor\"\n is already in use."},
        {"EDITOR", "The name \n\"EDITOR\"\n is already in use."},
        // Unselected definitions hold their names too.
        {"sheet", "The name \n\"sheet\"\n is already in use."},
        {"Writer", ""},
        {"Edit;or", "The character \";\" cannot be used in the application name. Please enter a different name."},
        {";", "The character \";\" cannot be used in the application name. Please enter a different name."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefinitionRenameProblem(m_list, c.name), c.problem) << c.name;
}

TEST_F(WizardChecksTest, TheFirstSelectedDefinitionWithoutLicences)
{
    // An empty list yields nullptr.
    EXPECT_EQ(FirstSelectedWithoutLicenses(m_list), nullptr);
    CAppDef& editor = Add("Editor", "EDITOR");
    editor.m_astrLicenseServers = {"F:\\A", "F:\\B"};
    // Counts of {0, 3} are enough, because one server with licences is sufficient.
    editor.m_anLicenseCounts = {0, 3};
    CAppDef& unselected = Add("Sheet", "SHEET", false);
    EXPECT_EQ(FirstSelectedWithoutLicenses(m_list), nullptr);
    (void)unselected;
    CAppDef& noEntries = Add("Paint", "PAINT");
    // A selected definition with no licence servers at all counts as one without licences.
    EXPECT_EQ(FirstSelectedWithoutLicenses(m_list), &noEntries);
    noEntries.m_astrLicenseServers = {"F:\\A"};
    noEntries.m_anLicenseCounts = {0};
    EXPECT_EQ(FirstSelectedWithoutLicenses(m_list), &noEntries);
    noEntries.m_anLicenseCounts = {1};
    EXPECT_EQ(FirstSelectedWithoutLicenses(m_list), nullptr);
    editor.m_anLicenseCounts = {0, 0};
    // Once every count for the editor is zero and Paint has a licence, the editor is the one
    // returned.
    EXPECT_EQ(FirstSelectedWithoutLicenses(m_list), &editor);
}

TEST_F(WizardChecksTest, TheSummarySortsTheTopLevelAndShowsSuiteComponentsInOrder)
{
    Add("Word Pad", "WORDPAD");
    Add("Sheet", "SHEET", false);
    Add("editor", "EDITOR");
    CAppDef& suite = Add("Office", "OFFICE", true, "S");
    suite.m_astrComponents[0] = "sheet";
    suite.m_astrComponents[1] = "MISSING";
    suite.m_astrComponents[2] = "Editor";
    // Index 3 is left empty, so listing stops there and WORDPAD is not shown as a component.
    suite.m_astrComponents[4] = "WORDPAD"; // after the first empty code: not shown
    CServerGroup group;
    group.m_strName = "North";
    group.m_astrServers = {"F:\\ZED", "F:\\SOURCE", "f:\\alpha"};

    // With method 1, the source F:\SOURCE stays in the server list, and servers are sorted without
    // regard to case.
    const DistributionSummary summary = MakeDistributionSummary(&group, &m_list, 1, "F:\\SOURCE");
    EXPECT_EQ(summary.groupItem, "North (Server Group)");
    EXPECT_EQ(summary.servers, (std::vector<std::string>{"f:\\alpha", "F:\\SOURCE", "F:\\ZED"}));
    ASSERT_EQ(summary.applications.size(), 3u);
    EXPECT_EQ(summary.applications[0].name, "editor");
    EXPECT_EQ(summary.applications[1].name, "Office");
    EXPECT_TRUE(summary.applications[1].suite);
    // Component codes match without regard to case, and each component is shown under its
    // definition's name, so "sheet" shows as "Sheet" even though Sheet is unselected. MISSING
    // matches no definition and is dropped.
    EXPECT_EQ(summary.applications[1].components, (std::vector<std::string>{"Sheet", "editor"}));
    EXPECT_EQ(summary.applications[2].name, "Word Pad");
    EXPECT_FALSE(summary.applications[2].suite);
}

TEST_F(WizardChecksTest, WithAnExistingServerAsSourceTheSummaryLeavesThatServerOut)
{
    CServerGroup group;
    group.m_strName = "North";
    group.m_astrServers = {"F:\\SOURCE", "F:\\OTHER", "f:\\source"};
    struct Case {
        int method;
        std::vector<std::string> servers;
    };
    // Method 3 removes only the exact "F:\SOURCE" and keeps "f:\source"; method 2 keeps every
    // server.
    for (const Case& c : {Case{3, {"F:\\OTHER", "f:\\source"}}, Case{2, {"F:\\OTHER", "F:\\SOURCE", "f:\\source"}}}) {
        const DistributionSummary summary = MakeDistributionSummary(&group, &m_list, c.method, "F:\\SOURCE");
        EXPECT_EQ(summary.servers, c.servers) << c.method;
        EXPECT_TRUE(summary.applications.empty());
    }
    // With a null group and a null list, the summary has an empty group label and no servers.
    const DistributionSummary none = MakeDistributionSummary(nullptr, nullptr, 3, "");
    EXPECT_EQ(none.groupItem, "");
    EXPECT_TRUE(none.servers.empty());
}

} // namespace
} // namespace pld
