#include "platform/FileSystem.h"

#include "platform/FileSystem.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// The host file system's behaviour on every system; what one system alone has is tested in the
// file of the same name in the folder of that system.
namespace pld {
namespace {

namespace fs = std::filesystem;
using test::SortedNames;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::string_literals;

bool WriteText(int file, std::string_view text)
{
    return WriteAll(file, text);
}

TEST(HostFileSystemTest, AReplacementLeavesTheOldFileOrTheNewOneAndNothingBeside)
{
    // Inside a DeferredSync scope or not, over a file or none, with a writer that succeeds or fails.
    for (const bool deferred : {false, true}) {
        for (const bool existing : {false, true}) {
            for (const bool writes : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "deferred " << deferred << ", existing " << existing
                                                  << ", writes " << writes);
                test::TempDir dir;
                HostFileSystem files;
                if (existing)
                    dir.Write("F.INI", "old");
                std::optional<DeferredSync> scope;
                if (deferred)
                    scope.emplace(files);
                EXPECT_EQ(files.ReplaceFileWith(dir.Path() / "F.INI",
                                                [&](int file) { return WriteText(file, "new") && writes; }),
                          writes);
                if (scope) {
                    EXPECT_TRUE(scope->End());
                }
                if (!existing && !writes) {
                    EXPECT_THAT(SortedNames(dir.Path()), IsEmpty());
                    continue;
                }
                EXPECT_THAT(SortedNames(dir.Path()), ElementsAre("F.INI"));
                EXPECT_EQ(dir.Read("F.INI"), writes ? "new" : "old");
            }
        }
    }
}

// A reader of the file, this process's own or another program's, does not keep it from being
// replaced; the reader goes on reading what it opened.
TEST(HostFileSystemTest, AFileStillOpenForReadingIsReplaced)
{
    test::TempDir dir;
    const fs::path file = dir.Write("EDITOR.LIC", "old");
    HostFileSystem files;
    const int reader = OpenRegularFileForReading(file);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(files.ReplaceFile(file, "new"));
    std::string read(3, '\0');
    EXPECT_EQ(ReadAt(reader, read.data(), read.size(), 0), 3);
    CloseFile(reader);
    EXPECT_EQ(read, "old");
    EXPECT_EQ(dir.Read("EDITOR.LIC"), "new");
    EXPECT_THAT(SortedNames(dir.Path()), ElementsAre("EDITOR.LIC"));
}

TEST(HostFileSystemTest, ATargetThatAppearsWhileTheNewFileIsWrittenIsReplaced)
{
    test::TempDir dir;
    HostFileSystem files;
    const fs::path target = dir.Path() / "NEW.LIC";
    EXPECT_TRUE(files.ReplaceFileWith(target, [&](int file) {
        dir.Write("NEW.LIC", "someone else's");
        return WriteText(file, "ours");
    }));
    EXPECT_EQ(dir.Read("NEW.LIC"), "ours");
    EXPECT_THAT(SortedNames(dir.Path()), ElementsAre("NEW.LIC"));
}

TEST(HostFileSystemTest, WritesInsideADeferredSyncScopeAreThereAtOnce)
{
    test::TempDir dir;
    HostFileSystem files;
    DeferredSync outer(files);
    {
        DeferredSync inner(files);
        EXPECT_TRUE(files.ReplaceFile(dir.Path() / "A.QUE", std::string(3, '\0')));
        EXPECT_TRUE(files.AppendToFile(dir.Path() / "B.LOG", "line"));
        EXPECT_TRUE(inner.End());
    }
    EXPECT_EQ(dir.Read("A.QUE"), std::string(3, '\0'));
    EXPECT_EQ(dir.Read("B.LOG"), "line");
    EXPECT_TRUE(files.AppendToFile(dir.Path() / "B.LOG", "+"));
    EXPECT_TRUE(outer.End());
    EXPECT_TRUE(outer.End());
    EXPECT_EQ(dir.Read("B.LOG"), "line+");
}

TEST(HostFileSystemTest, AFileLargerThanTheLimitIsNotRead)
{
    test::TempDir dir;
    // Sparse: it takes no room on the disk, but reading it whole would take the memory.
    const fs::path large = dir.Write("LARGE.DEF", "");
    fs::resize_file(large, kMostFileBytes + 1);
    HostFileSystem files;
    EXPECT_EQ(files.ReadFile(large), std::nullopt);
    fs::resize_file(large, 3);
    EXPECT_EQ(files.ReadFile(large), std::string(3, '\0'));
}

TEST(HostFileSystemTest, AFileReadInPiecesComesInOrderInPiecesOfAtMostTheChunkSize)
{
    constexpr std::size_t kChunk = 5;
    test::TempDir dir;
    HostFileSystem files;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kChunk - 1, kChunk, kChunk + 1, 3 * kChunk + 2}) {
        SCOPED_TRACE(size);
        std::string content;
        for (std::size_t i = 0; i < size; ++i)
            content += static_cast<char>(i % 3 == 0 ? '\0' : 'a' + i % 26);
        const fs::path file = dir.Write("LOG.DEF", content);
        std::vector<std::string> pieces;
        EXPECT_TRUE(files.ReadFileInChunks(file, kChunk, [&](std::string_view piece) {
            pieces.emplace_back(piece);
            return true;
        }));
        std::string joined;
        for (const std::string& piece : pieces) {
            EXPECT_FALSE(piece.empty());
            EXPECT_LE(piece.size(), kChunk);
            joined += piece;
        }
        EXPECT_EQ(joined, content);
    }
}

TEST(HostFileSystemTest, ReadingInPiecesStopsWhenAskedAndTakesFilesBeyondTheWholeFileLimit)
{
    test::TempDir dir;
    // Sparse, as in the test of the limit: read piece by piece it needs no more memory than a piece.
    const fs::path large = dir.Write("LARGE.DEF", "start");
    fs::resize_file(large, kMostFileBytes + 1);
    HostFileSystem files;
    std::vector<std::string> pieces;
    EXPECT_FALSE(files.ReadFileInChunks(large, 8, [&](std::string_view piece) {
        pieces.emplace_back(piece);
        return pieces.size() < 2;
    }));
    EXPECT_THAT(pieces, ElementsAre("start\0\0\0"s, std::string(8, '\0')));
}

} // namespace
} // namespace pld
