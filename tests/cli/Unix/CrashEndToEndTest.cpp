// The real pldadd-cli killed with SIGKILL in the middle of a distribution to servers of every
// layout worked on at once: at each system call that makes a write visible or durable, and at
// random moments. What each kill leaves must be whole, and a rerun must finish the job.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/CliRunner.h"
#include "PLDADM32.h"
#include "model/DefinitionsLayout.h"
#include "platform/Profile.h"
#include "platform/TemporaryFiles.h"
#include "support/SiteBuilder.h"
#include "support/SiteLicenses.h"
#include "support/SiteSnapshot.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::SiteBuilder;
using test::SiteServer;

// Three servers of each layout: definitions in PLD.INI under "ApplicationN" (2.7), under
// "N" (2.8), and in PLDAPPS.INI (2.9).
const std::pair<const char*, const char*> kTargets[] = {
    {"NA", "2.7"}, {"NB", "2.7"}, {"NC", "2.7"}, {"SA", "2.8"}, {"SB", "2.8"},
    {"SC", "2.8"}, {"EA", "2.9"}, {"EB", "2.9"}, {"EC", "2.9"},
};

// The home installation keeps the report of an earlier session. The source SRC holds a program, a suite of it and another, a global program and a local
// one that the run makes global, drawing its identifier from the source's counter; and a
// licence file. Each target holds a definition of its own and one of the source's, under a
// preference that keeps it, backs it up or overwrites it; some hold a licence file that no
// definition names, which the run replaces.
void LaySite(SiteBuilder& site)
{
    SiteServer home;
    home.files = {{"SYSTEM/SESSION.TXT", "PLDADD session processed 2026/12/01 at 09:00:00\r\n"}};
    site.AddHome("HOME", home);
    SiteServer source;
    source.location = "Source;S1";
    source.enterpriseApps = "41";
    source.definitions = {{"Editor", "EDIT", {}, "Source (F:\\SRC) - 00001"},
                          {"Calc", "CALC", {}, {}},
                          {"Office", "OFFICE", {"CALC", "EDIT"}, "Source (F:\\SRC) - 00003"},
                          {"Viewer", "VIEW", {}, "Source (F:\\SRC) - 00004"}};
    source.files = {{"EDIT.LIC", test::OneLicenseFile("Site licence 42")}};
    site.AddServer("SRC", source);
    int n = 0;
    for (const auto& [name, version] : kTargets) {
        SiteServer target;
        target.version = version;
        target.location = std::string(name) + ";" + name;
        target.definitions = {{"Local " + std::string(name), "LOC" + std::string(name), {}, {}}};
        switch (n++ % 3) {
        case 0:
            target.definitions.push_back({"Calc", "CALC", {}, {}});
            target.files = {{"VIEW.LIC", test::OneLicenseFile("Old licence")}};
            break;
        case 1:
            target.duplicateLocal = "Backup-overwrite";
            target.definitions.push_back({"Calc", "CALC", {}, {}});
            break;
        default: target.definitions.push_back({"Viewer", "VIEW", {}, "Source (F:\\SRC) - 00004"}); break;
        }
        site.AddServer(name, target);
    }
}

std::vector<std::string> Command(int jobs)
{
    std::vector<std::string> args = {"distribute", "--server", "F:\\SRC", "--licenses", "2"};
    for (const auto& [name, version] : kTargets)
        args.insert(args.end(), {"--to", "F:\\" + std::string(name)});
    if (jobs != 0)
        args.insert(args.end(), {"--jobs", std::to_string(jobs)});
    return args;
}

// What a rerun legitimately makes otherwise than an uninterrupted run, made one word: the codes
// made unique (a definition the killed run wrote is replaced by the rerun and its code moves
// against itself, EDIT to EDIT1, and the move carries over to the servers after it), and the
// serial of the identifier drawn (a kill after the source's counter was saved and before the
// identifier was leaves that serial unused).
std::string WithoutMovedCodes(const std::string& text)
{
    static const std::regex code("(EDIT|CALC|OFFICE|VIEW)[0-9]+");
    static const std::regex serial("(S1 \\(F:\\\\SRC\\) - |EnterpriseApps=)[0-9]+");
    return std::regex_replace(std::regex_replace(text, code, "$1"), serial, "$1<serial>");
}

// The environment of a run under the killing library: killed at call `at` of `kinds` on paths
// holding `path` (never at 0), its calls tallied in `tally` when given.
std::vector<std::string> KillEnvironment(const std::string& kinds, int at, const std::string& path = {},
                                         const std::string& tally = {})
{
    std::vector<std::string> variables = {"LD_PRELOAD=" + test::PreloadList(PLDADD_KILL_AT_CALL_LIBRARY),
                                          "PLDADD_KILL_NO_SYNC=1",
                                          "PLDADD_KILL_KINDS=" + kinds, "PLDADD_KILL_AT=" + std::to_string(at),
                                          "PLDADD_KILL_PATH=" + path};
    if (!tally.empty())
        variables.push_back("PLDADD_KILL_TALLY=" + tally);
    return variables;
}

constexpr std::string_view kLockName = "PLDADD.LCK";
// Licence and queue files are a header and records of this size.
constexpr size_t kSlot = PLDADM_LICENSE_SLOT_SIZE;

// Every regular file below a folder by its relative path, with its bytes.
using Files = std::map<std::string, std::string>;

Files ReadFiles(const fs::path& root)
{
    Files files = test::SiteContents(root);
    std::erase_if(files, [](const auto& entry) { return entry.first.ends_with("/"); });
    return files;
}

std::string UpperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// What a file of a site is, for what a kill may leave of it.
enum class FileKind {
    Ini,       // replaced whole
    Appended,  // a log, OLDDEFS.BAK or SESSIONS.DAT: added to at its end
    Report,    // SESSION.TXT: replaced whole, naming the run's date and time
    Leftover,  // a temporary, a lock or a lock moved aside: never outlives the next run
    Whole,     // licence and queue files: replaced whole
};

FileKind KindOf(const std::string& relative)
{
    const std::string name = fs::path(relative).filename().string();
    const std::string upper = UpperCase(name);
    if (WriterOfTemporary(name) || upper == "PLDADD.LCK" || upper.ends_with(".STALE"))
        return FileKind::Leftover;
    if (upper.ends_with(".INI"))
        return FileKind::Ini;
    if (upper == "SESSION.TXT")
        return FileKind::Report;
    if (upper.ends_with(".LOG") || upper == "OLDDEFS.BAK" || upper == "SESSIONS.DAT")
        return FileKind::Appended;
    return FileKind::Whole;
}

// The run's date and time in the session files made one word, as two runs write them.
std::string WithoutRunTime(const std::string& text)
{
    static const std::regex date("[0-9]{4}/[0-9]{2}/[0-9]{2}");
    static const std::regex time("[0-9]{2}:[0-9]{2}:[0-9]{2}");
    return std::regex_replace(std::regex_replace(text, date, "<date>"), time, "<time>");
}

// The definitions of a server as every reader takes them, with its Applications count.
struct ServerDefinitions {
    int applications = 0;
    int present = 0; // main lines from number 1 up to the first gap
};

ServerDefinitions DefinitionsOf(const SiteBuilder& site, const std::string& server)
{
    test::TestPlatform reader(site.Drives());
    const std::string serverIni = "F:\\" + server + "\\SYSTEM\\PLD.INI";
    ServerDefinitions definitions;
    definitions.applications = std::atoi(reader.Ini().GetString(serverIni, "Pellucidor", "Applications").c_str());
    const DefinitionsLayout layout(reader.Ini(), serverIni);
    while (definitions.present < 101 && !layout.ReadLine(definitions.present + 1).empty())
        ++definitions.present;
    return definitions;
}

// A file's bytes as a failure shows them: INI files and reports as text, others by size.
std::string Shown(const std::string& relative, const std::string& bytes)
{
    const FileKind kind = KindOf(relative);
    if (kind == FileKind::Ini || kind == FileKind::Report)
        return "\n" + bytes;
    return std::to_string(bytes.size()) + " bytes";
}

// One way to stop a run.
struct Kill {
    std::string what;                  // as the output shows it
    std::string kinds;                 // the calls counted
    std::string path;                  // only on paths holding this, when given
    int at = 0;                        // the call killed at
    std::chrono::microseconds after{}; // without a call: the moment after the start
};

// The site before any run, and after an uninterrupted run of the same command, with the calls
// of that run by kind.
struct Reference {
    int jobs = 0;
    Files before, after;
    std::map<std::string, int> calls;
    std::chrono::microseconds duration{};
};

class CrashEndToEndTest : public testing::Test {
protected:
    static Reference Uninterrupted(int jobs)
    {
        SiteBuilder site;
        LaySite(site);
        Reference reference{jobs, ReadFiles(site.Root()), {}, {}, {}};
        test::TempDir output;
        const std::string tally = output / "tally";
        const auto start = std::chrono::steady_clock::now();
        const CliRun run = test::RunCli(site, output, Command(jobs), KillEnvironment("", 0, "", tally));
        reference.duration =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_EQ(run.status, 0) << run.err << run.out;
        reference.after = ReadFiles(site.Root());
        std::istringstream lines(output.Read("tally"));
        for (std::string kind, rest; lines >> kind && std::getline(lines, rest);) {
            ++reference.calls[kind];
            if (rest.find(kLockName) != std::string::npos)
                ++reference.calls[kind + " " + std::string(kLockName)];
        }
        std::cout << "uninterrupted run, jobs " << (jobs ? std::to_string(jobs) : "default") << ": "
                  << reference.calls["rename"] << " renames, " << reference.calls["sync"] << " syncs, "
                  << reference.calls["link"] << " links, " << reference.calls["create"] << " creating opens, "
                  << reference.calls["unlink"] << " unlinks\n";
        return reference;
    }

    // Kills a run as `kill` says, checks what it left, reruns the command and checks that.
    void KillAndRerun(const Reference& reference, const Kill& kill)
    {
        SCOPED_TRACE(kill.what);
        const auto start = std::chrono::steady_clock::now();
        SiteBuilder site;
        LaySite(site);
        test::TempDir output;
        const test::CliProcess process =
            test::StartCli(site, output, Command(reference.jobs), KillEnvironment(kill.kinds, kill.at, kill.path),
                           "killed");
        if (kill.at == 0) {
            std::this_thread::sleep_for(kill.after);
            test::KillCli(process);
        }
        const CliRun killed = test::FinishCli(output, process);
        if (killed.status != -1) {
            EXPECT_EQ(killed.status, 0) << killed.err << killed.out;
            ++findings["ended before the kill"];
            return;
        }
        ++kills;
        const Files left = ReadFiles(site.Root());
        CheckKilled(site, reference, left);

        const CliRun rerun = test::RunCli(site, output, Command(reference.jobs), KillEnvironment("", 0), "rerun");
        EXPECT_EQ(rerun.status, 0) << rerun.err << rerun.out;
        CheckRerun(site, reference, left, ReadFiles(site.Root()));
        std::cout << "killed at " << kill.what << ", rerun exit " << rerun.status << " ("
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                         .count()
                  << " ms)\n";
    }

    // Every file as it was before the run or after it, appended files added to by whole
    // records, and no server whose count names definitions it lacks.
    void CheckKilled(const SiteBuilder& site, const Reference& reference, const Files& left)
    {
        std::set<std::string> found;
        for (const auto& [relative, bytes] : left) {
            const auto before = reference.before.find(relative);
            const auto after = reference.after.find(relative);
            const bool wasThere = before != reference.before.end();
            const bool isThereAfter = after != reference.after.end();
            switch (KindOf(relative)) {
            case FileKind::Leftover: found.insert("temporaries or locks left by the kill"); break;
            case FileKind::Ini:
            case FileKind::Whole:
                EXPECT_TRUE((wasThere && bytes == before->second) || (isThereAfter && bytes == after->second))
                    << relative << " is neither the file before the run nor after it: " << Shown(relative, bytes);
                if (wasThere && bytes != before->second)
                    found.insert("files replaced");
                if (!wasThere)
                    found.insert("files created");
                break;
            case FileKind::Report:
                EXPECT_TRUE((wasThere && bytes == before->second) ||
                            (isThereAfter && WithoutRunTime(bytes) == WithoutRunTime(after->second)))
                    << relative << " is neither the report before the run nor after it: " << Shown(relative, bytes);
                break;
            case FileKind::Appended: {
                const std::string old = wasThere ? before->second : std::string();
                EXPECT_TRUE(bytes.starts_with(old)) << relative << ": what was there is not kept";
                const std::string added = bytes.substr(std::min(old.size(), bytes.size()));
                const std::string addedAfter = isThereAfter ? after->second.substr(old.size()) : std::string();
                if (relative.ends_with(".LOG")) {
                    // A record is dated: only its size can be compared. The header comes first.
                    EXPECT_TRUE(added.size() == 0 || added.size() == addedAfter.size() ||
                                (!wasThere && added.size() == PLDADM_LOG_HEADER_SIZE))
                        << relative << ": " << added.size() << " bytes added, " << addedAfter.size()
                        << " by a whole run";
                } else {
                    EXPECT_TRUE(WithoutRunTime(addedAfter).starts_with(WithoutRunTime(added)))
                        << relative << ": not what a whole run adds, nor the start of it: " << added;
                }
                if (!added.empty())
                    found.insert("files appended to");
                break;
            }
            }
        }
        for (const auto& [relative, bytes] : reference.before)
            EXPECT_TRUE(left.contains(relative)) << relative << " was lost";
        for (const auto& [name, version] : kTargets) {
            const ServerDefinitions definitions = DefinitionsOf(site, name);
            EXPECT_LE(definitions.applications, definitions.present)
                << name << ": Applications names definitions that are not there";
            if (definitions.applications < definitions.present)
                found.insert("2.9 servers whose new definitions Applications did not count yet");
        }
        for (const std::string& finding : found)
            ++findings[finding];
    }

    // The servers as an uninterrupted run leaves them, what the killed run added to the logs
    // kept, and nothing left over.
    void CheckRerun(const SiteBuilder& site, const Reference& reference, const Files& left, const Files& now)
    {
        std::set<std::string> found;
        // The licence and queue files of an uninterrupted run, and of the rerun, by their names
        // as WithoutMovedCodes gives them: the rerun writes under moved codes, carrying over the
        // records of the file of the code before, which the killed run may have written.
        const auto names = [](const Files& files) {
            std::set<std::string> whole;
            for (const auto& [relative, bytes] : files) {
                if (KindOf(relative) == FileKind::Whole)
                    whole.insert(WithoutMovedCodes(relative));
            }
            return whole;
        };
        const std::set<std::string> licenses = names(reference.after);
        const std::set<std::string> rerunLicenses = names(now);
        for (const std::string& name : licenses)
            EXPECT_TRUE(rerunLicenses.contains(name)) << name << " is missing after the rerun";
        for (const auto& [relative, bytes] : now) {
            const auto after = reference.after.find(relative);
            const std::string expected = after != reference.after.end() ? after->second : std::string();
            switch (KindOf(relative)) {
            case FileKind::Leftover:
                // A lock only a server's writing takes (the source's counter) stays where the
                // rerun had no need of it, as the kill left it: a lock of a process of this
                // computer that is gone, which the next run that needs it takes over at once.
                if (fs::path(relative).filename() == kLockName && left.contains(relative) &&
                    left.at(relative) == bytes)
                    found.insert("a killed run's lock kept where the rerun took none");
                else
                    ADD_FAILURE() << relative << " is left over after the rerun";
                break;
            case FileKind::Ini:
                EXPECT_EQ(WithoutMovedCodes(bytes), WithoutMovedCodes(expected))
                    << relative << " is not what an uninterrupted run leaves";
                break;
            case FileKind::Whole:
                // Whole: a header and whole record slots. The file of a code that moved stays as
                // the killed run or the site had it.
                EXPECT_TRUE((licenses.contains(WithoutMovedCodes(relative)) && bytes.size() >= 2 * kSlot &&
                             bytes.size() % kSlot == 0) ||
                            (reference.before.contains(relative) && reference.before.at(relative) == bytes) ||
                            (left.contains(relative) && left.at(relative) == bytes))
                    << relative << " is not a file an uninterrupted run leaves: " << Shown(relative, bytes);
                break;
            case FileKind::Report:
                EXPECT_EQ(WithoutMovedCodes(WithoutRunTime(bytes)), WithoutMovedCodes(WithoutRunTime(expected)))
                    << relative;
                break;
            case FileKind::Appended: {
                // What the killed run added stays, and the rerun adds what a whole run does.
                const auto before = reference.before.find(relative);
                const std::string old = before != reference.before.end() ? before->second : std::string();
                const auto kept = left.find(relative);
                const std::string keptBytes = kept != left.end() ? kept->second : old;
                ASSERT_TRUE(bytes.starts_with(keptBytes)) << relative << ": what the killed run added is lost";
                if (relative.ends_with(".LOG")) {
                    const size_t record = expected.size() - std::max<size_t>(old.size(), PLDADM_LOG_HEADER_SIZE);
                    const size_t header = keptBytes.empty() ? PLDADM_LOG_HEADER_SIZE : 0;
                    EXPECT_EQ(bytes.size(), keptBytes.size() + header + record) << relative;
                } else {
                    // A definition the killed run replaced is global now, and the rerun replaces
                    // it without a backup.
                    const std::string added = WithoutMovedCodes(WithoutRunTime(bytes.substr(keptBytes.size())));
                    EXPECT_TRUE(added == WithoutMovedCodes(WithoutRunTime(expected.substr(old.size()))) ||
                                (added.empty() && relative.ends_with("OLDDEFS.BAK")))
                        << relative << ": the rerun added " << added;
                }
                break;
            }
            }
        }
        for (const auto& [relative, bytes] : reference.after) {
            if (KindOf(relative) != FileKind::Whole)
                EXPECT_TRUE(now.contains(relative)) << relative << " is missing after the rerun";
        }
        for (const auto& [name, version] : kTargets) {
            const ServerDefinitions definitions = DefinitionsOf(site, name);
            EXPECT_EQ(definitions.applications, definitions.present) << name << ": Applications after the rerun";
        }
        for (const std::string& finding : found)
            ++findings[finding];
    }

    // Kills at each call of `kinds` on paths holding `path`, or at `most` of them spread evenly.
    void KillAtEach(const Reference& reference, const std::string& kinds, int most, const std::string& path = {})
    {
        const std::string counted = kinds + (path.empty() ? "" : " " + path);
        const int count = reference.calls.contains(counted) ? reference.calls.at(counted) : 0;
        EXPECT_GT(count, 0) << "no " << counted << " to kill at";
        const int chosen = std::min(count, most);
        for (int k = 0; k < chosen; ++k) {
            const int at = 1 + static_cast<int>(static_cast<long long>(k) * count / chosen);
            KillAndRerun(reference, {counted + " " + std::to_string(at) + " of " + std::to_string(count), kinds, path,
                                     at, {}});
        }
    }

    void TearDown() override
    {
        std::cout << kills << " kills\n";
        for (const auto& [finding, count] : findings)
            std::cout << "  " << finding << ": after " << count << "\n";
    }

    int kills = 0;
    // What the kills left, by the number of kills that left it.
    std::map<std::string, int> findings;
};

TEST_F(CrashEndToEndTest, KilledAtEachRenameAndSyncOfAnOverlappedRunEveryServerIsWholeAndARerunFinishesIt)
{
    const Reference reference = Uninterrupted(0);
    KillAtEach(reference, "rename", 16);
    KillAtEach(reference, "sync", 16);
}

TEST_F(CrashEndToEndTest, KilledAtRenamesAndSyncsOfARunOfOneServerAtATimeEveryServerIsWholeAndARerunFinishesIt)
{
    const Reference reference = Uninterrupted(1);
    KillAtEach(reference, "rename", 8);
    KillAtEach(reference, "sync", 8);
}

TEST_F(CrashEndToEndTest, KilledWhereFilesAreMadeLinkedOrRemovedEveryServerIsWholeAndARerunFinishesIt)
{
    const Reference reference = Uninterrupted(0);
    // A lock file made and not yet written by one server's thread when another's call kills
    // the process must not keep the next run out.
    KillAtEach(reference, "create", 11, std::string(kLockName));
    KillAtEach(reference, "create", 6);
    KillAtEach(reference, "link", 6);
    KillAtEach(reference, "unlink", 4);
}

TEST_F(CrashEndToEndTest, KilledAtRandomMomentsEveryServerIsWholeAndARerunFinishesIt)
{
    // PLDADD_CRASH_SEED replays the moments of a failed run.
    const char* given = std::getenv("PLDADD_CRASH_SEED");
    const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : 20261213u;
    std::cout << "random moments from seed " << seed << "\n";
    std::mt19937 random(seed);
    for (const int jobs : {0, 1}) {
        const Reference reference = Uninterrupted(jobs);
        std::uniform_int_distribution<long long> moment(0, reference.duration.count());
        for (int k = 0; k < 8; ++k) {
            const std::chrono::microseconds after(moment(random));
            KillAndRerun(reference, {"a moment " + std::to_string(after.count()) + " us after the start, jobs " +
                                         (jobs ? std::to_string(jobs) : "default"),
                                     "", "", 0, after});
        }
    }
}

} // namespace
} // namespace pld
