/*
 * Tests loading of the administration library and the log and licence-record functions bound from
 * it. Load failures are checked through the messages RecordingPrompts keeps, and file results
 * through byte-exact comparisons of what lands in a temporary folder. LicenseRecordLibraryTest
 * adds a file that already holds a 512-byte header, so record positions can be checked against
 * multiples of 512.
 */
#include "app/AdministrationLibrary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/FileDescriptor.h"
#include "support/RecordingPrompts.h"
#include "support/System.h"
#include "support/TempDir.h"

namespace pld {
namespace {

namespace fs = std::filesystem;
using test::ShownMessage;
using ::testing::ElementsAre;

const ShownMessage kCannotLoad{
    "Could not load PLDADM32.DLL, which is required for this program. Terminating program.",
    PromptIcon::Exclamation};
const ShownMessage kFunctionsMissing{"DEBUG: Could not get all the function addresses.", PromptIcon::Exclamation};

// Expected start of a new log: the fixed tag, then the location padded with NUL bytes to 256
// characters; the padding count is unsigned, so callers pass at most 256 characters.
std::string LogHeader(std::string_view location)
{
    return "PLDEVLOG" + std::string(location) + std::string(256 - location.size(), '\0');
}

// One record as stored: the text padded with NULs to the size passed with it, so a 50-character
// event written at 250 is followed by 200 NULs.
std::string Record(std::string_view text, size_t size)
{
    return std::string(text) + std::string(size - text.size(), '\0');
}

class AdministrationLibraryTest : public ::testing::Test {
protected:
    test::RecordingPrompts m_prompts;
    const test::TempDir m_folder;
};

TEST_F(AdministrationLibraryTest, LibraryThatCannotBeLoadedEndsStartUpWithItsName)
{
    // Two failure kinds that must give the same message: a path with no file, and a file that
    // exists but is not a library.
    const std::string missing = m_folder / "PLDADM32.DLL";
    const std::string broken = m_folder.Write("BROKEN/PLDADM32.DLL", "not a library").string();
    for (const std::string& library : {missing, broken}) {
        SCOPED_TRACE(library);
        // Fresh prompts for each case, so each expects exactly one message.
        test::RecordingPrompts prompts;
        EXPECT_EQ(AdministrationLibrary::LoadForRun(prompts, library), nullptr);
        EXPECT_THAT(prompts.Messages(), ElementsAre(kCannotLoad));
    }
}

TEST_F(AdministrationLibraryTest, LibraryWithoutTheLogFunctionsEndsStartUp)
{
    // A system library loads but lacks the log functions, which gives a different message from a
    // failed load.
    EXPECT_EQ(AdministrationLibrary::LoadForRun(m_prompts, test::ASystemLibrary().name), nullptr);
    EXPECT_THAT(m_prompts.Messages(), ElementsAre(kFunctionsMissing));
}

#ifdef PLDADD_INCOMPLETE_ADMIN_LIBRARY
// A library with two of the three log functions and the get but not the put licence function.
TEST_F(AdministrationLibraryTest, OneMissingLogFunctionIsEnoughToEndStartUp)
{
    EXPECT_EQ(AdministrationLibrary::LoadForRun(m_prompts, PLDADD_INCOMPLETE_ADMIN_LIBRARY), nullptr);
    EXPECT_THAT(m_prompts.Messages(), ElementsAre(kFunctionsMissing));
}

TEST_F(AdministrationLibraryTest, MissingPutFunctionSkipsLicenceRecordsEvenWithGet)
{
    // Built from the library name directly rather than through LoadForRun, so the missing log
    // function does not stop it.
    const LicenseRecordLibrary library(PLDADD_INCOMPLETE_ADMIN_LIBRARY);
    EXPECT_FALSE(library.CanPutRecords());
    // The get function is still bound on its own: this one fills the record with "G".
    std::string record(10, '\0');
    library.GetRecord(0, 1, record);
    EXPECT_EQ(record, std::string(10, 'G'));
}
#endif

// Everything below uses the real library found beside the test program.
TEST_F(AdministrationLibraryTest, EventsReachTheLogThroughTheBoundFunctions)
{
    const auto library = AdministrationLibrary::LoadForRun(m_prompts);
    ASSERT_NE(library, nullptr);
    // A successful load shows nothing.
    EXPECT_TRUE(m_prompts.Messages().empty());

    const fs::path log = m_folder.Path() / "98070401.LOG";
    const std::string event = "98/07/04;10:11:12;;;;;PLDADD Utility;Application Definitions Distributed;";
    EXPECT_TRUE(library->WriteEvent(log, "NY", event, 250));
    // The second call's location does not reach the file because the header is already there: the
    // file only grows by a second record, this one 280 bytes long.
    EXPECT_TRUE(library->WriteEvent(log, "ignored once the log exists", event, 280));
    EXPECT_EQ(m_folder.Read("98070401.LOG"), LogHeader("NY") + Record(event, 250) + Record(event, 280));
}

TEST_F(AdministrationLibraryTest, LongLocationNameIsCutToItsBuffer)
{
    const auto library = AdministrationLibrary::LoadForRun(m_prompts);
    ASSERT_NE(library, nullptr);
    const std::string location(400, 'L');
    ASSERT_TRUE(library->WriteEvent(m_folder.Path() / "L.LOG", location, "e", 250));
    // A 400-character location is stored as its first 255 characters, followed by one NUL to fill
    // the 256.
    EXPECT_EQ(m_folder.Read("L.LOG"), LogHeader(location.substr(0, 255)) + Record("e", 250));
}

TEST_F(AdministrationLibraryTest, LogThatCannotBeOpenedIsReportedAndNothingIsWritten)
{
    const auto library = AdministrationLibrary::LoadForRun(m_prompts);
    ASSERT_NE(library, nullptr);
    // The LOGS subfolder does not exist and is not created, so the open fails; the folder staying
    // empty shows that neither a directory nor a file was made.
    EXPECT_FALSE(library->WriteEvent(m_folder.Path() / "LOGS" / "19980704.LOG", "NY", "event", 280));
    // A handle of zero or below marks failure.
    EXPECT_LE(library->OpenLog(m_folder.Path() / "LOGS" / "19980704.LOG", "NY"), 0);
    EXPECT_TRUE(fs::is_empty(m_folder.Path()));
}

TEST_F(AdministrationLibraryTest, OpenHandleTakesSeveralEventsUntilClosed)
{
    const auto library = AdministrationLibrary::LoadForRun(m_prompts);
    ASSERT_NE(library, nullptr);
    const int handle = library->OpenLog(m_folder.Path() / "19980704.LOG", "HQ");
    ASSERT_GT(handle, 0);
    library->PutEvent(handle, "first", 280);
    library->PutEvent(handle, "second", 280);
    library->CloseLog(handle);
    // Writing through a handle that has been closed adds nothing, so the file holds only the two
    // records.
    library->PutEvent(handle, "after close", 280);
    EXPECT_EQ(m_folder.Read("19980704.LOG"), LogHeader("HQ") + Record("first", 280) + Record("second", 280));
}

// A licence file with the 512-byte header the caller writes itself.
class LicenseRecordLibraryTest : public AdministrationLibraryTest {
protected:
    void SetUp() override
    {
        // If the file cannot be made or its header written, the fixture fails here and the test
        // body does not run.
        m_file = test::OpenNewFile(m_folder / "EDITOR.LIC");
        ASSERT_GE(m_file, 0);
        ASSERT_TRUE(WriteAll(m_file, kHeader));
    }
    void TearDown() override { CloseFile(m_file); }

    const std::string kHeader = std::string(512, 'H');
    int m_file = -1;
};

TEST_F(LicenseRecordLibraryTest, RecordsRoundTripThroughTheFile)
{
    const LicenseRecordLibrary library;
    ASSERT_TRUE(library.CanPutRecords());
    std::string record(290, '\0');
    record.replace(0, 2, "FI");
    // Marks at offsets 0 and 58 make the record tell apart from the all-NUL one a failed read
    // leaves.
    record.replace(58, 14, "EDITOR  .00007");
    library.PutRecord(m_file, 7, record);

    const std::string contents = m_folder.Read("EDITOR.LIC");
    // Record 7 starts at 7 × 512 = 3584, so the file ends exactly 290 bytes after that.
    ASSERT_EQ(contents.size(), 7u * 512 + 290);
    EXPECT_EQ(contents.substr(7 * 512), record);

    // Filled with 0x55 first, so a read that changed nothing could not pass.
    std::string readBack(290, '\x55');
    library.GetRecord(m_file, 7, readBack);
    EXPECT_EQ(readBack, record);
}

TEST_F(LicenseRecordLibraryTest, LibraryOrPutFunctionMissingWritesNothing)
{
    // Three ways to lack the put function: no file, a file that is not a library, and a library
    // that does not export it.
    const std::string cases[] = {m_folder / "PLDADM32.DLL", m_folder.Write("BROKEN.DLL", "garbage").string(),
                                 test::ASystemLibrary().name};
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        const LicenseRecordLibrary library(name);
        EXPECT_FALSE(library.CanPutRecords());
        library.PutRecord(m_file, 1, std::string(290, 'R'));
        EXPECT_EQ(m_folder.Read("EDITOR.LIC"), kHeader);
        // A record that cannot be read looks blank, so nothing is carried over from it.
        std::string record(290, '\x55');
        library.GetRecord(m_file, 1, record);
        EXPECT_EQ(record, std::string(290, '\0'));
    }
    // Unlike LoadForRun, none of these failures shows a message.
    EXPECT_TRUE(m_prompts.Messages().empty());
}

TEST_F(LicenseRecordLibraryTest, OversizedRecordsAreNeitherStoredNorRead)
{
    const LicenseRecordLibrary library;
    const std::string record(290, 'R');
    library.PutRecord(m_file, 1, record);
    const std::string stored = m_folder.Read("EDITOR.LIC");
    // A 290-byte record at position 1 lands right after the 512-byte header.
    ASSERT_EQ(stored, kHeader + record);

    // A 513-byte record is refused as well.
    library.PutRecord(m_file, 1, std::string(513, 'X'));
    // Its 16-bit size would wrap round to 290.
    library.PutRecord(m_file, 1, std::string(65536 + 290, 'X'));
    EXPECT_EQ(m_folder.Read("EDITOR.LIC"), stored);

    // A 600-byte buffer is refused too: it comes back cleared to NUL rather than filled from the
    // file.
    std::string readBack(600, '\x55');
    library.GetRecord(m_file, 1, readBack);
    EXPECT_EQ(readBack, std::string(600, '\0'));
}

} // namespace
} // namespace pld
