/*
 * Checks the names given to temporary and set-aside files, which carry their writer's host and
 * process id, and that WriterOfTemporary reads the writer back only from names of exactly that
 * form. The cleanup test decides which temporaries to remove from whether their writer still runs
 * and, for other hosts, from their age. The last test checks that temporary folders get new names
 * and access for their owner only.
 */
#include "platform/TemporaryFiles.h"

#include "platform/FileSystem.h"
#include "platform/Machine.h"
#include "support/ChildProcess.h"
#include "support/System.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace pld {
namespace {

namespace fs = std::filesystem;
using test::EndedProcess;
using test::SortedNames;
using ::testing::ElementsAre;

TEST(TemporaryFilesTest, ANameTellsItsWriterAndNoOtherNameDoes)
{
    // A writer is a host name and a process id.
    const TemporaryWriter writer{"adm-7", 4711};
    // The form is the target, ".~", the host, the process id, a serial and ".tmp".
    EXPECT_EQ(TemporaryNameFor("PLDAPPS.INI", writer, 1), "PLDAPPS.INI.~adm-7.4711.1.tmp");
    EXPECT_EQ(WriterOfTemporary("PLDAPPS.INI.~adm-7.4711.1.tmp"), writer);
    // Whatever the target's own name holds: dots, a tilde of a short name, a host mark.
    EXPECT_EQ(WriterOfTemporary(TemporaryNameFor("PROGRA~1.LIC.~x.1.2.tmp", writer, 99)), writer);

    // The host must fit in a name and be read back, so it is at most 63 letters, digits and
    // hyphens.
    const TemporaryWriter self = ThisWriter();
    EXPECT_EQ(self.process, CurrentProcessId());
    EXPECT_FALSE(self.host.empty());
    EXPECT_LE(self.host.size(), 63u);
    EXPECT_TRUE(std::all_of(self.host.begin(), self.host.end(), [](char c) { return std::isalnum(c) || c == '-'; }))
        << self.host;
    // 4294967295 has ten digits.
    EXPECT_EQ(WriterOfTemporary(TemporaryNameFor("PLD.INI", self, 4294967295u)), std::nullopt)
        << "a serial beyond nine digits is no name of ours";
    EXPECT_EQ(WriterOfTemporary(TemporaryNameFor("PLD.INI", self, 12)), self);

    // A lock file set aside while it is taken over.
    EXPECT_EQ(SetAsideNameFor("PLDADD.LCK", writer), "PLDADD.LCK.adm-7.4711.stale");
    EXPECT_EQ(WriterOfTemporary("PLDADD.LCK.adm-7.4711.stale"), writer);
    EXPECT_EQ(WriterOfTemporary(SetAsideNameFor("PLDADD.LCK.TAKEOVER", self)), self);

    // Each name breaks the form once: a missing, empty or spaced host, a process id with a letter
    // or ten digits, an empty serial, upper-case suffixes, no tilde, text after the suffix, or no
    // name at all.
    for (const char* name : {"NOTES.tmp", "PLDADD.LCK.stale", "PLDADD.LCK.adm7.stale", ".adm7.4711.stale",
                             "PLDADD.LCK.adm 7.4711.stale", "PLDADD.LCK.adm7.47a1.stale", "PLDADD.LCK.adm7.4711.STALE", "PLDAPPS.INI.4711.1.tmp", ".~adm7.4711.1.tmp", "X.~adm7.4711.1.TMP",
                             "X.~adm 7.4711.1.tmp", "X.~adm7.47a1.1.tmp", "X.~adm7.4711..tmp", "X.~.4711.1.tmp",
                             "X.~adm7.4711.1.tmp.bak", "X.~adm7.1234567890.1.tmp", "X.adm7.4711.1.tmp", ""}) {
        EXPECT_EQ(WriterOfTemporary(name), std::nullopt) << name;
    }
}

TEST(TemporaryFilesTest, OnlyTemporariesWhoseWriterHasGoneAreRemoved)
{
    test::TempDir dir;
    const TemporaryWriter self = ThisWriter();
    // Same host and a process that has ended, so its files are stale at any age.
    const TemporaryWriter ended{self.host, EndedProcess()};
    // On another host the process cannot be checked, so only the file's age counts.
    const TemporaryWriter elsewhere{"elsewhere", self.process};
    // A child process kept running for the length of the test.
    const test::LiveProcess other;
    const TemporaryWriter running{self.host, other.Id()};
    // Each file is written, then dated back by its age.
    const auto write = [&](const std::string& name, std::chrono::hours age = {}) {
        const fs::path file = dir.Write(name, "part of a file");
        fs::last_write_time(file, fs::file_time_type::clock::now() - age);
    };
    write(TemporaryNameFor("PLDAPPS.INI", ended, 1));
    write(TemporaryNameFor("WORD.LIC", self, 2));               // this process is writing it
    write(TemporaryNameFor("WORD.QUE", running, 3));            // so is a process that runs
    // One hour past kForeignTemporaryAge, so it is removed; the next file is an hour short of it
    // and stays.
    write(TemporaryNameFor("CALC.LIC", elsewhere, 4), kForeignTemporaryAge + std::chrono::hours(1));
    write(TemporaryNameFor("CALC.QUE", elsewhere, 5), kForeignTemporaryAge - std::chrono::hours(1));
    // Names not of the form stay however old they are.
    write("NOTES.tmp", std::chrono::hours(1000));
    write("PLD.INI.4711.1.tmp", std::chrono::hours(1000));
    write(SetAsideNameFor("PLDADD.LCK", ended));
    write(SetAsideNameFor("PLDADD.LCK", self));
    // A folder with a temporary's name is left alone.
    fs::create_directory(dir.Path() / TemporaryNameFor("FOLDER", ended, 6));

    HostFileSystem files;
    // Three files go: the ended writer's temporary, the old file from elsewhere and the ended
    // writer's set-aside lock.
    EXPECT_EQ(RemoveStaleTemporaries(files, dir.Path()), 3);
    EXPECT_THAT(SortedNames(dir.Path()),
                ElementsAre(TemporaryNameFor("CALC.QUE", elsewhere, 5), TemporaryNameFor("FOLDER", ended, 6),
                            "NOTES.tmp", "PLD.INI.4711.1.tmp", SetAsideNameFor("PLDADD.LCK", self),
                            TemporaryNameFor("WORD.LIC", self, 2),
                            TemporaryNameFor("WORD.QUE", running, 3)));
    // A missing folder removes nothing and reports no error.
    EXPECT_EQ(RemoveStaleTemporaries(files, dir.Path() / "MISSING"), 0);
}

TEST(TemporaryFilesTest, TemporaryFoldersAreNewAndTheirMakersAlone)
{
    test::TempDir parent;
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        // The prefix has 9 characters and the name has 15, so 6 characters are added to each.
        const std::optional<fs::path> folder = MakeTemporaryFolder(parent.Path(), "pldadd-x-");
        ASSERT_TRUE(folder);
        EXPECT_TRUE(fs::is_directory(*folder));
        EXPECT_EQ(folder->parent_path(), parent.Path());
        const std::string name = folder->filename().string();
        EXPECT_TRUE(name.starts_with("pldadd-x-") && name.size() == 15) << name;
        // Windows folders have access rights instead, which the tests leave to the system.
        if (!test::OnWindows()) {
            // Only the owner may read, write or enter the folder.
            EXPECT_EQ(fs::status(*folder).permissions(), fs::perms::owner_all) << name;
        }
        names.push_back(name);
    }
    // All twenty calls made distinct folders, none reused.
    EXPECT_EQ(SortedNames(parent.Path()).size(), names.size());
    // A parent that does not exist gives no folder.
    EXPECT_EQ(MakeTemporaryFolder(parent.Path() / "MISSING", "pldadd-x-"), std::nullopt);
}

} // namespace
} // namespace pld
