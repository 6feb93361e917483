/*
 * Tests the Linux host file system on what only Unix has. It checks the mode a replacement gets
 * and that symbolic links, FIFOs, devices and folders under a name are neither written through nor
 * waited on. It checks that a link slipped in while a new file is written stops the replacement,
 * and that owner, group and set-group-id mode survive a replacement as far as the caller may keep
 * them. Cases that could block run in a child process with a time limit. Cases needing another
 * user are skipped unless the tests run as root.
 */
#include "platform/FileSystem.h"

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/Unix/FileOwnership.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// What the host file system does with what Linux alone has: mode bits, owners, symbolic links
// and FIFOs.
namespace pld {
namespace {

namespace fs = std::filesystem;
using test::Ownership;
using test::OwnershipOf;
using test::SetOwnership;
using test::SortedNames;
using ::testing::ElementsAre;

// umask can only be read by setting it, so the old mask that the first call returns is put
// straight back.
mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Passes the result of WriteAll through, so a failed write makes the writer callback report
// failure to the operation that called it.
bool WriteText(int file, std::string_view text)
{
    return WriteAll(file, text);
}

TEST(HostFileSystemTest, AReplacementHasTheModeOfTheFileItReplacesOrOfANewFile)
{
    // Every pairing of a deferred sync scope with an existing or new file runs, four runs in all,
    // each in a fresh folder.
    for (const bool deferred : {false, true}) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "deferred " << deferred << ", existing " << existing);
            test::TempDir dir;
            HostFileSystem files;
            if (existing) {
                dir.Write("F.INI", "old");
                ::chmod((dir.Path() / "F.INI").c_str(), 0640);
            }
            std::optional<DeferredSync> scope;
            if (deferred)
                scope.emplace(files);
            EXPECT_TRUE(files.ReplaceFile(dir.Path() / "F.INI", "new"));
            if (scope) {
                // The deferred scope is ended before the mode is looked at, and its End must
                // report success as well.
                EXPECT_TRUE(scope->End());
            }
            // status starts zeroed, so a failed stat leaves a mode of 0 and fails the check below
            // instead of reading undefined bits.
            struct stat status {};
            ::stat((dir.Path() / "F.INI").c_str(), &status);
            // A replacement keeps the old file's 0640, while a new file gets 0666 less the umask:
            // under a umask of 022 that is 0644.
            EXPECT_EQ(status.st_mode & 0777, existing ? 0640u : 0666u & ~CurrentUmask());
        }
    }
}

// Names that the file system never writes through nor waits on, beside a folder OUTSIDE that
// holds SECRET: what each operation does to the name SERVER/FILE.INI.
TEST(HostFileSystemTest, LinksAndNamesOfNoRegularFileAreLeftAsTheyAre)
{
    // Each case lays down an entry under the name; the expected text holds one word per operation,
    // with - where the operation refused.
    struct Case {
        const char* what;
        std::function<void(const fs::path& name, const fs::path& outside)> make;
        const char* expected; // replace, writer called, append, read whole, read in pieces
    };
    const Case cases[] = {
        {"a link to a file elsewhere", [](const fs::path& name, const fs::path& outside) {
             // The link's target exists, so both reads follow it and see SECRET's text, while
             // replace and append must leave the link and SECRET as they are.
             fs::create_symlink(outside / "SECRET", name);
         }, "- - - read secret pieces secret"},
        {"a link leading nowhere", [](const fs::path& name, const fs::path& outside) {
             // The target NEW does not exist, and nothing may create it through the link, which
             // the check that OUTSIDE holds only SECRET proves.
             fs::create_symlink(outside / "NEW", name);
         }, "- - - - -"},
        {"a FIFO", [](const fs::path& name, const fs::path&) { ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0); },
         "- - - - -"},
        {"a link to an endless device", [](const fs::path& name, const fs::path&) {
             // /dev/zero never ends, so a read that followed this link would never finish; every
             // operation must refuse it.
             fs::create_symlink("/dev/zero", name);
         }, "- - - - -"},
        {"a folder", [](const fs::path& name, const fs::path&) { fs::create_directory(name); }, "- - - - -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        dir.Write("OUTSIDE/SECRET", "secret");
        fs::create_directory(dir.Path() / "SERVER");
        const fs::path name = dir.Path() / "SERVER" / "FILE.INI";
        c.make(name, dir.Path() / "OUTSIDE");
        // The kind of entry is taken before the operations, without following links, so it can be
        // checked as unchanged afterwards.
        const fs::file_type type = fs::symlink_status(name).type();
        // In a child, so that a call that waits on the FIFO fails the test instead of hanging it.
        const std::optional<std::string> done = test::RunInChild([&] {
            HostFileSystem files;
            bool writerCalled = false;
            // writerCalled records whether ReplaceFileWith ever handed the callback a descriptor;
            // it becomes the second word of the result.
            std::string result = files.ReplaceFileWith(name, [&](int file) {
                writerCalled = true;
                return WriteText(file, "new");
            }) ? "replaced" : "-";
            result += writerCalled ? " written" : " -";
            result += files.AppendToFile(name, "more") ? " appended" : " -";
            const std::optional<std::string> read = files.ReadFile(name);
            result += read ? " read " + *read : " -";
            std::string pieces;
            // Pieces of at most 4 bytes are joined back together, and they enter the result only
            // when the chunked read returns true.
            const bool whole = files.ReadFileInChunks(name, 4, [&](std::string_view piece) {
                pieces += piece;
                return true;
            });
            return result + (whole ? " pieces " + pieces : " -");
        }, {.timeLimit = std::chrono::seconds(20)});
        EXPECT_EQ(done, c.expected);
        // Afterwards the entry must be of the same kind, OUTSIDE must hold only the untouched
        // SECRET, and SERVER must hold only FILE.INI, so no temporary file is left behind.
        EXPECT_EQ(fs::symlink_status(name).type(), type);
        EXPECT_THAT(SortedNames(dir.Path() / "OUTSIDE"), ElementsAre("SECRET"));
        EXPECT_EQ(dir.Read("OUTSIDE/SECRET"), "secret");
        EXPECT_THAT(SortedNames(dir.Path() / "SERVER"), ElementsAre("FILE.INI"));
    }
}

TEST(HostFileSystemTest, ALinkThatTakesTheNameWhileTheNewFileIsWrittenIsNotReplaced)
{
    test::TempDir dir;
    dir.Write("OUTSIDE/SECRET", "secret");
    fs::create_directory(dir.Path() / "SERVER");
    const fs::path target = dir.Path() / "SERVER" / "NEW.LIC";
    HostFileSystem files;
    // The writer plants a link to SECRET under the target name after the new file is opened but
    // before it is put in place, so ReplaceFileWith must fail.
    EXPECT_FALSE(files.ReplaceFileWith(target, [&](int file) {
        fs::create_symlink(dir.Path() / "OUTSIDE" / "SECRET", target);
        return WriteText(file, "ours");
    }));
    // The planted link stays, SECRET keeps its text, and SERVER holds no temporary file.
    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_EQ(dir.Read("OUTSIDE/SECRET"), "secret");
    EXPECT_THAT(SortedNames(dir.Path() / "SERVER"), ElementsAre("NEW.LIC"));
}

TEST(HostFileSystemTest, AReplacedFileKeepsItsOwnerGroupAndMode)
{
    if (!test::RunningAsRoot())
        GTEST_SKIP() << "only root can lay down a file of another user";
    // Another user's file with its set-group-id bit, which a change of owner clears.
    const Ownership theirs{test::kUnprivilegedUser, test::kUnprivilegedGroup, 02640};
    // Both sync modes must keep the ownership; each run starts from a fresh folder and file.
    for (const bool deferred : {false, true}) {
        SCOPED_TRACE(deferred ? "deferred sync" : "synced");
        test::TempDir dir;
        const fs::path file = dir.Write("PLDAPPS.INI", "old");
        SetOwnership(file, theirs);
        HostFileSystem files;
        std::optional<DeferredSync> scope;
        if (deferred)
            scope.emplace(files);
        // Open to no more users than the old file while the new one is written.
        std::optional<Ownership> whileWritten;
        EXPECT_TRUE(files.ReplaceFileWith(file, [&](int handle) {
            struct stat status {};
            ::fstat(handle, &status);
            // Masking with 07777 keeps the set-group-id bit in the comparison and drops the
            // file-type bits.
            whileWritten = Ownership{status.st_uid, status.st_gid, status.st_mode & 07777};
            return WriteText(handle, "new");
        }));
        // The new file had the old owner, group and mode while it was being written, not only once
        // it was in place.
        EXPECT_EQ(whileWritten, theirs);
        EXPECT_EQ(dir.Read("PLDAPPS.INI"), "new");
        EXPECT_EQ(OwnershipOf(file), theirs);
    }
}

TEST(HostFileSystemTest, AnOrdinaryUserReplacesOnlyFilesItMayWriteAndKeepsWhatItMayOfThem)
{
    if (!test::RunningAsRoot())
        GTEST_SKIP() << "only root can lay down files of other users and become an ordinary one";
    const uid_t user = test::kUnprivilegedUser;
    const gid_t group = test::kUnprivilegedGroup;
    struct Case {
        const char* name;
        Ownership before;
        bool replaced;
        Ownership after; // what an ordinary user can keep: the group only where it is one of its own
    };
    // ROOT.INI and the read-only OWN.INI are not writable by the user, so they stay. SHARED.INI is
    // writable through its group and OPEN.INI by everyone, so both are replaced and pass to the
    // user.
    const Case cases[] = {
        {"ROOT.INI", {0, 0, 0644}, false, {0, 0, 0644}},
        {"OWN.INI", {user, group, 0444}, false, {user, group, 0444}}, // read-only, though the user's own
        {"SHARED.INI", {0, group, 0664}, true, {user, group, 0664}},
        {"OPEN.INI", {0, 0, 0666}, true, {user, group, 0666}},
    };
    test::TempDir dir;
    // The folder lets everyone take a name in it, as a server's SYSTEM folder may.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    for (const Case& c : cases)
        SetOwnership(dir.Write(c.name, "old"), c.before);

    // The child runs as the ordinary user, tries each case in order and then an append to root's
    // file, writing one digit per attempt.
    const std::optional<std::string> done = test::RunInChild([&] {
        HostFileSystem files;
        std::string result;
        for (const Case& c : cases)
            result += files.ReplaceFile(dir.Path() / c.name, "new") ? "1" : "0";
        result += files.AppendToFile(dir.Path() / "ROOT.INI", "more") ? "1" : "0";
        return result;
    }, {.unprivileged = true});
    // 00110: the two files the user may not write are refused, the two it may write are replaced,
    // and the append to ROOT.INI is refused.
    EXPECT_EQ(done, "00110");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dir.Read(c.name), c.replaced ? "new" : "old");
        EXPECT_EQ(OwnershipOf(dir.Path() / c.name), c.after);
    }
    // The folder is writable by everyone, and it must still hold only the four original names,
    // with no temporary file left.
    EXPECT_THAT(SortedNames(dir.Path()), ElementsAre("OPEN.INI", "OWN.INI", "ROOT.INI", "SHARED.INI"));
}

} // namespace
} // namespace pld
