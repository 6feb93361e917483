/*
 * Tests for SessionRecord, which gathers a session's log lines and result lines, appends the log
 * to SYSTEM/SESSIONS.DAT under a home folder, and writes a report to SYSTEM/SESSION.TXT before
 * passing it to a print action. The fixture maps drive H to a temporary folder, so kHome "H:\PLD"
 * resolves to m_dir/PLD, and it records printed paths instead of printing them. Each test follows
 * the same call order: BeginSession, then DateSession, then AddLogLine or AddResultLine, and
 * finally AppendLogLines or PrintReport. Failures are injected one operation at a time through
 * FailNext, and the expected texts show the platform clock starting at 1998/07/04 10:30:15.
 */
#include "distribute/SessionRecord.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/System.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

namespace fs = std::filesystem;
using test::FaultyFileSystem;
using test::PromptEvent;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SessionRecordTest : public ::testing::Test {
protected:

    // m_dir is declared before m_platform, so it is constructed first and its Path() is valid when
    // the drive mapping is built here.
    SessionRecordTest() : m_platform(test::DriveMappedTo('H', m_dir.Path()))
    {
        // The SYSTEM folder must exist beforehand, because these tests only cover writing into an
        // existing folder.
        fs::create_directories(m_dir.Path() / "PLD" / "SYSTEM");
    }

    SessionRecord MakeRecord()
    {
        // The lambda captures this, so the record must not outlive the fixture; each print request
        // lands in m_printed instead.
        return SessionRecord(m_platform.Get(), [this](const fs::path& file) { m_printed.push_back(file); });
    }

    static constexpr const char* kHome = "H:\\PLD";
    test::TempDir m_dir;
    test::TestPlatform m_platform;
    std::vector<fs::path> m_printed;
};

// The second session runs at 11:00:00, but only the first date line appears, and the empty log
// line adds nothing to the file.
TEST_F(SessionRecordTest, TwoDistributionsLogOneDateLineAndTheirLinesInOrder)
{
    SessionRecord record = MakeRecord();
    record.BeginSession();
    record.DateSession();
    record.AddLogLine("Definitions distributed to F:\\PLD...");
    record.AddLogLine("");
    record.AddLogLine("Application1=P;2;Editor;EDITOR");
    record.AppendLogLines(kHome);

    m_platform.Clock().Set({1998, 7, 4, 11, 0, 0, 0});
    record.BeginSession();
    // BeginSession discards the lines already appended, so the first session's lines are not
    // written twice.
    EXPECT_THAT(record.LogLines(), IsEmpty());
    record.DateSession();
    record.AddLogLine("Definitions distributed to G:\\PLD...");
    record.AppendLogLines(kHome);

    EXPECT_EQ(m_dir.Read("PLD/SYSTEM/SESSIONS.DAT"),
              "\t1998/07/04 - 10:30:15\r\n"
              "Definitions distributed to F:\\PLD...\r\n"
              "Application1=P;2;Editor;EDITOR\r\n"
              "Definitions distributed to G:\\PLD...\r\n");
}

// Runs logging at once each append their session whole: the date line goes with the lines.
TEST_F(SessionRecordTest, TheDateLineReachesTheFileWithTheLinesInOneAppend)
{
    SessionRecord record = MakeRecord();
    record.BeginSession();
    record.DateSession();
    // DateSession on its own does not create the file; the date line waits until AppendLogLines.
    EXPECT_FALSE(fs::exists(m_dir.Path() / "PLD" / "SYSTEM" / "SESSIONS.DAT"));
    // Another run writes to the log between DateSession and AppendLogLines; this record's date
    // line still lands together with its own lines, after that run's text.
    m_dir.Write("PLD/SYSTEM/SESSIONS.DAT", "\t1998/07/04 - 10:30:14\r\nanother run's line\r\n");
    record.AddLogLine("Definitions distributed to F:\\PLD...");
    EXPECT_TRUE(record.AppendLogLines(kHome));
    EXPECT_TRUE(record.HeaderWritten());
    EXPECT_EQ(m_dir.Read("PLD/SYSTEM/SESSIONS.DAT"),
              "\t1998/07/04 - 10:30:14\r\nanother run's line\r\n"
              "\t1998/07/04 - 10:30:15\r\nDefinitions distributed to F:\\PLD...\r\n");
}

TEST_F(SessionRecordTest, SessionLogIsAppendedToAndCreatedWhenMissing)
{
    m_dir.Write("PLD/SYSTEM/SESSIONS.DAT", "\t1998/07/03 - 09:00:00\r\nearlier\r\n");
    SessionRecord record = MakeRecord();
    record.BeginSession();
    record.DateSession();
    record.AddLogLine("later");
    record.AppendLogLines(kHome);
    EXPECT_EQ(m_dir.Read("PLD/SYSTEM/SESSIONS.DAT"),
              "\t1998/07/03 - 09:00:00\r\nearlier\r\n\t1998/07/04 - 10:30:15\r\nlater\r\n");
}

TEST_F(SessionRecordTest, DateLineThatDidNotReachTheFileIsWrittenBeforeTheNextLines)
{
    SessionRecord record = MakeRecord();
    record.BeginSession();
    // Only the next append fails, which is the one that DateSession's header relies on.
    m_platform.Files().FailNext(FaultyFileSystem::Op::AppendToFile);
    record.DateSession();
    record.AddLogLine("lost with its date");
    record.AppendLogLines(kHome);
    // The failed append loses both the date line and its line, and the header counts as unwritten.
    EXPECT_FALSE(record.HeaderWritten());

    // Because the header was never written, the next session writes a fresh date line before
    // "second", and the lost line does not come back.
    record.BeginSession();
    record.DateSession();
    record.AddLogLine("second");
    record.AppendLogLines(kHome);
    EXPECT_TRUE(record.HeaderWritten());
    EXPECT_EQ(m_dir.Read("PLD/SYSTEM/SESSIONS.DAT"), "\t1998/07/04 - 10:30:15\r\nsecond\r\n");
    EXPECT_TRUE(m_platform.Prompts().Messages().empty());
}

TEST_F(SessionRecordTest, ReportListsServersWithTheirDefinitionsAndErrors)
{
    // The old report is replaced entirely, with nothing of its longer text kept.
    m_dir.Write("PLD/SYSTEM/SESSION.TXT", "an older and much longer report that must not survive\r\n");
    SessionRecord record = MakeRecord();
    record.BeginSession();
    // There are nine inputs but only eight are kept. In the printed text, each V line follows a
    // blank line; P and S lines are indented two spaces; an E line gets "error: "; the X line and
    // the empty line do not appear; and a bare "P" prints as two spaces.
    for (const char* line : {"V;New York (F:\\PLD)", "P;Editor - 5 licenses", "E;Cannot process version 2.6 Pellucidor servers.",
                             "S;Office - 0 licenses", "X;not a kind of line the report knows", "V;<no location name defined> (G:\\PLD)",
                             "P;Unable to access server G:\\PLD.", "", "P"})
        record.AddResultLine(line);
    EXPECT_EQ(record.ResultLines().size(), 8u);

    record.PrintReport(kHome);
    EXPECT_EQ(m_dir.Read("PLD/SYSTEM/SESSION.TXT"),
              "PLDADD session processed 1998/07/04 at 10:30:15\r\n"
              "\r\n"
              "New York (F:\\PLD)\r\n"
              "  Editor - 5 licenses\r\n"
              "  error: Cannot process version 2.6 Pellucidor servers.\r\n"
              "  Office - 0 licenses\r\n"
              "\r\n"
              "<no location name defined> (G:\\PLD)\r\n"
              "  Unable to access server G:\\PLD.\r\n"
              "  \r\n");
    EXPECT_THAT(m_printed, ElementsAre(m_dir.Path() / "PLD" / "SYSTEM" / "SESSION.TXT"));
    // The wait cursor is shown once around writing and printing.
    EXPECT_THAT(m_platform.Prompts().Events(), ElementsAre(PromptEvent::WaitCursorOn, PromptEvent::WaitCursorOff));
}

TEST_F(SessionRecordTest, ReportThatCouldNotBeWrittenIsNotPrinted)
{
    m_dir.Write("PLD/SYSTEM/SESSION.TXT", "the previous report");
    SessionRecord record = MakeRecord();
    record.BeginSession();
    record.AddResultLine("V;HQ (F:\\PLD)");
    // When replacing the report fails, the previous text stays, nothing is printed, no message is
    // shown, and the wait cursor is balanced back to zero.
    m_platform.Files().FailNext(FaultyFileSystem::Op::ReplaceFile);
    record.PrintReport(kHome);
    EXPECT_THAT(m_printed, IsEmpty());
    EXPECT_EQ(m_dir.Read("PLD/SYSTEM/SESSION.TXT"), "the previous report");
    EXPECT_TRUE(m_platform.Prompts().Messages().empty());
    EXPECT_EQ(m_platform.Prompts().WaitCursorDepth(), 0);
}

TEST_F(SessionRecordTest, SessionFilesHeldByLinksAreLeftAloneAndTheFailureIsTold)
{
    m_dir.Write("OUTSIDE/SECRET", "secret");
    // SESSIONS.DAT is a link to an existing file, and SESSION.TXT is a link to a path that does
    // not exist.
    PLD_SYMLINK_OR_SKIP(m_dir.Path() / "OUTSIDE" / "SECRET", m_dir.Path() / "PLD" / "SYSTEM" / "SESSIONS.DAT");
    PLD_SYMLINK_OR_SKIP(m_dir.Path() / "OUTSIDE" / "NEW", m_dir.Path() / "PLD" / "SYSTEM" / "SESSION.TXT");
    SessionRecord record = MakeRecord();
    record.BeginSession();
    record.DateSession();
    // The link keeps the date line from being written at DateSession.
    EXPECT_FALSE(record.HeaderWritten());
    record.AddLogLine("Definitions distributed to F:\\PLD...");
    record.AddResultLine("V;HQ (F:\\PLD)");
    EXPECT_FALSE(record.AppendLogLines(kHome));
    EXPECT_FALSE(record.PrintReport(kHome));
    EXPECT_THAT(m_printed, IsEmpty());
    // Neither link target is written: the existing file is unchanged, the missing one is not
    // created, and the link itself stays.
    EXPECT_EQ(m_dir.Read("OUTSIDE/SECRET"), "secret");
    EXPECT_FALSE(fs::exists(m_dir.Path() / "OUTSIDE" / "NEW"));
    EXPECT_TRUE(fs::is_symlink(m_dir.Path() / "PLD" / "SYSTEM" / "SESSION.TXT"));

    fs::remove(m_dir.Path() / "PLD" / "SYSTEM" / "SESSIONS.DAT");
    fs::remove(m_dir.Path() / "PLD" / "SYSTEM" / "SESSION.TXT");
    // With the links gone, the same record retries: its held lines are appended and the report is
    // printed once.
    EXPECT_TRUE(record.AppendLogLines(kHome));
    EXPECT_TRUE(record.PrintReport(kHome));
    EXPECT_EQ(m_printed.size(), 1u);
    record.BeginSession();
    // After BeginSession there are no lines, and appending nothing returns true.
    EXPECT_TRUE(record.AppendLogLines(kHome)) << "nothing to write is no failure";
}

TEST(SessionDates, YearFirstWithTwoDigitFields)
{
    // Every field except the year is zero-padded to two digits, and the last field of the time
    // value does not appear in either text.
    EXPECT_EQ(SessionDateText({2005, 1, 2, 3, 4, 5, 0}), "2005/01/02");
    EXPECT_EQ(SessionTimeText({2005, 1, 2, 3, 4, 5, 0}), "03:04:05");
    EXPECT_EQ(SessionDateText({1998, 12, 31, 23, 59, 59, 999}), "1998/12/31");
    EXPECT_EQ(SessionTimeText({1998, 12, 31, 23, 59, 59, 999}), "23:59:59");
}

// Makes one folder the whole PATH for the lifetime of the object, so that no real spooler
// is ever found.
class OnlyOnPath {
public:
    // PATH is saved only if it is set; the copy operations are deleted so the restore in the
    // destructor runs once.
    explicit OnlyOnPath(const fs::path& folder)
    {
        if (const char* path = std::getenv("PATH"))
            m_saved = path;
        test::SetEnvironment("PATH", folder.string());
    }
    ~OnlyOnPath() { test::SetEnvironment("PATH", m_saved); }
    OnlyOnPath(const OnlyOnPath&) = delete;
    OnlyOnPath& operator=(const OnlyOnPath&) = delete;

private:
    std::optional<std::string> m_saved;
};

TEST_F(SessionRecordTest, PlatformPrintActionHandsTheReportToLpAsOneArgument)
{
    PLD_SKIP_ON_WINDOWS("Windows prints through the system's \"print\" action of the file's type, not lp");
    // A stand-in spooler that records its arguments one per line.
    const fs::path spooler = m_dir.Write("bin/lp", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.args\"\necho noise\necho noise >&2\n");
    // owner_all includes the execute bit, so the script can run as lp.
    fs::permissions(spooler, fs::perms::owner_all);
    // The home folder name holds spaces, a semicolon and $( ), so the test shows the path reaches
    // lp as one uninterpreted argument; writing .keep creates its SYSTEM folder.
    m_dir.Write("HOME WITH; $(SPACES)/SYSTEM/.keep", "");

    const OnlyOnPath path(m_dir.Path() / "bin");
    // Built without a callback, the record uses the platform's own print action.
    SessionRecord record(m_platform.Get());
    record.BeginSession();
    record.PrintReport("H:\\HOME WITH; $(SPACES)");
    EXPECT_EQ(m_dir.Read("bin/lp.args"), (m_dir.Path() / "HOME WITH; $(SPACES)" / "SYSTEM" / "SESSION.TXT").string() + "\n");
}

TEST_F(SessionRecordTest, WithoutLpPrintingDoesNothing)
{
    PLD_SKIP_ON_WINDOWS("Windows prints through the system's \"print\" action of the file's type, not lp");
    const OnlyOnPath path(m_dir.Path() / "empty");
    // lp must be a program: a folder of that name is passed over.
    fs::create_directories(m_dir.Path() / "empty" / "lp");
    SessionRecord record(m_platform.Get());
    record.BeginSession();
    record.PrintReport(kHome);
    // The report is still written even when nothing can print it. With no result lines, it is just
    // the header line, with no blank line after it.
    EXPECT_EQ(m_dir.Read("PLD/SYSTEM/SESSION.TXT"), "PLDADD session processed 1998/07/04 at 10:30:15\r\n");
    EXPECT_TRUE(m_platform.Prompts().Messages().empty());
}

} // namespace
} // namespace pld
