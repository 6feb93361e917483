#include "platform/FileSystem.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pld {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool WriteText(int file, std::string_view text)
{
    return ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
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
                if (existing) {
                    dir.Write("F.INI", "old");
                    ::chmod((dir.Path() / "F.INI").c_str(), 0640);
                }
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
                    EXPECT_THAT(Names(dir.Path()), IsEmpty());
                    continue;
                }
                EXPECT_THAT(Names(dir.Path()), ElementsAre("F.INI"));
                EXPECT_EQ(dir.Read("F.INI"), writes ? "new" : "old");
                struct stat status {};
                ::stat((dir.Path() / "F.INI").c_str(), &status);
                EXPECT_EQ(status.st_mode & 0777, existing ? 0640u : 0666u & ~CurrentUmask());
            }
        }
    }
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
    EXPECT_THAT(Names(dir.Path()), ElementsAre("NEW.LIC"));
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

} // namespace
} // namespace pld
