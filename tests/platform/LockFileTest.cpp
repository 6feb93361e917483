#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <latch>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/LatencyFileSystem.h"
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
    lock.TryAcquire({});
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
        ASSERT_EQ(lock.TryAcquire({}), LockFile::Result::Acquired);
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
        lock.TryAcquire({});
        ::pause(); // holds it until killed
        ::_exit(0);
    }
    while (!std::filesystem::exists(Path()) || std::filesystem::file_size(Path()) == 0)
        ::usleep(1000);
    LockFile lock(files, Path(), "parent");
    EXPECT_EQ(lock.TryAcquire({}), LockFile::Result::Held);
    EXPECT_EQ(lock.Holder().process, child);
    EXPECT_EQ(lock.Holder().started, "child");
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Its holder died without letting go: the lock is stale at once on the same computer.
    EXPECT_EQ(lock.TryAcquire({}), LockFile::Result::Acquired);
    EXPECT_EQ(ParseLockFile(dir.Read("PLDADD.LCK"))->holder.started, "parent");
}

TEST_F(LockFileTest, StaleLocksAreTakenOverAndLiveOnesKept)
{
    using std::chrono::minutes;
    constexpr auto kSpan = LockFile::kUnrenewedSpan;
    struct Case {
        const char* what;
        std::string text;
        minutes age; // of the file's time against this computer's clock: any, for another computer
        bool takenAtOnce;
        bool takenWhenUnchangedForTheSpan;
    };
    const Case cases[] = {
        {"a process of this computer that is gone", LockFileText({ThisHost(), test::EndedProcess(), "t"}, 0),
         minutes(0), true, true},
        {"a process id reused by another process", LockFileText({ThisHost(), ::getpid(), "t"}, OwnStart() + 1),
         minutes(0), true, true},
        {"a live process of this computer", LockFileText({ThisHost(), ::getpid(), "t"}, OwnStart()), minutes(0),
         false, false},
        {"the same, its file time long past", LockFileText({ThisHost(), ::getpid(), "t"}, OwnStart()), minutes(60),
         false, false},
        {"another computer, fresh", LockFileText({"elsewhere", 42, "t"}, 7), minutes(0), false, true},
        {"another computer whose clock is behind", LockFileText({"elsewhere", 42, "t"}, 7), minutes(11), false, true},
        {"another computer whose clock is ahead", LockFileText({"elsewhere", 42, "t"}, 7), minutes(-11), false, true},
        {"no holder written yet", "", minutes(0), false, true},
        {"no holder, old", "", minutes(11), false, true},
        {"garbage", "\x1b]0;title\x07", minutes(0), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("PLDADD.LCK", c.text);
        Age(Path(), c.age);
        LockFile lock(files, Path(), "new");
        // The caller's own clock: the lock is first met at 1 minute, and watched from then on.
        const auto metAt = std::chrono::milliseconds(std::chrono::minutes(1));
        bool taken = lock.TryAcquire(metAt) == LockFile::Result::Acquired;
        EXPECT_EQ(taken, c.takenAtOnce);
        if (!taken) {
            EXPECT_EQ(lock.TryAcquire(metAt + kSpan - std::chrono::milliseconds(1)), LockFile::Result::Held)
                << "not before it stayed unchanged for the whole span";
            taken = lock.TryAcquire(metAt + kSpan) == LockFile::Result::Acquired;
        }
        EXPECT_EQ(taken, c.takenWhenUnchangedForTheSpan);
        const std::optional<LockFileContent> now = ParseLockFile(dir.Read("PLDADD.LCK"));
        EXPECT_EQ(now && now->holder.started == "new", c.takenWhenUnchangedForTheSpan);
        lock.Release();
        std::filesystem::remove(Path());
        // Nothing is left beside it.
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    }
}

// Another computer's clock is not ours: its lock lives while its holder renews it, however old
// or new its file time looks here, and turns stale only when it stays as it is for the span.
TEST_F(LockFileTest, ALockOfAnotherComputerLivesWhileItsHolderRenewsIt)
{
    using namespace std::chrono;
    const std::string lines = LockFileText({"elsewhere", 42, "1998/07/04 10:40:15"}, 7);
    dir.Write("PLDADD.LCK", lines);
    Age(Path(), minutes(11));
    LockFile lock(files, Path(), "new");
    EXPECT_EQ(lock.TryAcquire(seconds(0)), LockFile::Result::Held);
    EXPECT_TRUE(lock.Unrenewed());
    EXPECT_EQ(lock.Holder().host, "elsewhere");
    // Renewed now and then for a quarter of an hour, its file time staying 11 minutes behind.
    milliseconds now{0};
    for (int renewal = 1; now < minutes(15); ++renewal) {
        now += LockFile::kRenewEvery;
        dir.Write("PLDADD.LCK", lines + "Renewed=" + std::to_string(renewal) + "\r\n");
        Age(Path(), minutes(11));
        ASSERT_EQ(lock.TryAcquire(now), LockFile::Result::Held) << "at " << now.count() << " ms";
    }
    EXPECT_FALSE(lock.Unrenewed());
    // Its holder is gone: the span counts from the last change seen.
    EXPECT_EQ(lock.TryAcquire(now + LockFile::kUnrenewedSpan - milliseconds(1)), LockFile::Result::Held);
    EXPECT_EQ(lock.TryAcquire(now + LockFile::kUnrenewedSpan), LockFile::Result::Acquired);
}

TEST_F(LockFileTest, AHolderRenewsItsLockInPlaceAndStillLetsGoOfIt)
{
    LockFile lock(files, Path(), "held");
    ASSERT_EQ(lock.TryAcquire({}), LockFile::Result::Acquired);
    const std::string made = dir.Read("PLDADD.LCK");
    struct stat before {};
    ASSERT_EQ(::stat(Path().c_str(), &before), 0);

    EXPECT_EQ(LockFile::RenewHeldLocks(), 1);
    const std::string renewed = dir.Read("PLDADD.LCK");
    EXPECT_EQ(renewed, made + "Renewed=1\r\n");
    EXPECT_EQ(LockFile::RenewHeldLocks(), 1);
    EXPECT_EQ(dir.Read("PLDADD.LCK"), made + "Renewed=2\r\n");
    struct stat after {};
    ASSERT_EQ(::stat(Path().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "renewed in place, not replaced";
    const std::optional<LockFileContent> content = ParseLockFile(renewed);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->holder.started, "held");
    EXPECT_EQ(content->holder.process, ::getpid());

    lock.Release();
    EXPECT_FALSE(std::filesystem::exists(Path()));
    EXPECT_EQ(LockFile::RenewHeldLocks(), 0);
}

TEST_F(LockFileTest, WhatAnotherComputerWroteInItsLockIsShownWithoutControlCharacters)
{
    using namespace std::string_literals;
    const std::string text = "Host=far\x1b]0;x\x07\r\nProcess=42\r\nStarted=1998\rE;forged\0!\x7f\r\n"s;
    const std::optional<LockFileContent> content = ParseLockFile(text);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->holder.host, "far\\x1B]0;x\\x07");
    EXPECT_EQ(content->holder.started, "1998\\x0DE;forged\\x00!\\x7F");
    const std::optional<LockFileContent> long_ = ParseLockFile("Process=1\r\nHost=" + std::string(5000, 'h'));
    ASSERT_TRUE(long_);
    EXPECT_EQ(long_->holder.host, std::string(100, 'h'));
}

TEST_F(LockFileTest, OneProcessTakesItAgainThroughAnyPathAndLetsGoLast)
{
    std::filesystem::create_directory(dir.Path() / "SYSTEM");
    std::filesystem::create_directory_symlink(dir.Path() / "SYSTEM", dir.Path() / "OTHER");
    auto first = std::make_unique<LockFile>(files, dir.Path() / "SYSTEM/PLDADD.LCK", "a");
    LockFile second(files, dir.Path() / "OTHER/PLDADD.LCK", "b");
    ASSERT_EQ(first->TryAcquire({}), LockFile::Result::Acquired);
    ASSERT_EQ(second.TryAcquire({}), LockFile::Result::Acquired);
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
                    results[static_cast<size_t>(i)] = locks[static_cast<size_t>(i)]->TryAcquire({});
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

TEST_F(LockFileTest, LinksAndFoldersInTheWayAreNeverFollowedNorRemovedNorTakenOver)
{
    const std::filesystem::path outside = dir.Path() / "outside";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string refusal;
    } cases[] = {
        {"a symbolic link to nothing", [&] { std::filesystem::create_symlink(outside, Path()); },
         "is a symbolic link, which is never removed"},
        {"a symbolic link to a lock file", [&] {
             dir.Write("outside", LockFileText({"elsewhere", 42, "t"}, 7));
             std::filesystem::create_symlink(outside, Path());
         }, "is a symbolic link, which is never removed"},
        {"a folder", [&] { std::filesystem::create_directory(Path()); }, "is a folder"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(Path().c_str(), 0644), 0); }, "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        Age(Path(), std::chrono::minutes(60));
        const auto before = std::filesystem::symlink_status(Path()).type();
        {
            LockFile lock(files, Path(), "x");
            EXPECT_EQ(lock.TryAcquire({}), LockFile::Result::Refused);
            EXPECT_EQ(lock.Refusal(), c.refusal);
            EXPECT_EQ(lock.TryAcquire(LockFile::kUnrenewedSpan * 10), LockFile::Result::Refused);
        }
        EXPECT_EQ(std::filesystem::symlink_status(Path()).type(), before);
        EXPECT_EQ(std::filesystem::exists(outside), c.what == std::string("a symbolic link to a lock file"));
        std::filesystem::remove(Path());
        std::filesystem::remove(outside);
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    }
}

TEST_F(LockFileTest, ALockTakenOverMeanwhileIsNotRemovedByItsFormerHolder)
{
    LockFile lock(files, Path(), "mine");
    ASSERT_EQ(lock.TryAcquire({}), LockFile::Result::Acquired);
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
        ASSERT_EQ(lock.TryAcquire({}), LockFile::Result::Acquired);
        // The folder's status; the file made under a temporary name, written, linked to the
        // lock's name, its temporary name removed, and synced.
        EXPECT_EQ(counted.OperationsBeside(), 6);
        lock.Release();
        EXPECT_EQ(counted.OperationsBeside(), 9); // the file's status and text, its removal
    }

    counted.ResetCounts();
    dir.Write("PLDADD.LCK", LockFileText({ThisHost(), ::getpid(), "live"}, OwnStart()));
    {
        // Another holder of this process's would have joined; the file alone is another run's.
        LockFile lock(counted, Path(), "x");
        EXPECT_EQ(lock.TryAcquire({}), LockFile::Result::Held);
    }
    EXPECT_EQ(counted.OperationsBeside(), 7); // the folder, the file made and its link refused, the status and text

    counted.ResetCounts();
    dir.Write("PLDADD.LCK", LockFileText({ThisHost(), test::EndedProcess(), "dead"}, 0));
    LockFile stale(counted, Path(), "x");
    ASSERT_EQ(stale.TryAcquire({}), LockFile::Result::Acquired);
    // As above; then the takeover lock made (5), the lock looked at again (2), moved aside,
    // checked (2) and removed, the new lock made (5), and the takeover lock looked at (2) and
    // removed.
    EXPECT_EQ(counted.OperationsBeside(), 7 + 5 + 2 + 1 + 2 + 1 + 5 + 2 + 1);
}

// Runs on a slow share that take over one stale lock at once, again and again, each leaving its
// own lock stale behind as a run that dies does: a lock made while another run was judging the
// old one must never be moved aside, nor two runs let in at once.
TEST_F(LockFileTest, RunsTakingOverStaleLocksAtOnceNeverHoldItTogether)
{
    constexpr int kRuns = 6;
    constexpr int kTurns = 8;
    const std::string dead = LockFileText({ThisHost(), test::EndedProcess(), "dead"}, 0);
    dir.Write("PLDADD.LCK", dead);
    const auto run = [&](int which) {
        // Each operation takes its own time, as on a busy share.
        std::mt19937 random(static_cast<unsigned>(which));
        std::uniform_int_distribution<int> delay(0, 12);
        HostFileSystem host;
        LatencyFileSystem share(host, std::chrono::milliseconds(1), [&](LatencyFileSystem::Delay) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        });
        const std::filesystem::path inside = dir.Path() / "INSIDE";
        for (int turn = 0; turn < kTurns; ++turn) {
            LockFile lock(share, Path(), "run " + std::to_string(which));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (lock.TryAcquire({}) != LockFile::Result::Acquired) {
                if (std::chrono::steady_clock::now() > deadline)
                    return std::string("never got in");
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            const int marker = ::open(inside.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (marker < 0)
                return "two runs held the lock at once, at turn " + std::to_string(turn);
            ::close(marker);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::filesystem::remove(inside);
            // It dies holding the lock: a lock of a gone process takes the place of its own.
            const std::filesystem::path left = dir.Write("LEFT." + std::to_string(which), dead);
            std::filesystem::rename(left, Path());
        }
        return std::string("in and out ") + std::to_string(kTurns) + " times";
    };
    // Forked from this one thread, each run tells how it went in a file of its own.
    std::vector<pid_t> runs;
    for (int which = 0; which < kRuns; ++which) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(60); // a run that hangs dies
            dir.Write("OUTCOME." + std::to_string(which), run(which));
            ::_exit(0);
        }
        runs.push_back(child);
    }
    for (int which = 0; which < kRuns; ++which) {
        int status = 0;
        ::waitpid(runs[static_cast<size_t>(which)], &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << "run " << which << " died";
        const std::filesystem::path outcome = dir.Path() / ("OUTCOME." + std::to_string(which));
        EXPECT_EQ(std::filesystem::exists(outcome) ? dir.Read(outcome.filename().string()) : "nothing",
                  "in and out 8 times");
    }
}

TEST_F(LockFileTest, AFolderThatIsNotThereCannotBeLocked)
{
    LockFile lock(files, dir.Path() / "missing/PLDADD.LCK", "x");
    EXPECT_EQ(lock.TryAcquire({}), LockFile::Result::Unlockable);
    EXPECT_FALSE(lock.Acquired());
}

} // namespace
} // namespace pld
