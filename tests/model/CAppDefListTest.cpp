/*
 * Tests CAppDefList, a collection of program definitions that numbers its records from 1 and keeps
 * a blank record in slot 0, made on the first Add. Add cleans up each record it takes: line breaks
 * and NULs become blanks, and texts are cut to fit the definitions file. Lookup and removal ignore
 * letter case. MakeUniqueCode fits numbered codes into eight characters. The server tables are
 * searched only up to their first empty entry. Load reads a server only for the existing-server
 * kind. The memory tests use FailingAllocation to make one allocation of a CAppDef's size fail,
 * and check that a failed Add or Load leaves the records that were already made.
 */
#include "model/CAppDefList.h"

#include <gtest/gtest.h>

#include "FailingAllocation.h"
#include "ServerFixture.h"
#include "model/NextToken.h"

namespace pld {
namespace {

using test::ServerFixture;

// Fixture helpers for the tests below. The platform, date format, prompts and MakeServer come from
// ServerFixture.
class CAppDefListTest : public ServerFixture {
protected:
    // Adds a program with this name and code.
    void AddProgram(CAppDefList& list, std::string_view name, std::string_view code)
    {
        // Add takes ownership of the record and returns 1 when it is stored. The memory test shows
        // it returns 0 when it fails. An ASSERT failure inside this void helper returns only from
        // the helper, not from the test.
        auto record = list.NewRecord();
        record->m_strName = name;
        record->m_strCode = code;
        ASSERT_EQ(list.Add(std::move(record)), 1);
    }

    // Walks slots 1 to GetCount, so the blank slot 0 never appears. When the list is empty,
    // GetCount is -1 and the loop does not run.
    std::vector<std::string> Names(const CAppDefList& list)
    {
        std::vector<std::string> names;
        for (int i = 1; i <= list.GetCount(); ++i)
            names.push_back(list.GetAt(i)->m_strName);
        return names;
    }
};

TEST_F(CAppDefListTest, FirstAddPutsABlankRecordInSlotZero)
{
    CAppDefList list(GetPlatform(), m_dateFormat);
    // An empty list reports -1, not 0, and has no slot 0 until the first Add.
    EXPECT_EQ(list.GetCount(), -1);
    EXPECT_EQ(list.GetAt(0), nullptr);

    AddProgram(list, "Editor", "EDITOR");
    EXPECT_EQ(list.GetCount(), 1);
    // The first Add also made the blank slot 0, with type "P". The count of 1 leaves that slot
    // out.
    ASSERT_NE(list.GetAt(0), nullptr);
    EXPECT_EQ(list.GetAt(0)->m_strName, "");
    EXPECT_EQ(list.GetAt(0)->m_strType, "P");
    EXPECT_EQ(list.GetAt(1)->m_strName, "Editor");
    // GetAt past the last record returns nullptr rather than failing.
    EXPECT_EQ(list.GetAt(2), nullptr);

    // RemoveAll clears slot 0 as well, so the count goes back to -1 and the next Add builds a
    // fresh blank record.
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), -1);
    AddProgram(list, "Again", "AGAIN");
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(1)->m_strName, "Again");
}

TEST_F(CAppDefListTest, FindsAndRemovesByNameInAnyLetterCase)
{
    CAppDefList list(GetPlatform(), m_dateFormat);
    AddProgram(list, "Word Processor", "WP");
    AddProgram(list, "Spreadsheet", "SS");
    AddProgram(list, "Paint", "PAINT");

    ASSERT_NE(list.FindByName("SPREADSHEET"), nullptr);
    EXPECT_EQ(list.FindByName("spreadsheet")->m_strCode, "SS");
    // Names must match whole; a prefix is not enough.
    EXPECT_EQ(list.FindByName("Spread"), nullptr);
    // Slot 0 is blank and must never be found, not even by the empty name.
    EXPECT_EQ(list.FindByName(""), nullptr);

    // Removing the middle record shifts the later ones down, so Paint moves from slot 3 to slot 2.
    list.RemoveByName("sPrEaDsHeEt");
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Word Processor", "Paint"}));

    // An unknown name is ignored and the list stays as it was.
    list.RemoveByName("No such name");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Word Processor", "Paint"}));
}

TEST_F(CAppDefListTest, MakeUniqueCodeAppendsNumbersWithinEightCharacters)
{
    struct Case {
        std::vector<std::string> taken;
        std::string stem;
        std::string expected;
    };
    // A free stem comes back unchanged, even past eight characters ("LONGPROGRAM"). A taken one is
    // cut so that stem and number fit in eight: "~EDITPRO" becomes "~EDITPR1", and once "ABCDEFG1"
    // to "ABCDEFG9" are taken, two digits cut the stem to six, giving "ABCDEF10". Taken codes
    // match in any letter case.
    const Case cases[] = {
        {{}, "EDIT", "EDIT"},
        {{"EDIT"}, "EDIT", "EDIT1"},
        {{"edit"}, "EDIT", "EDIT1"},
        {{"EDIT", "EDIT1"}, "EDIT", "EDIT2"},
        // Taken out of order: the scan starts again from the first slot for each candidate.
        {{"EDIT2", "EDIT1", "EDIT"}, "EDIT", "EDIT3"},
        {{"~EDITPRO"}, "~EDITPRO", "~EDITPR1"},
        {{"EDITOR"}, "LONGPROGRAM", "LONGPROGRAM"},
        {{"LONGPROGRAM"}, "LONGPROGRAM", "LONGPRO1"},
        {{"ABCDEFGH", "ABCDEFG1", "ABCDEFG2", "ABCDEFG3", "ABCDEFG4", "ABCDEFG5", "ABCDEFG6", "ABCDEFG7",
          "ABCDEFG8", "ABCDEFG9"},
         "ABCDEFGH",
         "ABCDEF10"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh list, so no codes carry over from earlier cases.
        CAppDefList list(GetPlatform(), m_dateFormat);
        for (const std::string& code : c.taken)
            AddProgram(list, "Program " + code, code);
        EXPECT_EQ(list.MakeUniqueCode(c.stem), c.expected) << c.stem << " with " << c.taken.size() << " taken";
    }
}

TEST_F(CAppDefListTest, AddTurnsWhatADefinitionsFileCannotHoldIntoBlanks)
{
    CAppDefList list(GetPlatform(), m_dateFormat);
    // The reference taken before the move stays valid because the list keeps the same object;
    // FindByName returning &added confirms it.
    auto record = list.NewRecord();
    record->m_strName = "Line\r\nbreak";
    // The length argument keeps the embedded NUL, which a plain literal would end at.
    record->m_strCode = std::string("NUL\0", 4);
    record->m_strPath = "C:\\A\nB";
    record->m_strTimesAllowed = "\r";
    record->m_strCostUnit = "H\n";
    record->m_astrComponents[19] = "LAST\r";
    record->m_strEnterpriseId = "X1 (F:\\PLD)\n - 00001";
    CAppDef& added = *record;
    ASSERT_EQ(list.Add(std::move(record)), 1);

    // Each line-break character becomes its own blank, so "\r\n" turns into two spaces rather than
    // one.
    EXPECT_EQ(added.m_strName, "Line  break");
    EXPECT_EQ(added.m_strCode, "NUL ");
    EXPECT_EQ(added.m_strPath, "C:\\A B");
    EXPECT_EQ(added.m_strTimesAllowed, " ");
    EXPECT_EQ(added.m_strCostUnit, "H ");
    EXPECT_EQ(added.m_astrComponents[19], "LAST ");
    EXPECT_EQ(added.m_strEnterpriseId, "X1 (F:\\PLD)  - 00001");
    // After the cleanup, the record passes CanBeWritten for both definitions-file versions.
    for (const char* version : {"2.7", "2.9"})
        EXPECT_TRUE(added.CanBeWritten(version));
    // Found by the name it now has.
    EXPECT_EQ(list.FindByName("line  BREAK"), &added);
}

// What a reader cannot take back would only grow a server's files: every text keeps at most
// 255 characters, and the name leaves room on its line for a code of eight.
TEST_F(CAppDefListTest, AddCutsEveryTextToWhatItsReadersTakeBack)
{
    CAppDefList list(GetPlatform(), m_dateFormat);
    auto record = list.NewRecord();
    const std::string huge(100'000, 'x');
    record->m_strName = huge;
    record->m_strCode = huge;
    record->m_strPath = huge;
    record->m_strTimesAllowed = huge;
    record->m_strVerProduct = huge + "\n";
    record->m_astrComponents[19] = huge;
    record->m_strEnterpriseId = huge;
    record->m_strWindowTitle = std::string(255, 't');
    CAppDef& added = *record;
    ASSERT_EQ(list.Add(std::move(record)), 1);

    // The name is cut to 239 characters, and every other text to 255.
    EXPECT_EQ(added.m_strName, std::string(239, 'x'));
    // The newline added to m_strVerProduct lies beyond the cut, so only x's remain.
    for (const std::string* text : {&added.m_strCode, &added.m_strPath, &added.m_strTimesAllowed,
                                    &added.m_strVerProduct, &added.m_astrComponents[19], &added.m_strEnterpriseId})
        EXPECT_EQ(*text, std::string(255, 'x'));
    // A text of exactly 255 characters is kept whole.
    EXPECT_EQ(added.m_strWindowTitle, std::string(255, 't'));
}

TEST_F(CAppDefListTest, ServerTablesAreSearchedUpToTheFirstEmptyEntry)
{
    CAppDefList list(GetPlatform(), m_dateFormat);
    // Each table holds 101 entries, indices 0 to 100. The Find methods return a 1-based position,
    // or -1.
    ASSERT_EQ(list.m_astrServerNames.size(), 101u);
    ASSERT_EQ(list.m_astrServerCodes.size(), 101u);
    list.m_astrServerNames[0] = "Editor";
    list.m_astrServerNames[1] = "Paint";
    list.m_astrServerNames[3] = "Behind the gap";
    list.m_astrServerCodes[0] = "EDITOR";
    list.m_astrServerCodes[1] = "PAINT";
    list.m_astrServerCodes[100] = "LAST";

    // "editor" matches "Editor" at index 0 and is reported as 1.
    EXPECT_EQ(list.FindServerName("editor"), 1);
    EXPECT_EQ(list.FindServerName("PAINT"), 2);
    // Index 2 is empty, so the search stops there and never reaches index 3.
    EXPECT_EQ(list.FindServerName("Behind the gap"), -1);
    EXPECT_EQ(list.FindServerCode("Paint"), 2);
    // "LAST" at index 100 also lies beyond the empty index 2.
    EXPECT_EQ(list.FindServerCode("LAST"), -1);
    // An empty entry ends the search; it is never matched, not even by an empty code.
    EXPECT_EQ(list.FindServerCode(""), -1);

    // With all 101 entries filled there is no gap, so the last entry, at index 100, is found as
    // 101.
    for (int i = 0; i < 101; ++i)
        list.m_astrServerCodes[static_cast<size_t>(i)] = "C" + std::to_string(i + 1);
    EXPECT_EQ(list.FindServerCode("c101"), 101);
    // A server offers 101 numbers; nothing beyond them is looked at.
    list.m_astrServerCodes.push_back("C102");
    EXPECT_EQ(list.FindServerCode("C102"), -1);
}

TEST_F(CAppDefListTest, SourcePathNamesItsPldIni)
{
    CAppDefList list(GetPlatform(), m_dateFormat);
    // kExistingServer is the kind numbered 3, as the next check shows.
    list.SetSourceKind(CAppDefList::kExistingServer);
    list.SetSourcePath("F:\\PLD");
    EXPECT_EQ(list.m_nSourceKind, 3);
    EXPECT_EQ(list.m_strSourcePath, "F:\\PLD");
    // The ini path is built as the source path plus "\SYSTEM\PLD.INI".
    EXPECT_EQ(list.m_strSourceIni, "F:\\PLD\\SYSTEM\\PLD.INI");
}

TEST_F(CAppDefListTest, LoadReadsAServerForKindThreeAndNothingForBrowsing)
{
    // Each ApplicationN value is a ';'-separated line; its fourth field is read as the code.
    const std::string ini = MakeServer("[Pellucidor]\r\nVersion=2.8\r\nApplication1=P;W3X;Editor;EDITOR\r\n");
    CAppDefList list(GetPlatform(), m_dateFormat);

    // With kBrowse, Load reads nothing and the list stays empty at -1.
    list.Load(ini, CAppDefList::kBrowse, false);
    EXPECT_EQ(list.GetCount(), -1);

    list.Load(ini, CAppDefList::kExistingServer, false);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(1)->m_strCode, "EDITOR");
}

// NextToken removes everything up to and including the first separator from the line and returns
// the part before it. With no separator, it takes the whole line and leaves it empty.
TEST(NextTokenTest, TakesFieldsOffTheFrontOfTheLine)
{
    struct Case {
        std::string line;
        std::string token;
        std::string rest;
    };
    // An empty first field gives an empty token, and a trailing separator leaves an empty rest.
    // Only ';' splits, so the colons and dashes of time ranges stay in the token.
    const Case cases[] = {
        {"P;W3X;Editor", "P", "W3X;Editor"},
        {"last", "last", ""},
        {"", "", ""},
        {";x", "", "x"},
        {"x;", "x", ""},
        {"08:00-12:00;13:00-17:00", "08:00-12:00", "13:00-17:00"},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        EXPECT_EQ(NextToken(line, ";"), c.token) << c.line;
        EXPECT_EQ(line, c.rest) << c.line;
    }
}

class CAppDefListMemoryTest : public CAppDefListTest {
protected:
    // Disarms the failure after each test, so a countdown that never fired cannot break
    // allocations in the next test.
    void TearDown() override { test::DisarmAllocationFailure(); }

    std::vector<test::ShownMessage> MemoryMessages() const
    {
        // A memory failure is expected to show exactly one Stop prompt with an OK button.
        return {{"Memory allocation error.", PromptIcon::Stop, PromptButtons::Ok, ""}};
    }
};

TEST_F(CAppDefListMemoryTest, AddThatRunsOutOfMemoryLeavesTheCollectionAsItWas)
{
    CAppDefList list(GetPlatform(), m_dateFormat);
    auto record = list.NewRecord();
    record->m_strName = "Editor";

    // The blank record of slot 0 cannot be made.
    test::FailAllocationOfSize(sizeof(CAppDef));
    // Add returns 0 and the count stays -1: no part of the failed Add is kept.
    EXPECT_EQ(list.Add(std::move(record)), 0);
    EXPECT_EQ(list.GetCount(), -1);
    EXPECT_EQ(GetPrompts().Messages(), MemoryMessages());

    // After the failure the list still works: this Add builds slot 0 and stores the program.
    AddProgram(list, "Editor", "EDITOR");
    EXPECT_EQ(list.GetCount(), 1);
    // No further prompt is shown, so the one message is still from the failed Add.
    EXPECT_EQ(GetPrompts().Messages().size(), 1u);
}

TEST_F(CAppDefListMemoryTest, LoadingThatRunsOutOfMemoryKeepsTheRecordsReadSoFar)
{
    const std::string ini = MakeServer("[Pellucidor]\r\nVersion=2.8\r\n"
                                       "Application1=P;W3X;One;ONE\r\n"
                                       "Application2=P;W3X;Two;TWO\r\n"
                                       "Application3=P;W3X;Three;THREE\r\n"
                                       "Application4=P;W3X;Four;FOUR\r\n");
    CAppDefList list(GetPlatform(), m_dateFormat);
    // The blank record, then One and Two; Three fails.
    test::FailAllocationOfSize(sizeof(CAppDef), 4);
    list.LoadFromServer(ini);

    // Loading stops at the failure, so Four is never read.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(GetPrompts().Messages(), MemoryMessages());
    // The wait cursor is popped on the failure path too, so its depth goes back to 0.
    EXPECT_EQ(GetPrompts().WaitCursorDepth(), 0);
}

} // namespace
} // namespace pld
