#include "distribute/DistributionRun.h"

#include <gmock/gmock.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "DistributionFixture.h"
#include "app/AdministrationLibrary.h"
#include "app/CServerGroup.h"
#include "app/DuplicatePreference.h"
#include "distribute/DistributionContext.h"
#include "distribute/SessionRecord.h"
#include "platform/LockFile.h"
#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "support/RecordingPrompts.h"
#include "support/SiteBuilder.h"
#include "support/SiteSnapshot.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

namespace fs = std::filesystem;
using test::FaultyFileSystem;
using test::SiteContents;
using test::ShownMessage;
using test::SiteBuilder;
using test::SiteDefinition;
using test::SiteServer;
using ::testing::Contains;
using ::testing::IsEmpty;

// The entries of a site's contents below one of its folders ("ALPHA/").
std::map<std::string, std::string> Below(const std::map<std::string, std::string>& contents, std::string_view folder)
{
    std::map<std::string, std::string> below;
    for (const auto& [path, bytes] : contents) {
        if (path.starts_with(folder))
            below.emplace(path, bytes);
    }
    return below;
}

std::vector<std::string> LockFilesBelow(const fs::path& root)
{
    std::vector<std::string> locks;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().filename() == "PLDADD.LCK")
            locks.push_back(fs::relative(entry.path(), root).generic_string());
    }
    return locks;
}

// Whether the file came to exist within ten seconds: a thread of the run waits here for
// another to get as far as the test needs.
bool WaitUntilExists(const fs::path& file)
{
    for (int wait = 0; wait < 1000 && !fs::exists(file); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(file);
}

// The session of the main window, which also notes every call the run makes, in order, and
// whether any came from another thread than the one that made it.
class RecordedSession : public SessionRecord {
public:
    explicit RecordedSession(Platform& platform) : SessionRecord(platform, PrintAction{}) {}

    void AddLogLine(std::string_view text) override
    {
        Note("log " + std::string(text));
        SessionRecord::AddLogLine(text);
    }
    void AddResultLine(std::string_view text) override
    {
        Note("result " + std::string(text));
        SessionRecord::AddResultLine(text);
    }
    void SetStatusText(std::string_view text) override
    {
        Note("status " + std::string(text));
        SessionRecord::SetStatusText(text);
    }
    void ShowNotice(std::string_view text) override { Note("notice " + std::string(text)); }
    void ReportProgress(int done, int total, std::string_view server) override
    {
        Note("progress " + std::to_string(done) + "/" + std::to_string(total) + " " + std::string(server));
    }

    const std::vector<std::string>& Calls() const { return m_calls; }
    bool CalledFromOtherThreads() const { return m_otherThreads; }

private:
    void Note(std::string call)
    {
        m_otherThreads = m_otherThreads || std::this_thread::get_id() != m_thread;
        m_calls.push_back(std::move(call));
    }

    std::thread::id m_thread = std::this_thread::get_id();
    std::vector<std::string> m_calls;
    bool m_otherThreads = false;
};

// The prompts the run is given: the test's recording prompts, noting any call from another
// thread, and calling `onShow` before each message is recorded.
class WatchedPrompts : public Prompts {
public:
    explicit WatchedPrompts(Prompts& inner) : m_inner(inner) {}

    PromptAnswer Show(std::string_view text, PromptIcon icon, PromptButtons buttons,
                      std::string_view caption = {}) override
    {
        Note();
        if (onShow)
            onShow(text);
        return m_inner.Show(text, icon, buttons, caption);
    }
    void WarningBeep() override
    {
        Note();
        m_inner.WarningBeep();
    }
    void BeginWaitCursor() override { m_inner.BeginWaitCursor(); }
    void EndWaitCursor() override { m_inner.EndWaitCursor(); }
    void PumpOneMessage() override { m_inner.PumpOneMessage(); }

    bool CalledFromOtherThreads() const { return m_otherThreads; }
    std::function<void(std::string_view)> onShow;

private:
    void Note() { m_otherThreads = m_otherThreads || std::this_thread::get_id() != m_thread; }

    Prompts& m_inner;
    std::thread::id m_thread = std::this_thread::get_id();
    bool m_otherThreads = false;
};

// A file system over another that shows every call (with the path it names) to a watcher,
// from whatever thread makes it; its forks, if it makes any, show theirs to the same one.
class WatchedFileSystem : public FileSystem {
public:
    struct Watch {
        bool forks = true;
        // Called before each call is passed on; must take calls from several threads at once.
        std::function<void(const fs::path&)> onCall;
    };

    WatchedFileSystem(FileSystem& inner, std::shared_ptr<Watch> watch) : m_inner(inner), m_watch(std::move(watch)) {}

    std::optional<FileStatus> Status(const fs::path& path) override { return Seen(path).Status(path); }
    std::optional<std::string> ReadFile(const fs::path& path) override { return Seen(path).ReadFile(path); }
    bool ReplaceFileWith(const fs::path& path, const FileContentWriter& write) override
    {
        return Seen(path).ReplaceFileWith(path, write);
    }
    bool AppendToFile(const fs::path& path, std::string_view data) override
    {
        return Seen(path).AppendToFile(path, data);
    }
    bool RemoveFile(const fs::path& path) override { return Seen(path).RemoveFile(path); }
    bool CreateDirectory(const fs::path& path) override { return Seen(path).CreateDirectory(path); }
    std::optional<std::vector<DirectoryEntry>> ListDirectory(const fs::path& path) override
    {
        return Seen(path).ListDirectory(path);
    }
    std::optional<std::string> FindEntry(const fs::path& folder, std::string_view name) override
    {
        return Seen(folder).FindEntry(folder, name);
    }
    void BeginDeferredSync() override { m_inner.BeginDeferredSync(); }
    bool EndDeferredSync() override { return m_inner.EndDeferredSync(); }
    std::unique_ptr<FileSystem> Fork() override
    {
        std::unique_ptr<FileSystem> inner = m_watch->forks ? m_inner.Fork() : nullptr;
        if (!inner)
            return nullptr;
        auto fork = std::make_unique<WatchedFileSystem>(*inner, m_watch);
        fork->m_ownInner = std::move(inner);
        return fork;
    }

private:
    FileSystem& Seen(const fs::path& path)
    {
        if (m_watch->onCall)
            m_watch->onCall(path);
        return m_inner;
    }

    std::unique_ptr<FileSystem> m_ownInner; // a fork's
    FileSystem& m_inner;
    std::shared_ptr<Watch> m_watch;
};

// The definitions of one distributor's run and the servers they go to: a group that makes the
// run carry every kind of decision from one server to the next.
//
// - BRAVO asks about its local Editor (answered No) and holds another definition under VIEW,
//   so that Viewer moves to VIEW1 for the rest of the run; it stamps the first identifiers.
// - ALPHA asks about its own Editor (answered Yes), which holds EDIT itself: Editor moves to
//   EDIT1, the suite Office is repointed in the collection and ALPHA's suite Tools on the
//   server; its old licence file is a folder, so writing tells "File Read error.".
// - ORIGIN is the source server, counting the identifiers while it is in the group itself.
// - NOWHERE is out of reach; OLD is refused by its version.
// - CHARLIE's own preference "Overwrite" replaces its Editor and every later one unasked.
// - ROSRV is read-only; LOST loses its connection after its licence files are written.
// - DELTA keeps its definitions in PLD.INI; f:\alpha is ALPHA again.
// - ECHO has room for one definition only: its limit is reached.
// - FOXTROT's own "No overwrite" keeps its Viewer, but not its global Fresh.
class DistributionWorld {
public:
    static constexpr int kFirstSerial = 41;

    DistributionWorld()
        : platform(site.Drives()),
          library(AdministrationLibrary::LoadForRun(platform.Prompts())),
          list(platform.Get(), dateFormat),
          prompts(platform.Prompts()),
          session(platform.Get()),
          watch(std::make_shared<WatchedFileSystem::Watch>()),
          files(platform.Files(), watch),
          paths(platform.Paths(), files),
          serverFiles(paths, files),
          profileFiles(files),
          profile(profileFiles, paths),
          runPlatform{files, paths, serverFiles, profile, prompts, platform.Clock(), platform.Random()}
    {
        home = site.AddHome("HOME");
        SiteServer origin;
        origin.location = "Origin;O1";
        origin.enterpriseApps = std::to_string(kFirstSerial);
        const std::string originPath = site.AddServer("ORIGIN", origin);

        SiteServer bravo;
        bravo.definitions = {{"Editor", "EDIT", {}, {}}, {"Other", "VIEW", {}, {}}};
        SiteServer alpha;
        alpha.location = "Alpha;A1";
        alpha.definitions = {{"Editor", "EDIT", {}, {}}, {"Tools", "TOOLS", {"EDIT"}, {}}};
        SiteServer charlie;
        charlie.duplicateLocal = "Overwrite";
        charlie.definitions = {{"Editor", "EDCH", {}, {}}};
        SiteServer old;
        old.version = "2.6";
        SiteServer delta;
        delta.version = "2.8";
        delta.definitions = {{"Editor", "EDIT", {}, {}}, {"Calc", "CALC", {}, {}}};
        SiteServer echo;
        echo.definitions = test::NumberedDefinitions(100); // one number left
        SiteServer foxtrot;
        foxtrot.duplicateLocal = "No overwrite";
        foxtrot.definitions = {{"Viewer", "VIEW", {}, {}}, {"Fresh", "FRESH", {}, "Elsewhere (F:\\X) - 00007"}};

        const std::string bravoPath = site.AddServer("BRAVO", bravo);
        const std::string alphaPath = site.AddServer("ALPHA", alpha);
        fs::create_directories(site.Root() / "ALPHA" / "EDIT.LIC");
        group.m_strName = "Everything";
        group.m_nDuplicate = kDuplicateAsk;
        group.m_astrServers = {bravoPath,
                               alphaPath,
                               originPath,
                               "F:\\NOWHERE",
                               site.AddServer("CHARLIE", charlie),
                               site.AddServer("OLD", old),
                               site.AddServer("ROSRV", SiteServer{}),
                               site.AddServer("DELTA", delta),
                               "f:\\alpha",
                               site.AddServer("ECHO", echo),
                               site.AddServer("LOST", SiteServer{}),
                               site.AddServer("FOXTROT", foxtrot)};
        platform.Files().FailPath(FaultyFileSystem::Op::ReplaceFile, "/ROSRV/");
        platform.Files().FailPath(FaultyFileSystem::Op::AppendToFile, "/ROSRV/");
        platform.Files().FailPath(FaultyFileSystem::Op::ReplaceFile, "/LOST/SYSTEM/PLDAPPS.INI");

        list.ResetToBlankSlot();
        list.SetSourceKind(CAppDefList::kPredefinedList);
        list.SetSourcePath(originPath);
        AddProgram("Editor", "EDIT", 2);
        AddProgram("Viewer", "VIEW", 1);
        CAppDef& office = AddProgram("Office", "OFFICE", 1);
        office.m_strType = "S";
        office.m_astrComponents[0] = "EDIT";
        office.m_astrComponents[1] = "VIEW";
        AddProgram("Fresh", "FRESH", 3);
        platform.Prompts().QueueAnswers({PromptAnswer::No, PromptAnswer::Yes});
    }

    // What the main window does: a session around the run, logged and reported.
    std::vector<ServerOutcome> Distribute(int jobs, const std::atomic<bool>* stop = nullptr)
    {
        session.BeginSession();
        session.DateSession();
        std::vector<ServerOutcome> outcomes =
            pld::Distribute(list, {runPlatform, session, library.get(), kDuplicateOverwrite}, group,
                            {WriteMode::Write, jobs, stop});
        session.AppendLogLines(home);
        session.PrintReport(home);
        return outcomes;
    }

    std::map<std::string, std::string> Contents() const { return SiteContents(site.Root()); }

    SiteBuilder site;
    test::TestPlatform platform;
    std::unique_ptr<AdministrationLibrary> library;
    CDateFormat dateFormat;
    CAppDefList list;
    WatchedPrompts prompts;
    RecordedSession session;
    // What the run works through: the test's file system, watched.
    std::shared_ptr<WatchedFileSystem::Watch> watch;
    WatchedFileSystem files;
    PathResolver paths;
    ServerFiles serverFiles;
    ProfileFiles profileFiles;
    Profile profile;
    Platform runPlatform;
    CServerGroup group;
    std::string home;

private:
    CAppDef& AddProgram(std::string_view name, std::string_view code, unsigned licenses)
    {
        auto record = list.NewRecord();
        record->m_strName = name;
        record->m_strCode = code;
        record->m_bSelected = 1;
        for (const std::string& server : group.m_astrServers) {
            record->m_astrLicenseServers.push_back(server);
            record->m_anLicenseCounts.push_back(licenses);
        }
        CAppDef& added = *record;
        list.Add(std::move(record));
        return added;
    }
};

std::vector<ServerStatus> Statuses(const std::vector<ServerOutcome>& outcomes)
{
    std::vector<ServerStatus> statuses;
    for (const ServerOutcome& outcome : outcomes)
        statuses.push_back(outcome.status);
    return statuses;
}

void ExpectAlike(DistributionWorld& one, const std::vector<ServerOutcome>& oneByOne, DistributionWorld& many,
                 const std::vector<ServerOutcome>& overlapped)
{
    EXPECT_EQ(Statuses(overlapped), Statuses(oneByOne));
    EXPECT_EQ(many.session.Calls(), one.session.Calls());
    EXPECT_EQ(many.platform.Prompts().Messages(), one.platform.Prompts().Messages());
    EXPECT_EQ(many.Contents(), one.Contents());
    // The times in the files match because nothing waited on the clock.
    EXPECT_THAT(one.platform.Clock().Sleeps(), IsEmpty());
    EXPECT_THAT(many.platform.Clock().Sleeps(), IsEmpty());
    // The sink and the user hear only from the run's thread.
    EXPECT_FALSE(many.session.CalledFromOtherThreads());
    EXPECT_FALSE(many.prompts.CalledFromOtherThreads());
    EXPECT_THAT(LockFilesBelow(many.site.Root()), IsEmpty());
}

TEST(OverlappedDistributionTest, TheGroupCarriesEveryKindOfDecisionFromServerToServer)
{
    // What the comparisons below rely on: the one-by-one run makes each of these decisions.
    DistributionWorld world;
    const std::vector<ServerOutcome> outcomes = world.Distribute(1);

    using S = ServerStatus;
    EXPECT_EQ(Statuses(outcomes), (std::vector<S>{S::Written, S::Written, S::Written, S::Unreachable, S::Written,
                                                  S::VersionRefused, S::NotSaved, S::Written, S::SameServer,
                                                  S::Written, S::NotSaved, S::Written}));
    const std::string limit = "The application definition limit for F:\\ECHO has been reached. No more definitions "
                              "can be written to this server.";
    EXPECT_EQ(world.platform.Prompts().Messages(),
              (std::vector<ShownMessage>{
                  ShownMessage("\"Editor\" already exists at \"F:\\BRAVO\". Do you want to overwrite the existing "
                               "definition?",
                               PromptIcon::Question, PromptButtons::YesNo),
                  ShownMessage("\"Editor\" already exists at \"F:\\ALPHA\". Do you want to overwrite the existing "
                               "definition?",
                               PromptIcon::Question, PromptButtons::YesNo),
                  ShownMessage("File Read error.", PromptIcon::Exclamation),
                  ShownMessage(limit, PromptIcon::Exclamation)}));
    const auto definitions = [&](std::string_view server) {
        return world.site.Read(std::string(server) + "/SYSTEM/PLDAPPS.INI");
    };
    const auto line = [](std::string_view key, const std::string& value) {
        return ::testing::HasSubstr("\n" + std::string(key) + "=" + value + "\r\n");
    };
    // Kept on BRAVO, where Viewer took VIEW1.
    EXPECT_THAT(definitions("BRAVO"), line("1", SiteBuilder::ProgramLine("Editor", "EDIT")));
    EXPECT_THAT(definitions("BRAVO"), line("3", SiteBuilder::ProgramLine("Viewer", "VIEW1")));
    // Moved to EDIT1 on ALPHA, its suite there and the collection's suite following it.
    EXPECT_THAT(definitions("ALPHA"), line("1", SiteBuilder::ProgramLine("Editor", "EDIT1")));
    EXPECT_THAT(definitions("ALPHA"), line("2", SiteBuilder::SuiteLine("Tools", "TOOLS", {"EDIT1"})));
    EXPECT_THAT(definitions("FOXTROT"), line("4", SiteBuilder::SuiteLine("Office", "OFFICE", {"EDIT1", "VIEW"})));
    // CHARLIE's own preference replaced its Editor and DELTA's unasked; FOXTROT's own kept its
    // Viewer, not its global Fresh, which moves off the code it holds itself.
    EXPECT_THAT(definitions("CHARLIE"), line("1", SiteBuilder::ProgramLine("Editor", "EDIT1")));
    EXPECT_THAT(world.site.Read("DELTA/SYSTEM/PLD.INI"),
                line("Application1", SiteBuilder::ProgramLine("Editor", "EDIT1")));
    EXPECT_THAT(definitions("FOXTROT"), line("1", SiteBuilder::ProgramLine("Viewer", "VIEW")));
    EXPECT_THAT(definitions("FOXTROT"), line("2", SiteBuilder::ProgramLine("Fresh", "FRESH1")));
    // Identifiers: three stamped on BRAVO, Editor's on ALPHA.
    EXPECT_THAT(world.site.Read("ORIGIN/SYSTEM/PLD.INI"),
                line("EnterpriseApps", std::to_string(DistributionWorld::kFirstSerial + 4)));
    EXPECT_THAT(definitions("ALPHA"), line("1E", "O1 (F:\\ORIGIN) - 00045"));
    // What failed left the servers as they were.
    EXPECT_FALSE(world.site.Exists("LOST/EDIT1.LIC"));
    EXPECT_FALSE(world.site.Exists("ROSRV/SYSTEM/PLDAPPS.INI"));
    EXPECT_THAT(LockFilesBelow(world.site.Root()), IsEmpty());
}

TEST(OverlappedDistributionTest, ServersWorkedOnAtOnceEndAsOneAfterTheOther)
{
    DistributionWorld one;
    const std::vector<ServerOutcome> oneByOne = one.Distribute(1);
    // Two, the default, and more servers in flight than the group holds.
    for (const int jobs : {2, kDefaultDistributionJobs, 50}) {
        SCOPED_TRACE(jobs);
        DistributionWorld many;
        // ALPHA's new licence file waits until ECHO is held and read: ECHO's limit is then
        // decided before ALPHA's "File Read error." is told, and the user must still hear them
        // in the order of the run one by one.
        std::atomic<bool> echoReadFirst = false;
        many.watch->onCall = [&](const fs::path& path) {
            if (path.filename() == "EDIT1.LIC" && path.parent_path().filename() == "ALPHA")
                echoReadFirst = WaitUntilExists(many.site.Root() / "ECHO" / "SYSTEM" / "PLDADD.LCK");
        };
        const std::vector<ServerOutcome> overlapped = many.Distribute(jobs);

        EXPECT_TRUE(echoReadFirst);
        ExpectAlike(one, oneByOne, many, overlapped);
        EXPECT_EQ(many.list.GetAt(3)->m_astrComponents[0], "EDIT1");
    }
}

// Another run holds CHARLIE for a few seconds. The run one by one waits for it at its turn; the
// overlapped run meets it read ahead, waits for it at its turn too, having let go of the servers
// it read after it, and reads those again: both end byte for byte alike.
TEST(OverlappedDistributionTest, AServerAnotherRunHoldsForAWhileIsWaitedForAtItsTurnWhateverTheJobs)
{
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    DistributionWorld one;
    std::vector<ServerOutcome> oneByOne;
    DistributionWorld many;
    std::vector<ServerOutcome> overlapped;
    for (auto [world, outcomes, jobs] : {std::tuple{&one, &oneByOne, 1}, {&many, &overlapped, kDefaultDistributionJobs}}) {
        SCOPED_TRACE(jobs);
        // A lock of this process that the run did not take is another run's, alive.
        world->site.Write("CHARLIE/SYSTEM/PLDADD.LCK", LockFileText({host, ::getpid(), "1998/07/04 10:29:00"}, 0));
        int waits = 0;
        bool laterHeldMeanwhile = false;
        world->platform.Clock().OnSleep([&, world = world] {
            for (const char* later : {"OLD", "ROSRV", "DELTA", "ECHO", "LOST", "FOXTROT"})
                laterHeldMeanwhile = laterHeldMeanwhile || world->site.Exists(std::string(later) + "/SYSTEM/PLDADD.LCK");
            if (++waits == 4)
                fs::remove(world->site.Root() / "CHARLIE/SYSTEM/PLDADD.LCK");
        });
        *outcomes = world->Distribute(jobs);
        EXPECT_EQ(world->platform.Clock().Sleeps().size(), 4u);
        EXPECT_FALSE(laterHeldMeanwhile) << "a server after CHARLIE was held while CHARLIE was waited for";
    }
    EXPECT_EQ(Statuses(overlapped), Statuses(oneByOne));
    EXPECT_THAT(one.session.Calls(),
                Contains("notice Waiting for F:\\CHARLIE: another distribution (computer " + std::string(host) +
                         ", process " + std::to_string(::getpid()) + ", started 1998/07/04 10:29:00) is working on it."));
    EXPECT_EQ(many.session.Calls(), one.session.Calls());
    EXPECT_EQ(many.platform.Prompts().Messages(), one.platform.Prompts().Messages());
    EXPECT_EQ(many.Contents(), one.Contents());
    EXPECT_FALSE(many.session.CalledFromOtherThreads());
    EXPECT_THAT(LockFilesBelow(many.site.Root()), IsEmpty());
}

TEST(OverlappedDistributionTest, AStopLeavesEveryServerWholeAndListsThoseNotReached)
{
    struct Case {
        const char* name;
        // The question at whose answer the stop comes; none: before the run.
        const char* stopAt;
        size_t reached; // servers of the group worked on
        std::vector<std::string> untouched;
    } cases[] = {
        {"before any server", nullptr, 0,
         {"ORIGIN/", "BRAVO/", "ALPHA/", "CHARLIE/", "OLD/", "ROSRV/", "DELTA/", "ECHO/", "LOST/", "FOXTROT/"}},
        {"at ALPHA's question, with the servers after it read ahead", "F:\\ALPHA", 2,
         {"CHARLIE/", "OLD/", "ROSRV/", "DELTA/", "ECHO/", "LOST/", "FOXTROT/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, std::map<std::string, std::string>> trees;
        std::map<int, std::vector<std::string>> calls;
        for (const int jobs : {1, kDefaultDistributionJobs}) {
            SCOPED_TRACE(jobs);
            DistributionWorld world;
            const auto before = world.Contents();
            std::atomic<bool> stop = c.stopAt == nullptr;
            bool readAhead = false;
            world.prompts.onShow = [&](std::string_view text) {
                if (!c.stopAt || text.find(std::string("\"") + c.stopAt + "\"") == std::string_view::npos)
                    return;
                // CHARLIE, three servers on, is held and read while ALPHA is decided.
                if (jobs > 1)
                    readAhead = WaitUntilExists(world.site.Root() / "CHARLIE" / "SYSTEM" / "PLDADD.LCK");
                stop = true;
            };
            const std::vector<ServerOutcome> outcomes = world.Distribute(jobs, &stop);

            ASSERT_EQ(outcomes.size(), world.group.m_astrServers.size());
            for (size_t i = c.reached; i < outcomes.size(); ++i) {
                const std::string& server = world.group.m_astrServers[i];
                EXPECT_EQ(outcomes[i].status, ServerStatus::NotReached) << server;
                const std::string text =
                    "The distribution was stopped before it reached " + server + ": nothing was written to it.";
                EXPECT_THAT(world.session.ResultLines(), Contains("V;Not reached (" + server + ")"));
                EXPECT_THAT(world.session.ResultLines(), Contains("E;" + text));
            }
            const auto after = world.Contents();
            for (const std::string& server : c.untouched)
                EXPECT_EQ(Below(after, server), Below(before, server)) << server;
            if (jobs > 1 && c.stopAt) {
                EXPECT_TRUE(readAhead) << "CHARLIE was never locked ahead of its decisions";
            }
            EXPECT_THAT(LockFilesBelow(world.site.Root()), IsEmpty());
            trees[jobs] = after;
            calls[jobs] = world.session.Calls();
        }
        EXPECT_EQ(trees[kDefaultDistributionJobs], trees[1]);
        EXPECT_EQ(calls[kDefaultDistributionJobs], calls[1]);
    }
}

TEST(OverlappedDistributionTest, OnlyAForkableFileSystemIsWorkedFromOtherThreadsAndTheSourceServerNever)
{
    DistributionWorld one;
    const std::vector<ServerOutcome> oneByOne = one.Distribute(1);
    for (const bool forks : {false, true}) {
        SCOPED_TRACE(forks);
        DistributionWorld world;
        std::mutex mutex;
        std::set<std::thread::id> threads;
        std::set<std::thread::id> originThreads;
        world.watch->forks = forks;
        world.watch->onCall = [&](const fs::path& path) {
            const std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
            // Which folder an entry reaches is asked of the folder itself, on any thread;
            // what lies inside the source server is worked only where identifiers are counted.
            if (path.generic_string().find("/ORIGIN/") != std::string::npos)
                originThreads.insert(std::this_thread::get_id());
        };
        const std::vector<ServerOutcome> outcomes = world.Distribute(kDefaultDistributionJobs);

        ExpectAlike(one, oneByOne, world, outcomes);
        const std::set<std::thread::id> runThread{std::this_thread::get_id()};
        if (forks)
            EXPECT_GT(threads.size(), 1u);
        else
            EXPECT_EQ(threads, runThread);
        // The source server in the group shares its PLD.INI with the identifiers the
        // decisions count: it is written where they are counted.
        EXPECT_EQ(originThreads, runThread);
    }
}

// A clock that is gone: the program dies when it asks for the time.
class DyingClock : public Clock {
public:
    LocalDateTime Now() override { throw std::runtime_error("the program died"); }
    void Sleep(std::chrono::milliseconds) override {}
};

TEST(OverlappedDistributionTest, AServerWhoseWriteDiesEndsTheRunWithEveryServerLetGo)
{
    for (const int jobs : {1, kDefaultDistributionJobs}) {
        SCOPED_TRACE(jobs);
        DistributionWorld world;
        DyingClock dying;
        Platform& p = world.runPlatform;
        Platform platform{p.files, p.paths, p.serverFiles, p.profile, p.prompts, dying, p.random};

        EXPECT_THROW(Distribute(world.list, {platform, world.session, world.library.get(), kDuplicateOverwrite},
                                world.group, {WriteMode::Write, jobs}),
                     std::runtime_error);

        EXPECT_THAT(LockFilesBelow(world.site.Root()), IsEmpty());
    }
}

} // namespace
} // namespace pld
