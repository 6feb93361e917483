/*
 * Feeds CAppDefList::LoadFromServer hand-written PLD.INI bytes, and PLDAPPS.INI for a newer
 * server, laid down through ServerFixture, then checks which numbered definitions it keeps and how
 * each line's fields land in a CAppDef. Each test builds the file text, loads it, then reads
 * records through At, where slots count from 1. Slot 0 is a blank record that exists even when
 * nothing was loaded. The cases cover where reading stops, the cap of 101 definitions, replacing
 * earlier contents, field-by-field parsing of the main, F, W, C and E lines, choice of platform,
 * date normalising and short lines.
 */
#include "model/CAppDefList.h"

#include <gtest/gtest.h>

#include "ServerFixture.h"

namespace pld {
namespace {

// Owns one CAppDefList built on the fixture's platform and date format, so each test starts from
// an empty collection and every load within a test acts on that same list.
class LoadFromServerTest : public test::ServerFixture {
protected:
    // Loads the server whose PLD.INI holds these bytes.
    void Load(std::string_view pldIni)
    {
        // MakeServer always writes under the folder name SRV here, so a second Load in one test
        // overwrites the first file; a test that needs two servers at once calls MakeServer itself
        // with another name.
        m_list.LoadFromServer(MakeServer(pldIni));
        // Checked after every load, including loads that find no definitions: whatever wait
        // cursors the loader turned on must all be off again when it returns.
        EXPECT_EQ(GetPrompts().WaitCursorDepth(), 0);
    }
    const CAppDef& At(int slot)
    {
        // Reports the slot number if the slot is empty; tests ASSERT the count first so that the
        // slots they read exist.
        EXPECT_NE(m_list.GetAt(slot), nullptr) << "slot " << slot;
        return *m_list.GetAt(slot);
    }

    // Its initializer can use GetPlatform() and m_dateFormat because base-class members are built
    // before this member.
    CAppDefList m_list{GetPlatform(), m_dateFormat};
};

// Builds the main lines numbered from..to inclusive, each a program with code C<i>; for (1, 2) it
// gives "Application1=P;W3X;App 1;C1" and "Application2=P;W3X;App 2;C2", each ending in CRLF, and
// an empty string when from > to.
std::string NumberedMainLines(int from, int to)
{
    std::string lines;
    for (int i = from; i <= to; ++i)
        lines += "Application" + std::to_string(i) + "=P;W3X;App " + std::to_string(i) + ";C" + std::to_string(i) + "\r\n";
    return lines;
}

TEST_F(LoadFromServerTest, ReadingStopsAtTheFirstMissingNumber)
{
    // Application6 is absent, so Application7 must be ignored even though it is in the file:
    // numbering, not presence, decides how far reading goes.
    Load("[Pellucidor]\r\nVersion=2.8\r\n" + NumberedMainLines(1, 5) + NumberedMainLines(7, 7));
    ASSERT_EQ(m_list.GetCount(), 5);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(At(i).m_strCode, "C" + std::to_string(i));
    EXPECT_EQ(At(0).m_strName, "");
    // A wait cursor is shown at least once during the load; how many times is not pinned.
    EXPECT_GE(GetPrompts().Count(test::PromptEvent::WaitCursorOn), 1);
}

TEST_F(LoadFromServerTest, OnlyTheFirst101DefinitionsAreRead)
{
    // 103 lines are written, but only numbers 1 through 101 are read, so slot 101, holding C101,
    // is the last one filled.
    Load("[Pellucidor]\r\nVersion=2.8\r\n" + NumberedMainLines(1, 103));
    ASSERT_EQ(m_list.GetCount(), 101);
    EXPECT_EQ(At(101).m_strCode, "C101");
}

TEST_F(LoadFromServerTest, EmptyMainLineEndsTheDefinitions)
{
    // Application3 exists but is empty, which ends reading just as a missing number does, so
    // Application4 is never reached.
    Load("[Pellucidor]\r\nVersion=2.8\r\n" + NumberedMainLines(1, 2) + "Application3=\r\n" + NumberedMainLines(4, 4));
    EXPECT_EQ(m_list.GetCount(), 2);
}

TEST_F(LoadFromServerTest, ServerWithoutDefinitionsLeavesOnlyTheBlankSlot)
{
    // The MISSING folder is never written, so this path names a file that does not exist; the load
    // yields no definitions but still leaves the blank slot 0.
    m_list.LoadFromServer(ServerDirectory("MISSING") + "\\SYSTEM\\PLD.INI");
    EXPECT_EQ(m_list.GetCount(), 0);
    ASSERT_NE(m_list.GetAt(0), nullptr);

    // Correctly named keys under a section other than [Pellucidor] give no definitions either.
    Load("[Other]\r\nApplication1=P;W3X;Elsewhere;ELSE\r\n");
    EXPECT_EQ(m_list.GetCount(), 0);
}

TEST_F(LoadFromServerTest, LoadingAgainReplacesWhatTheCollectionHeld)
{
    Load("[Pellucidor]\r\n" + NumberedMainLines(1, 3));
    // The second server goes under OTHER, so the first file stays on disk; the three earlier
    // records must still be gone, leaving slot 2 empty.
    m_list.LoadFromServer(MakeServer("[Pellucidor]\r\nApplication1=P;W3X;Only;ONLY\r\n", "OTHER"));
    ASSERT_EQ(m_list.GetCount(), 1);
    EXPECT_EQ(At(1).m_strName, "Only");
    EXPECT_EQ(m_list.GetAt(2), nullptr);
}

TEST_F(LoadFromServerTest, ProgramLinesAreTakenApartFieldByField)
{
    // The bare number carries the main line, and the F, W, C and E suffixes feed the fields
    // asserted below, one line of each.
    Load("[Pellucidor]\r\nVersion=2.8\r\n"
         "Application1=P;dos;Editor;EDIT;15;x;7z;;P;;R;U;E;08:00-12:00;13:00-17:00;\r\n"
         "Application1F=N;C:\\APPS;EDIT.EXE;B;100;200;B;01/01/98;567993600;12/31/1999;631065600\r\n"
         "Application1W=Editor - [;2;EdWnd;;;;;0409\r\n"
         "Application1C=1.50;0.25;M\r\n"
         "Application1E=01 (F:\\PLD) - 00007\r\n");
    ASSERT_EQ(m_list.GetCount(), 1);
    const CAppDef& d = At(1);
    EXPECT_EQ(d.m_bGenericCriteria, 0);
    EXPECT_EQ(d.m_strType, "P");
    // "dos" in lower case still gives platform 1.
    EXPECT_EQ(d.m_nPlatform, 1);
    EXPECT_EQ(d.m_strName, "Editor");
    EXPECT_EQ(d.m_strCode, "EDIT");
    EXPECT_EQ(d.m_nReminderInitial, 15);
    // "x" is not a number and reads as 0, while "7z" gives 7 for the reset, so numeric fields take
    // their leading digits.
    EXPECT_EQ(d.m_nReminderSubsequent, 0);
    EXPECT_EQ(d.m_nReminderReset, 7);
    EXPECT_EQ(d.m_strEarlyDetection, "");
    EXPECT_EQ(d.m_strMonitorMode, "P");
    EXPECT_EQ(d.m_strQueuing, "");
    EXPECT_EQ(d.m_strMailUnavailable, "R");
    EXPECT_EQ(d.m_strMailUnauthorized, "U");
    EXPECT_EQ(d.m_strMailLimit, "E");
    // The allowed times take the rest of the main line, inner and trailing semicolons included.
    EXPECT_EQ(d.m_strTimesAllowed, "08:00-12:00;13:00-17:00;");
    EXPECT_EQ(d.m_strDrives, "N");
    EXPECT_EQ(d.m_strPath, "C:\\APPS");
    EXPECT_EQ(d.m_strFileName, "EDIT.EXE");
    EXPECT_EQ(d.m_strSizeOp, "B");
    EXPECT_EQ(d.m_strSizeLow, "100");
    EXPECT_EQ(d.m_strSizeHigh, "200");
    EXPECT_EQ(d.m_strDateOp, "B");
    // The two-digit year 98 is stored widened to 1998; the seconds beside it pass through as
    // written.
    EXPECT_EQ(d.m_strDateLow, "01/01/1998");
    EXPECT_EQ(d.m_strDateLowSecs, "567993600");
    EXPECT_EQ(d.m_strDateHigh, "12/31/1999");
    EXPECT_EQ(d.m_strDateHighSecs, "631065600");
    EXPECT_EQ(d.m_strWindowTitle, "Editor - [");
    EXPECT_EQ(d.m_nTitlePosition, 2);
    EXPECT_EQ(d.m_strWindowClass, "EdWnd");
    // No version string, so no version block; the language code is never read back.
    EXPECT_EQ(d.m_bUseVersionBlock, 0);
    EXPECT_EQ(d.m_strVerLangCode, "0000");
    EXPECT_EQ(d.m_strCostPerAccess, "1.50");
    EXPECT_EQ(d.m_strCostPerTime, "0.25");
    EXPECT_EQ(d.m_strCostUnit, "M");
    // The E line is kept whole, spaces and parentheses included.
    EXPECT_EQ(d.m_strEnterpriseId, "01 (F:\\PLD) - 00007");
}

// Platform 1 comes from a DOS field in any letter case, or from a name equal to the product name
// in any case; everything else, an empty field included, gives 2, and a name that only starts with
// the product name, as in E9, keeps 2.
TEST_F(LoadFromServerTest, PlatformComesFromItsFieldUnlessTheNameIsTheProduct)
{
    struct Case {
        std::string mainLine;
        int platform;
    };
    const Case cases[] = {
        {"P;DOS;Editor;E1", 1},      {"P;Dos;Editor;E2", 1},   {"P;W3X;Editor;E3", 2},
        {"P;w3x;Editor;E4", 2},      {"P;OS2;Editor;E5", 2},   {"P;;Editor;E6", 2},
        {"P;W3X;pellucidor;E7", 1},  {"P;W3X;PELLUCIDOR;E8", 1}, {"P;W3X;Pellucidor Agent;E9", 2},
    };
    // All nine main lines go into one file numbered 1..9, so cases[i] lands in slot i + 1.
    std::string ini = "[Pellucidor]\r\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        ini += "Application" + std::to_string(i + 1) + "=" + cases[i].mainLine + "\r\n";
    Load(ini);
    ASSERT_EQ(m_list.GetCount(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(At(static_cast<int>(i) + 1).m_nPlatform, cases[i].platform) << cases[i].mainLine;
}

// Each token fills both date fields of an F line with comparison B, while the seconds 123 and 456
// must pass through whatever happens to the date. Traced: 50 widens to 2050; 1/1/1951 is padded to
// 01/01/1951, yet 1/1/98 with a two-digit year is dropped; month 13, year 1899 and a leading slash
// are dropped; 02/30 is kept, since it is not checked against the calendar; a trailing space is
// trimmed.
TEST_F(LoadFromServerTest, DatesAreNormalisedOrDropped)
{
    struct Case {
        std::string token;
        std::string stored;
    };
    const Case cases[] = {
        {"1/1/98", ""},          {"01/01/98", "01/01/1998"}, {"01/01/50", "01/01/2050"},
        {"1/1/1951", "01/01/1951"}, {"13/01/1998", ""},      {"02/30/1998", "02/30/1998"},
        {"01/01/1899", ""},      {"/1/1/1998", ""},           {"12/31/1999 ", "12/31/1999"},
    };
    std::string ini = "[Pellucidor]\r\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string n = std::to_string(i + 1);
        ini += "Application" + n + "=P;W3X;App " + n + ";C" + n + "\r\n";
        ini += "Application" + n + "F=B;;;A;;;B;" + cases[i].token + ";123;" + cases[i].token + ";456\r\n";
    }
    Load(ini);
    ASSERT_EQ(m_list.GetCount(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CAppDef& d = At(static_cast<int>(i) + 1);
        EXPECT_EQ(d.m_strDateLow, cases[i].stored) << cases[i].token;
        EXPECT_EQ(d.m_strDateHigh, cases[i].stored) << cases[i].token;
        EXPECT_EQ(d.m_strDateLowSecs, "123");
        EXPECT_EQ(d.m_strDateHighSecs, "456");
    }
}

TEST_F(LoadFromServerTest, ShortAndOddLinesLeaveTheMissingFieldsEmpty)
{
    // Three records: an unknown lower-case type letter, a suite whose main line has no platform
    // field, and a program line cut off after its name, with F and W lines that skip fields.
    Load("[Pellucidor]\r\n"
         "Application1=p;DOS;Lower case type;LOWER;1;2;3\r\n"
         "Application1F=L;C:\\X;X.EXE\r\n"
         "Application1W=Title;4;Class;Product\r\n"
         "Application1C=2.00\r\n"
         "Application1E=E-ID\r\n"
         "Application2=S;Office;OFFICE;20;10;5;Q;WP;SS\r\n"
         "Application2F=B;;WP.EXE;A;;;A;;;;\r\n"
         "Application3=P;W3X;Short\r\n"
         "Application3F=;;SHORT.EXE\r\n"
         "Application3W=;;;;;;English\r\n");
    ASSERT_EQ(m_list.GetCount(), 3);

    // An unknown type letter takes nothing from the main line, nor from F and W.
    const CAppDef& lower = At(1);
    // A record that takes nothing from its main line keeps the values it had before reading: type
    // P, platform 2, initial reminder 30 and drives B.
    EXPECT_EQ(lower.m_strType, "P");
    EXPECT_EQ(lower.m_strName, "");
    EXPECT_EQ(lower.m_nPlatform, 2);
    EXPECT_EQ(lower.m_nReminderInitial, 30);
    EXPECT_EQ(lower.m_strDrives, "B");
    EXPECT_EQ(lower.m_strFileName, "");
    EXPECT_EQ(lower.m_strWindowTitle, "");
    EXPECT_EQ(lower.m_strCostPerAccess, "2.00");
    // A C line that stops after its first field leaves the other two empty, not at the defaults
    // "0" and "H" that a record with no C line keeps.
    EXPECT_EQ(lower.m_strCostPerTime, "");
    EXPECT_EQ(lower.m_strCostUnit, "");
    EXPECT_EQ(lower.m_strEnterpriseId, "E-ID");

    // A suite's main line goes name, code, three reminders and queuing, then component codes, here
    // WP and SS in slots 0 and 1.
    const CAppDef& suite = At(2);
    EXPECT_EQ(suite.m_strType, "S");
    EXPECT_EQ(suite.m_strName, "Office");
    EXPECT_EQ(suite.m_strCode, "OFFICE");
    EXPECT_EQ(suite.m_nReminderInitial, 20);
    EXPECT_EQ(suite.m_strQueuing, "Q");
    EXPECT_EQ(suite.m_astrComponents[0], "WP");
    EXPECT_EQ(suite.m_astrComponents[1], "SS");
    for (size_t i = 2; i < suite.m_astrComponents.size(); ++i)
        EXPECT_EQ(suite.m_astrComponents[i], "") << i;
    // A suite's F line is not looked at.
    EXPECT_EQ(suite.m_strFileName, "");

    const CAppDef& shortLine = At(3);
    EXPECT_EQ(shortLine.m_strName, "Short");
    // A main line cut off after its name leaves the code, the numbers and the later strings empty
    // or 0 rather than at their defaults.
    EXPECT_EQ(shortLine.m_strCode, "");
    EXPECT_EQ(shortLine.m_nReminderInitial, 0);
    EXPECT_EQ(shortLine.m_strEarlyDetection, "");
    EXPECT_EQ(shortLine.m_strQueuing, "");
    EXPECT_EQ(shortLine.m_strTimesAllowed, "");
    // An empty drives field in the F line reads back as a single space.
    EXPECT_EQ(shortLine.m_strDrives, " ");
    EXPECT_EQ(shortLine.m_strFileName, "SHORT.EXE");
    EXPECT_EQ(shortLine.m_strSizeOp, "");
    EXPECT_EQ(shortLine.m_nTitlePosition, 0);
    EXPECT_EQ(shortLine.m_strVerLanguage, "English");
    // A single version string, here only the language, is enough to turn the version block on.
    EXPECT_EQ(shortLine.m_bUseVersionBlock, 1);
    // Without a C line the costs keep their defaults.
    EXPECT_EQ(shortLine.m_strCostPerAccess, "0");
    EXPECT_EQ(shortLine.m_strCostUnit, "H");
}

TEST_F(LoadFromServerTest, NewServersAreReadFromTheirOwnDefinitionsFile)
{
    // A 2.9 server: the Application lines in its PLD.INI are not used, and definitions come from
    // PLDAPPS.INI in the same SYSTEM folder instead.
    const std::string ini = MakeServer("[Pellucidor]\r\nVersion=2.9\r\n"
                                       "Application1=P;W3X;Stale;STALE\r\n");
    // Keys under [Applications] drop the Application prefix; there is no 3, so reading stops
    // before 4, as with the old layout.
    m_dir.Write("SRV/SYSTEM/PLDAPPS.INI", "[Applications]\r\n"
                                          "1=P;W3X;Editor;EDIT\r\n"
                                          "1F=L;;EDIT.EXE;A;;;A;;;;\r\n"
                                          "2=S;Office;OFFICE;30;10;5;Q;EDIT\r\n"
                                          "2E=01 (F:\\PLD) - 00002\r\n"
                                          "4=P;W3X;After the gap;GAP\r\n");
    m_list.LoadFromServer(ini);
    ASSERT_EQ(m_list.GetCount(), 2);
    EXPECT_EQ(At(1).m_strName, "Editor");
    EXPECT_EQ(At(1).m_strDrives, "L");
    EXPECT_EQ(At(2).m_astrComponents[0], "EDIT");
    EXPECT_EQ(At(2).m_strEnterpriseId, "01 (F:\\PLD) - 00002");
}

} // namespace
} // namespace pld
