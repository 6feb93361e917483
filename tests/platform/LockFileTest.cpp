#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/LockFile.h"
#include "support/ChildProcess.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

namespace pld {
namespace {

std::string ThisHost()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

unsigned long long OwnStart()
{
    // The start recorded by a lock this process makes.
    test::TempDir dir;
    HostFileSystem files;
    LockFile lock(files, dir.Path() / "L", "x");
    lock.TryAcquire();
    const std::optional<LockFileContent> content = ParseLockFile(dir.Read("L"));
    return content ? content->processStart : 0;
}

void Age(const std::filesystem::path& file, std::chrono::minutes age)
{
    const auto when = std::chrono::system_clock::now() - age;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class LockFileTest : public testing::Test {
protected:
    std::filesystem::path Path() const { return dir.Path() / "PLDADD.LCK"; }
    test::TempDir dir;
    HostFileSystem files;
};

TEST_F(LockFileTest, NamesItsHolderAndGoesAwayWhenLetGo)
{
    {
        LockFile lock(files, Path(), "1999/03/15 10:00:00");
        ASSERT_EQ(lock.TryAcquire(), LockFile::Result::Acquired);
        const std::optional<LockFileContent> content = ParseLockFile(dir.Read("PLDADD.LCK"));
        ASSERT_TRUE(content);
        EXPECT_EQ(content->holder.host, ThisHost());
        EXPECT_EQ(content->holder.process, ::getpid());
        EXPECT_EQ(content->holder.started, "1999/03/15 10:00:00");
        EXPECT_NE(content->processStart, 0u);
        EXPECT_EQ(test::SortedNames(dir.Path()), std::vector<std::string>{"PLDADD.LCK"})
            << "the name it was written under is gone";
    }
    EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST_F(LockFileTest, AnotherLiveProcessHoldsIt)
{
    const pid_t child = ::fork();
    if (child == 0) {
        LockFile lock(files, Path(), "child");
        lock.TryAcquire();
        ::pause(); // holds it until killed
        ::_exit(0);
    }
    while (!std::filesystem::exists(Path()) || std::filesystem::file_size(Path()) == 0)
        ::usleep(1000);
    LockFile lock(files, Path(), "parent");
    EXPECT_EQ(lock.TryAcquire(), LockFile::Result::Held);
    EXPECT_EQ(lock.Holder().process, child);
    EXPECT_EQ(lock.Holder().started, "child");
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Its holder died without letting go: the lock is stale at once on the same computer.
    EXPECT_EQ(lock.TryAcquire(), LockFile::Result::Acquired);
    EXPECT_EQ(ParseLockFile(dir.Read("PLDADD.LCK"))->holder.started, "parent");
}

TEST_F(LockFileTest, StaleLocksAreTakenOverAndLiveOnesKept)
{
    const std::string self = std::to_string(::getpid());
    struct Case {
        const char* what;
        std::string text;
        std::chrono::minutes age;
        bool taken;
    };
    const Case cases[] = {
        {"a process of this computer that is gone", LockFileText({ThisHost(), test::EndedProcess(), "t"}, 0),
         std::chrono::minutes(0), true},
        {"a process id reused by another process", LockFileText({ThisHost(), ::getpid(), "t"}, OwnStart() + 1),
         std::chrono::minutes(0), true},
        {"a live process of this computer", LockFileText({ThisHost(), ::getpid(), "t"}, OwnStart()),
         std::chrono::minutes(0), false},
        {"the same, long held", LockFileText({ThisHost(), ::getpid(), "t"}, OwnStart()), std::chrono::minutes(11),
         true},
        {"another computer, fresh", LockFileText({"elsewhere", 42, "t"}, 7), std::chrono::minutes(9), false},
        {"another computer, old", LockFileText({"elsewhere", 42, "t"}, 7), std::chrono::minutes(11), true},
        {"no holder written yet", "", std::chrono::minutes(0), false},
        {"no holder, old", "", std::chrono::minutes(11), true},
        {"garbage", "\x1b]0;title\x07", std::chrono::minutes(0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("PLDADD.LCK", c.text);
        Age(Path(), c.age);
        LockFile lock(files, Path(), "new");
        EXPECT_EQ(lock.TryAcquire(), c.taken ? LockFile::Result::Acquired : LockFile::Result::Held);
        const std::optional<LockFileContent> now = ParseLockFile(dir.Read("PLDADD.LCK"));
        EXPECT_EQ(now && now->holder.started == "new", c.taken);
        lock.Release();
        std::filesystem::remove(Path());
        // Nothing is left beside it.
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    }
}

TEST_F(LockFileTest, OneProcessTakesItAgainThroughAnyPathAndLetsGoLast)
{
    std::filesystem::create_directory(dir.Path() / "SYSTEM");
    std::filesystem::create_directory_symlink(dir.Path() / "SYSTEM", dir.Path() / "OTHER");
    auto first = std::make_unique<LockFile>(files, dir.Path() / "SYSTEM/PLDADD.LCK", "a");
    LockFile second(files, dir.Path() / "OTHER/PLDADD.LCK", "b");
    ASSERT_EQ(first->TryAcquire(), LockFile::Result::Acquired);
    ASSERT_EQ(second.TryAcquire(), LockFile::Result::Acquired);
    first.reset();
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "SYSTEM/PLDADD.LCK"));
    second.Release();
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "SYSTEM/PLDADD.LCK"));
}

TEST_F(LockFileTest, ThreadsOfOneProcessTakingItAtOnceAllHoldItAndTheLastLetsGo)
{
    // Servers of one run are locked from several threads; none may take another's fresh
    // file for the lock of another process.
    constexpr int kThreads = 8;
    for (int round = 0; round < 20; ++round) {
        std::vector<std::unique_ptr<LockFile>> locks;
        for (int i = 0; i < kThreads; ++i)
            locks.push_back(std::make_unique<LockFile>(files, Path(), "t"));
        std::vector<LockFile::Result> results(kThreads, LockFile::Result::Unlockable);
        std::latch start(kThreads);
        {
            std::vector<std::jthread> threads;
            for (int i = 0; i < kThreads; ++i)
                threads.emplace_back([&, i] {
                    start.arrive_and_wait();
                    results[static_cast<size_t>(i)] = locks[static_cast<size_t>(i)]->TryAcquire();
                });
        }
        ASSERT_EQ(results, std::vector<LockFile::Result>(kThreads, LockFile::Result::Acquired)) << round;
        for (int i = 0; i + 1 < kThreads; ++i)
            locks[static_cast<size_t>(i)].reset();
        EXPECT_TRUE(std::filesystem::exists(Path()));
        locks.back().reset();
        ASSERT_FALSE(std::filesystem::exists(Path()));
    }
}

TEST_F(LockFileTest, LinksAndFoldersInTheWayAreNeverFollowedNorRemoved)
{
    const std::filesystem::path outside = dir.Path() / "outside";
    std::filesystem::create_symlink(outside, Path());
    {
        LockFile lock(files, Path(), "x");
        EXPECT_EQ(lock.TryAcquire(), LockFile::Result::Held);
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    std::filesystem::remove(Path());

    std::filesystem::create_directory(Path());
    Age(Path(), std::chrono::minutes(60));
    LockFile lock(files, Path(), "x");
    EXPECT_EQ(lock.TryAcquire(), LockFile::Result::Held);
    EXPECT_TRUE(std::filesystem::is_directory(Path()));
}

TEST_F(LockFileTest, ALockTakenOverMeanwhileIsNotRemovedByItsFormerHolder)
{
    LockFile lock(files, Path(), "mine");
    ASSERT_EQ(lock.TryAcquire(), LockFile::Result::Acquired);
    std::filesystem::remove(Path());
    dir.Write("PLDADD.LCK", LockFileText({"elsewhere", 42, "theirs"}, 7));
    lock.Release();
    EXPECT_EQ(ParseLockFile(dir.Read("PLDADD.LCK"))->holder.started, "theirs");
}

// The lock works on the host's files itself: a file system standing in for a slow one must be
// told of every operation, or the lock's round trips would go uncounted.
TEST_F(LockFileTest, TellsItsFileSystemOfEveryOperationItMakes)
{
    test::FaultyFileSystem counted(files);
    {
        LockFile lock(counted, Path(), "x");
        ASSERT_EQ(lock.TryAcquire(), LockFile::Result::Acquired);
        // The folder's status; the file made under a temporary name, written, linked to the
        // lock's name, and its temporary name removed.
        EXPECT_EQ(counted.OperationsBeside(), 5);
        lock.Release();
        EXPECT_EQ(counted.OperationsBeside(), 8); // the file's status and text, its removal
    }

    counted.ResetCounts();
    dir.Write("PLDADD.LCK", LockFileText({ThisHost(), ::getpid(), "live"}, OwnStart()));
    {
        // Another holder of this process's would have joined; the file alone is another run's.
        LockFile lock(counted, Path(), "x");
        EXPECT_EQ(lock.TryAcquire(), LockFile::Result::Held);
    }
    EXPECT_EQ(counted.OperationsBeside(), 7); // the folder, the file made and its link refused, the status and text

    counted.ResetCounts();
    Age(Path(), std::chrono::minutes(60));
    LockFile stale(counted, Path(), "x");
    ASSERT_EQ(stale.TryAcquire(), LockFile::Result::Acquired);
    // As above, then moved aside, checked, removed, and made and linked anew.
    EXPECT_EQ(counted.OperationsBeside(), 7 + 4 + 4);
}

TEST_F(LockFileTest, AFolderThatIsNotThereCannotBeLocked)
{
    LockFile lock(files, dir.Path() / "missing/PLDADD.LCK", "x");
    EXPECT_EQ(lock.TryAcquire(), LockFile::Result::Unlockable);
    EXPECT_FALSE(lock.Acquired());
}

} // namespace
} // namespace pld
