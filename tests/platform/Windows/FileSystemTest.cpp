/*
 * Checks how HostFileSystem behaves on Windows. Each test writes files into a fresh TempDir and
 * sets their Win32 attributes before handing the path to HostFileSystem. It then checks the
 * operation's result, the file's content and attributes, and that the folder holds only the names
 * expected. The Linux tests with no Windows counterpart stay in the program and only report why
 * they are skipped.
 */
#include "platform/FileSystem.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Windows/Win32.h"

#include <optional>
#include <string>

// What the host file system does with what Windows alone has: attributes, read-only files and
// device names; and the Linux tests that have no Windows counterpart, skipped with the reason.
namespace pld {
namespace {

namespace fs = std::filesystem;
using test::SortedNames;
using ::testing::ElementsAre;

TEST(HostFileSystemTest, AReplacementKeepsTheAttributesOfTheFileItReplaces)
{
    // The same checks run twice: once with each replacement synced at once, and once inside a
    // DeferredSync scope that is checked only after its End returns true.
    for (const bool deferred : {false, true}) {
        SCOPED_TRACE(deferred ? "deferred sync" : "synced");
        test::TempDir dir;
        const fs::path file = dir.Write("F.INI", "old");
        // Hidden is set so that its survival can be read back afterwards. Without the attribute in
        // place the test would prove nothing, so it stops here.
        ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
        HostFileSystem files;
        std::optional<DeferredSync> scope;
        if (deferred)
            scope.emplace(files);
        EXPECT_TRUE(files.ReplaceFile(file, "new"));
        if (scope) {
            EXPECT_TRUE(scope->End());
        }
        EXPECT_EQ(dir.Read("F.INI"), "new");
        // Only the hidden bit is checked. It was set before the replacement, so a new file created
        // in its place would come without it.
        EXPECT_NE(::GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
        // The folder must hold F.INI alone, so the replacement left no other file behind in either
        // mode.
        EXPECT_THAT(SortedNames(dir.Path()), ElementsAre("F.INI"));
    }
}

TEST(HostFileSystemTest, AReadOnlyFileIsNeitherReplacedNorAppendedTo)
{
    test::TempDir dir;
    const fs::path file = dir.Write("PLDAPPS.INI", "old");
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    HostFileSystem files;
    bool writerCalled = false;
    // The writer only records that it ran. A false result with the writer never called shows the
    // refusal comes before any new content is produced.
    EXPECT_FALSE(files.ReplaceFileWith(file, [&](int) { return writerCalled = true; }));
    EXPECT_FALSE(writerCalled);
    EXPECT_FALSE(files.AppendToFile(file, "more"));
    EXPECT_EQ(dir.Read("PLDAPPS.INI"), "old");
    // Neither operation may leave another file beside the original.
    EXPECT_THAT(SortedNames(dir.Path()), ElementsAre("PLDAPPS.INI"));
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Names that the file system never writes through nor reads: what each operation does to the
// name SERVER\FILE.INI or to a device's name in the folder.
TEST(HostFileSystemTest, FoldersAndDeviceNamesAreLeftAsTheyAre)
{
    // Each case is a path at SERVER\<name>: a real folder, or a device name with nothing created
    // under it.
    struct Case {
        const char* what;
        const char* name;
        bool folder;
    };
    const Case cases[] = {
        {"a folder", "FILE.INI", true},
        {"the null device's name", "NUL", false},
        {"the console's name", "CON", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        fs::create_directory(dir.Path() / "SERVER");
        const fs::path name = dir.Path() / "SERVER" / c.name;
        // Only the folder case puts something at the name. For the device names the path refers to
        // no created entry.
        if (c.folder)
            fs::create_directory(name);
        HostFileSystem files;
        bool writerCalled = false;
        EXPECT_FALSE(files.ReplaceFileWith(name, [&](int) { return writerCalled = true; }));
        EXPECT_FALSE(writerCalled);
        EXPECT_FALSE(files.AppendToFile(name, "more"));
        EXPECT_EQ(files.ReadFile(name), std::nullopt);
        EXPECT_FALSE(files.ReadFileInChunks(name, 4, [](std::string_view) { return true; }));
        EXPECT_EQ(OpenRegularFileForReading(name), -1);
        // A folder case keeps just its own folder and a device case keeps nothing, so none of the
        // operations created an entry under SERVER.
        EXPECT_EQ(SortedNames(dir.Path() / "SERVER").size(), c.folder ? 1u : 0u);
    }
}

// GTEST_SKIP reports the test as skipped with its message, so the Linux test names still show up
// in the Windows run.
TEST(HostFileSystemTest, AReplacementHasTheModeOfTheFileItReplacesOrOfANewFile)
{
    GTEST_SKIP() << "Linux only: Windows files have no mode bits; their attributes are kept "
                    "(AReplacementKeepsTheAttributesOfTheFileItReplaces)";
}

TEST(HostFileSystemTest, LinksAndNamesOfNoRegularFileAreLeftAsTheyAre)
{
    GTEST_SKIP() << "Linux only: the Windows build makes no symbolic links or FIFOs to test with (its C++ "
                    "library and Wine make none); folders and device names: FoldersAndDeviceNamesAreLeftAsTheyAre";
}

TEST(HostFileSystemTest, ALinkThatTakesTheNameWhileTheNewFileIsWrittenIsNotReplaced)
{
    GTEST_SKIP() << "Linux only: the Windows build makes no symbolic links to test with";
}

TEST(HostFileSystemTest, AReplacedFileKeepsItsOwnerGroupAndMode)
{
    GTEST_SKIP() << "Linux only: Windows files have no owner, group and mode bits; the system's replacement "
                    "keeps their access rights and attributes (AReplacementKeepsTheAttributesOfTheFileItReplaces)";
}

TEST(HostFileSystemTest, AnOrdinaryUserReplacesOnlyFilesItMayWriteAndKeepsWhatItMayOfThem)
{
    GTEST_SKIP() << "Linux only: the tests do not change users on Windows; a file that may not be written is "
                    "refused (AReadOnlyFileIsNeitherReplacedNorAppendedTo)";
}

} // namespace
} // namespace pld
