// The files the real pldadd-cli reads and writes on a site the test lays down: what it does
// with links, FIFOs, endless devices, other users' files and the leftovers of killed runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "cli/CliRunner.h"
#include "support/SiteSnapshot.h"
#include "platform/FileSystem.h"
#include "platform/ProfileFiles.h"
#include "platform/TemporaryFiles.h"
#include "support/ChildProcess.h"
#include "support/Unix/FileOwnership.h"
#include "support/SiteBuilder.h"
#include "support/TempDir.h"

namespace pld {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::EndedProcess;
using test::Ownership;
using test::OwnershipOf;
using test::SetOwnership;
using test::SiteBuilder;
using test::SiteServer;
using ::testing::HasSubstr;
using ::testing::Not;

// A discovered line of an auto-discovery log for a program, and a log line reporting it.
std::string Discovered(std::string_view file, std::string_view product)
{
    return "C:\\APPS;" + std::string(file) + ";19970301;102400;(no title);(no class);" + std::string(product) +
           ";Acme Corp;1.0;0409";
}

std::string LogLines(const std::vector<std::string>& discovered)
{
    std::string text;
    for (const std::string& line : discovered)
        text += "19980304;09:15:00;JSMITH;WS042;1;" + line + "\r\n";
    return text;
}

// The name of the event log of a server of version 2.8 or later, for today and tomorrow: a
// run that starts just before midnight may write the next day's.
std::vector<std::string> EventLogNames()
{
    std::vector<std::string> names;
    const std::time_t now = std::time(nullptr);
    for (const std::time_t day : {now, now + 24 * 60 * 60}) {
        std::tm local{};
        ::localtime_r(&day, &local);
        char name[16];
        std::strftime(name, sizeof name, "%Y%m%d.LOG", &local);
        names.emplace_back(name);
    }
    return names;
}

using ServerFiles = std::vector<std::pair<std::string, std::string>>;

// The two ends of most runs here: the server SRC holding Editor and the server T holding
// Calc, each with these files besides.
void AddSourceAndTarget(SiteBuilder& on, ServerFiles sourceFiles = {}, ServerFiles targetFiles = {})
{
    SiteServer source;
    source.definitions = {{"Editor", "EDIT", {}, {}}};
    source.files = std::move(sourceFiles);
    on.AddServer("SRC", source);
    SiteServer target;
    target.definitions = {{"Calc", "CALC", {}, {}}};
    target.files = std::move(targetFiles);
    on.AddServer("T", target);
}

// Editor from SRC to T, with one licence.
const std::vector<std::string> kDistributeEditor = {"distribute", "--server", "F:\\SRC", "--to", "F:\\T",
                                                    "--licenses", "1"};

class FileSafetyEndToEndTest : public testing::Test {
protected:
    FileSafetyEndToEndTest() { site.AddHome("HOME"); }

    // The real pldadd-cli as RunCli runs it, from a child process that is killed with the
    // program when it has not ended within 20 seconds (a run that waits on a FIFO would never
    // end), and as an ordinary user when asked: then a copy of it that the user can reach, run
    // from the copy's folder. Status -1: it did not end by itself.
    CliRun Cli(const SiteBuilder& on, const std::vector<std::string>& args, bool unprivileged = false) const
    {
        std::optional<test::CliForAnyUser> copy;
        if (unprivileged)
            copy.emplace();
        const std::optional<std::string> status = test::RunInChild(
            [&] {
                const test::CliProcess process = copy ? test::StartCliProgram(copy->Program(), copy->Folder(), on,
                                                                              output, args)
                                                      : test::StartCli(on, output, args);
                return std::to_string(test::FinishCli(output, process).status);
            },
            {.timeLimit = std::chrono::seconds(20), .unprivileged = unprivileged});
        return {status ? std::stoi(*status) : -1, output.Read("run.out"), output.Read("run.err")};
    }
    CliRun Cli(const std::vector<std::string>& args, bool unprivileged = false) const
    {
        return Cli(site, args, unprivileged);
    }

    fs::path OnSite(std::string_view relative) const { return site.Root() / relative; }

    SiteBuilder site;
    test::TempDir output;
    // Files beyond the site, which no run may touch.
    test::TempDir outside;
};

TEST_F(FileSafetyEndToEndTest, AFirstRefreshKeepsHiddenProgramsAndThoseWhoseLogsWereCleanedUp)
{
    const std::string hidden = Discovered("HIDE.EXE", "Hidden Tool");
    const std::string cleanedUp = Discovered("OLD.EXE", "Old Tool");
    const std::string fresh = Discovered("NEW.EXE", "New Tool");
    SiteServer server;
    // The cache of an earlier run read A and B; A has been read and may not be read again,
    // the log that reported the old tool is gone, and B has grown since.
    server.files = {{"SYSTEM/AUTODISC.DAT", "B\r\n0;" + hidden + "\r\n1;" + cleanedUp + "\r\n"},
                    {"LOGS/A.DEF", LogLines({Discovered("GONE.EXE", "Uninstalled Tool")})},
                    {"LOGS/B.DEF", LogLines({hidden, fresh})}};
    site.AddServer("SRV", server);

    const CliRun run = Cli({"list", "--autodisc", "F:\\SRV", "--refresh"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Hidden Tool[HIDE.EXE]"));
    EXPECT_THAT(run.out, HasSubstr("Old Tool[OLD.EXE]"));
    EXPECT_THAT(run.out, HasSubstr("New Tool[NEW.EXE]"));
    EXPECT_THAT(run.out, Not(HasSubstr("Uninstalled Tool")));
    EXPECT_EQ(site.Read("SRV/SYSTEM/AUTODISC.DAT"), "B\r\n0;" + hidden + "\r\n1;" + cleanedUp + "\r\n1;" + fresh + "\r\n");
}

TEST_F(FileSafetyEndToEndTest, ADistributionRemovesWhatKilledRunsLeftAndNothingElse)
{
    AddSourceAndTarget(site);

    const TemporaryWriter self = ThisWriter();
    const TemporaryWriter killed{self.host, EndedProcess()};
    const TemporaryWriter running{self.host, self.process};
    const TemporaryWriter elsewhere{"elsewhere", 7};
    struct Leftover {
        std::string folder;
        std::string name;
        std::chrono::hours age;
        bool removed;
    };
    const Leftover leftovers[] = {
        {"T/SYSTEM", TemporaryNameFor("PLDAPPS.INI", killed, 1), {}, true},
        {"T", TemporaryNameFor("EDIT.LIC", killed, 2), {}, true},
        {"T", TemporaryNameFor("EDIT.QUE", elsewhere, 3), kForeignTemporaryAge + std::chrono::hours(1), true},
        {"T/SYSTEM", TemporaryNameFor("PLD.INI", running, 4), {}, false},
        {"T", TemporaryNameFor("CALC.LIC", elsewhere, 5), {}, false},
        {"T", "NOTES.tmp", std::chrono::hours(1000), false},
        {"T/LOGS", TemporaryNameFor("X.DEF", killed, 6), {}, false}, // only the folders a run replaces files in
        // Lock files set aside by takeovers cut short.
        {"T/SYSTEM", SetAsideNameFor("PLDADD.LCK", killed), {}, true},
        {"T/SYSTEM", SetAsideNameFor("PLDADD.LCK.TAKEOVER", killed), {}, true},
        {"T/SYSTEM", SetAsideNameFor("PLDADD.LCK", elsewhere), kForeignTemporaryAge + std::chrono::hours(1), true},
        {"T/SYSTEM", SetAsideNameFor("PLDADD.LCK", running), {}, false},
        {"T/SYSTEM", SetAsideNameFor("PLDADD.LCK", {"elsewhere", 8}), {}, false},
    };
    for (const Leftover& leftover : leftovers) {
        const fs::path file = site.Root() / leftover.folder / leftover.name;
        site.Write((fs::path(leftover.folder) / leftover.name).string(), "half a file");
        fs::last_write_time(file, fs::file_time_type::clock::now() - leftover.age);
    }

    const auto before = test::SiteSnapshot(site.Root());
    std::vector<std::string> dryRun = kDistributeEditor;
    dryRun.push_back("--dry-run");
    const CliRun plan = Cli(dryRun);
    EXPECT_EQ(plan.status, 0) << plan.err;
    EXPECT_EQ(test::SiteSnapshot(site.Root()), before) << "a dry run removes nothing either";

    const CliRun run = Cli(kDistributeEditor);
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    for (const Leftover& leftover : leftovers)
        EXPECT_EQ(fs::exists(site.Root() / leftover.folder / leftover.name), !leftover.removed) << leftover.name;
    EXPECT_THAT(site.Read("T/SYSTEM/PLDAPPS.INI"), HasSubstr("2=" + SiteBuilder::ProgramLine("Editor", "EDIT")));
}

TEST_F(FileSafetyEndToEndTest, ReplacedServerFilesKeepTheirOwnerGroupAndMode)
{
    if (!test::RunningAsRoot())
        GTEST_SKIP() << "only root can lay down files of another user";
    AddSourceAndTarget(site, {}, {{"EDIT.LIC", "left by hand"}});
    const Ownership theirs{test::kUnprivilegedUser, test::kUnprivilegedGroup, 0640};
    for (const char* file : {"T/SYSTEM/PLD.INI", "T/SYSTEM/PLDAPPS.INI", "T/EDIT.LIC"})
        SetOwnership(OnSite(file), theirs);

    const CliRun run = Cli(kDistributeEditor);
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_THAT(site.Read("T/SYSTEM/PLDAPPS.INI"), HasSubstr("2=" + SiteBuilder::ProgramLine("Editor", "EDIT")));
    EXPECT_THAT(site.Read("T/SYSTEM/PLD.INI"), HasSubstr("Applications=2"));
    EXPECT_EQ(site.Read("T/EDIT.LIC").substr(0, 2), std::string("\1\0", 2));
    for (const char* file : {"T/SYSTEM/PLD.INI", "T/SYSTEM/PLDAPPS.INI", "T/EDIT.LIC"})
        EXPECT_EQ(OwnershipOf(OnSite(file)), theirs) << file;
}

TEST_F(FileSafetyEndToEndTest, AnOrdinaryUserDoesNotReplaceAReadOnlyFileOfAnotherUser)
{
    if (!test::RunningAsRoot())
        GTEST_SKIP() << "only root can lay down files of other users and become an ordinary one";
    AddSourceAndTarget(site);
    // The user may enter the site and write in the server's folders and its PLD.INI, as on a
    // file server where only PLDAPPS.INI is read-only and another user's.
    for (const fs::path& folder : {site.Root(), output.Path()})
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    for (const char* folder : {"T", "T/SYSTEM", "T/LOGS"})
        ASSERT_EQ(::chmod(OnSite(folder).c_str(), 0777), 0);
    SetOwnership(OnSite("T/SYSTEM/PLD.INI"), {test::kUnprivilegedUser, test::kUnprivilegedGroup, 0644});
    const Ownership root{0, 0, 0644};
    SetOwnership(OnSite("T/SYSTEM/PLDAPPS.INI"), root);
    const std::string definitions = site.Read("T/SYSTEM/PLDAPPS.INI");

    const CliRun run = Cli(kDistributeEditor, true);
    EXPECT_EQ(run.status, 2) << run.err << run.out;
    EXPECT_THAT(run.out, HasSubstr("error: "));
    EXPECT_EQ(site.Read("T/SYSTEM/PLDAPPS.INI"), definitions);
    EXPECT_EQ(OwnershipOf(OnSite("T/SYSTEM/PLDAPPS.INI")), root);
}

TEST_F(FileSafetyEndToEndTest, NothingIsCreatedAppendedToOrReplacedThroughALink)
{
    SiteServer source;
    source.definitions = {{"Editor", "EDIT", {}, {}}, {"Calc", "CALC", {}, {}}};
    source.files = {{"LOGS/A.DEF", LogLines({Discovered("WRITE.EXE", "Acme Write")})}};
    site.AddServer("SRC", source);
    SiteServer target;
    target.version = "2.8";
    target.definitions = {{"Editor", "OLDED", {}, {}}};
    site.AddServer("T", target);
    for (const char* name : {"BACKUP", "LICENCE", "QUEUE", "EVENTS", "SESSIONS"})
        outside.Write(name, std::string("kept as it is: ") + name);
    // Each file the runs would create, append to or replace names something outside the site.
    std::vector<std::pair<std::string, fs::path>> links = {
        {"SRC/LOGS/X.DEF", outside.Path() / "CREATED.DEF"}, // a log whose target does not exist
        {"T/SYSTEM/OLDDEFS.BAK", outside.Path() / "BACKUP"},
        {"T/CALC.LIC", outside.Path() / "LICENCE"},
        {"T/CALC.QUE", outside.Path() / "QUEUE"},
        {"HOME/SYSTEM/SESSIONS.DAT", outside.Path() / "SESSIONS"},
        {"HOME/SYSTEM/SESSION.TXT", outside.Path() / "REPORT.TXT"},
    };
    for (const std::string& log : EventLogNames())
        links.emplace_back("T/LOGS/" + log, outside.Path() / "EVENTS");
    for (const auto& [name, to] : links)
        fs::create_symlink(to, OnSite(name));
    const auto untouched = test::SiteSnapshot(outside.Path());

    const CliRun list = Cli({"list", "--autodisc", "F:\\SRC", "--refresh"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_THAT(list.out, HasSubstr("Acme Write[WRITE.EXE]"));

    const auto beforeDryRun = test::SiteSnapshot(site.Root());
    const CliRun dryRun = Cli({"distribute", "--autodisc", "F:\\SRC", "--refresh", "--to", "F:\\T", "--dry-run"});
    EXPECT_EQ(dryRun.status, 0) << dryRun.err;
    EXPECT_EQ(test::SiteSnapshot(site.Root()), beforeDryRun) << "a dry run writes nothing anywhere";

    const CliRun run = Cli({"distribute", "--server", "F:\\SRC", "--to", "F:\\T", "--duplicate", "Backup-overwrite",
                            "--licenses", "2"});
    // Each linked file is reported, and nothing is lost: the definition whose old copy could not
    // be backed up leaves the server's own in place.
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Editor was not written to F:\\T: the definition it would replace could not be "
                                   "saved to SYSTEM\\OLDDEFS.BAK first"));
    EXPECT_THAT(run.out, HasSubstr("The licence or queue file of Calc on F:\\T could not be written"));
    EXPECT_THAT(run.out, HasSubstr("No event record could be written to the event log of F:\\T"));
    EXPECT_THAT(run.err, HasSubstr("the session could not be logged in SYSTEM\\SESSIONS.DAT"));
    EXPECT_THAT(run.err, HasSubstr("the report SYSTEM\\SESSION.TXT of F:\\HOME could not be written"));
    const std::string targetIni = site.Read("T/SYSTEM/PLD.INI");
    EXPECT_THAT(targetIni, HasSubstr("Application1=" + SiteBuilder::ProgramLine("Editor", "OLDED")));
    EXPECT_THAT(targetIni, HasSubstr("Application2=" + SiteBuilder::ProgramLine("Calc", "CALC")));
    EXPECT_EQ(test::SiteSnapshot(outside.Path()), untouched);
    for (const auto& [name, to] : links) {
        EXPECT_TRUE(fs::is_symlink(OnSite(name))) << name;
        EXPECT_EQ(fs::read_symlink(OnSite(name)), to) << name;
    }
}

// What lies where a server file is expected, instead of the file.
enum class Impostor { Fifo, EndlessDevice, Oversized };

TEST_F(FileSafetyEndToEndTest, NoFifoOrDeviceWhereAServerFileIsExpectedHoldsARunUpOrFillsTheMemory)
{
    struct Case {
        const char* what;
        std::string file;
        Impostor impostor;
        std::vector<std::string> args;
        int status;
        std::string expected;      // in the output or the messages
    };
    const std::vector<std::string>& distribute = kDistributeEditor;
    const std::vector<std::string> refresh = {"list", "--autodisc", "F:\\SRC", "--refresh"};
    const std::string versionRefused = "error: Cannot process version  Pellucidor servers.";
    const std::string noTable = "Could not open the pre-defined database.";
    // A source that cannot be read is said to be so, not shown as one without definitions.
    const std::vector<std::string> listSource = {"list", "--server", "F:\\SRC"};
    const std::string sourceApps = "pldadd-cli: Cannot read F:\\SRC\\SYSTEM\\PLDAPPS.INI (no permission, or it is not a file)";
    const Case cases[] = {
        {"PLD.INI as a FIFO", "T/SYSTEM/PLD.INI", Impostor::Fifo, distribute, 2, versionRefused},
        {"PLD.INI as an endless device", "T/SYSTEM/PLD.INI", Impostor::EndlessDevice, distribute, 2, versionRefused},
        {"PLD.INI beyond its size limit", "T/SYSTEM/PLD.INI", Impostor::Oversized, distribute, 2, versionRefused},
        {"PLDAPPS.INI as a FIFO", "T/SYSTEM/PLDAPPS.INI", Impostor::Fifo, distribute, 2,
         "error: Cannot read F:\\T\\SYSTEM\\PLDAPPS.INI (no permission, or it is not a file)"},
        {"the source's PLDAPPS.INI as a FIFO, listed", "SRC/SYSTEM/PLDAPPS.INI", Impostor::Fifo, listSource, 1,
         sourceApps},
        {"the source's PLDAPPS.INI beyond its size limit, listed", "SRC/SYSTEM/PLDAPPS.INI", Impostor::Oversized,
         listSource, 1, sourceApps},
        {"the source's PLD.INI beyond its size limit, listed", "SRC/SYSTEM/PLD.INI", Impostor::Oversized, listSource,
         1, "pldadd-cli: Cannot read F:\\SRC\\SYSTEM\\PLD.INI (no permission, or it is not a file)"},
        {"the source's PLDAPPS.INI as a FIFO, distributed", "SRC/SYSTEM/PLDAPPS.INI", Impostor::Fifo, distribute, 1,
         sourceApps},
        {"a licence file as a FIFO", "T/EDIT.LIC", Impostor::Fifo, distribute, 2,
         "The licence or queue file of Editor on F:\\T could not be written"},
        {"a log as a FIFO", "SRC/LOGS/B.DEF", Impostor::Fifo, refresh, 0, "Acme Write[WRITE.EXE]"},
        {"a log as an endless device", "SRC/LOGS/B.DEF", Impostor::EndlessDevice, refresh, 0, "Acme Write[WRITE.EXE]"},
        {"a log beyond the size limit", "SRC/LOGS/B.DEF", Impostor::Oversized, refresh, 0, "Acme Write[WRITE.EXE]"},
        {"AUTODISC.DAT as a FIFO", "SRC/SYSTEM/AUTODISC.DAT", Impostor::Fifo, refresh, 0, "Acme Write[WRITE.EXE]"},
        {"PRODLIST.DBF as a FIFO", "SRC/SYSTEM/PRODLIST.DBF", Impostor::Fifo, {"list", "--predefined", "F:\\SRC"}, 1,
         noTable},
        {"PRODLIST.DBF as an endless device", "SRC/SYSTEM/PRODLIST.DBF", Impostor::EndlessDevice,
         {"list", "--predefined", "F:\\SRC"}, 1, noTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SiteBuilder place;
        place.AddHome("HOME");
        AddSourceAndTarget(place, {{"LOGS/A.DEF", LogLines({Discovered("WRITE.EXE", "Acme Write")})}});
        const fs::path file = place.Root() / c.file;
        fs::remove(file);
        switch (c.impostor) {
        case Impostor::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0); break;
        case Impostor::EndlessDevice: fs::create_symlink("/dev/zero", file); break;
        case Impostor::Oversized:
            place.Write(c.file, "[Pellucidor]\r\nVersion=2.9\r\n");
            // Sparse: no room on the disk, but all of it in memory if it were read.
            fs::resize_file(file, (c.file.ends_with(".INI") ? ProfileFiles::kMostFileBytes : kMostFileBytes) + 1);
            break;
        }
        const fs::file_type type = fs::symlink_status(file).type();

        const CliRun run = Cli(place, c.args);
        EXPECT_NE(run.status, -1) << "the run did not end";
        EXPECT_EQ(run.status, c.status) << run.err << run.out;
        EXPECT_THAT(run.out + run.err, HasSubstr(c.expected));
        EXPECT_EQ(fs::symlink_status(file).type(), type) << "left as it was";
    }
}

} // namespace
} // namespace pld
