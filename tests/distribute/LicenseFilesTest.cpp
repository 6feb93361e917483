/*
 * Checks WriteLicenses, which writes a definition's licence file (CODE.LIC) and an empty queue
 * file (CODE.QUE) into a server folder on drive F:, carrying in-use records over from the file of
 * a previous code. The expected bytes are built here from the file format alone: a six-byte
 * header, then one 512-byte slot per record ending in "LN", each record holding a status, an
 * identifier, a key drawn from the random source and two texts. The fixture maps F: to a temporary
 * folder with PLD as the server, and each test sets that server's licence count before calling
 * Write. Other cases cover refused codes, unreadable or special previous files, a missing Put
 * function, failed writes and replacements, and how LicenseRecordSize turns a version into a
 * record size.
 */
#include "distribute/LicenseFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "model/CAppDef.h"
#include "support/ChildProcess.h"
#include "support/RecordingSessionSink.h"
#include "support/System.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

namespace fs = std::filesystem;
using test::ShownMessage;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// What a licence file must hold, built from the file format alone.
struct OldLicense {
    // Status byte at offset 0. In these tests, records marked 'D' are not carried; records marked
    // 'F' are carried unless both texts are blank.
    char status = 'F';
    // Stored at offset 73; the second text is stored at offset 138.
    std::string first;
    std::string second;
};

// Low byte, then high byte, of the low 16 bits: 290 gives 0x22, 0x01.
std::string Number16(unsigned int value)
{
    return {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
}

// Licence count twice, then the record size, six bytes in all: Header(7, 290) is 07 00 07 00 22
// 01.
std::string Header(unsigned int count, int recordSize)
{
    return Number16(count) + Number16(count) + Number16(static_cast<unsigned int>(recordSize));
}

// A record as the writer fills it, with the key the generator's draw gives.
std::string NewRecord(int size, unsigned int number, std::string_view fileName, int draw,
                      std::string_view first = {}, std::string_view second = {})
{
    // Zero-filled, then the fixed parts are laid at their offsets: "FI" at 0, twenty spaces at 32,
    // the key at 56.
    std::string record(static_cast<size_t>(size), '\0');
    record.replace(0, 2, "FI");
    record.replace(32, 20, std::string(20, ' '));
    // The draw goes through one multiply-add step, and bits 16 to 30 are kept: draw 41 gives
    // 930514558, which shifts to 14198 and masks to 14198, the key the first test checks.
    const unsigned int key = ((static_cast<std::uint32_t>(draw) * 22695477u + 1u) >> 16) & 0x7fff;
    record.replace(56, 2, Number16(key));
    char identifier[32];
    // The file name padded to eight places, a point, and the five-digit record number: "EDITOR
    // .00007" for record 7, 14 characters that fill offsets 58 to 71.
    std::snprintf(identifier, sizeof identifier, "%-8s.%05u", std::string(fileName).c_str(), number);
    record.replace(58, 14, identifier);
    // Carried texts go where the previous file kept them; empty texts leave zeros.
    record.replace(73, first.size(), first);
    record.replace(138, second.size(), second);
    // Every record the writer fills has 'Y' at offset 203.
    record[203] = 'Y';
    return record;
}

// Header, then each record in its 512-byte slot closed by "LN".
std::string LicenseFile(int recordSize, const std::vector<std::string>& records)
{
    // With no records the file is the six-byte header alone, which is what an empty licence file
    // is expected to be.
    std::string file = Header(static_cast<unsigned int>(records.size()), recordSize);
    for (const std::string& record : records) {
        // Before the first record the header slot is filled out to 512 bytes; each later record
        // starts where the last "LN" ended.
        file.resize(file.size() < 512 ? 512 : file.size(), '\0');
        file += record;
        // Pads to two bytes before the end of the record's slot: a 290-byte record after the
        // 512-byte header ends at 802 and is padded to 1022, and "LN" brings the file to 1024.
        file.resize((file.size() / 512 + 1) * 512 - 2, '\0');
        file += "LN";
    }
    return file;
}

// A licence file of another writer with these licences and a record size of its own.
std::string PreviousFile(int recordSize, const std::vector<OldLicense>& licenses)
{
    std::vector<std::string> records;
    for (const OldLicense& license : licenses) {
        // Another writer's record: only the status and texts are set and everything else is zero,
        // so nothing else can be carried.
        std::string record(static_cast<size_t>(recordSize), '\0');
        record[0] = license.status;
        record.replace(73, license.first.size(), license.first);
        record.replace(138, license.second.size(), license.second);
        records.push_back(record);
    }
    return LicenseFile(recordSize, records);
}

class LicenseFilesTest : public ::testing::Test {
protected:

    // F: is mapped to the temporary folder and PLD is created in it, so F:\PLD exists as a server
    // folder.
    LicenseFilesTest() : m_platform(test::DriveMappedTo('F', m_dir.Path()))
    {
        fs::create_directories(m_dir.Path() / "PLD");
        m_definition.m_strName = "Editor";
        // kServer is the second listed server; SetCount changes its count, while the first
        // server's 9 must never appear in these files.
        m_definition.m_astrLicenseServers = {"F:\\OTHER", kServer};
        m_definition.m_anLicenseCounts = {9, 4};
    }

    void SetCount(unsigned int count) { m_definition.m_anLicenseCounts[1] = count; }

    // Writes for kServer, with a default record size of 280 and the real administration library.
    LicenseWriteResult Write(std::string_view previousCode, std::string_view newCode, int recordSize = 280,
                             std::string_view library = kAdministrationLibraryName)
    {
        return WriteLicenses(m_platform.Get(), m_sink, m_definition, kServer, previousCode, newCode, recordSize,
                             library);
    }

    // The next n draws of a generator seeded as the platform's is.
    static std::vector<int> Draws(size_t n)
    {
        // A fresh source. Its sequence is compared with the keys the platform's source gave,
        // record k taking draw k.
        RandomSource random;
        std::vector<int> draws;
        for (size_t i = 0; i < n; ++i)
            draws.push_back(random.Next());
        return draws;
    }

    std::vector<std::string> ServerFileNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir.Path() / "PLD"))
            names.push_back(entry.path().filename().string());
        return names;
    }

    static constexpr const char* kServer = "F:\\PLD";
    // A queue file is rewritten to this content whether or not licences are written, and whatever
    // it held before.
    const std::string kEmptyQueue = std::string(12800, '\0');
    test::TempDir m_dir;
    test::TestPlatform m_platform;
    test::RecordingSessionSink m_sink;
    CAppDef m_definition;
};

TEST_F(LicenseFilesTest, RecordSevenOfEditorCarriesItsIdentifierKeyAndSlotEnd)
{
    SetCount(7);
    const LicenseWriteResult result = Write("", "EDITOR", 290);
    // The count returned is the number of licences written.
    EXPECT_EQ(result.count, 7u);
    EXPECT_FALSE(result.codeRefused);

    const std::string file = m_dir.Read("PLD/EDITOR.LIC");
    // The header slot plus seven record slots.
    ASSERT_EQ(file.size(), 8u * 512);
    EXPECT_EQ(file.substr(0, 6), Header(7, 290));
    // Record 7 starts at slot 7, that is at 7 * 512; its identifier is followed by a zero byte at
    // offset 72.
    EXPECT_EQ(file.substr(7 * 512 + 58, 15), std::string("EDITOR  .00007") + '\0');
    // The file's last two bytes close record 7's slot.
    EXPECT_EQ(file.substr(4094, 2), "LN");
    // The C library generator's first draw with its default seed is 41: key 14198.
    EXPECT_EQ(file.substr(512 + 56, 2), Number16(14198));

    // The whole file must match the format built here, key by key from the same draws.
    const std::vector<int> draws = Draws(7);
    std::vector<std::string> records;
    for (unsigned int k = 1; k <= 7; ++k)
        records.push_back(NewRecord(290, k, "EDITOR", draws[k - 1]));
    EXPECT_EQ(file, LicenseFile(290, records));
    EXPECT_EQ(m_dir.Read("PLD/EDITOR.QUE"), kEmptyQueue);
    EXPECT_THAT(m_sink.LogLines(), ElementsAre("Writing 7 licenses to F:\\PLD\\EDITOR.LIC"));
    // No other file, such as a temporary one, is left in the folder.
    EXPECT_THAT(ServerFileNames(), UnorderedElementsAre("EDITOR.LIC", "EDITOR.QUE"));
}

TEST_F(LicenseFilesTest, NoLicencesLeaveOnlyTheHeader)
{
    // A count of 0, and a server the definition does not list in exactly this form.
    SetCount(0);
    // A record size of 270 is stored as 250.
    EXPECT_EQ(Write("", "EDITOR", 270).count, 0u);
    EXPECT_EQ(m_dir.Read("PLD/EDITOR.LIC"), Header(0, 250));

    m_definition.m_astrLicenseServers = {"F:\\OTHER", "f:\\pld"};
    m_definition.m_anLicenseCounts = {9, 4};
    EXPECT_EQ(Write("", "EDITOR", 290).count, 0u);
    EXPECT_EQ(m_dir.Read("PLD/EDITOR.LIC"), Header(0, 290));
    // The queue is still written when no licences are.
    EXPECT_EQ(m_dir.Read("PLD/EDITOR.QUE"), kEmptyQueue);
    EXPECT_THAT(m_sink.LogLines(), ElementsAre("Writing 0 licenses to F:\\PLD\\EDITOR.LIC",
                                               "Writing 0 licenses to F:\\PLD\\EDITOR.LIC"));
}

TEST_F(LicenseFilesTest, LicencesInUseAreCarriedOverFromThePreviousFile)
{
    // Old record 2 is deleted and record 4 holds blanks only: records 1 and 3 carry over,
    // texts as stored, into a file of another record size.
    m_dir.Write("PLD/EDITOR.LIC", PreviousFile(250, {{'F', "  Alice  ", ""},
                                                      {'D', "Bob", "gone"},
                                                      {'F', "", "Carol"},
                                                      {'F', "   ", " \t"},
                                                      {'F', "Dave", "x"}}));
    struct Case {
        unsigned int count;
        size_t carried;
        int read; // the previous file's open, its header and the records read until enough were carried
    };
    // Five asked: all five old records are read, three are carried and the rest are new. Two
    // asked: reading stops after record 3, the second one carried. None: only the open and the
    // header are read.
    for (const Case c : {Case{5, 3, 2 + 5}, Case{2, 2, 2 + 3}, Case{0, 0, 2}}) {
        SCOPED_TRACE(c.count);
        // Reseeded so that each case's keys start the sequence Draws reproduces.
        m_platform.Random().Seed(1);
        SetCount(c.count);
        // Counts only this case's operations.
        m_platform.Files().ResetCounts();
        EXPECT_EQ(Write("EDITOR", "EDITOR1", 290).count, c.count);
        // Read beside the file system: it is told of every read.
        EXPECT_EQ(m_platform.Files().OperationsBeside(), c.read);

        const std::vector<int> draws = Draws(c.count);
        const std::vector<std::pair<std::string, std::string>> texts = {{"  Alice  ", ""}, {"", "Carol"}, {"Dave", "x"}};
        std::vector<std::string> records;
        for (unsigned int k = 1; k <= c.count; ++k) {
            // Record k carries the texts of the k-th live old record while any remain; later
            // records are new and blank.
            const auto text = k <= c.carried ? texts[k - 1] : std::pair<std::string, std::string>();
            records.push_back(NewRecord(290, k, "EDITOR1", draws[k - 1], text.first, text.second));
        }
        EXPECT_EQ(m_dir.Read("PLD/EDITOR1.LIC"), LicenseFile(290, records));
    }
    // The previous file is left for whoever still refers to it.
    EXPECT_EQ(m_dir.Read("PLD/EDITOR.LIC").substr(0, 6), Header(5, 250));
}

TEST_F(LicenseFilesTest, RewritingUnderTheSameCodeKeepsItsLicences)
{
    // The old file is read while the new one is built beside it, so they may be the same.
    m_dir.Write("PLD/editor.lic", PreviousFile(280, {{'F', "Alice", "HQ"}, {'F', "", ""}}));
    SetCount(2);
    // Previous and new codes match, so the lower-case file is both read and replaced.
    EXPECT_EQ(Write("EDITOR", "EDITOR", 280).count, 2u);
    const std::vector<int> draws = Draws(2);
    EXPECT_EQ(m_dir.Read("PLD/editor.lic"),
              LicenseFile(280, {NewRecord(280, 1, "EDITOR", draws[0], "Alice", "HQ"),
                                NewRecord(280, 2, "EDITOR", draws[1])}));
    // The file keeps its lower-case name, and no upper-case twin appears beside it.
    EXPECT_THAT(ServerFileNames(), UnorderedElementsAre("editor.lic", "EDITOR.QUE"));
}

TEST_F(LicenseFilesTest, WithoutAPreviousCodeOldLicencesAreNotCarried)
{
    m_dir.Write("PLD/EDITOR.LIC", PreviousFile(280, {{'F', "Alice", "HQ"}}));
    m_dir.Write("PLD/EDITOR.QUE", "old queue");
    SetCount(1);
    // With an empty previous code the existing EDITOR.LIC is replaced without being read, and the
    // old queue is emptied.
    EXPECT_EQ(Write("", "EDITOR").count, 1u);
    EXPECT_EQ(m_dir.Read("PLD/EDITOR.LIC"), LicenseFile(280, {NewRecord(280, 1, "EDITOR", Draws(1)[0])}));
    EXPECT_EQ(m_dir.Read("PLD/EDITOR.QUE"), kEmptyQueue);
}

TEST_F(LicenseFilesTest, UnreadablePreviousFileIsToldAndCarriesNothing)
{
    struct Case {
        const char* what;
        std::function<bool(const fs::path& previous)> make; // false: the system cannot lay it down
    };
    // Entries named like a licence file that cannot be read as one.
    const Case cases[] = {
        {"a folder", [](const fs::path& previous) { return fs::create_directory(previous); }},
        {"a FIFO", [](const fs::path& previous) { return test::MakeFifo(previous); }},
        {"a link to an endless device",
         [](const fs::path& previous) { return test::MakeSymlink(test::EndlessDevice(), previous); }},
    };
    SetCount(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path previous = m_dir.Path() / "PLD" / "OLD.LIC";
        // Where the system cannot make the entry, the case is skipped rather than failed.
        if (!c.make(previous)) {
            test::SkipCase(c.what);
            continue;
        }
        // In a child, so that a read that waits on the FIFO fails the test instead of hanging it.
        const std::optional<std::string> told = test::RunInChild([&] {
            std::string result = std::to_string(Write("OLD", "EDITOR").count);
            for (const std::string& text : m_platform.Prompts().Texts())
                result += " " + text;
            return result;
        }, {.timeLimit = std::chrono::seconds(20)});
        // The write goes on: one new licence, and one prompt with the read error.
        EXPECT_EQ(told, "1 File Read error.");
        EXPECT_EQ(m_dir.Read("PLD/EDITOR.LIC"), LicenseFile(280, {NewRecord(280, 1, "EDITOR", Draws(1)[0])}));
        // Cleared so that the next case can lay down its own entry.
        fs::remove(previous);
    }
}

TEST_F(LicenseFilesTest, ALicenceOrQueueFileHeldByALinkOrNoRegularFileIsLeftAlone)
{
    SetCount(2);
    // The first write lays down a regular EDITOR.LIC and EDITOR.QUE; each case then replaces one
    // of them with its own entry.
    EXPECT_FALSE(Write("", "EDITOR").unwritten);
    struct Case {
        const char* what;
        const char* name;
        std::function<bool(const fs::path& name, const fs::path& outside)> make; // false: cannot be laid down
    };
    const Case cases[] = {
        {"a licence file linked elsewhere", "EDITOR.LIC",
         [](const fs::path& name, const fs::path& outside) { return test::MakeSymlink(outside / "SECRET", name); }},
        {"a queue file linked elsewhere", "EDITOR.QUE",
         [](const fs::path& name, const fs::path& outside) { return test::MakeSymlink(outside / "SECRET", name); }},
        {"a licence file linked nowhere", "EDITOR.LIC",
         [](const fs::path& name, const fs::path& outside) { return test::MakeSymlink(outside / "NEW", name); }},
        {"a licence file that is a FIFO", "EDITOR.LIC",
         [](const fs::path& name, const fs::path&) { return test::MakeFifo(name); }},
        {"a licence file that is a folder", "EDITOR.LIC",
         [](const fs::path& name, const fs::path&) { return fs::create_directory(name); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder outside the server holds the link target, so any write through a link would
        // show there.
        test::TempDir outside;
        outside.Write("SECRET", "secret");
        const fs::path name = m_dir.Path() / "PLD" / c.name;
        fs::remove(name);
        if (!c.make(name, outside.Path())) {
            test::SkipCase(c.what);
            continue;
        }
        // The type is read without following links, to show that the entry itself is not replaced.
        const fs::file_type type = fs::symlink_status(name).type();
        const LicenseWriteResult result = Write("EDITOR", "EDITOR");
        // The write reports itself as unwritten rather than refusing the code.
        EXPECT_TRUE(result.unwritten);
        EXPECT_FALSE(result.codeRefused);
        EXPECT_EQ(fs::symlink_status(name).type(), type);
        EXPECT_EQ(outside.Read("SECRET"), "secret");
        // The write does not create a dangling link's target.
        EXPECT_FALSE(fs::exists(outside.Path() / "NEW"));
        EXPECT_THAT(ServerFileNames(), UnorderedElementsAre("EDITOR.LIC", "EDITOR.QUE"));
        fs::remove(name);
    }
}

TEST_F(LicenseFilesTest, IdentifierTakesTheNameUpToItsFirstPointInEightPlaces)
{
    SetCount(1);
    // The name up to its first point, cut or padded to eight places; a byte above 0x7F is kept as
    // it is.
    const std::string cases[][2] = {{"MS.WORD", "MS      .00001"}, {"LONGNAME9", "LONGNAME.00001"},
                                    {"\xC9" "DIT", "\xC9" "DIT    .00001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(Write("", c[0]).count, 1u);
        const std::string file = m_dir.Read("PLD/" + c[0] + ".LIC");
        // The header slot and one record slot.
        ASSERT_EQ(file.size(), 1024u);
        EXPECT_EQ(file.substr(512 + 58, 15), c[1] + '\0');
        // There is no previous code, so no text is carried.
        EXPECT_EQ(file.substr(512 + 73, 1), std::string(1, '\0'));
    }
}

TEST_F(LicenseFilesTest, CodesThatWouldLeaveTheServerDirectoryGetNoFiles)
{
    SetCount(3);
    // Empty, parent steps, either separator, a drive prefix, two points inside a name, a zero byte
    // and control characters.
    const std::string refused[] = {"", "..", "..\\EVIL", "../EVIL", "A\\B", "A/B", "C:EVIL", "A..B",
                                   std::string("A\0B", 3), "A\nB", "A\x7f"};
    for (const std::string& code : refused) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(IsSafeFileCode(code));
        const LicenseWriteResult result = Write("", code);
        EXPECT_TRUE(result.codeRefused);
        EXPECT_EQ(result.count, 0u);
    }
    // Points, digits, spaces and bytes above 0x7F are allowed.
    for (const std::string code : {"EDITOR", "A.B", "WORD1", "\xC9T\xC9", "A B"})
        EXPECT_TRUE(IsSafeFileCode(code)) << code;
    EXPECT_THAT(ServerFileNames(), IsEmpty());
    // Only PLD remains in the temporary folder, so nothing was written outside the server either.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path()), fs::directory_iterator()), 1);
    // A refused code logs nothing, not even a zero count.
    EXPECT_THAT(m_sink.LogLines(), IsEmpty());
}

TEST_F(LicenseFilesTest, PreviousCodeOutsideTheServerIsNotRead)
{
    m_dir.Write("SECRET.LIC", PreviousFile(280, {{'F', "Secret", "text"}}));
    SetCount(1);
    // Only the new code is refused. A previous code leading outside the server is ignored, and the
    // write goes on without carrying anything.
    EXPECT_FALSE(Write("..\\SECRET", "EDITOR").codeRefused);
    // The secret text does not appear; the record is new and blank.
    EXPECT_EQ(m_dir.Read("PLD/EDITOR.LIC"), LicenseFile(280, {NewRecord(280, 1, "EDITOR", Draws(1)[0])}));
}

TEST_F(LicenseFilesTest, WithoutThePutFunctionNoLicenceFileIsWrittenButTheQueueIs)
{
    SetCount(4);
    // A library file that does not exist, and one without the Put function.
    const std::string libraries[] = {m_dir / "PLDADM32.DLL", PLDADD_INCOMPLETE_ADMIN_LIBRARY};
    for (const std::string& library : libraries) {
        SCOPED_TRACE(library);
        m_dir.Write("PLD/EDITOR.LIC", "previous licences");
        const LicenseWriteResult result = Write("", "EDITOR", 280, library);
        EXPECT_EQ(result.count, 0u);
        EXPECT_FALSE(result.codeRefused);
        // The previous licence file is left untouched when it cannot be rewritten.
        EXPECT_EQ(m_dir.Read("PLD/EDITOR.LIC"), "previous licences");
        EXPECT_EQ(m_dir.Read("PLD/EDITOR.QUE"), kEmptyQueue);
    }
    EXPECT_THAT(m_sink.LogLines(), ElementsAre("Writing 0 licenses to F:\\PLD\\EDITOR.LIC",
                                               "Writing 0 licenses to F:\\PLD\\EDITOR.LIC"));
    // No prompt is shown for the missing function.
    EXPECT_TRUE(m_platform.Prompts().Messages().empty());
}

TEST_F(LicenseFilesTest, ServerThatCannotBeWrittenGetsNothing)
{
    SetCount(2);
    m_definition.m_astrLicenseServers[1] = "F:\\MISSING";
    // Written for F:\MISSING, which has no folder on the mapped drive.
    const LicenseWriteResult result =
        WriteLicenses(m_platform.Get(), m_sink, m_definition, "F:\\MISSING", "", "EDITOR", 280);
    EXPECT_EQ(result.count, 0u);
    // The writer does not create the server folder.
    EXPECT_FALSE(fs::exists(m_dir.Path() / "MISSING"));
    EXPECT_TRUE(m_platform.Prompts().Messages().empty());
}

TEST_F(LicenseFilesTest, FailedWriteKeepsTheOldFileInPlaceOfAHalfWrittenOne)
{
    const std::string previous = PreviousFile(280, {{'F', "Alice", "HQ"}});
    m_dir.Write("PLD/EDITOR.LIC", previous);
    SetCount(30);
    LicenseWriteResult result;
    {
        // Room for the queue file, not for 30 licence records.
        const test::FileSizeLimit limit(13000);
        // The limit admits the 12800-byte queue but not 31 slots of 512 bytes for the header and
        // 30 records, which come to 15872 bytes.
        if (!limit.Limits())
            GTEST_SKIP() << "Linux only: Windows has no limit of a process's file sizes to make a write fail";
        result = Write("EDITOR", "EDITOR");
    }
    EXPECT_EQ(result.count, 0u);
    // One prompt for the failed write.
    EXPECT_THAT(m_platform.Prompts().Messages(),
                ElementsAre(ShownMessage("File Write error.", PromptIcon::Exclamation)));
    EXPECT_EQ(m_dir.Read("PLD/EDITOR.LIC"), previous);
    // No half-written file is left beside the old one.
    EXPECT_THAT(ServerFileNames(), UnorderedElementsAre("EDITOR.LIC", "EDITOR.QUE"));
    EXPECT_THAT(m_sink.LogLines(), ElementsAre("Writing 0 licenses to F:\\PLD\\EDITOR.LIC"));
}

TEST_F(LicenseFilesTest, ALicenceFileTheFileSystemCannotReplaceLeavesThePreviousOne)
{
    const std::string previous = PreviousFile(280, {{'F', "Alice", "HQ"}});
    m_dir.Write("PLD/EDITOR.LIC", previous);
    SetCount(2);
    // Only the step that moves the new file into place fails.
    m_platform.Files().FailPath(test::FaultyFileSystem::Op::ReplaceFile, "EDITOR.LIC");
    EXPECT_EQ(Write("EDITOR", "EDITOR").count, 0u);
    EXPECT_EQ(m_dir.Read("PLD/EDITOR.LIC"), previous);
    EXPECT_EQ(m_dir.Read("PLD/EDITOR.QUE"), kEmptyQueue);
    // The log counts 0, since nothing reached the server's file.
    EXPECT_THAT(m_sink.LogLines(), ElementsAre("Writing 0 licenses to F:\\PLD\\EDITOR.LIC"));
}

TEST(LicenseRecordSize, VersionInHundredthsWithTheSmallSizeBelow280)
{
    // The version is multiplied by 100 and cut to a whole number: 2.999 gives 299, and 2.79 gives
    // 279, which is under 280 and so becomes 250. Leading spaces and trailing letters are ignored,
    // no number or a negative one gives 250, and sizes above 510 are capped, as 5.1 and 10.0 show.
    const std::pair<std::string, int> cases[] = {
        {"2.8", 280},  {"2.9", 290},  {"2.7", 250},   {"2.79", 250}, {"2.999", 299}, {"3.0", 300},
        {"4.35", 435}, // 4.35 * 100 is 434.99999999999994 in floating point
        {" 2.85b", 285}, {"3", 300},  {"", 250},      {"x", 250},    {"-3.5", 250},  {"5.1", 510},
        {"10.0", 510}, {"99999999999999", 510}, // a record and its "LN" must fit the 512-byte slot
    };
    for (const auto& [version, size] : cases)
        EXPECT_EQ(LicenseRecordSize(version), size) << version;
}

TEST_F(LicenseFilesTest, RecordSizeGivenUnroundedIsTakenAsTheFileFormatNeedsIt)
{
    // Sizes below 280 become 250 and sizes above 510 become 510; 280 and 510 are kept.
    const std::pair<int, int> cases[] = {{270, 250}, {0, 250}, {279, 250}, {280, 280}, {510, 510}, {600, 510}};
    SetCount(0);
    for (const auto& [given, stored] : cases) {
        SCOPED_TRACE(given);
        EXPECT_EQ(Write("", "EDITOR", given).count, 0u);
        // A count of 0 writes only the header, so the stored size can be read straight from it.
        EXPECT_EQ(m_dir.Read("PLD/EDITOR.LIC"), Header(0, stored));
    }
}

} // namespace
} // namespace pld
