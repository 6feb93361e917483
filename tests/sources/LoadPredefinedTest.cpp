/*
 * Tests LoadPredefined, which reads SYSTEM/PRODLIST.DBF under a server directory into a
 * CAppDefList, taking the word placed between product and maker from the home PLD.INI. The fixture
 * writes a table built by Prodlist into a temporary directory, loads it through Load or LoadTable,
 * and reads slots through At. Slot 0 stays blank, and loaded rows fill slots 1 onward in product
 * name order. Every load must turn the wait cursor on at least once and leave its depth at zero.
 * Each failure case uses a fresh directory and platform and expects one exclamation message and an
 * empty list.
 */
#include "sources/PredefinedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "platform/DbaseTableWriter.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"
#include "support/DateFormats.h"

namespace pld {
namespace {

// The exact text of the single message shown when the table cannot be loaded.
const char* const kCouldNotOpen = "Could not open the pre-defined database.";

// The columns of a predefined applications table, with the types such tables use; a field
// given in `replaced` takes the place of the one of its name.
DbaseTableWriter Prodlist(const std::vector<DbaseField>& replaced = {}, const std::vector<std::string>& leftOut = {})
{
    // dBASE field types: N numeric, C character, L logical, D date; the number is the field width.
    std::vector<DbaseField> fields = {
        {"PLATFORM", 'N', 1},    {"PROD_NAME", 'C', 40}, {"MODEL", 'C', 20},      {"MANU_NAME", 'C', 30},
        {"FILENAME", 'C', 12},   {"EARLYTERM", 'L', 1},  {"MINSIZE", 'N', 10},    {"MAXSIZE", 'N', 10},
        {"MINDATE", 'D', 8},     {"MAXDATE", 'D', 8},    {"WNDTITLE", 'C', 40},   {"WNDCLASS", 'C', 20},
        {"VIPRODNAME", 'C', 40}, {"VIMANUNAME", 'C', 40}, {"VIVERSION", 'C', 20},
    };
    // A replacement whose name matches no default column is ignored, so `replaced` cannot add
    // columns.
    for (const DbaseField& replacement : replaced) {
        for (DbaseField& field : fields) {
            if (field.name == replacement.name)
                field = replacement;
        }
    }
    // Leaving out runs after replacing, so a left-out name is gone even if it was also replaced.
    std::erase_if(fields, [&](const DbaseField& field) { return std::find(leftOut.begin(), leftOut.end(), field.name) != leftOut.end(); });
    return DbaseTableWriter(fields);
}

// The MINSIZE and MAXSIZE texts of one row, then the low, high and operator strings expected on
// its definition.
struct SizeCase {
    const char* minSize;
    const char* maxSize;
    const char* low;
    const char* high;
    const char* op;
};

class LoadPredefinedTest : public ::testing::Test {
protected:
    std::string ServerDirectory() const { return m_dir / "SRV"; }
    // LoadPredefined receives the part after the home directory with backslashes, while tests
    // write the same file through m_dir with forward slashes.
    std::string HomeIni(std::string_view home = "HOME") const { return (m_dir / home) + "\\SYSTEM\\PLD.INI"; }

    void Load(const DbaseTableWriter& table, std::string_view homeIni = {})
    {
        m_dir.Write("SRV/SYSTEM/PRODLIST.DBF", table.Bytes());
        LoadTable(homeIni);
    }
    void LoadTable(std::string_view homeIni = {})
    {
        // An empty homeIni falls back to the default HOME installation, so LoadTable never passes
        // an empty path; the language test calls LoadPredefined directly for that.
        LoadPredefined(m_list, m_platform.Get(), m_dateFormat, homeIni.empty() ? HomeIni() : homeIni, ServerDirectory());
        EXPECT_EQ(m_platform.Prompts().WaitCursorDepth(), 0);
        EXPECT_GE(m_platform.Prompts().Count(test::PromptEvent::WaitCursorOn), 1);
    }
    const CAppDef& At(int slot) const
    {
        // On a missing slot the failure is recorded and m_blank is returned, so the caller can go
        // on reading fields.
        const CAppDef* record = m_list.GetAt(slot);
        EXPECT_NE(record, nullptr) << "slot " << slot;
        return record != nullptr ? *record : m_blank;
    }
    // Loads one row per case, in order, and checks the size criterion of each.
    void ExpectSizes(DbaseTableWriter table, const std::vector<SizeCase>& cases)
    {
        // Names "Case 0" to "Case 9" sort in index order, so case i lands in slot i + 1; with ten
        // or more cases "Case 10" would sort before "Case 2".
        for (size_t i = 0; i < cases.size(); ++i)
            table.AddRow({{"PROD_NAME", "Case " + std::to_string(i)}, {"MINSIZE", cases[i].minSize}, {"MAXSIZE", cases[i].maxSize}});
        Load(table);
        ASSERT_EQ(m_list.GetCount(), static_cast<int>(cases.size()));
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(std::string(cases[i].minSize) + " / " + cases[i].maxSize);
            const CAppDef& record = At(static_cast<int>(i) + 1);
            EXPECT_EQ(record.m_strSizeLow, cases[i].low);
            EXPECT_EQ(record.m_strSizeHigh, cases[i].high);
            EXPECT_EQ(record.m_strSizeOp, cases[i].op);
        }
    }
    std::vector<std::string> Codes() const
    {
        std::vector<std::string> codes;
        for (int i = 1; i <= m_list.GetCount(); ++i)
            codes.push_back(At(i).m_strCode);
        return codes;
    }

    test::TempDir m_dir;
    test::TestPlatform m_platform;
    CDateFormat m_dateFormat = test::DateFormatWith("/", "0");
    // Members are initialized in declaration order, so m_platform and m_dateFormat exist before
    // m_list is built from them.
    CAppDefList m_list{m_platform.Get(), m_dateFormat};
    CAppDef m_blank;
};

// "calc" is added second yet lands in slot 1 ahead of "Word Writer", though 'c' is above 'W' in
// byte order, so the ordering ignores letter case.
TEST_F(LoadPredefinedTest, RowsBecomeDefinitionsInProductNameOrder)
{
    Load(Prodlist()
             .AddRow({{"PLATFORM", "2"}, {"PROD_NAME", "Word Writer"}, {"MODEL", "97"}, {"MANU_NAME", "Acme"},
                      {"FILENAME", "WRITER.EXE"}, {"EARLYTERM", "T"}, {"MINSIZE", "20480"}, {"MAXSIZE", "40960"},
                      {"MINDATE", "19980704"}, {"MAXDATE", "19991231"}, {"WNDTITLE", "Writer - "},
                      {"WNDCLASS", "WriterMain"}, {"VIPRODNAME", "Word Writer"}, {"VIMANUNAME", "Acme Corp"},
                      {"VIVERSION", "8.0"}})
             .AddRow({{"PLATFORM", "1"}, {"PROD_NAME", "calc"}, {"MANU_NAME", "Numbers Inc"}, {"FILENAME", "calc.exe"},
                      {"EARLYTERM", "F"}}));

    ASSERT_EQ(m_list.GetCount(), 2);
    EXPECT_EQ(At(0).m_strName, "");
    EXPECT_TRUE(m_platform.Prompts().Messages().empty());

    const CAppDef& calc = At(1);
    // Without a MODEL the parts still join with single spaces, leaving two spaces between "calc"
    // and "by".
    EXPECT_EQ(calc.m_strName, "calc  by Numbers Inc");
    EXPECT_EQ(calc.m_nPlatform, 1);
    EXPECT_EQ(calc.m_strFileName, "calc.exe");
    // The code is the file name's stem in upper case: "calc.exe" gives "CALC".
    EXPECT_EQ(calc.m_strCode, "CALC");
    // EARLYTERM "F" leaves early detection empty; "T" gives "E".
    EXPECT_EQ(calc.m_strEarlyDetection, "");
    // No size and no date give operator "A"; both limits give "B".
    EXPECT_EQ(calc.m_strSizeOp, "A");
    EXPECT_EQ(calc.m_strSizeLow, "");
    EXPECT_EQ(calc.m_strDateOp, "A");
    EXPECT_EQ(calc.m_strDateLow, "");
    EXPECT_EQ(calc.m_strDateLowSecs, "");

    const CAppDef& writer = At(2);
    EXPECT_EQ(writer.m_strName, "Word Writer 97 by Acme");
    EXPECT_EQ(writer.m_nPlatform, 2);
    EXPECT_EQ(writer.m_strFileName, "WRITER.EXE");
    EXPECT_EQ(writer.m_strCode, "WRITER");
    EXPECT_EQ(writer.m_strEarlyDetection, "E");
    EXPECT_EQ(writer.m_strSizeOp, "B");
    EXPECT_EQ(writer.m_strSizeLow, "20480");
    EXPECT_EQ(writer.m_strSizeHigh, "40960");
    EXPECT_EQ(writer.m_strDateOp, "B");
    EXPECT_EQ(writer.m_strDateLow, "07/04/1998");
    EXPECT_EQ(writer.m_strDateLowSecs, "583977600");
    EXPECT_EQ(writer.m_strDateHigh, "12/31/1999");
    EXPECT_EQ(writer.m_strDateHighSecs, "631065600");
    // The trailing space of "Writer - " is dropped.
    EXPECT_EQ(writer.m_strWindowTitle, "Writer -");
    EXPECT_EQ(writer.m_strWindowClass, "WriterMain");
    EXPECT_EQ(writer.m_strVerProduct, "Word Writer");
    EXPECT_EQ(writer.m_strVerCompany, "Acme Corp");
    EXPECT_EQ(writer.m_strVerVersion, "8.0");
    // The version block stays off until the user turns it on; the rest keeps its defaults.
    EXPECT_EQ(writer.m_bUseVersionBlock, 0);
    EXPECT_EQ(writer.m_strVerLanguage, "");
    EXPECT_EQ(writer.m_strVerLangCode, "0000");
    EXPECT_EQ(writer.m_bGenericCriteria, 1);
    EXPECT_EQ(writer.m_strType, "P");
    EXPECT_EQ(writer.m_strDrives, "B");
    EXPECT_EQ(writer.m_strQueuing, "Q");
    EXPECT_EQ(writer.m_strCostPerTime, "0");
    EXPECT_EQ(writer.m_bSelected, 0);
}

TEST_F(LoadPredefinedTest, EachRowReadIsToldAsProgress)
{
    Load(Prodlist()
             .AddRow({{"PROD_NAME", "Writer"}, {"FILENAME", "WRITER.EXE"}})
             .AddRow({{"PROD_NAME", "Calc"}, {"FILENAME", "CALC.EXE"}})
             .AddRow({{"PROD_NAME", "Paint"}, {"FILENAME", "PAINT.EXE"}}));
    ASSERT_EQ(m_list.GetCount(), 3);
    // Progress is reported once per row as (rows read, total rows).
    EXPECT_EQ(m_platform.Prompts().Progress(),
              (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST_F(LoadPredefinedTest, TheLanguageEditionChoosesTheWordBeforeTheMaker)
{
    // One table is written once; each case loads it again with its own home PLD.INI.
    const DbaseTableWriter table = Prodlist().AddRow({{"PROD_NAME", "Writer"}, {"MODEL", "2"}, {"MANU_NAME", "Acme"}});
    m_dir.Write("SRV/SYSTEM/PRODLIST.DBF", table.Bytes());
    const std::pair<const char*, const char*> cases[] = {
        {"fr-CA", "par"}, {"Francais", "par"}, {"De", "von"}, {"deutsch", "von"}, {"EN", "by"}, {"", "by"}, {"F", "by"},
    };
    int home = 0;
    for (const auto& [edition, word] : cases) {
        SCOPED_TRACE(edition);
        // A separate home directory per case gives each load its own PLD.INI.
        const std::string name = "HOME" + std::to_string(++home);
        m_dir.Write(name + "/SYSTEM/PLD.INI", std::string("[Pellucidor]\r\nLanguageEdition=") + edition + "\r\n");
        LoadTable(HomeIni(name));
        ASSERT_EQ(m_list.GetCount(), 1);
        EXPECT_EQ(At(1).m_strName, std::string("Writer 2 ") + word + " Acme");
    }

    SCOPED_TRACE("no home installation");
    // With no PLD.INI at the home path the word is "by".
    LoadTable(HomeIni("NOWHERE"));
    EXPECT_EQ(At(1).m_strName, "Writer 2 by Acme");
    // An empty home path also gives "by".
    LoadPredefined(m_list, m_platform.Get(), m_dateFormat, "", ServerDirectory());
    EXPECT_EQ(At(1).m_strName, "Writer 2 by Acme");
}

TEST_F(LoadPredefinedTest, CodesComeFromTheFileNameAndAreNumberedInProductNameOrder)
{
    // In name order the rows run a, B, C, Calc, Calc, D, E, then the name with the high first
    // byte; "Calc 97 Edition" yields letters CALCEDI, and its second copy drops to CALCED to fit
    // the digit within eight.
    Load(Prodlist()
             .AddRow({{"PROD_NAME", "B"}, {"FILENAME", "EDITOR.EXE"}})
             .AddRow({{"PROD_NAME", "E"}, {"FILENAME", "LONGPROGRAM.EXE"}})
             .AddRow({{"PROD_NAME", "a"}, {"FILENAME", "EDITOR.EXE"}})
             .AddRow({{"PROD_NAME", "Calc"}, {"MODEL", "97 Edition"}, {"MANU_NAME", "Acme"}})
             .AddRow({{"PROD_NAME", "\xC9" "crit"}, {"MODEL", "Pro"}, {"MANU_NAME", "Acme"}})
             .AddRow({{"PROD_NAME", "C"}, {"FILENAME", "editor.exe"}})
             .AddRow({{"PROD_NAME", "D"}, {"FILENAME", "LONGPROGRAM.EXE"}})
             .AddRow({{"PROD_NAME", "Calc"}, {"MODEL", "97 Edition"}, {"MANU_NAME", "Acme"}}));

    // A numbered code keeps at most eight characters; one without a number keeps its length.
    // Without a file name the stem is "~" and the first seven ASCII letters of the name.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"EDITOR", "EDITOR1", "EDITOR2", "~CALCEDI", "~CALCED1", "LONGPROGRAM",
                                                 "LONGPRO1", "~CRITPRO"}));
    // The code is upper case but the file name keeps its case as written.
    EXPECT_EQ(At(3).m_strFileName, "editor.exe");
    // The Calc rows have no FILENAME column value, so the name is stored empty.
    EXPECT_EQ(At(4).m_strFileName, "");
    EXPECT_EQ(At(4).m_strName, "Calc 97 Edition by Acme");
    EXPECT_EQ(At(8).m_strName, "\xC9" "crit Pro by Acme");
}

TEST_F(LoadPredefinedTest, PlatformAndEarlyDetectionComeFromTheirColumns)
{
    struct Case {
        const char* platform;
        const char* earlyTerm;
        int expectedPlatform;
        const char* expectedEarly;
    };
    // An empty PLATFORM gives 0, and an EARLYTERM other than "T" gives no early detection.
    const Case cases[] = {{"1", "T", 1, "E"}, {"2", "F", 2, ""}, {"", "?", 0, ""}, {"2", "", 2, ""}};
    DbaseTableWriter table = Prodlist();
    for (size_t i = 0; i < std::size(cases); ++i)
        table.AddRow({{"PROD_NAME", "Case " + std::to_string(i)}, {"PLATFORM", cases[i].platform}, {"EARLYTERM", cases[i].earlyTerm}});
    Load(table);
    ASSERT_EQ(m_list.GetCount(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(At(static_cast<int>(i) + 1).m_nPlatform, cases[i].expectedPlatform);
        EXPECT_EQ(At(static_cast<int>(i) + 1).m_strEarlyDetection, cases[i].expectedEarly);
    }

    // A text column is read the same way.
    Load(Prodlist({{"PLATFORM", 'C', 4}, {"EARLYTERM", 'C', 5}})
             .AddRow({{"PROD_NAME", "A"}, {"PLATFORM", " 1"}, {"EARLYTERM", "true"}})
             .AddRow({{"PROD_NAME", "B"}, {"PLATFORM", "W"}, {"EARLYTERM", "yes"}}));
    // In text columns " 1" with a leading space reads as 1 and "W" as 0; "true" turns early
    // detection on and "yes" does not.
    ASSERT_EQ(m_list.GetCount(), 2);
    EXPECT_EQ(At(1).m_nPlatform, 1);
    EXPECT_EQ(At(1).m_strEarlyDetection, "E");
    EXPECT_EQ(At(2).m_nPlatform, 0);
    EXPECT_EQ(At(2).m_strEarlyDetection, "");
}

TEST_F(LoadPredefinedTest, SizesKeepTheirWholePartAndZeroMeansNone)
{
    // Zero and empty both mean no limit; a minimum alone gives "E" and both limits give "B".
    ExpectSizes(Prodlist(),
                {
                    {"0", "0", "", "", "A"},
                    {"", "", "", "", "A"},
                    {"20480", "", "20480", "", "E"},
                    {"20480", "40960", "20480", "40960", "B"},
                    // A maximum alone is the one value of an "equal to" criterion.
                    {"0", "40960", "40960", "", "E"},
                    {"", "40960", "40960", "", "E"},
                });

    SCOPED_TRACE("numeric columns with decimals");
    // Only the whole part is kept, with no rounding: "20480.75" gives "20480", and "0.40" becomes
    // 0, so the maximum 1 stands alone as "E".
    ExpectSizes(Prodlist({{"MINSIZE", 'N', 12, 2}, {"MAXSIZE", 'N', 12, 2}}),
                {{"20480.75", "0.00", "20480", "", "E"}, {"0.40", "1.00", "1", "", "E"}});

    SCOPED_TRACE("text columns");
    // In text columns "0" means no limit but "00" is kept as written, so "00" with "4096.5" gives
    // "B" with low "00" and high "4096".
    ExpectSizes(Prodlist({{"MINSIZE", 'C', 10}, {"MAXSIZE", 'C', 10}}),
                {{"2048", "0", "2048", "", "E"}, {"00", "4096.5", "00", "4096", "B"}});
}

TEST_F(LoadPredefinedTest, DatesAreStoredWithTheirSeconds)
{
    struct Case {
        const char* minDate;
        const char* maxDate;
        const char* low;
        const char* lowSecs;
        const char* high;
        const char* highSecs;
        const char* op;
    };
    // Same pattern as ExpectSizes: one row per case, under ten cases, so case i lands in slot i +
    // 1.
    const auto check = [this](DbaseTableWriter table, const std::vector<Case>& cases) {
        for (size_t i = 0; i < cases.size(); ++i)
            table.AddRow({{"PROD_NAME", "Case " + std::to_string(i)}, {"MINDATE", cases[i].minDate}, {"MAXDATE", cases[i].maxDate}});
        Load(table);
        ASSERT_EQ(m_list.GetCount(), static_cast<int>(cases.size()));
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(std::string(cases[i].minDate) + " / " + cases[i].maxDate);
            const CAppDef& record = At(static_cast<int>(i) + 1);
            EXPECT_EQ(record.m_strDateLow, cases[i].low);
            EXPECT_EQ(record.m_strDateLowSecs, cases[i].lowSecs);
            EXPECT_EQ(record.m_strDateHigh, cases[i].high);
            EXPECT_EQ(record.m_strDateHighSecs, cases[i].highSecs);
            EXPECT_EQ(record.m_strDateOp, cases[i].op);
        }
    };

    // Empty and "00000000" both mean no date; every stored date carries its seconds beside it.
    check(Prodlist(), {
                          {"19980704", "19991231", "07/04/1998", "583977600", "12/31/1999", "631065600", "B"},
                          {"", "00000000", "", "", "", "", "A"},
                          {"19980704", "", "07/04/1998", "583977600", "", "", "E"},
                          {"", "19991231", "12/31/1999", "631065600", "", "", "E"},
                      });

    SCOPED_TRACE("text columns in the user's date form");
    // Text dates are read in the user's form with a two-digit year taken as 19xx here, and stored
    // zero-padded as MM/DD/YYYY.
    check(Prodlist({{"MINDATE", 'C', 12}, {"MAXDATE", 'C', 12}}),
          {
              {"7/4/98", "2/3/2001", "07/04/1998", "583977600", "02/03/2001", "665625600", "B"},
              // Shorter than six characters: no date.
              {"7/4/9", "", "", "", "", "", "A"},
              // A text that is no date leaves the date and its seconds empty together.
              {"13/45/1998", "someday", "", "", "", "", "A"},
          });

    SCOPED_TRACE("a user who writes day.month.year");
    // Date columns hold dates in a fixed form, so a user writing day.month.year gets the same
    // stored strings and seconds.
    m_dateFormat = test::DateFormatWith(".", "1");
    check(Prodlist(), {{"19980704", "20010203", "07/04/1998", "583977600", "02/03/2001", "665625600", "B"}});
}

TEST_F(LoadPredefinedTest, AnEmptyTableLeavesOnlyTheBlankSlot)
{
    // A second load replaces the rows of the first, as the count falling from 1 to 0 shows.
    Load(Prodlist().AddRow({{"PROD_NAME", "Earlier"}}));
    ASSERT_EQ(m_list.GetCount(), 1);

    Load(Prodlist());
    EXPECT_EQ(m_list.GetCount(), 0);
    // Slot 0 survives an empty load.
    EXPECT_NE(m_list.GetAt(0), nullptr);
    EXPECT_TRUE(m_platform.Prompts().Messages().empty());

    // Nothing is read from a table without rows, so missing columns go unnoticed.
    Load(Prodlist({}, {"WNDCLASS"}));
    EXPECT_EQ(m_list.GetCount(), 0);
    EXPECT_TRUE(m_platform.Prompts().Messages().empty());
}

TEST_F(LoadPredefinedTest, ATableFoundInAnyLetterCaseAndWithADbaseFourHeaderLoads)
{
    const DbaseTableWriter table = Prodlist().AddRow({{"PROD_NAME", "Editor"}, {"FILENAME", "EDIT.EXE"}});
    // Both the directory and the file name are found in lower case.
    m_dir.Write("SRV/system/prodlist.dbf", table.Bytes());
    LoadTable();
    ASSERT_EQ(m_list.GetCount(), 1);
    EXPECT_EQ(At(1).m_strCode, "EDIT");

    // A copy with a different header version byte must load the same row.
    m_dir.Write("SRV/system/prodlist.dbf", DbaseTableWriter(table).SetVersion(0x8B).Bytes());
    LoadTable();
    ASSERT_EQ(m_list.GetCount(), 1);
    EXPECT_EQ(At(1).m_strCode, "EDIT");
    EXPECT_TRUE(m_platform.Prompts().Messages().empty());
}

TEST(LoadPredefinedFailureTest, ATableThatCannotBeReadIsReportedAndLeavesOnlyTheBlankSlot)
{
    struct Case {
        const char* what;
        std::function<void(const test::TempDir&, test::TestPlatform&)> prepare;
    };
    const auto write = [](DbaseTableWriter table) {
        return [table](const test::TempDir& dir, test::TestPlatform&) { dir.Write("SRV/SYSTEM/PRODLIST.DBF", table.Bytes()); };
    };
    const DbaseTableWriter row = Prodlist().AddRow({{"PROD_NAME", "Editor"}});
    const Case cases[] = {
        {"no table", [](const test::TempDir& dir, test::TestPlatform&) { dir.Write("SRV/SYSTEM/PLD.INI", "[Pellucidor]\r\n"); }},
        {"not a dBASE file", [](const test::TempDir& dir, test::TestPlatform&) { dir.Write("SRV/SYSTEM/PRODLIST.DBF", "PROD_NAME;FILENAME\r\n"); }},
        {"unreadable file", [&](const test::TempDir& dir, test::TestPlatform& platform) {
             dir.Write("SRV/SYSTEM/PRODLIST.DBF", row.Bytes());
             // The read of the table file is made to fail through the test file system.
             platform.Files().FailPath(test::FaultyFileSystem::Op::ReadFile, "PRODLIST");
         }},
        {"no PROD_NAME column to order by", write(DbaseTableWriter({{"FILENAME", 'C', 12}}).AddRow({{"FILENAME", "EDIT.EXE"}}))},
        {"rows without a WNDCLASS column", write(Prodlist({}, {"WNDCLASS"}).AddRow({{"PROD_NAME", "Editor"}}).AddRow({{"PROD_NAME", "Writer"}}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir dir;
        test::TestPlatform platform;
        const CDateFormat dateFormat = test::DateFormatWith("/", "0");
        CAppDefList list(platform.Get(), dateFormat);
        c.prepare(dir, platform);

        // An empty home path, so the word choice plays no part in these failures.
        LoadPredefined(list, platform.Get(), dateFormat, "", dir / "SRV");

        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_NE(list.GetAt(0), nullptr);
        EXPECT_EQ(platform.Prompts().Messages(),
                  std::vector<test::ShownMessage>{test::ShownMessage(kCouldNotOpen, PromptIcon::Exclamation)});
        // The wait cursor is turned off again even when loading fails.
        EXPECT_EQ(platform.Prompts().WaitCursorDepth(), 0);
    }
}

} // namespace
} // namespace pld
