// What a definition looks like after it has been written to a server and read back.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "ServerFixture.h"
#include "model/CAppDef.h"
#include "model/CAppDefList.h"

namespace pld {
namespace {

using Fields = std::map<std::string, std::string>;

// Joins a container's elements with '|'; an empty container gives "", so an empty list and a list
// holding one empty string compare equal here.
template <typename Container>
std::string Joined(const Container& values)
{
    std::string text;
    for (const auto& value : values) {
        if (!text.empty())
            text += '|';
        // decltype(value) is a const reference; the check chooses at compile time between
        // appending text and std::to_string for numbers.
        if constexpr (std::is_convertible_v<decltype(value), std::string_view>)
            text += value;
        else
            text += std::to_string(value);
    }
    return text;
}

// Every member, by name, as text.
Fields AllFields(const CAppDef& d)
{
    // Keyed by member name, so Check can override single entries by name and report any mismatch
    // field by field.
    return {
        {"m_bGenericCriteria", std::to_string(d.m_bGenericCriteria)},
        {"m_bUseVersionBlock", std::to_string(d.m_bUseVersionBlock)},
        {"m_strType", d.m_strType},
        {"m_nPlatform", std::to_string(d.m_nPlatform)},
        {"m_strName", d.m_strName},
        {"m_strCode", d.m_strCode},
        {"m_nReminderInitial", std::to_string(d.m_nReminderInitial)},
        {"m_nReminderSubsequent", std::to_string(d.m_nReminderSubsequent)},
        {"m_nReminderReset", std::to_string(d.m_nReminderReset)},
        {"m_strEarlyDetection", d.m_strEarlyDetection},
        {"m_strMonitorMode", d.m_strMonitorMode},
        {"m_strQueuing", d.m_strQueuing},
        {"m_strMailUnavailable", d.m_strMailUnavailable},
        {"m_strMailUnauthorized", d.m_strMailUnauthorized},
        {"m_strMailLimit", d.m_strMailLimit},
        {"m_strTimesAllowed", d.m_strTimesAllowed},
        {"m_astrComponents", Joined(d.m_astrComponents)},
        {"m_strDrives", d.m_strDrives},
        {"m_strPath", d.m_strPath},
        {"m_strFileName", d.m_strFileName},
        {"m_strSizeOp", d.m_strSizeOp},
        {"m_strSizeLow", d.m_strSizeLow},
        {"m_strSizeHigh", d.m_strSizeHigh},
        {"m_strDateOp", d.m_strDateOp},
        {"m_strDateLow", d.m_strDateLow},
        {"m_strDateLowSecs", d.m_strDateLowSecs},
        {"m_strDateHigh", d.m_strDateHigh},
        {"m_strDateHighSecs", d.m_strDateHighSecs},
        {"m_strWindowTitle", d.m_strWindowTitle},
        {"m_nTitlePosition", std::to_string(d.m_nTitlePosition)},
        {"m_strWindowClass", d.m_strWindowClass},
        {"m_strVerProduct", d.m_strVerProduct},
        {"m_strVerCompany", d.m_strVerCompany},
        {"m_strVerVersion", d.m_strVerVersion},
        {"m_strVerLanguage", d.m_strVerLanguage},
        {"m_strVerLangCode", d.m_strVerLangCode},
        {"m_strCostPerTime", d.m_strCostPerTime},
        {"m_strCostPerAccess", d.m_strCostPerAccess},
        {"m_strCostUnit", d.m_strCostUnit},
        {"m_bSelected", std::to_string(d.m_bSelected)},
        {"m_bVisible", std::to_string(d.m_bVisible)},
        {"m_nCacheIndex", std::to_string(d.m_nCacheIndex)},
        {"m_astrLicenseServers", Joined(d.m_astrLicenseServers)},
        {"m_anLicenseCounts", Joined(d.m_anLicenseCounts)},
        {"m_strEnterpriseId", d.m_strEnterpriseId},
    };
}

// A program that uses every field the server file can carry.
void FullProgram(CAppDef& d)
{
    // Sets every stored field to a value other than its default, text dates together with their
    // seconds; m_strType is left as the record was built.
    d.m_bGenericCriteria = 0;
    d.m_bUseVersionBlock = 1;
    d.m_nPlatform = 1;
    d.m_strName = "Word Processor";
    d.m_strCode = "WP";
    d.m_nReminderInitial = 15;
    d.m_nReminderSubsequent = 0;
    d.m_nReminderReset = 2;
    d.m_strEarlyDetection = "";
    d.m_strMonitorMode = "P";
    d.m_strQueuing = "";
    d.m_strMailUnavailable = "R";
    d.m_strMailUnauthorized = "U";
    d.m_strMailLimit = "E";
    d.m_strTimesAllowed = "1;08:00;12:00;13:00;17:00";
    d.m_strDrives = "N";
    d.m_strPath = "C:\\APPS\\WP";
    d.m_strFileName = "WP.EXE";
    d.m_strSizeOp = "B";
    d.m_strSizeLow = "100000";
    d.m_strSizeHigh = "200000";
    d.m_strDateOp = "B";
    d.m_strDateLow = "07/04/1998";
    d.m_strDateLowSecs = "583977600";
    d.m_strDateHigh = "12/31/1999";
    d.m_strDateHighSecs = "631065600";
    d.m_strWindowTitle = "Word Processor - [";
    d.m_nTitlePosition = 2;
    d.m_strWindowClass = "WPFrame";
    d.m_strVerProduct = "Word Processor";
    d.m_strVerCompany = "Acme Software";
    d.m_strVerVersion = "4.2";
    d.m_strVerLanguage = "English (United States)";
    d.m_strVerLangCode = "0409";
    d.m_strCostPerTime = "1.50";
    d.m_strCostPerAccess = "0.25";
    d.m_strCostUnit = "M";
    d.m_strEnterpriseId = "01 (F:\\PLD) - 00042";
}

// Fills component slots 0, 1 and 19, so the empty slots in between must survive the round trip as
// well.
void Suite(CAppDef& d)
{
    d.m_strType = "S";
    d.m_strName = "Office";
    d.m_strCode = "SUITE042";
    d.m_nReminderInitial = 45;
    d.m_strQueuing = "";
    d.m_astrComponents[0] = "WP";
    d.m_astrComponents[1] = "SS";
    d.m_astrComponents[19] = "LAST";
    d.m_strCostPerTime = "3.00";
    d.m_strEnterpriseId = "01 (F:\\PLD) - 00043";
}

// What no server keeps: the language code is not read back and these are the run's own.
const Fields kNeverStored = {
    {"m_strVerLangCode", "0000"}, {"m_bSelected", "0"},         {"m_bVisible", "1"},
    {"m_nCacheIndex", "-1"},      {"m_astrLicenseServers", ""}, {"m_anLicenseCounts", ""},
};

// One case: which setup to write, on which server version, and the fields expected to differ after
// reading.
struct RoundTrip {
    std::string title;
    std::string version;
    std::function<void(CAppDef&)> setUp;
    // Fields that come back other than they were set, with their value after reading.
    Fields changed;
};

class RoundTripTest : public test::ServerFixture {
protected:
    // Builds the expected fields from the record as set up, overlays the values no server keeps
    // and then the case's changes, writes the record to a fresh server, reads it into a new list
    // and compares every field.
    void Check(const RoundTrip& c)
    {
        SCOPED_TRACE(c.title + " on version '" + c.version + "'");
        CAppDef record;
        c.setUp(record);
        Fields expected = AllFields(record);
        for (const auto& [name, value] : kNeverStored)
            expected[name] = value;
        for (const auto& [name, value] : c.changed) {
            // A misspelt name in changed would otherwise add a key that no record has and pass
            // unnoticed.
            ASSERT_TRUE(expected.contains(name)) << name;
            expected[name] = value;
        }

        // Each call makes its own server folder, SRV1, SRV2 and so on, so no case reads a file
        // that an earlier case wrote.
        const std::string ini = MakeServerOfVersion(c.version, "SRV" + std::to_string(++m_nServers));
        // Written with the argument 1, then read back from slot 1 of a list that must hold exactly
        // one definition.
        record.WriteToServer(GetProfile(), m_sink, ini, 1);
        CAppDefList list(GetPlatform(), m_dateFormat);
        list.LoadFromServer(ini);
        ASSERT_EQ(list.GetCount(), 1);
        const Fields actual = AllFields(*list.GetAt(1));
        // expected holds every member, so all fields are compared; at() throws if AllFields ever
        // lacks one of them.
        for (const auto& [name, value] : expected)
            EXPECT_EQ(actual.at(name), value) << name;
    }

    int m_nServers = 0;
};

// The run's own state is set away from its defaults to prove none of it reaches the file, since
// kNeverStored expects the defaults back.
TEST_F(RoundTripTest, FullProgramSurvivesOnEveryLayout)
{
    const auto runState = [](CAppDef& d) {
        FullProgram(d);
        d.m_bSelected = 1;
        d.m_bVisible = 0;
        d.m_nCacheIndex = 4;
        d.m_astrLicenseServers = {"F:\\PLD", "\\\\SERVER\\SHARE\\PLD"};
        d.m_anLicenseCounts = {5, 2};
    };
    // The full program must read back unchanged whatever the version, including none and 2.10.
    for (const std::string version : {"", "2.5", "2.10", "2.8", "2.9", "3.0"})
        Check({"full program", version, runState, {}});
}

// On 2.7 the year is kept with only two digits, so 1949 is written as 49 and read back as 2049;
// 2050 becomes 50 and reads as 2050 again. On 2.8 four-digit years survive.
TEST_F(RoundTripTest, OldServersKeepOnlyTwoDigitYears)
{
    const auto dates = [](CAppDef& d) {
        FullProgram(d);
        d.m_strDateLow = "01/15/1949";
        d.m_strDateHigh = "12/31/2050";
    };
    Check({"years before 1951", "2.7", dates, {{"m_strDateLow", "01/15/2049"}}});
    Check({"years before 1951", "2.8", dates, {}});
}

// A keeps no size or date values, E, L and G keep only the low ones, and B keeps both; each date's
// seconds go with it.
TEST_F(RoundTripTest, ComparisonLettersDropTheValuesTheyDoNotUse)
{
    const Fields oneValue = {{"m_strSizeHigh", ""}, {"m_strDateHigh", ""}, {"m_strDateHighSecs", ""}};
    const Fields noValue = {{"m_strSizeLow", ""},     {"m_strSizeHigh", ""}, {"m_strDateLow", ""},
                            {"m_strDateLowSecs", ""}, {"m_strDateHigh", ""}, {"m_strDateHighSecs", ""}};
    const std::pair<std::string, Fields> letters[] = {
        {"A", noValue}, {"E", oneValue}, {"L", oneValue}, {"G", oneValue}, {"B", {}}};
    for (const auto& [letter, changed] : letters) {
        const auto withLetter = [letter = letter](CAppDef& d) {
            FullProgram(d);
            d.m_strSizeOp = letter;
            d.m_strDateOp = letter;
        };
        Check({"comparison " + letter, "2.8", withLetter, changed});
    }
}

// Each case sets a value that the writer rewrites and lists what reading gives back. Traced: mail
// limit R is dropped unless the monitor mode is R; E is dropped in mode T on 2.9; size letter Q
// becomes B; platform 3 becomes 2; the product's name forces platform 1; generic criteria clear
// the file, window-class and version criteria, setting both letters to A and the title position to
// 1.
TEST_F(RoundTripTest, FieldsCorrectedOnTheWayOut)
{
    const RoundTrip cases[] = {
        {"limit mail R in passive mode", "2.8", [](CAppDef& d) { FullProgram(d); d.m_strMailLimit = "R"; },
         {{"m_strMailLimit", ""}}},
        {"limit mail R in mode R", "2.8",
         [](CAppDef& d) { FullProgram(d); d.m_strMonitorMode = "R"; d.m_strMailLimit = "R"; }, {}},
        {"limit mail E in LSAPI mode", "2.9",
         [](CAppDef& d) { FullProgram(d); d.m_strMonitorMode = "T"; }, {{"m_strMailLimit", ""}}},
        {"size letter that is no letter, both sizes", "2.8",
         [](CAppDef& d) { FullProgram(d); d.m_strSizeOp = "Q"; }, {{"m_strSizeOp", "B"}}},
        {"platform other than DOS", "2.8", [](CAppDef& d) { FullProgram(d); d.m_nPlatform = 3; },
         {{"m_nPlatform", "2"}}},
        {"the product's own name", "2.8",
         [](CAppDef& d) { FullProgram(d); d.m_nPlatform = 2; d.m_strName = "Pellucidor"; }, {{"m_nPlatform", "1"}}},
        {"no drives", "2.8", [](CAppDef& d) { FullProgram(d); d.m_strDrives = ""; }, {{"m_strDrives", " "}}},
        {"version block without strings", "2.8",
         [](CAppDef& d) {
             FullProgram(d);
             // The block flag stays 1 here, yet with all four strings empty it reads back as 0.
             d.m_strVerProduct = d.m_strVerCompany = d.m_strVerVersion = d.m_strVerLanguage = "";
         },
         {{"m_bUseVersionBlock", "0"}}},
        {"version block switched off", "2.9", [](CAppDef& d) { FullProgram(d); d.m_bUseVersionBlock = 0; },
         {{"m_bUseVersionBlock", "0"},
          {"m_strVerProduct", ""},
          {"m_strVerCompany", ""},
          {"m_strVerVersion", ""},
          {"m_strVerLanguage", ""}}},
        {"generic criteria", "2.8",
         [](CAppDef& d) { FullProgram(d); d.m_bGenericCriteria = 1; },
         {{"m_bGenericCriteria", "0"},
          {"m_bUseVersionBlock", "0"},
          {"m_strDrives", "B"},
          {"m_strPath", ""},
          {"m_strSizeOp", "A"},
          {"m_strSizeLow", ""},
          {"m_strSizeHigh", ""},
          {"m_strDateOp", "A"},
          {"m_strDateLow", ""},
          {"m_strDateLowSecs", ""},
          {"m_strDateHigh", ""},
          {"m_strDateHighSecs", ""},
          {"m_nTitlePosition", "1"},
          {"m_strWindowClass", ""},
          {"m_strVerProduct", ""},
          {"m_strVerCompany", ""},
          {"m_strVerVersion", ""},
          {"m_strVerLanguage", ""}}},
        {"defaults", "2.8", [](CAppDef&) {}, {{"m_bGenericCriteria", "0"}}},
    };
    // Each case gets its own server folder through Check.
    for (const RoundTrip& c : cases)
        Check(c);
}

// Run on 2.8 and 2.9, so both file layouts must carry the suite, slot 19 included.
TEST_F(RoundTripTest, SuitesSurviveOnBothLayouts)
{
    // Written with the defaults of a program record, read back with a suite's fields only.
    for (const std::string version : {"2.8", "2.9"})
        Check({"suite", version, Suite, {{"m_bGenericCriteria", "0"}}});
}

} // namespace
} // namespace pld
