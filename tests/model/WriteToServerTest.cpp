/*
 * Checks how CAppDef::WriteToServer lays a record's five lines (main, F, W, C and E) into a
 * server's INI files, and what it changes in the record while doing so. Each test makes a server
 * of a given version text through the fixture, writes one record through GetProfile(), then reads
 * the files back and the lines logged to the session sink. The version text picks the layout: the
 * cases show "2.9" and "3.0" writing to SYSTEM/PLDAPPS.INI under [Applications], and every other
 * version text shown writing to PLD.INI under [Pellucidor]. The same text also picks the year
 * form.
 */
#include "model/CAppDef.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ServerFixture.h"
#include "platform/Profile.h"

namespace pld {
namespace {

class WriteToServerTest : public test::ServerFixture {
protected:
    // A line of the definitions an old-layout server keeps in its PLD.INI.
    std::string PldIniLine(const std::string& ini, std::string_view key)
    {
        // Tests compare an absent key with "", as in the check that the new layout leaves
        // Application7 out of PLD.INI.
        return GetProfile().GetString(ini, "Pellucidor", key);
    }
};

TEST_F(WriteToServerTest, DefaultRecordGivesTheDefaultLinesInBothLayouts)
{
    // What a default-constructed record logs, in the order main, F, W, C, E; both layouts must log
    // exactly this list.
    const std::vector<std::string> logLines = {
        "Application1=P;W3X;;;30;10;5;E;;Q;;;;", "Application1F=B;;;A;;;A;;;;",
        "Application1W=;1;;;;;;0000",           "Application1C=0;0;H",
        "Application1E=",
    };

    const std::string oldIni = MakeServerOfVersion("2.8", "OLD");
    // Record number 1 becomes the "1" in every key.
    CAppDef().WriteToServer(GetProfile(), m_sink, oldIni, 1);
    // The five lines follow the Version line that MakeServerOfVersion put there, each ending in
    // CRLF.
    EXPECT_EQ(ReadServerFile("SYSTEM/PLD.INI", "OLD"), "[Pellucidor]\r\n"
                                                        "Version=2.8\r\n"
                                                        "Application1=P;W3X;;;30;10;5;E;;Q;;;;\r\n"
                                                        "Application1F=B;;;A;;;A;;;;\r\n"
                                                        "Application1W=;1;;;;;;0000\r\n"
                                                        "Application1C=0;0;H\r\n"
                                                        "Application1E=\r\n");
    EXPECT_EQ(m_sink.LogLines(), logLines);

    const std::string newIni = MakeServerOfVersion("2.9", "NEW");
    // A fresh sink, so the comparison below sees only this write's lines and not those logged by
    // the old-layout write above.
    test::RecordingSessionSink newSink;
    CAppDef().WriteToServer(GetProfile(), newSink, newIni, 1);
    // In the new layout PLD.INI is left holding only its Version line.
    EXPECT_EQ(ReadServerFile("SYSTEM/PLD.INI", "NEW"), "[Pellucidor]\r\nVersion=2.9\r\n");
    // Keys drop the "Application" prefix here: "Application1F" becomes "1F" in the [Applications]
    // section.
    EXPECT_EQ(ReadServerFile("SYSTEM/PLDAPPS.INI", "NEW"), "[Applications]\r\n"
                                                           "1=P;W3X;;;30;10;5;E;;Q;;;;\r\n"
                                                           "1F=B;;;A;;;A;;;;\r\n"
                                                           "1W=;1;;;;;;0000\r\n"
                                                           "1C=0;0;H\r\n"
                                                           "1E=\r\n");
    // The session log names lines the old way whatever the layout.
    EXPECT_EQ(newSink.LogLines(), logLines);
}

TEST_F(WriteToServerTest, VersionTextChoosesTheLayoutAndTheYearForm)
{
    struct Case {
        std::string version;
        bool ownFile;
        bool twoDigitYears;
    };
    // The cases show that "2.10" and "10.0" take the old layout with two-digit years, as do "" and
    // "2.5"; "2.8" is the only old-layout version with four-digit years.
    const Case cases[] = {
        {"", false, true},     {"2.5", false, true}, {"2.10", false, true}, {"10.0", false, true},
        {"2.8", false, false}, {"2.9", true, false},  {"3.0", true, false},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("version '" + c.version + "'");
        // Each case gets its own server directory, so a PLDAPPS.INI left by an earlier case cannot
        // make a later old-layout check pass or fail.
        const std::string name = "SRV" + std::to_string(++serial);
        const std::string ini = MakeServerOfVersion(c.version, name);
        CAppDef record;
        record.m_strName = "Editor";
        record.m_bGenericCriteria = 0;
        record.m_strDateOp = "B";
        // Two-digit form drops the century: "12/31/1998" is written as "12/31/98" and "01/15/2049"
        // as "01/15/49".
        record.m_strDateLow = "12/31/1998";
        record.m_strDateHigh = "01/15/2049";
        record.WriteToServer(GetProfile(), m_sink, ini, 7);

        const std::string appsIni = ServerDirectory(name) + "\\SYSTEM\\PLDAPPS.INI";
        const std::string fileLine = c.ownFile ? GetProfile().GetString(appsIni, "Applications", "7F")
                                               : PldIniLine(ini, "Application7F");
        EXPECT_EQ(fileLine, c.twoDigitYears ? "B;;;A;;;B;12/31/98;;01/15/49;" : "B;;;A;;;B;12/31/1998;;01/15/2049;");
        // The shortening happens only in the written text; the record keeps its four-digit dates.
        EXPECT_EQ(record.m_strDateLow, "12/31/1998");
        EXPECT_EQ(record.m_strDateHigh, "01/15/2049");
        if (c.ownFile) {
            EXPECT_EQ(PldIniLine(ini, "Application7"), "");
            EXPECT_EQ(GetProfile().GetString(appsIni, "Applications", "7"), "P;W3X;Editor;;30;10;5;E;;Q;;;;");
        } else {
            // The old layout must not create PLDAPPS.INI at all.
            EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / name / "SYSTEM" / "PLDAPPS.INI"));
            EXPECT_EQ(PldIniLine(ini, "Application7"), "P;W3X;Editor;;30;10;5;E;;Q;;;;");
        }
    }
}

TEST_F(WriteToServerTest, LicenceLimitMailIsClearedWhenItDoesNotMatchTheMode)
{
    struct Case {
        std::string mode;
        std::string limit;
        std::string expected;
    };
    // The limit mail survives only when it fits the mode: "E" is kept under mode "P", "R" under
    // mode "R", and "X" under "T". "E" is cleared under "T" and under an empty mode, and "R" is
    // cleared under "P" and "A".
    const Case cases[] = {
        {"T", "E", ""}, {"", "E", ""},  {"P", "E", "E"}, {"R", "R", "R"},
        {"P", "R", ""}, {"A", "R", ""}, {"T", "X", "X"}, {"T", "", ""},
    };
    const std::string ini = MakeServerOfVersion("2.8");
    for (const Case& c : cases) {
        SCOPED_TRACE("mode '" + c.mode + "' limit '" + c.limit + "'");
        CAppDef record;
        record.m_strName = "Editor";
        record.m_strCode = "EDIT";
        record.m_strMonitorMode = c.mode;
        record.m_strMailUnavailable = "R";
        record.m_strMailUnauthorized = "U";
        record.m_strMailLimit = c.limit;
        // "T1" is not a time range; the expected line shows times allowed written as stored,
        // without normalising.
        record.m_strTimesAllowed = "T1";
        record.WriteToServer(GetProfile(), m_sink, ini, 1);
        // Field 9 is the mode, followed by Q, the unavailable mail, the unauthorized mail, the
        // limit mail and times allowed.
        EXPECT_EQ(PldIniLine(ini, "Application1"), "P;W3X;Editor;EDIT;30;10;5;E;" + c.mode + ";Q;R;U;" + c.expected + ";T1");
        // The clearing is written back into the record, not only into the line.
        EXPECT_EQ(record.m_strMailLimit, c.expected);
    }
}

TEST_F(WriteToServerTest, SizeCriterionIsMadeToMatchItsLetter)
{
    struct Case {
        std::string op, low, high;
        std::string expectedOp, expectedLow, expectedHigh;
    };
    // Traced: "E" and "G" keep the low size and drop the high one. "A" drops both. "B" with both
    // sizes empty becomes "A". "L" with an empty low size also becomes "A". The unknown letter "X"
    // becomes "B" when both sizes are given and "A" when neither is, and it stays "X" when only
    // the low size is given.
    const Case cases[] = {
        {"E", "100", "200", "E", "100", ""},  {"G", "100", "200", "G", "100", ""},
        {"L", "", "200", "A", "", ""},        {"A", "100", "200", "A", "", ""},
        {"B", "100", "", "B", "100", ""},     {"B", "", "200", "B", "", "200"},
        {"B", "", "", "A", "", ""},           {"X", "100", "200", "B", "100", "200"},
        {"X", "", "", "A", "", ""},           {"X", "100", "", "X", "100", ""},
    };
    const std::string ini = MakeServerOfVersion("2.8");
    for (const Case& c : cases) {
        SCOPED_TRACE("op '" + c.op + "' sizes '" + c.low + "' '" + c.high + "'");
        CAppDef record;
        record.m_bGenericCriteria = 0;
        record.m_strFileName = "EDIT.EXE";
        record.m_strSizeOp = c.op;
        record.m_strSizeLow = c.low;
        record.m_strSizeHigh = c.high;
        record.WriteToServer(GetProfile(), m_sink, ini, 1);
        // F line fields: first field, drives, file name, size letter, low size, high size, date
        // letter, then the four date fields.
        EXPECT_EQ(PldIniLine(ini, "Application1F"),
                  "B;;EDIT.EXE;" + c.expectedOp + ";" + c.expectedLow + ";" + c.expectedHigh + ";A;;;;");
        EXPECT_EQ(record.m_strSizeOp, c.expectedOp);
        EXPECT_EQ(record.m_strSizeLow, c.expectedLow);
        EXPECT_EQ(record.m_strSizeHigh, c.expectedHigh);
    }
}

TEST_F(WriteToServerTest, DateCriterionDropsTheValuesItsLetterDoesNotUse)
{
    struct Case {
        std::string op;
        // The four fields are the low date, its seconds, the high date and its seconds.
        std::string expectedDates; // fields 8 to 11
    };
    // The date letter itself is never changed, not even when no date is left.
    const Case cases[] = {
        {"A", ";;;"},
        {"E", "07/04/1998;583977600;;"},
        {"G", "07/04/1998;583977600;;"},
        {"L", "07/04/1998;583977600;;"},
        {"B", "07/04/1998;583977600;12/31/1999;631065600"},
        {"X", "07/04/1998;583977600;12/31/1999;631065600"},
    };
    const std::string ini = MakeServerOfVersion("2.8");
    for (const Case& c : cases) {
        SCOPED_TRACE("op '" + c.op + "'");
        CAppDef record;
        record.m_bGenericCriteria = 0;
        record.m_strDateOp = c.op;
        record.m_strDateLow = "07/04/1998";
        record.m_strDateLowSecs = "583977600";
        record.m_strDateHigh = "12/31/1999";
        record.m_strDateHighSecs = "631065600";
        record.WriteToServer(GetProfile(), m_sink, ini, 1);
        EXPECT_EQ(PldIniLine(ini, "Application1F"), "B;;;A;;;" + c.op + ";" + c.expectedDates);
        EXPECT_EQ(record.m_strDateOp, c.op);
        EXPECT_EQ(record.m_strDateLow + ";" + record.m_strDateLowSecs + ";" + record.m_strDateHigh + ";" +
                      record.m_strDateHighSecs,
                  c.expectedDates);
    }
}

TEST_F(WriteToServerTest, GenericAndVersionBlockFlagsDecideWhatCriteriaAreWritten)
{
    struct Case {
        int generic;
        int useVersionBlock;
        std::string fileLine;
        std::string windowLine;
    };
    // With generic criteria the F line keeps only the file name, with the first field "B" and both
    // letters "A". The W line keeps the title but writes position 1, no class and an empty version
    // block with code "0000". Without them, the version block is written only when
    // m_bUseVersionBlock is set; otherwise its fields stay empty and the code is "0000".
    const Case cases[] = {
        {1, 1, "B;;EDIT.EXE;A;;;A;;;;", "Editor - [;1;;;;;;0000"},
        {0, 0, "L;C:\\APPS;EDIT.EXE;E;4096;;E;07/04/1998;583977600;;", "Editor - [;3;EdWnd;;;;;0000"},
        {0, 1, "L;C:\\APPS;EDIT.EXE;E;4096;;E;07/04/1998;583977600;;",
         "Editor - [;3;EdWnd;Editor;Acme;1.0;English (United States);0409"},
    };
    const std::string ini = MakeServerOfVersion("2.8");
    for (const Case& c : cases) {
        SCOPED_TRACE("generic " + std::to_string(c.generic) + " version block " + std::to_string(c.useVersionBlock));
        CAppDef record;
        record.m_bGenericCriteria = c.generic;
        record.m_bUseVersionBlock = c.useVersionBlock;
        record.m_strDrives = "L";
        record.m_strPath = "C:\\APPS";
        record.m_strFileName = "EDIT.EXE";
        record.m_strSizeOp = "E";
        record.m_strSizeLow = "4096";
        record.m_strDateOp = "E";
        record.m_strDateLow = "07/04/1998";
        record.m_strDateLowSecs = "583977600";
        record.m_strWindowTitle = "Editor - [";
        record.m_nTitlePosition = 3;
        record.m_strWindowClass = "EdWnd";
        record.m_strVerProduct = "Editor";
        record.m_strVerCompany = "Acme";
        record.m_strVerVersion = "1.0";
        record.m_strVerLanguage = "English (United States)";
        record.m_strVerLangCode = "0409";
        record.WriteToServer(GetProfile(), m_sink, ini, 1);
        EXPECT_EQ(PldIniLine(ini, "Application1F"), c.fileLine);
        EXPECT_EQ(PldIniLine(ini, "Application1W"), c.windowLine);
        // Generic criteria are written in place of the record's, not into it.
        EXPECT_EQ(record.m_strPath, "C:\\APPS");
        EXPECT_EQ(record.m_strWindowClass, "EdWnd");
        EXPECT_EQ(record.m_nTitlePosition, 3);
    }
}

TEST_F(WriteToServerTest, ARecordCanBeWrittenUnlessALineItWritesHoldsABreakOrANul)
{
    // Each case changes one field of a default record and says whether the record can still be
    // written. A break or NUL counts only when the field lands in a line the write produces: the
    // path is ignored under generic criteria, the version block is ignored unless it is used, and
    // a suite's file name is ignored because a suite has no F line.
    struct Case {
        const char* what;
        void (*change)(CAppDef&);
        bool canBeWritten;
    } cases[] = {
        {"defaults", [](CAppDef&) {}, true},
        {"name", [](CAppDef& r) { r.m_strName = "A\nB"; }, false},
        {"times allowed", [](CAppDef& r) { r.m_strTimesAllowed = "08:00;\r"; }, false},
        {"file name", [](CAppDef& r) { r.m_strFileName = std::string("A\0.EXE", 6); }, false},
        {"path, generic", [](CAppDef& r) { r.m_strPath = "C:\\\n"; }, true},
        {"path, specific",
         [](CAppDef& r) {
             r.m_bGenericCriteria = 0;
             r.m_strPath = "C:\\\n";
         },
         false},
        {"version block unused", [](CAppDef& r) { r.m_strVerProduct = "\r"; }, true},
        {"version block used",
         [](CAppDef& r) {
             r.m_bGenericCriteria = 0;
             r.m_bUseVersionBlock = 1;
             r.m_strVerProduct = "\r";
         },
         false},
        {"cost", [](CAppDef& r) { r.m_strCostPerAccess = "1\n"; }, false},
        {"identifier", [](CAppDef& r) { r.m_strEnterpriseId = "\n"; }, false},
        {"suite member",
         [](CAppDef& r) {
             r.m_strType = "S";
             r.m_astrComponents[4] = "A\rB";
         },
         false},
        {"suite, file name", // a suite has no F line
         [](CAppDef& r) {
             r.m_strType = "S";
             r.m_strFileName = "A\rB";
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAppDef record;
        c.change(record);
        // The version text "2.9" selects the new layout, as in the write just below.
        EXPECT_EQ(record.CanBeWritten("2.9"), c.canBeWritten);
        // What it checks is what the write would do.
        const std::string ini = MakeServerOfVersion("2.9", "SRV");
        // The lines are written one by one through WriteString itself. A line without a value
        // counts as written. The result must agree with CanBeWritten for every case, so that both
        // refuse the same strings.
        const std::vector<CAppDef::Line> lines = record.ServerLines("2.9");
        const bool written = std::all_of(lines.begin(), lines.end(), [&](const CAppDef::Line& line) {
            return !line.value || GetProfile().WriteString(ini, "Applications", "1" + std::string(line.suffix), *line.value);
        });
        EXPECT_EQ(written, c.canBeWritten);
    }
}

TEST_F(WriteToServerTest, SuiteReplacesTheProgramLinesOfItsNumber)
{
    for (const std::string version : {"2.8", "2.9"}) {
        SCOPED_TRACE("version " + version);
        const std::string name = "SRV" + version;
        const std::string ini = MakeServerOfVersion(version, name);
        test::RecordingSessionSink sink;
        CAppDef program;
        program.m_strName = "Editor";
        // A program first fills number 4, so the suite has program lines to replace.
        program.WriteToServer(GetProfile(), sink, ini, 4);

        CAppDef suite;
        suite.m_strType = "S";
        suite.m_strName = "Office";
        suite.m_strCode = "SUITE123";
        suite.m_nReminderInitial = 20;
        suite.m_strQueuing = "";
        suite.m_astrComponents[0] = "WP";
        suite.m_astrComponents[1] = "SS";
        suite.m_astrComponents[2] = "PAINT";
        suite.m_strCostPerAccess = "1.50";
        suite.m_strEnterpriseId = "01 (F:\\PLD) - 00007";
        suite.WriteToServer(GetProfile(), sink, ini, 4);

        // Main suite line: type "S", name, code, the initial reminder 20, the default 10 and 5,
        // the empty queuing field (hence ";;") and the three components, then 17 further
        // separators for the unused fields.
        const std::string mainLine = "S;Office;SUITE123;20;10;5;;WP;SS;PAINT" + std::string(17, ';');
        // The first five logged lines belong to the program write above; only the suite's write is
        // compared.
        const std::vector<std::string> suiteLog(sink.LogLines().begin() + 5, sink.LogLines().end());
        // F and W are logged as deleted, and the expected files below hold no F or W line for
        // number 4.
        EXPECT_EQ(suiteLog, (std::vector<std::string>{
                                "Application4=" + mainLine,
                                "Application4F=<deleted because of suite def>",
                                "Application4W=<deleted because of suite def>",
                                "Application4C=1.50;0;H",
                                "Application4E=01 (F:\\PLD) - 00007",
                            }));
        // Only the suite's three lines remain for number 4; the program's main, F and W lines are
        // gone from whichever file the layout uses.
        const std::string expectedFile =
            version == "2.8" ? "[Pellucidor]\r\nVersion=2.8\r\n"
                               "Application4=" + mainLine + "\r\n"
                               "Application4C=1.50;0;H\r\n"
                               "Application4E=01 (F:\\PLD) - 00007\r\n"
                             : "[Applications]\r\n"
                               "4=" + mainLine + "\r\n"
                               "4C=1.50;0;H\r\n"
                               "4E=01 (F:\\PLD) - 00007\r\n";
        EXPECT_EQ(ReadServerFile(version == "2.8" ? "SYSTEM/PLD.INI" : "SYSTEM/PLDAPPS.INI", name), expectedFile);
    }
}

} // namespace
} // namespace pld
