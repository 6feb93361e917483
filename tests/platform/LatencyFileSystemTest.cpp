/*
 * Checks that a LatencyFileSystem charges one delay per round trip and still passes each call on.
 * The host file system sits behind a layer that can be made to fail and whose calls are counted,
 * and the layer under test gets a sleeper that only records the delays it is handed. Each test
 * compares the sum of recorded delays with kDelay times the expected number of round trips. The
 * tests cover single operations, failures, nested deferred sync scopes, operations reported from
 * beside the layer, a zero delay, and forks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/LatencyFileSystem.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

namespace pld {
namespace {

using Delay = LatencyFileSystem::Delay;
using Op = test::FaultyFileSystem::Op;

// Only multiples of this value are compared, so a recorded total of kDelay * n means exactly n
// waits.
constexpr Delay kDelay{20'000};

// A folder holding FILE.TXT and the folder SUB, the host behind a layer that can fail, and
// the delays asked for, recorded instead of waited.
class LatencyFileSystemTest : public testing::Test {
protected:
    LatencyFileSystemTest()
    {
        dir.Write("FILE.TXT", "bytes");
        dir.Write("SUB/INNER.TXT", "x");
    }

    // The sleeper captures this fixture, so any layer or fork built with it must not outlive the
    // fixture.
    LatencyFileSystem::Sleeper Recorder()
    {
        return [this](Delay delay) { waits.push_back(delay); };
    }
    // Adds up every recorded wait, giving zero when none was made; for example, four waits of
    // kDelay give kDelay * 4.
    Delay Waited() const
    {
        Delay total{};
        for (const Delay wait : waits)
            total += wait;
        return total;
    }

    test::TempDir dir;
    HostFileSystem host;
    test::FaultyFileSystem inner{host};
    std::vector<Delay> waits;
};

TEST_F(LatencyFileSystemTest, EachOperationWaitsItsDelaysOnceAndIsPassedOn)
{
    const std::filesystem::path root = dir.Path();
    const struct Case {
        const char* name;
        std::function<void(FileSystem&)> call;
        int delays;
        Op passedOn;
    } cases[] = {
        {"status", [&](FileSystem& f) { EXPECT_EQ(f.Status(root / "FILE.TXT")->size, 5u); }, 1, Op::Status},
        {"read", [&](FileSystem& f) { EXPECT_EQ(f.ReadFile(root / "FILE.TXT"), "bytes"); }, 1, Op::ReadFile},
        // Create, write, sync and rename, as a share takes them.
        {"replace", [&](FileSystem& f) { EXPECT_TRUE(f.ReplaceFile(root / "NEW.TXT", "new")); }, 4, Op::ReplaceFile},
        {"append", [&](FileSystem& f) { EXPECT_TRUE(f.AppendToFile(root / "FILE.TXT", "+")); }, 1, Op::AppendToFile},
        {"remove", [&](FileSystem& f) { EXPECT_TRUE(f.RemoveFile(root / "NEW.TXT")); }, 1, Op::RemoveFile},
        {"create folder", [&](FileSystem& f) { EXPECT_TRUE(f.CreateDirectory(root / "MADE")); }, 1,
         Op::CreateDirectory},
        {"list", [&](FileSystem& f) { EXPECT_EQ(f.ListDirectory(root / "SUB")->size(), 1u); }, 1, Op::ListDirectory},
        // Found as spelled: the status call alone.
        {"find as spelled", [&](FileSystem& f) { EXPECT_EQ(f.FindEntry(root, "FILE.TXT"), "FILE.TXT"); }, 1,
         Op::FindEntry},
        // Spelled otherwise or missing: the status call, then the folder's listing.
        {"find in another case", [&](FileSystem& f) { EXPECT_EQ(f.FindEntry(root, "file.txt"), "FILE.TXT"); }, 2,
         Op::FindEntry},
        {"find a missing name", [&](FileSystem& f) { EXPECT_FALSE(f.FindEntry(root, "NONE.TXT")); }, 2, Op::FindEntry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the waits and the counts, and building a new layer for each case, keeps the
        // delays and calls of earlier cases out of this one's totals.
        waits.clear();
        inner.ResetCounts();
        LatencyFileSystem slowed(inner, kDelay, Recorder());
        c.call(slowed);
        // For example, "replace" expects 4 * 20'000 in Delay units, one per step of the share's
        // create, write, sync and rename.
        EXPECT_EQ(Waited(), kDelay * c.delays);
        EXPECT_EQ(inner.Calls(c.passedOn), 1);
    }
}

TEST_F(LatencyFileSystemTest, AFailedOperationCostsItsDelaysAndFailsAsItsInnerOne)
{
    LatencyFileSystem slowed(inner, kDelay, Recorder());
    inner.FailNext(Op::ReplaceFile);
    EXPECT_FALSE(slowed.ReplaceFile(dir.Path() / "FILE.TXT", "other"));
    EXPECT_EQ(dir.Read("FILE.TXT"), "bytes");
    inner.FailNext(Op::ReadFile);
    EXPECT_FALSE(slowed.ReadFile(dir.Path() / "FILE.TXT"));
    // The failed replace still costs its four waits and the failed read its one, so 5 in all.
    EXPECT_EQ(Waited(), kDelay * 5);
}

TEST_F(LatencyFileSystemTest, OnlyTheEndOfTheOutermostDeferredSyncScopeSyncs)
{
    LatencyFileSystem slowed(inner, kDelay, Recorder());
    {
        DeferredSync outer(slowed);
        {
            DeferredSync nested(slowed);
        }
        // The end of the nested scope must not wait, since only the outermost end actually syncs.
        EXPECT_EQ(Waited(), Delay::zero());
        EXPECT_EQ(inner.Calls(Op::Sync), 1); // the nested end is passed on too
    }
    // Ending the outer scope costs one delay and passes one more Sync on, for two inner Sync calls
    // in all.
    EXPECT_EQ(Waited(), kDelay);
    EXPECT_EQ(inner.Calls(Op::Sync), 2);
}

TEST_F(LatencyFileSystemTest, OperationsMadeBesideItAreChargedAndPassedOn)
{
    LatencyFileSystem slowed(inner, kDelay, Recorder());
    // Operations that the caller made directly on the host are charged here one delay each, and
    // their count reaches the inner layer.
    slowed.NoteOperationsBeside(3);
    EXPECT_EQ(Waited(), kDelay * 3);
    EXPECT_EQ(inner.OperationsBeside(), 3);
}

TEST_F(LatencyFileSystemTest, NoDelayNeverWaits)
{
    LatencyFileSystem direct(inner, Delay::zero(), Recorder());
    EXPECT_EQ(direct.ReadFile(dir.Path() / "FILE.TXT"), "bytes");
    EXPECT_TRUE(direct.ReplaceFile(dir.Path() / "NEW.TXT", "new"));
    direct.NoteOperationsBeside(2);
    // With a zero delay the sleeper is never called at all, rather than being called with zero.
    EXPECT_TRUE(waits.empty());
}

TEST_F(LatencyFileSystemTest, AForkWaitsTheSameDelayOverAForkOfItsInnerFileSystem)
{
    // This layer wraps the host directly, since the fork must be able to fork its inner file
    // system.
    LatencyFileSystem slowed(host, kDelay, Recorder());
    const std::unique_ptr<FileSystem> fork = slowed.Fork();
    ASSERT_TRUE(fork);
    const auto* forked = dynamic_cast<LatencyFileSystem*>(fork.get());
    ASSERT_NE(forked, nullptr);
    EXPECT_EQ(forked->DelayPerOperation(), kDelay);
    EXPECT_EQ(fork->ReadFile(dir.Path() / "FILE.TXT"), "bytes");
    EXPECT_TRUE(fork->ReplaceFile(dir.Path() / "NEW.TXT", "new"));
    // The fork shares the recorder, so its read (1) and replace (4) land in the same vector: 5.
    EXPECT_EQ(Waited(), kDelay * 5);
    // And a fork of the fork, which owns its inner file system, too.
    const std::unique_ptr<FileSystem> second = fork->Fork();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->Status(dir.Path() / "FILE.TXT"));
    // The second fork's status adds one more wait, making 6.
    EXPECT_EQ(Waited(), kDelay * 6);
}

TEST_F(LatencyFileSystemTest, NoForkOverAFileSystemThatCannotFork)
{
    // A file system bound to its thread, as a platform's may be.
    class Unforkable : public HostFileSystem {
    public:
        // A null fork from the inner file system must make the layer's own Fork return null as
        // well.
        std::unique_ptr<FileSystem> Fork() override { return nullptr; }
    } unforkable;
    LatencyFileSystem slowed(unforkable, kDelay, Recorder());
    EXPECT_EQ(slowed.Fork(), nullptr);
}

} // namespace
} // namespace pld
