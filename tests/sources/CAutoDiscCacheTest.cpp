/*
 * Tests of CAutoDiscCache, driven through AutoDiscoveryFixture. The fixture supplies logs under
 * SRV/LOGS, the cache file AUTODISC.DAT under SRV/SYSTEM, queued prompt answers, and a file system
 * that can fail chosen operations. Each test builds a cache, calls LoadCache and/or ProcessLogs,
 * then checks the entries, the prompts, progress and pump events, and the cache file that is saved
 * once the cache object goes out of scope. Entries are "flag;line" strings: the flag comes before
 * the first ';' and lines newly read from logs get flag 1. The first line of the cache file names
 * the last log read, upper-cased and without ".DEF".
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "StringTable.h"
#include "model/NextToken.h"
#include "sources/AutoDiscoveryFixture.h"
#include "sources/CAutoDiscCache.h"
#include "support/ChildProcess.h"
#include "support/System.h"

namespace pld::test {

namespace {

using ::testing::ElementsAre;
using Op = FaultyFileSystem::Op;

// Prompt texts come from the string table by number, and the tests compare every shown prompt
// against these two.
const std::string kFirstVisitText = LoadString(217);
const std::string kRefreshText = LoadString(218);

class CAutoDiscCacheTest : public AutoDiscoveryFixture {};

// Without a cache file, LoadCache asks the first-visit question. A No leaves no entries and writes
// nothing, so the next visit asks the same question again. No log is read, so no pump event is
// counted.
TEST_F(CAutoDiscCacheTest, NoToTheFirstVisitPromptLeavesNoCacheAndAsksAgainNextTime)
{
    // A log is present, so the absence of entries comes from the No answer and not from an empty
    // folder.
    WriteLog("A.DEF", {Discovery{}.Line()});
    for (int visit = 0; visit < 2; ++visit) {
        // One No is queued per visit, before the cache that will ask is built.
        GetPrompts().QueueAnswers({PromptAnswer::No});
        {
            // The inner scope ends the cache's life before the file check below, because the cache
            // file is written when the cache is destroyed.
            CAutoDiscCache cache(GetPlatform(), Server());
            cache.LoadCache();
            EXPECT_EQ(cache.GetCount(), 0);
        }
        EXPECT_FALSE(CacheFileExists());
    }
    const ShownMessage firstVisit(kFirstVisitText, PromptIcon::Question, PromptButtons::YesNo);
    EXPECT_THAT(GetPrompts().Messages(), ElementsAre(firstVisit, firstVisit));
    EXPECT_EQ(GetPrompts().Count(PromptEvent::Pump), 0);
}

// With no answer queued, this first-visit question gets the Yes the test name states. The empty
// LOGS folder gives nothing to read.
TEST_F(CAutoDiscCacheTest, YesWithEmptyLogsFolderWritesACacheWithAnEmptyFirstLine)
{
    std::filesystem::create_directories(m_dir.Path() / "SRV/LOGS");
    {
        CAutoDiscCache cache(GetPlatform(), Server());
        cache.LoadCache();
        EXPECT_EQ(cache.GetCount(), 0);
        EXPECT_FALSE(CacheFileExists()) << "written only when the cache goes";
    }
    // An empty last-log name followed by CRLF, and no entry lines. A wait-cursor depth of 0 means
    // every wait cursor shown while reading was taken down again.
    EXPECT_EQ(CacheFileText(), "\r\n");
    EXPECT_EQ(GetPrompts().WaitCursorDepth(), 0);
}

// A cache file exists here, so LoadCache asks nothing, and each ProcessLogs asks the refresh
// question instead. The first answer, No, keeps the entries. The second, Yes, reads A.DEF again,
// because it is named as the last log read, and adds "1;new".
TEST_F(CAutoDiscCacheTest, RefreshAsksTheRefreshQuestionAndNoChangesNothing)
{
    WriteCacheFile("A\r\n1;old\r\n");
    WriteLog("A.DEF", {"new"});
    CAutoDiscCache cache(GetPlatform(), Server());
    cache.LoadCache();
    GetPrompts().QueueAnswers({PromptAnswer::No, PromptAnswer::Yes});
    cache.ProcessLogs();
    EXPECT_THAT(Entries(cache), ElementsAre("1;old"));
    cache.ProcessLogs();
    EXPECT_THAT(Entries(cache), ElementsAre("1;old", "1;new"));
    const ShownMessage refresh(kRefreshText, PromptIcon::Question, PromptButtons::YesNo);
    EXPECT_THAT(GetPrompts().Messages(), ElementsAre(refresh, refresh));
}

// Which logs a refresh reads, given the logs present and the last log read before.
struct LogSelection {
    // Log file names written under SRV/LOGS, each holding one discovered line "from <name>".
    std::vector<std::string> logs;
    // Written as the whole first line of the cache file before the refresh.
    std::string lastLog;
    // The entries after one refresh, in the order their logs were read.
    std::vector<std::string> expectedEntries;
    // The first line of the cache file after the cache is saved.
    std::string expectedLastLog;
};

// Used by gtest to name the parameter in failure messages.
void PrintTo(const LogSelection& c, std::ostream* out)
{
    *out << "last log \"" << c.lastLog << "\", logs";
    for (const std::string& log : c.logs)
        *out << ' ' << log;
}

class LogSelectionTest : public AutoDiscoveryFixture, public ::testing::WithParamInterface<LogSelection> {};

TEST_P(LogSelectionTest, ReadsTheLastLogReadBeforeAndTheLaterOnes)
{
    const LogSelection& c = GetParam();
    for (const std::string& log : c.logs)
        WriteLog(log, {"from " + log});
    // A cache file with only a last-log line and no entries, so LoadCache does not ask the
    // first-visit question.
    WriteCacheFile(c.lastLog + "\r\n");
    {
        CAutoDiscCache cache(GetPlatform(), Server());
        cache.LoadCache();
        cache.ProcessLogs();
        EXPECT_EQ(Entries(cache), c.expectedEntries);
    }
    const std::string text = CacheFileText();
    // Only the text before the first CRLF is checked, which is the last-log line.
    EXPECT_EQ(text.substr(0, text.find("\r\n")), c.expectedLastLog);
}

// In the first case the last log is "B", so A is skipped, B is read again and then C is read, and
// "C" becomes the last log. An empty last log reads every log in name order, ignoring case.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogSelectionTest,
    ::testing::Values(
        LogSelection{{"A.DEF", "B.DEF", "C.DEF"}, "B", {"1;from B.DEF", "1;from C.DEF"}, "C"},
        LogSelection{{"C.DEF", "a.def", "B.DEF"}, "", {"1;from a.def", "1;from B.DEF", "1;from C.DEF"}, "C"},
        // Read in name order whatever the case; the last log name is kept upper-cased.
        LogSelection{{"a.def", "b.def"}, "A", {"1;from a.def", "1;from b.def"}, "B"},
        // The last log read is gone (cleaned up): the newer ones are still read.
        LogSelection{{"A.DEF", "C.DEF"}, "B", {"1;from C.DEF"}, "C"},
        LogSelection{{"A.DEF", "B.DEF"}, "C", {}, "C"},
        // A last log name in other letter case (an edited cache file) still finds its file.
        LogSelection{{"A.DEF", "B.DEF", "C.DEF"}, "b", {"1;from B.DEF", "1;from C.DEF"}, "C"},
        // Only *.DEF files are logs.
        LogSelection{{"A.DEF", "A.TXT", "B.DEFX"}, "", {"1;from A.DEF"}, "A"}));

// Only the discovered line, the part after the first five fields, becomes an entry. So a program
// seen on two workstations, or twice in one log, gives one entry.
TEST_F(CAutoDiscCacheTest, LogLinesBecomeEntriesOnceInTheOrderFirstFound)
{
    const std::string editor = Discovery{}.Line();
    const std::string setup = Discovery{.file = "SETUP.EXE", .product = ""}.Line();
    const std::string editorElsewhere = Discovery{.directory = "D:\\EDIT"}.Line();
    // LF, CRLF and mixed line ends, an empty line, and the same program reported by another
    // workstation (different first fields, same discovered line).
    m_dir.Write("SRV/LOGS/A.DEF", LogLine(editor) + "\n\n" + LogLine(setup) + "\r\n" + LogLine(editor, "WS7") + "\r\n");
    m_dir.Write("SRV/LOGS/B.DEF", LogLine(setup) + "\n" + LogLine(editorElsewhere));
    {
        CAutoDiscCache cache(GetPlatform(), Server());
        cache.ProcessLogs();
        EXPECT_THAT(Entries(cache), ElementsAre("1;" + editor, "1;" + setup, "1;" + editorElsewhere));
        // HasEntry is matched against the discovered line, not against the whole log line.
        EXPECT_TRUE(cache.HasEntry(setup));
        EXPECT_FALSE(cache.HasEntry(LogLine(setup)));
    }
    // One pump per line read, empty lines included.
    EXPECT_EQ(GetPrompts().Count(PromptEvent::Pump), 6);
    // B is the last log read. Entries are written in the order they were first found, each ending
    // in CRLF.
    EXPECT_EQ(CacheFileText(), "B\r\n1;" + editor + "\r\n1;" + setup + "\r\n1;" + editorElsewhere + "\r\n");
}

// The total of 56 counts only the logs left to read: B 30, C 16 and D 10. A, read before, is not
// part of it.
TEST_F(CAutoDiscCacheTest, ARefreshTellsHowManyBytesOfTheLogsToReadAreRead)
{
    using Progress = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    // A was read before and stays unread; B is read again, then C and D. B and C hold 30 and 16
    // bytes; D cannot be read, and its 10 bytes count as done when it is passed over.
    WriteCacheFile("B\r\n");
    m_dir.Write("SRV/LOGS/A.DEF", "1;2;3;4;5;before\r\n");
    m_dir.Write("SRV/LOGS/B.DEF", "1;2;3;4;5;one\r\n1;2;3;4;5;two\r\n");
    m_dir.Write("SRV/LOGS/C.DEF", "1;2;3;4;5;three\n");
    // Four fields only, one byte of line end: 10 bytes.
    m_dir.Write("SRV/LOGS/D.DEF", "1;2;3;4;5\n");
    m_platform.Files().FailPath(Op::ReadFile, "D.DEF");
    CAutoDiscCache cache(GetPlatform(), Server());
    cache.LoadCache();
    // Loading the cache reports no progress; only reading logs does.
    EXPECT_TRUE(GetPrompts().Progress().empty());
    cache.ProcessLogs();
    // To the end of each line, then to the end of each log.
    EXPECT_EQ(GetPrompts().Progress(), (Progress{{13, 56}, {28, 56}, {30, 56}, {45, 56}, {46, 56}, {56, 56}}));
}

TEST_F(CAutoDiscCacheTest, ALogReadPieceByPieceGivesEveryLineWhereverAPieceEnds)
{
    // The log is read 64 KiB at a time: a CR LF cut between two pieces, a line longer than a
    // piece, NUL bytes, a line seen before and a last line without its LF all read as whole.
    constexpr std::size_t kPiece = 64 * 1024;
    std::string log;
    std::vector<std::string> expected;
    int lines = 0;
    // Appends one log line and counts it. A discovered line already expected is counted as a line
    // read but not as a new entry.
    const auto add = [&](const std::string& discovered, std::string_view lineEnd) {
        log += LogLine(discovered);
        log += lineEnd;
        ++lines;
        if (std::find(expected.begin(), expected.end(), "1;" + discovered) == expected.end())
            expected.push_back("1;" + discovered);
    };
    // Fills to just under one piece, alternating LF and CRLF line ends.
    for (int n = 0; log.size() < kPiece - 300; ++n)
        add("program " + std::to_string(n), n % 2 ? "\r\n" : "\n");
    // Its CR is the last byte of the first piece.
    add(std::string(kPiece - 1 - log.size() - LogLine("").size(), 'p'), "\r\n");
    ASSERT_EQ(log[kPiece - 1], '\r');
    // The length argument keeps the NUL, which a plain literal would end the string at.
    add(std::string("nul\0inside", 11), "\n");
    add(std::string(3 * kPiece, 'x'), "\r\n");
    // Repeats a line from the first piece: one more pump but no new entry.
    add("program 1", "\r\n");
    add("last", "");
    m_dir.Write("SRV/LOGS/A.DEF", log);
    {
        CAutoDiscCache cache(GetPlatform(), Server());
        cache.ProcessLogs();
        EXPECT_EQ(Entries(cache), expected);
    }
    EXPECT_EQ(GetPrompts().Count(PromptEvent::Pump), lines);
    ASSERT_FALSE(GetPrompts().Progress().empty());
    // Progress ends with the whole log counted as read, out of the whole log.
    EXPECT_EQ(GetPrompts().Progress().back(), std::make_pair(std::uint64_t{log.size()}, std::uint64_t{log.size()}));
    std::string cacheFile = "A\r\n";
    for (const std::string& entry : expected)
        cacheFile += entry + "\r\n";
    EXPECT_EQ(CacheFileText(), cacheFile);
}

// "1;2;3;4" has four fields and "1;2;3;4;5;" has an empty sixth, so both give the same empty line
// and one "1;" entry. The third line ends at its final CR LF, leaving its inner CR and the CR
// before the line end in the text.
TEST_F(CAutoDiscCacheTest, ShortAndOddLogLinesKeepWhatTheTokenizerLeaves)
{
    // Fewer than six fields leave an empty discovered line; a CR that ends no line and
    // bytes outside ASCII stay in the line.
    m_dir.Write("SRV/LOGS/A.DEF", std::string("1;2;3;4\n1;2;3;4;5;\r\na;b;c;d;e;C:\\X\rY;\xE9t\xE9.EXE\r\r\n"));
    CAutoDiscCache cache(GetPlatform(), Server());
    cache.ProcessLogs();
    EXPECT_THAT(Entries(cache), ElementsAre("1;", "1;C:\\X\rY;\xE9t\xE9.EXE\r"));
}

TEST_F(CAutoDiscCacheTest, CacheFileIsReadWithAnyLineEndsAndWrittenBackWithCrLf)
{
    // The first line ends in LF only, empty lines sit between entries, and the last entry has no
    // line end.
    WriteCacheFile("B\n1;first\r\n\r\n0;second\n\n1;third");
    {
        CAutoDiscCache cache(GetPlatform(), Server());
        cache.LoadCache();
        EXPECT_THAT(Entries(cache), ElementsAre("1;first", "0;second", "1;third"));
        EXPECT_TRUE(GetPrompts().Messages().empty());
        EXPECT_EQ(CacheFileText(), "B\n1;first\r\n\r\n0;second\n\n1;third") << "not written unless changed";
        // Changing an entry is what makes the destroyed cache write the file.
        cache.SetEntry(0, "0;first");
    }
    // Rewritten with CRLF everywhere, the empty lines dropped and the last-log line kept.
    EXPECT_EQ(CacheFileText(), "B\r\n0;first\r\n0;second\r\n1;third\r\n");
}

TEST_F(CAutoDiscCacheTest, EntryTextSurvivesSaveAndLoad)
{
    // Entries holding CR, NUL, bytes outside ASCII, no separator or an empty flag all come back
    // byte for byte.
    const std::vector<std::string> entries = {"1;ends in CR\r", "0;a\rb", std::string("1;nul\0inside", 12),
                                              "1;\xFF\xFE", "no separator", ";empty flag"};
    {
        // A cache file with an empty last-log line, so the first-visit question is not asked.
        WriteCacheFile("\r\n");
        CAutoDiscCache cache(GetPlatform(), Server());
        cache.LoadCache();
        for (const std::string& entry : entries)
            cache.AddEntry(entry);
        cache.AddEntry(""); // empty entries are not written
        cache.SetEntry(0, entries[0]);
    }
    CAutoDiscCache reread(GetPlatform(), Server());
    reread.LoadCache();
    EXPECT_EQ(Entries(reread), entries);
}

// The entries are "1;A", "0;B", ";C", "D" and "1;E". The search stops at ";C" because its flag is
// empty, so neither C nor anything after it is found.
TEST_F(CAutoDiscCacheTest, HasEntryStopsAtTheFirstEntryWithAnEmptyFlag)
{
    WriteCacheFile("\r\n1;A\r\n0;B\r\n;C\r\nD\r\n1;E\r\n");
    CAutoDiscCache cache(GetPlatform(), Server());
    cache.LoadCache();
    EXPECT_TRUE(cache.HasEntry("A"));
    EXPECT_TRUE(cache.HasEntry("B")) << "hidden entries count";
    EXPECT_FALSE(cache.HasEntry("C"));
    EXPECT_FALSE(cache.HasEntry("E")) << "beyond the entry with the empty flag";
    // The line is compared with its exact case.
    EXPECT_FALSE(cache.HasEntry("a")) << "case counts";
    cache.SetEntry(2, "1;C");
    EXPECT_TRUE(cache.HasEntry("C"));
    // "D" is all flag and has an empty line, so once C holds a flag the search reaches D and
    // matches "".
    EXPECT_TRUE(cache.HasEntry("")) << "the entry D has no separator: nothing after its flag";
    EXPECT_TRUE(cache.HasEntry("E"));
}

// The search as the entries are scanned one by one, to hold the indexed one against.
bool ScanForEntry(const std::vector<std::string>& entries, const std::string& line)
{
    for (std::string entry : entries) {
        if (NextToken(entry, ";").empty())
            return false;
        if (entry == line)
            return true;
    }
    return false;
}

TEST_F(CAutoDiscCacheTest, HasEntryAgreesWithAScanOverAnyEditsOfTheEntries)
{
    const std::vector<std::string> lines = {"", "A", "B", "A;B", "b"};
    const std::vector<std::string> flags = {"1", "0", "", "1", "0", "1"};
    // A fixed seed makes every run repeat the same edits.
    std::mt19937 random(7);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    auto randomEntry = [&]() {
        // One entry in ten has no separator at all; the rest are flag, ';', line, and the flag may
        // be empty.
        return random() % 10 == 0 ? pick(lines) : pick(flags) + ";" + pick(lines);
    };
    for (int run = 0; run < 20; ++run) {
        CAutoDiscCache cache(GetPlatform(), Server());
        std::vector<std::string> model;
        for (int step = 0; step < 60; ++step) {
            // Two steps in three add an entry, and every step adds while the model is empty; the
            // others edit an entry already held.
            if (model.empty() || random() % 3 != 0) {
                const std::string entry = randomEntry();
                cache.AddEntry(entry);
                model.push_back(entry);
            } else {
                const auto index = random() % model.size();
                // Mostly flag flips, as the filter does; sometimes a new line.
                std::string entry = model[index];
                if (random() % 2 != 0 && !entry.empty())
                    entry[0] = entry[0] == '1' ? '0' : '1';
                else
                    entry = randomEntry();
                cache.SetEntry(static_cast<int>(index), entry);
                model[index] = entry;
            }
            // The index is built on the first search: edit a while before searching.
            if (step < run)
                continue;
            for (const std::string& line : lines)
                ASSERT_EQ(cache.HasEntry(line), ScanForEntry(model, line))
                    << "run " << run << " step " << step << " line \"" << line << "\"";
        }
        ASSERT_EQ(Entries(cache), model);
        // Indexes outside 0 to GetCount() - 1 change nothing, and reading past the end gives "".
        cache.SetEntry(-1, "1;X");
        cache.SetEntry(cache.GetCount(), "1;X");
        EXPECT_EQ(Entries(cache), model);
        EXPECT_EQ(cache.GetEntry(cache.GetCount()), "");
    }
}

// A second LoadCache merges the file into the entries held, adding only lines missing from them.
TEST_F(CAutoDiscCacheTest, LoadingTheCacheAgainAddsOnlyLinesItDidNotHold)
{
    WriteCacheFile("A\r\n1;one\r\n1;two\r\n");
    CAutoDiscCache cache(GetPlatform(), Server());
    cache.LoadCache();
    // The held "0;two" stays as it is against the file's "1;two": a line counts as held whatever
    // its flag.
    cache.SetEntry(1, "0;two"); // hidden by the filter in this run
    WriteLog("A.DEF", {"three"});
    // The refresh reads A.DEF again and adds "1;three".
    cache.ProcessLogs();
    // Meanwhile another workstation has written the file with a line of its own.
    WriteCacheFile("A\r\n1;one\r\n1;two\r\n1;four\r\n");
    cache.LoadCache();
    EXPECT_THAT(Entries(cache), ElementsAre("1;one", "0;two", "1;three", "1;four"));
    // Loading the same file again adds nothing.
    cache.LoadCache();
    EXPECT_THAT(Entries(cache), ElementsAre("1;one", "0;two", "1;three", "1;four"));
    // SaveCache writes without waiting for the cache to be destroyed. A stays the last log because
    // it is the only log.
    cache.SaveCache();
    EXPECT_EQ(CacheFileText(), "A\r\n1;one\r\n0;two\r\n1;three\r\n1;four\r\n");
}

TEST_F(CAutoDiscCacheTest, FileErrorsEndTheReadingSilently)
{
    WriteLog("A.DEF", {"a"});
    WriteLog("B.DEF", {"b"});
    WriteLog("C.DEF", {"c"});
    // The failing B.DEF is passed over, and C is still read after it.
    m_platform.Files().FailPath(Op::ReadFile, "B.DEF");
    // Failing the replace of the cache file leaves no cache file at all, and no error is shown.
    m_platform.Files().FailPath(Op::ReplaceFile, "AUTODISC.DAT");
    {
        CAutoDiscCache cache(GetPlatform(), Server());
        cache.ProcessLogs();
        EXPECT_THAT(Entries(cache), ElementsAre("1;a", "1;c"));
    }
    EXPECT_FALSE(CacheFileExists());
    m_platform.Files().ClearFailures();

    WriteCacheFile("C\r\n1;a\r\n");
    // An unreadable cache file gives zero entries, and the refresh question is asked rather than
    // the first-visit one.
    m_platform.Files().FailPath(Op::ReadFile, "AUTODISC.DAT");
    CAutoDiscCache cache(GetPlatform(), Server());
    cache.LoadCache();
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_THAT(GetPrompts().Texts(), ElementsAre(kRefreshText)) << "an unreadable cache is not a missing one";
    EXPECT_EQ(GetPrompts().WaitCursorDepth(), 0);
}

TEST_F(CAutoDiscCacheTest, LogNamesThatNoServerCouldHoldAreNotRead)
{
    PLD_SKIP_ON_WINDOWS("Windows names cannot hold the separators and line ends that Linux names can");
    // Linux lets a file name hold what Windows separates paths or lines with.
    m_dir.Write("SRV/LOGS/..\\..\\EVIL.DEF", LogLine("evil") + "\r\n");
    m_dir.Write("SRV/LOGS/X\nY.DEF", LogLine("broken") + "\r\n");
    WriteLog("Z.DEF", {"good"});
    {
        CAutoDiscCache cache(GetPlatform(), Server());
        cache.ProcessLogs();
        EXPECT_THAT(Entries(cache), ElementsAre("1;good"));
    }
    // Z, the one log read, is the last log.
    EXPECT_EQ(CacheFileText(), "Z\r\n1;good\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "EVIL.DEF"));
}

TEST_F(CAutoDiscCacheTest, ALogThatCannotBeReadIsPassedOverAndNothingIsCreated)
{
    struct Case {
        const char* what;
        // False: the system cannot lay it down.
        std::function<bool(const std::filesystem::path& log, const std::filesystem::path& outside)> make;
    };
    const Case cases[] = {
        {"gone since the listing", [](const std::filesystem::path&, const std::filesystem::path&) { return true; }},
        {"a link leading nowhere", [](const std::filesystem::path& log, const std::filesystem::path& outside) {
             return test::MakeSymlink(outside, log);
         }},
        {"a FIFO", [](const std::filesystem::path& log, const std::filesystem::path&) { return test::MakeFifo(log); }},
        {"a link to an endless device", [](const std::filesystem::path& log, const std::filesystem::path&) {
             return test::MakeSymlink(test::EndlessDevice(), log);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder holding a PLD.INI and one readable log, A.DEF.
        TempDir dir;
        dir.Write("SRV/SYSTEM/PLD.INI", "[Pellucidor]\r\n");
        dir.Write("SRV/LOGS/A.DEF", LogLine("a") + "\r\n");
        const std::filesystem::path log = dir.Path() / "SRV/LOGS/B.DEF";
        const std::filesystem::path outside = dir.Path() / "OUTSIDE.DEF";
        if (!c.make(log, outside)) {
            test::SkipCase(c.what);
            continue;
        }
        // In a child, so that a read that waits on the FIFO fails the test instead of hanging it.
        const std::optional<std::string> cacheFile = RunInChild([&] {
            // The child uses its own platform rather than the fixture's.
            TestPlatform platform;
            {
                CAutoDiscCache cache(platform.Get(), (dir.Path() / "SRV").string());
                cache.ProcessLogs();
                // B.DEF is also read directly by name, and not only through the listing.
                cache.ProcessLogFile((dir.Path() / "SRV/LOGS/B.DEF").string());
            }
            return dir.Read("SRV/SYSTEM/AUTODISC.DAT");
        }, {.timeLimit = std::chrono::seconds(20)});
        // A alone is the last log read, and B adds no entry.
        EXPECT_EQ(cacheFile, "A\r\n1;a\r\n") << "B does not count as read";
        // A link to a missing file is not followed to create it.
        EXPECT_FALSE(std::filesystem::exists(outside));
        // Reading leaves the link or FIFO in place. Only the "gone" case never had a file.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(log)), std::string(c.what) != "gone since the listing");
    }
}

TEST_F(CAutoDiscCacheTest, AFirstRefreshExtendsTheCacheFileAndKeepsWhatOnlyItHolds)
{
    // Hidden entries, and a program whose log has been cleaned up since it was read.
    const std::string cacheFile = "B\r\n0;hidden\r\n1;cleaned up\r\n";
    WriteLog("A.DEF", {"never read again"});
    WriteLog("B.DEF", {"hidden", "new"});
    WriteLog("C.DEF", {"newer"});
    // The same cache file is written before each answer, so the No and the Yes start alike.
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        SCOPED_TRACE(answer == PromptAnswer::Yes ? "yes" : "no");
        WriteCacheFile(cacheFile);
        GetPrompts().QueueAnswers({answer});
        {
            // As a refresh first thing in a run loads the source.
            CAutoDiscCache cache(GetPlatform(), Server());
            // Without LoadCache, ProcessLogs loads the cache file itself and then asks the refresh
            // question.
            cache.ProcessLogs();
            if (answer == PromptAnswer::Yes)
                EXPECT_THAT(Entries(cache), ElementsAre("0;hidden", "1;cleaned up", "1;new", "1;newer"));
            else
                EXPECT_THAT(Entries(cache), ElementsAre("0;hidden", "1;cleaned up"));
        }
        // On No the file is left byte for byte as it was; on Yes C becomes the last log.
        EXPECT_EQ(CacheFileText(), answer == PromptAnswer::Yes
                                       ? "C\r\n0;hidden\r\n1;cleaned up\r\n1;new\r\n1;newer\r\n"
                                       : cacheFile);
    }
    EXPECT_THAT(GetPrompts().Texts(), ElementsAre(kRefreshText, kRefreshText));
    EXPECT_EQ(GetPrompts().WaitCursorDepth(), 0);
}

TEST_F(CAutoDiscCacheTest, ACacheFileThatCannotBeReadIsNotWrittenOver)
{
    WriteLog("A.DEF", {"a"});
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a read that fails", [&] {
             WriteCacheFile("A\r\n0;hidden\r\n");
             m_platform.Files().FailPath(Op::ReadFile, "AUTODISC.DAT");
         }},
        {"a file beyond the size limit", [&] {
             WriteCacheFile("A\r\n0;hidden\r\n");
             // Growing the file past kMostFileBytes pads it with zero bytes after its text.
             std::filesystem::resize_file(m_dir.Path() / "SRV/SYSTEM/AUTODISC.DAT", kMostFileBytes + 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const auto before = std::filesystem::file_size(m_dir.Path() / "SRV/SYSTEM/AUTODISC.DAT");
        {
            CAutoDiscCache cache(GetPlatform(), Server());
            // Logs are still read into entries even when the cache file could not be loaded.
            cache.ProcessLogs();
            EXPECT_THAT(Entries(cache), ElementsAre("1;a"));
            // A change that would normally make the destroyed cache write the file.
            cache.SetEntry(0, "0;a");
        }
        // Neither the size nor the first 13 bytes have changed, so the file was not written over.
        EXPECT_EQ(std::filesystem::file_size(m_dir.Path() / "SRV/SYSTEM/AUTODISC.DAT"), before);
        std::ifstream file(m_dir.Path() / "SRV/SYSTEM/AUTODISC.DAT", std::ios::binary);
        std::string start(13, '\0');
        file.read(start.data(), 13);
        EXPECT_EQ(start, "A\r\n0;hidden\r\n");
        // Lifts the read failure so that the next case starts from a working file system.
        m_platform.Files().ClearFailures();
    }
}

} // namespace

} // namespace pld::test
