// The file formats of PLDADM32.DLL, read back byte for byte, and its calm under misuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PLDADM32.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileDescriptor.h"
#include "support/ChildProcess.h"
#include "support/System.h"
#include "support/TempDir.h"

namespace pld {
namespace {

namespace fs = std::filesystem;

// Zero bytes used both for padding records and for slots the file never received.
std::string Zeros(size_t count)
{
    return std::string(count, '\0');
}

// The log header as documented: magic, then the location name in a 256-byte field.
std::string LogHeader(std::string_view location)
{
    // 8 magic bytes plus the 256-byte field make the 264-byte header that the concurrent test
    // relies on; location must be at most 256 bytes.
    return "PLDEVLOG" + std::string(location) + Zeros(256 - location.size());
}

// Precondition: text is no longer than size, or the subtraction wraps.
std::string Record(std::string_view text, size_t size)
{
    return std::string(text) + Zeros(size - text.size());
}

// Loads PLDADM32.DLL from the build's bin folder and resolves the five exports once per test;
// SetUp stops the test if any export is missing, so no test calls through a null pointer.
class AdminLibraryFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.IsLoaded()) << m_library.Error();
        m_open = m_library.Lookup<OpenPLDLogFileFn>("OpenPLDLogFile");
        m_put = m_library.Lookup<PutPLDEventRecordFn>("PutPLDEventRecord");
        m_close = m_library.Lookup<ClosePLDLogFileFn>("ClosePLDLogFile");
        m_get = m_library.Lookup<ADMLicenseGetRecordFn>("ADMLicenseGetRecord");
        m_putRecord = m_library.Lookup<ADMLicensePutRecordFn>("ADMLicensePutRecord");
        ASSERT_TRUE(m_open && m_put && m_close && m_get && m_putRecord);
    }

    // Mode 2 is the only mode that opens here; OpenFailsWithoutCreatingAnything shows modes 0 and
    // 1 failing. The length passes size + 1 so that it counts the terminator that std::string
    // keeps after its data.
    int OpenLog(const std::string& name, std::string location)
    {
        std::string path = m_folder / name;
        int reserved = 0;
        return m_open(path.data(), 2, location.data(), static_cast<int>(location.size()) + 1, &reserved);
    }

    // The copy gives the call a terminated buffer, and the length passed is exactly the text's
    // size.
    void Put(int handle, std::string_view text, int size)
    {
        m_put(handle, std::string(text).c_str(), static_cast<int>(text.size()), size);
    }

    const DynamicLibrary m_library = DynamicLibrary::Load((fs::path(PLDADD_BIN_DIR) / "PLDADM32.DLL").string());
    const test::TempDir m_folder;
    OpenPLDLogFileFn m_open = nullptr;
    PutPLDEventRecordFn m_put = nullptr;
    ClosePLDLogFileFn m_close = nullptr;
    ADMLicenseGetRecordFn m_get = nullptr;
    ADMLicensePutRecordFn m_putRecord = nullptr;
};

TEST_F(AdminLibraryFormatTest, EventRecordsFollowTheHeaderAtExactlyTheirSize)
{
    struct Case {
        const char* what;
        std::string text;
        int length;
        int size;
        std::string stored;
    };
    const std::string longText(300, 'x');
    // The stored record is always size bytes long. The text is cut at the length given, or at an
    // earlier terminator, and padded with zeros. Example: "abcdef" with length 3 and size 250
    // stores "abc" followed by 247 zeros. 512 is the largest size accepted; 513 is ignored in
    // MisusedLogCallsLeaveTheLogAlone.
    const Case cases[] = {
        {"padded with zeros", "first", 5, 280, Record("first", 280)},
        {"cut at the record size", longText, 300, 250, std::string(250, 'x')},
        {"no more than the length given", "abcdef", 3, 250, Record("abc", 250)},
        {"no further than the terminator", std::string("ab\0cd", 5), 5, 250, Record("ab", 250)},
        {"empty", "", 0, 250, Zeros(250)},
        {"the largest size, with no terminator", std::string(512, 'y'), 512, 512, std::string(512, 'y')},
    };
    const int handle = OpenLog("19980704.LOG", "NEW YORK");
    // A successful open returns a positive handle; failures below return 0 or less.
    ASSERT_GT(handle, 0);
    std::string expected = LogHeader("NEW YORK");
    for (const Case& c : cases) {
        m_put(handle, c.text.c_str(), c.length, c.size);
        expected += c.stored;
    }
    m_close(handle);
    EXPECT_EQ(m_folder.Read("19980704.LOG"), expected);
}

TEST_F(AdminLibraryFormatTest, ReopenedLogKeepsItsFirstHeaderAndAppends)
{
    const int first = OpenLog("98070401.LOG", "NY");
    ASSERT_GT(first, 0);
    Put(first, "one", 250);
    // A second writer of the same log while the first still has it open.
    const int second = OpenLog("98070401.LOG", "LA");
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first);
    Put(second, "two", 250);
    m_close(second);
    Put(first, "three", 250);
    m_close(first);

    // Reopening after both handles are closed also appends after the existing records.
    const int third = OpenLog("98070401.LOG", "SF");
    ASSERT_GT(third, 0);
    Put(third, "four", 250);
    m_close(third);

    EXPECT_EQ(m_folder.Read("98070401.LOG"),
              LogHeader("NY") + Record("one", 250) + Record("two", 250) + Record("three", 250) + Record("four", 250));
}

TEST_F(AdminLibraryFormatTest, LocationNameIsReadWithinTheLengthGivenAndCutToItsField)
{
    char unterminated[3] = {'A', 'B', 'C'};
    std::string tooLong(300, 'L');
    char newYork[] = "NEW YORK";
    struct Case {
        const char* what;
        char* name;
        int length; // counts the terminator
        std::string stored;
    };
    // Example: "NEW YORK" with length 4 stores "NEW", the length minus the terminator. 300 bytes
    // are cut to 255, so the 256-byte field always ends in at least one zero. A null name, or a
    // length of 0 or less, still opens the log, with an all-zero name.
    const Case cases[] = {
        {"cut to 255 bytes", tooLong.data(), 301, std::string(255, 'L')},
        {"no more than length - 1 bytes", newYork, 4, "NEW"},
        {"no read past the length even without a terminator", unterminated, 4, "ABC"},
        {"no name", nullptr, 10, ""},
        {"zero length", newYork, 0, ""},
        {"negative length", newYork, -5, ""},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One file per case, so each header is the first and only one written.
        std::string path = m_folder / ("L" + std::to_string(++file) + ".LOG");
        const int handle = m_open(path.data(), 2, c.name, c.length, nullptr);
        ASSERT_GT(handle, 0);
        m_close(handle);
        EXPECT_EQ(m_folder.Read(fs::path(path).filename().string()), LogHeader(c.stored));
    }
}

TEST_F(AdminLibraryFormatTest, OpenFailsWithoutCreatingAnything)
{
    struct Case {
        const char* what;
        std::string path;
        int mode;
    };
    const Case cases[] = {
        {"missing folder", m_folder / "NOLOGS/1.LOG", 2},
        {"a folder, not a file", m_folder.Path().string(), 2},
        {"read mode", m_folder / "2.LOG", 0},
        {"another mode", m_folder / "3.LOG", 1},
    };
    char location[] = "NY";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = c.path;
        // Failure shows up as a return of 0 or less.
        EXPECT_LE(m_open(path.data(), c.mode, location, 3, nullptr), 0);
    }
    EXPECT_LE(m_open(nullptr, 2, location, 3, nullptr), 0);
    // None of the failed opens, the null path included, may leave a file behind.
    EXPECT_TRUE(fs::is_empty(m_folder.Path()));
}

TEST_F(AdminLibraryFormatTest, OpenNeverGoesThroughALinkNorWaitsOnAnythingButARegularFile)
{
    const test::TempDir outside;
    outside.Write("SECRET", "secret");
    struct Case {
        const char* what;
        std::function<bool(const fs::path& log)> make; // false: the system cannot lay it down
    };
    // Each case lays something other than a regular file at the log's path. The open must return
    // exactly 0 and leave that entry as it was.
    const Case cases[] = {
        {"a link to a file elsewhere",
         [&](const fs::path& log) { return test::MakeSymlink(outside.Path() / "SECRET", log); }},
        {"a link leading nowhere", [&](const fs::path& log) { return test::MakeSymlink(outside.Path() / "NEW.LOG", log); }},
        {"a FIFO", [](const fs::path& log) { return test::MakeFifo(log); }},
        {"a device", [](const fs::path& log) { return test::MakeSymlink("/dev/null", log); }},
        {"a folder", [](const fs::path& log) { return fs::create_directory(log); }},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::to_string(++number) + ".LOG";
        // Where the system cannot create the entry, for example a FIFO or a link, the case is
        // skipped, not failed.
        if (!c.make(m_folder.Path() / name)) {
            test::SkipCase(c.what);
            continue;
        }
        // symlink_status looks at the link itself, so the check below sees whether the entry was
        // replaced, not what it points to.
        const fs::file_type type = fs::symlink_status(m_folder.Path() / name).type();
        // In a child, so that an open that waits on the FIFO fails the test instead of hanging it.
        const std::optional<std::string> opened = test::RunInChild(
            [&] { return std::to_string(OpenLog(name, "NY")); }, {.timeLimit = std::chrono::seconds(20)});
        EXPECT_EQ(opened, "0");
        EXPECT_EQ(fs::symlink_status(m_folder.Path() / name).type(), type);
    }
    // Neither the linked file nor the link's missing target may be written or created through the
    // log path.
    EXPECT_EQ(outside.Read("SECRET"), "secret");
    EXPECT_FALSE(fs::exists(outside.Path() / "NEW.LOG"));
}

TEST_F(AdminLibraryFormatTest, MisusedLogCallsLeaveTheLogAlone)
{
    const int handle = OpenLog("EVENTS.LOG", "NY");
    ASSERT_GT(handle, 0);
    Put(handle, "kept", 250);
    const std::string before = m_folder.Read("EVENTS.LOG");

    // Zero, negative and never-issued handles are ignored by both calls.
    for (const int bad : {0, -1, handle + 100}) {
        Put(bad, "lost", 250);
        m_close(bad);
    }
    // A null text, a negative length, and sizes 0, -1 and 513 are each ignored without writing
    // part of a record.
    m_put(handle, nullptr, 4, 250);
    m_put(handle, "lost", -1, 250);
    for (const int size : {0, -1, 513})
        Put(handle, "lost", size);
    EXPECT_EQ(m_folder.Read("EVENTS.LOG"), before);

    // The handle survived all of it.
    Put(handle, "also kept", 250);
    m_close(handle);
    const std::string closed = m_folder.Read("EVENTS.LOG");
    EXPECT_EQ(closed, before + Record("also kept", 250));

    // Once closed, the handle is dead: put and close on it leave the file as it was.
    Put(handle, "after close", 250);
    m_close(handle);
    EXPECT_EQ(m_folder.Read("EVENTS.LOG"), closed);
}

TEST_F(AdminLibraryFormatTest, ConcurrentWritersKeepHandlesAndRecordsApart)
{
    constexpr int kThreads = 4;
    constexpr int kEvents = 150;
    {
        std::vector<std::jthread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([this, t] {
                const std::string own = "T" + std::to_string(t) + ".LOG";
                for (int e = 0; e < kEvents; ++e) {
                    const std::string text(100, static_cast<char>('a' + t));
                    // Each iteration opens, puts and closes both the thread's own log and the
                    // shared log, so opens and closes of the shared file run concurrently.
                    for (const std::string& name : {own, std::string("SHARED.LOG")}) {
                        const int handle = OpenLog(name, "NY");
                        Put(handle, text, 250);
                        m_close(handle);
                    }
                }
            });
        }
    }
    const std::string shared = m_folder.Read("SHARED.LOG");
    // 264 + 4 × 150 × 250 = 150264 bytes: one header, whatever thread created the file, and no
    // lost or extra records.
    ASSERT_EQ(shared.size(), 264u + kThreads * kEvents * 250u);
    EXPECT_EQ(shared.substr(0, 264), LogHeader("NY"));
    std::vector<int> perThread(kThreads);
    // Each 250-byte record must be one thread's 100 letters followed by zeros; a mix of letters
    // means two puts interleaved.
    for (size_t at = 264; at < shared.size(); at += 250) {
        const std::string record = shared.substr(at, 250);
        const int t = record[0] - 'a';
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(record, Record(std::string(100, record[0]), 250)) << "a record torn at " << at;
        ++perThread[static_cast<size_t>(t)];
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(perThread[static_cast<size_t>(t)], kEvents);
        std::string expected = LogHeader("NY");
        for (int e = 0; e < kEvents; ++e)
            expected += Record(std::string(100, static_cast<char>('a' + t)), 250);
        // A thread's own log must hold its records in the order they were put.
        EXPECT_EQ(m_folder.Read("T" + std::to_string(t) + ".LOG"), expected);
    }
}

// A licence file as the caller leaves it before the records: its own 512-byte header.
class LicenseRecordFormatTest : public AdminLibraryFormatTest {
protected:
    // The library receives the raw descriptor, not a path; this 512-byte header of 0xEE occupies
    // slot 0 and must never be overwritten.
    void SetUp() override
    {
        AdminLibraryFormatTest::SetUp();
        m_file = test::OpenNewFile(m_folder / "EDITOR.LIC");
        ASSERT_GE(m_file, 0);
        ASSERT_TRUE(WriteAll(m_file, kHeader));
    }
    void TearDown() override { CloseFile(m_file); }

    void PutRecord(int number, const std::string& record)
    {
        // The size is narrowed to short, matching the export's parameter.
        m_putRecord(m_file, number, record.data(), static_cast<short>(record.size()));
    }
    std::string Contents() const { return m_folder.Read("EDITOR.LIC"); }

    // Every byte value, zeros included, so that nothing stops at a terminator.
    static std::string Pattern(size_t size, int seed)
    {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed)) % 256);
        return bytes;
    }

    const std::string kHeader = std::string(512, '\xEE');
    int m_file = -1;
};

TEST_F(LicenseRecordFormatTest, PutStoresRecordsVerbatimInTheirSlots)
{
    const std::string first = Pattern(290, 1);
    const std::string third = Pattern(512, 3);
    const std::string seventh = Pattern(290, 7);
    PutRecord(7, seventh);
    PutRecord(1, first);
    PutRecord(3, third);

    // Slots are 512 bytes and record n starts at n × 512. Record 1 is at 512 (290 bytes plus 222
    // zeros), slot 2 is never written and reads as zeros, record 3 fills 1536–2047, slots 4 to 6
    // are zeros, and record 7 starts at 3584. The file ends right after record 7's 290 bytes.
    // Putting 7 first shows the gaps being filled with zeros.
    std::string expected = kHeader + first + Zeros(222) + Zeros(512) + third + Zeros(3 * 512) + seventh;
    EXPECT_EQ(Contents(), expected);
    // The caller goes on writing at its own position ("LN" after each record).
    EXPECT_EQ(test::FilePosition(m_file), 512);
}

TEST_F(LicenseRecordFormatTest, HighestRecordNumberIsStored)
{
    PutRecord(65535, "last");
    // 65535 × 512 = 33553920, plus the 4 bytes of "last", and no padding after the last record.
    EXPECT_EQ(fs::file_size(m_folder / "EDITOR.LIC"), 65535u * 512 + 4);
}

TEST_F(LicenseRecordFormatTest, GetReadsBackTheRecordAndZerosWhatTheFileLacks)
{
    const std::string record = Pattern(280, 2);
    PutRecord(2, record);

    struct Case {
        const char* what;
        int number;
        int size;
        std::string expected;
    };
    const Case cases[] = {
        {"the record as put", 2, 280, record},
        {"a longer read runs past the end of the file", 2, 300, record + Zeros(20)},
        {"a shorter read", 2, 100, record.substr(0, 100)},
        {"a slot never written", 1, 280, Zeros(280)},
        {"a record beyond the file", 5, 280, Zeros(280)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer is prefilled with 0xAA so that any byte written beyond the requested size
        // shows up.
        std::string buffer(600, '\xAA');
        m_get(m_file, c.number, buffer.data(), c.size);
        const size_t size = static_cast<size_t>(c.size);
        EXPECT_EQ(buffer.substr(0, size), c.expected);
        // Bytes past the end of the file come back as zeros, and nothing past the requested size
        // is touched.
        EXPECT_EQ(buffer.substr(size), std::string(600 - size, '\xAA')) << "written past the record";
    }
}

TEST_F(LicenseRecordFormatTest, MisusedPutLeavesTheFileAlone)
{
    const std::string record = Pattern(290, 5);
    struct Case {
        const char* what;
        int file;
        int number;
        const char* buffer;
        short size;
    };
    // Record 65536, one past the 65535 that HighestRecordNumberIsStored writes, is refused. So are
    // sizes 0, negative and over 512, and a missing file or buffer.
    const Case cases[] = {
        {"no file", -1, 1, record.data(), 290},
        {"a file that is not open", 9999, 1, record.data(), 290},
        {"record 0", m_file, 0, record.data(), 290},
        {"negative record", m_file, -3, record.data(), 290},
        {"record number beyond the header's count", m_file, 65536, record.data(), 290},
        {"no buffer", m_file, 1, nullptr, 290},
        {"size 0", m_file, 1, record.data(), 0},
        {"negative size", m_file, 1, record.data(), -1},
        {"larger than a slot", m_file, 1, record.data(), 513},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_putRecord(c.file, c.number, c.buffer, c.size);
        EXPECT_EQ(Contents(), kHeader);
    }
}

TEST_F(LicenseRecordFormatTest, MisusedGetZerosTheRecordOrLeavesTheBufferAlone)
{
    PutRecord(1, Pattern(290, 9));
    struct Case {
        const char* what;
        int file;
        int number;
        int size;
        size_t zeroed; // leading bytes set to zero, the rest untouched
    };
    // A bad file or record number zeroes the full requested size; a bad size leaves the whole
    // buffer alone.
    const Case cases[] = {
        {"no file", -1, 1, 290, 290},
        {"record 0", m_file, 0, 290, 290},
        {"negative record", m_file, -1, 290, 290},
        {"record number beyond the header's count", m_file, 65536, 290, 290},
        {"size 0", m_file, 1, 0, 0},
        {"negative size", m_file, 1, -1, 0},
        {"larger than a slot", m_file, 1, 513, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string buffer(600, '\xAA');
        m_get(c.file, c.number, buffer.data(), c.size);
        EXPECT_EQ(buffer, Zeros(c.zeroed) + std::string(600 - c.zeroed, '\xAA'));
    }
    // A null buffer must simply not crash; there is nothing to compare.
    m_get(m_file, 1, nullptr, 290);
}

} // namespace
} // namespace pld
