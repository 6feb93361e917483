#include "distribute/DistributionRun.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "StringTable.h"
#include "app/CServerGroup.h"
#include "app/DuplicatePreference.h"
#include "app/ServerPathIdentity.h"
#include "distribute/DistributionContext.h"
#include "distribute/EnterpriseId.h"
#include "distribute/ServerLock.h"
#include "distribute/ServerReport.h"
#include "distribute/ServerWriter.h"
#include "model/CAppDefList.h"
#include "model/DefinitionsLayout.h"
#include "model/SessionSink.h"
#include "platform/ForkedPlatform.h"
#include "platform/PathResolver.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/ProfileFiles.h"
#include "platform/Prompts.h"
#include "platform/ServerFiles.h"
#include "platform/Text.h"

namespace pld {

namespace {

constexpr std::string_view kLocationKey = "Location";
// How often a run waiting for its servers looks at what nobody signals: the stop flag, and
// the notices of a server waiting for its lock on another thread.
constexpr std::chrono::milliseconds kLookAgain{100};

// The text before the first ";" of Location when there is one after at least one character.
std::string LocationName(Profile& profile, std::string_view serverIni)
{
    const std::string location = profile.GetString(serverIni, kServerSection, kLocationKey);
    const size_t separator = location.find(';');
    if (separator == std::string::npos || separator == 0)
        return LoadString(ids::kNoLocationName);
    return location.substr(0, separator);
}

// What every server of the run is measured against, fixed before the first one.
struct RunFacts {
    WriteMode mode;
    bool fromServer; // the source is an existing server, which receives nothing
    std::string sourcePath;
    ServerIdentity source;
    // The server of the source server's SYSTEM\PLD.INI, which counts the enterprise
    // identifiers while the servers are decided.
    ServerIdentity counter;
    const std::atomic<bool>* stop = nullptr;
};

// What a server holds for the decisions, read ahead of them: its heading, whether it is to be
// written at all, and the server held (its lock) and read.
struct PreparedServer {
    ServerIdentity identity;
    // It reaches the server that counts the identifiers, whose files the decisions write:
    // it is prepared and written on the run's thread, with the run's own platform.
    bool onRunThread = false;
    bool isSource = false;
    std::string version; // as read before the lock, for the heading and the version gate
    std::string location;
    bool isDirectory = false; // asked only of a server that its version refuses
    std::optional<ServerLock> lock;
    bool busy = false;
    std::string busyText;
    bool stoppedWaiting = false; // the run was stopped while another run held the server
    ServerSnapshot snapshot;
};

// Reads a server ahead of the decisions and reports its heading, as the run does when it
// turns to the server (`done` servers before it of `total`), and any wait for its lock.
// `mayDefer`: a server that reaches the identifier counter's server is only identified, to
// be prepared again on the run's thread.
void Prepare(PreparedServer& prepared, Platform& platform, SessionSink& report, const std::string& server,
             int done, int total, const RunFacts& facts, bool mayDefer)
{
    // The counter's server folder is asked nothing more off the run's thread, not even of its
    // SYSTEM folder; an entry sharing that SYSTEM folder goes to the run's thread too.
    ServerIdentity& identity = prepared.identity;
    identity.folder = platform.paths.IdentifyFolder(server);
    const bool counterFolder = identity.folder && identity.folder == facts.counter.folder;
    if (identity.folder && !(mayDefer && counterFolder))
        identity.system = IdentifySystemFolder(platform.paths, server);
    if (mayDefer && (counterFolder || identity.IsSameServerAs(facts.counter))) {
        prepared.onRunThread = true;
        return;
    }
    report.ReportProgress(done, total, server);
    report.SetStatusText("Distributing definitions to " + server + "...");
    Profile& profile = platform.profile;
    const std::string serverIni = JoinPath(server, kServerIniName);
    prepared.version = profile.GetString(serverIni, kServerSection, kVersionKey);
    prepared.location = LocationName(profile, serverIni);
    report.AddLogLine("Definitions distributed to " + server + "...");
    report.AddResultLine("V;" + prepared.location + " (" + server + ")");
    prepared.isSource =
        facts.fromServer && (server == facts.sourcePath || prepared.identity.IsSameServerAs(facts.source));
    if (prepared.isSource)
        return;
    if (IsVersionBelow(prepared.version, kOldestWritableVersion)) {
        prepared.isDirectory = platform.serverFiles.IsDirectory(server);
        return;
    }
    if (facts.mode == WriteMode::Write) {
        // Two runs working on one server at once would each overwrite what the other wrote.
        prepared.lock.emplace(platform, server);
        const ServerLock::Result locked = prepared.lock->Acquire(report, facts.stop);
        if (locked != ServerLock::Result::Acquired) {
            prepared.busy = locked == ServerLock::Result::Busy;
            prepared.stoppedWaiting = locked == ServerLock::Result::Stopped;
            prepared.busyText = prepared.lock->BusyText();
            prepared.lock.reset();
            return;
        }
        // What the other run wrote may look unchanged to the cache (same size, same tick).
        profile.Files().ForgetAll();
    }
    prepared.snapshot = ReadServerSnapshot(platform, server);
}

// Reports a server the run was stopped before it wrote anything to; its heading is already
// given when the stop came while it waited for its lock.
void ReportNotReached(SessionSink& sink, ServerOutcome& outcome, const std::string& server)
{
    outcome.path = server;
    outcome.status = ServerStatus::NotReached;
    const std::string text = "The distribution was stopped before it reached " + server + ": nothing was written to it.";
    sink.AddResultLine("E;" + text);
    sink.AddLogLine("E;" + text);
    outcome.write.errors.push_back(text);
}

// The outcome of a server the run was stopped before.
ServerOutcome NotReached(SessionSink& sink, const std::string& server)
{
    ServerOutcome outcome;
    sink.AddResultLine("V;Not reached (" + server + ")");
    ReportNotReached(sink, outcome, server);
    return outcome;
}

ServerStatus WrittenStatus(const ServerWrite& write, WriteMode mode)
{
    if (!write.reachable)
        return ServerStatus::Unreachable;
    if (mode == WriteMode::PlanOnly)
        return ServerStatus::Planned;
    return write.saved ? ServerStatus::Written : ServerStatus::NotSaved;
}

// The run over the servers of a group. Each server is prepared (identified, locked and read),
// decided and written. The decisions are made on the run's thread, one server after the
// other in the group's order, as everything a server decides carries over to the next ones
// (the duplicate mode, codes and suites, identifiers); what each server reads and writes of
// its own files is done ahead of its decisions and after them, for up to `jobs` servers at
// once, each through a platform of its own.
//
// Whatever a server reports is kept in its ServerReport and delivered in the group's order,
// so that the sink and the user hear what a run one server after the other tells, in the
// same order: a server's turn begins when every server before it is delivered, and from then
// on what it reports is delivered as it comes (at once while the run's thread works on it).
// A stop is looked at where a run one by one looks at it, before a server's turn begins: a
// server whose turn has begun, or that is decided, is finished; one read ahead but not yet
// decided is let go unwritten (its lock removed) and listed as not reached, like those never
// started. With one server in flight, or a file system that cannot be forked, every stage runs
// on the run's thread, one server after the other.
class ServersInFlight {
public:
    ServersInFlight(CAppDefList& list, const DistributionContext& context, const CServerGroup& group,
                    const DistributionOptions& options)
        : m_list(list), m_context(context), m_stop(options.stop),
          m_overlapped(options.jobs > 1 && context.platform.files.Fork() != nullptr),
          m_jobs(m_overlapped ? static_cast<size_t>(options.jobs) : 1)
    {
        const PathResolver& paths = context.platform.paths;
        m_facts.mode = options.mode;
        m_facts.fromServer = list.m_nSourceKind == CAppDefList::kExistingServer;
        m_facts.sourcePath = list.m_strSourcePath;
        m_facts.stop = options.stop;
        if (m_facts.fromServer)
            m_facts.source = IdentifyServer(paths, list.m_strSourcePath);
        if (!list.m_strSourceIni.empty())
            m_facts.counter = IdentifyServer(paths, SourceServerDirectory(list.m_strSourceIni));
        for (size_t index = 0; index < group.m_astrServers.size(); ++index)
            m_work.push_back(std::make_unique<Server>(group.m_astrServers[index], index));
    }

    std::vector<ServerOutcome> Run()
    {
        while (m_delivered < m_work.size()) {
            const unsigned seen = Changes();
            RethrowFailure();
            // Delivered first: what the sink hears may be what stops the run.
            DeliverInOrder();
            StopRequested();
            StartServers();
            if (DecideNext())
                continue;
            if (m_delivered < m_work.size())
                WaitForChange(seen);
        }
        const int total = Total();
        m_context.sink.ReportProgress(total, total, {});
        std::vector<ServerOutcome> outcomes;
        for (const std::unique_ptr<Server>& server : m_work)
            outcomes.push_back(std::move(server->outcome));
        return outcomes;
    }

private:
    enum class Stage { Waiting, Preparing, Prepared, Deciding, Writing, Done };

    struct Server {
        Server(const std::string& path_, size_t index_) : path(path_), index(index_) {}

        const std::string& path;
        const size_t index;
        Stage stage = Stage::Waiting; // under m_mutex
        bool begun = false;           // its turn has come: its report is being delivered
        ServerReport report;
        ServerDecision decision;
        // Its own platform while its files are read and written on another thread.
        std::unique_ptr<ForkedPlatform> forked;
        // The run's platform with the report's prompts and the decision's keys, otherwise.
        std::optional<Platform> shared;
        std::unique_ptr<PreparedServer> prepared;
        ServerOutcome outcome;
        // Last, so that it is joined before the rest goes.
        std::jthread worker;

        Platform& Own() { return forked ? forked->Get() : *shared; }
    };

    // The prompts of a server's decisions: before the user is shown anything, every server
    // before it is finished and its report delivered, so that the user sees the messages and
    // questions in the order of a run one server after the other.
    class SettlingPrompts : public Prompts {
    public:
        SettlingPrompts(ServersInFlight& run, Server& server) : m_run(run), m_server(server) {}

        PromptAnswer Show(std::string_view text, PromptIcon icon, PromptButtons buttons,
                          std::string_view caption = {}) override
        {
            m_run.SettleBefore(m_server);
            return m_run.Prompter().Show(text, icon, buttons, caption);
        }
        void WarningBeep() override
        {
            m_run.SettleBefore(m_server);
            m_run.Prompter().WarningBeep();
        }
        void BeginWaitCursor() override { m_run.Prompter().BeginWaitCursor(); }
        void EndWaitCursor() override { m_run.Prompter().EndWaitCursor(); }
        void PumpOneMessage() override { m_run.Prompter().PumpOneMessage(); }
        void ShowProgress(std::uint64_t done, std::uint64_t total) override
        {
            m_run.Prompter().ShowProgress(done, total);
        }

    private:
        ServersInFlight& m_run;
        Server& m_server;
    };

    // While the run's thread works on a server whose turn has come, what it reports goes
    // straight on.
    class Live {
    public:
        Live(ServersInFlight& run, Server& server) : m_report(server.report)
        {
            m_live = run.m_delivered == server.index && server.begun;
            if (m_live)
                m_report.Direct(&run.m_context.sink, &run.Prompter());
        }
        ~Live()
        {
            if (m_live)
                m_report.Direct(nullptr, nullptr);
        }
        Live(const Live&) = delete;
        Live& operator=(const Live&) = delete;

    private:
        ServerReport& m_report;
        bool m_live;
    };

    Prompts& Prompter() { return m_context.platform.prompts; }
    int Total() const { return static_cast<int>(m_work.size()); }

    bool StopRequested()
    {
        if (!m_stopped && m_stop && m_stop->load())
            m_stopped = true;
        return m_stopped;
    }

    unsigned Changes()
    {
        const std::lock_guard lock(m_mutex);
        return m_changes;
    }

    Stage StageOf(const Server& server)
    {
        const std::lock_guard lock(m_mutex);
        return server.stage;
    }

    void SetStage(Server& server, Stage stage)
    {
        {
            const std::lock_guard lock(m_mutex);
            server.stage = stage;
            if (stage == Stage::Done)
                --m_inFlight;
            ++m_changes;
        }
        m_changed.notify_all();
    }

    void RethrowFailure()
    {
        std::exception_ptr failure;
        {
            const std::lock_guard lock(m_mutex);
            failure = m_failure;
        }
        if (failure)
            std::rethrow_exception(failure);
    }

    // Until a thread finishes a stage, or a while passes: the stop flag and the notices of a
    // server waiting for its lock are looked at now and then.
    void WaitForChange(unsigned seen)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, kLookAgain, [&] { return m_changes != seen; });
    }

    // Runs one stage of a server on a thread of its own when it has a platform of its own,
    // else here; `next` is the stage it leaves the server in.
    template <typename Work>
    void RunStage(Server& server, Stage next, Work work)
    {
        if (!server.forked) {
            {
                const Live live(*this, server);
                work();
            }
            SetStage(server, next);
            return;
        }
        if (server.worker.joinable())
            server.worker.join();
        server.worker = std::jthread([this, &server, next, work] {
            try {
                work();
            } catch (...) {
                const std::lock_guard lock(m_mutex);
                if (!m_failure)
                    m_failure = std::current_exception();
            }
            SetStage(server, next);
        });
    }

    // Starts preparing the next servers while fewer than `jobs` are in flight; after a stop,
    // the servers not started are not reached.
    void StartServers()
    {
        for (; m_started < m_work.size(); ++m_started) {
            Server& server = *m_work[m_started];
            // A server prepared here, at its turn, begins it now, unless the run is stopped.
            if (m_stopped || (!m_overlapped && m_delivered == server.index && !Begin(server))) {
                server.outcome = NotReached(server.report, server.path);
                const std::lock_guard lock(m_mutex);
                server.stage = Stage::Done; // never in flight
                continue;
            }
            {
                const std::lock_guard lock(m_mutex);
                if (m_inFlight >= m_jobs)
                    return;
                ++m_inFlight;
                server.stage = Stage::Preparing;
            }
            Platform& platform = m_context.platform;
            if (m_overlapped)
                server.forked =
                    ForkedPlatform::Fork(platform, server.report.Messages(), platform.clock, server.decision.keys);
            if (!server.forked)
                server.shared.emplace(Platform{platform.files, platform.paths, platform.serverFiles, platform.profile,
                                               server.report.Messages(), platform.clock, server.decision.keys});
            server.prepared = std::make_unique<PreparedServer>();
            RunStage(server, Stage::Prepared, [this, &server] {
                Prepare(*server.prepared, server.Own(), server.report, server.path, static_cast<int>(server.index),
                        Total(), m_facts, m_overlapped);
            });
        }
    }

    // Whether the server's turn may begin: always once it is decided; before that, only while
    // the run is not stopped.
    bool Begin(Server& server)
    {
        if (server.begun)
            return true;
        const Stage stage = StageOf(server);
        const bool decided = stage == Stage::Deciding || stage == Stage::Writing || stage == Stage::Done;
        if (!decided && StopRequested())
            return false;
        server.begun = true;
        return true;
    }

    // Decides for the next server in the group's order once it is prepared; true when it did,
    // or passed over a server that is done already.
    bool DecideNext()
    {
        if (m_decided >= m_started)
            return false;
        Server& server = *m_work[m_decided];
        const Stage stage = StageOf(server);
        if (stage == Stage::Done) {
            ++m_decided; // not reached
            return true;
        }
        if (stage != Stage::Prepared)
            return false;
        ++m_decided;
        if (server.worker.joinable())
            server.worker.join();
        if (m_stopped && !server.begun) {
            // Read ahead, never decided nor reported: let go of it as if it had not been started.
            server.report.Discard();
            server.outcome = NotReached(server.report, server.path);
            Conclude(server);
            return true;
        }
        SetStage(server, Stage::Deciding);
        bool write = false;
        {
            const Live live(*this, server);
            write = Decide(server);
        }
        if (!write) {
            Conclude(server);
            return true;
        }
        SetStage(server, Stage::Writing);
        RunStage(server, Stage::Done, [this, &server] {
            WriteDecidedServer(server.decision, {server.Own(), server.report, m_context.adminLibrary,
                                                 m_context.globalDuplicatePreference});
            TakeResult(server);
            Release(server);
        });
        return true;
    }

    // The decisions for the server; true when it is to be written.
    bool Decide(Server& server)
    {
        const std::string& path = server.path;
        ServerReport& report = server.report;
        if (server.prepared->onRunThread) {
            // Its files are written by the decisions too: it keeps to the run's thread and platform.
            server.forked.reset();
            Platform& platform = m_context.platform;
            server.shared.emplace(Platform{platform.files, platform.paths, platform.serverFiles, platform.profile,
                                           report.Messages(), platform.clock, server.decision.keys});
            server.prepared = std::make_unique<PreparedServer>();
            Prepare(*server.prepared, *server.shared, report, path, static_cast<int>(server.index), Total(), m_facts,
                    false);
        }
        PreparedServer& prepared = *server.prepared;
        ServerOutcome& outcome = server.outcome;
        outcome.path = path;
        outcome.version = prepared.version;
        outcome.location = prepared.location;

        const std::string* earlier = EarlierEntryOf(prepared.identity, server.index);
        if (prepared.isSource) {
            outcome.status = ServerStatus::SourceServer; // it never receives its own definitions
            return false;
        }
        if (earlier) {
            report.AddResultLine("P;This is the same server as " + *earlier + ", listed before; it is not written twice.");
            outcome.status = ServerStatus::SameServer;
            outcome.sameAs = *earlier;
            return false;
        }
        if (IsVersionBelow(outcome.version, kOldestWritableVersion)) {
            const std::string refused = "Cannot process version " + outcome.version + " Pellucidor servers.";
            report.AddResultLine("E;" + refused);
            report.AddLogLine("E;" + refused);
            outcome.write.errors.push_back(refused);
            outcome.status = prepared.isDirectory ? ServerStatus::VersionRefused : ServerStatus::Unreachable;
            return false;
        }
        if (prepared.busy) {
            const std::string busy = prepared.busyText + " Nothing was written to it.";
            report.AddResultLine("E;" + busy);
            report.AddLogLine("E;" + busy);
            outcome.write.errors.push_back(busy);
            outcome.status = ServerStatus::Busy;
            return false;
        }
        if (prepared.stoppedWaiting) {
            ReportNotReached(report, outcome, path);
            return false;
        }
        SettlingPrompts prompts(*this, server);
        server.decision = DecideServerWrites(
            m_list, {m_context.platform, report, m_context.adminLibrary, m_context.globalDuplicatePreference}, prompts,
            prepared.snapshot, path, m_facts.mode, m_stop);
        if (server.decision.stopped) {
            ReportNotReached(report, outcome, path);
            return false;
        }
        if (server.decision.toWrite)
            return true;
        TakeResult(server);
        return false;
    }

    // The first entry of the group before the one at `index` that reaches its server folder or
    // its SYSTEM folder; null when there is none.
    const std::string* EarlierEntryOf(const ServerIdentity& identity, size_t index)
    {
        std::optional<size_t> earliest;
        const auto note = [&](std::map<FolderIdentity, size_t>& firsts, const std::optional<FolderIdentity>& folder) {
            if (!folder)
                return;
            const size_t first = firsts.try_emplace(*folder, index).first->second;
            if (first != index && (!earliest || first < *earliest))
                earliest = first;
        };
        note(m_firstByFolder, identity.folder);
        note(m_firstBySystem, identity.system);
        return earliest ? &m_work[*earliest]->path : nullptr;
    }

    void TakeResult(Server& server)
    {
        server.outcome.write = std::move(server.decision.result);
        server.outcome.status = WrittenStatus(server.outcome.write, m_facts.mode);
    }

    // A server with nothing (more) to write.
    void Conclude(Server& server)
    {
        Release(server);
        SetStage(server, Stage::Done);
    }

    // Lets go of the server: its lock, its platform and what was read and decided.
    static void Release(Server& server)
    {
        server.prepared.reset();
        server.decision.records.clear();
        server.forked.reset();
    }

    // Delivers the servers' reports in the group's order: all of each finished one, and what
    // the one whose turn it is has reported so far.
    void DeliverInOrder()
    {
        while (m_delivered < m_work.size()) {
            Server& server = *m_work[m_delivered];
            const Stage stage = StageOf(server);
            if (stage == Stage::Waiting || !Begin(server))
                return;
            server.report.Deliver(m_context.sink, Prompter());
            if (stage != Stage::Done)
                return;
            if (server.worker.joinable())
                server.worker.join();
            ++m_delivered;
        }
    }

    // Before the server being decided shows the user anything: every server before it done
    // and delivered, and its own report so far.
    void SettleBefore(Server& server)
    {
        for (;;) {
            const unsigned seen = Changes();
            RethrowFailure();
            DeliverInOrder();
            if (m_delivered >= server.index)
                return;
            WaitForChange(seen);
        }
    }

    CAppDefList& m_list;
    const DistributionContext& m_context;
    const std::atomic<bool>* m_stop;
    const bool m_overlapped;
    const size_t m_jobs;
    RunFacts m_facts;
    bool m_stopped = false;
    size_t m_started = 0;
    size_t m_decided = 0;
    size_t m_delivered = 0;
    // The first entry of the group that reached each server folder, and each SYSTEM folder.
    std::map<FolderIdentity, size_t> m_firstByFolder;
    std::map<FolderIdentity, size_t> m_firstBySystem;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_inFlight = 0;        // under m_mutex
    unsigned m_changes = 0;       // under m_mutex
    std::exception_ptr m_failure; // under m_mutex: the first a thread met
    // Last, so that the servers' threads are joined before the rest goes.
    std::vector<std::unique_ptr<Server>> m_work;
};

} // namespace

std::vector<ServerOutcome> Distribute(CAppDefList& list, const DistributionContext& context, const CServerGroup& group,
                                      const DistributionOptions& options)
{
    if (group.m_astrServers.empty())
        return {};
    list.m_nDuplicateMode = group.m_nDuplicate != kDuplicateNone ? group.m_nDuplicate : context.globalDuplicatePreference;
    return ServersInFlight(list, context, group, options).Run();
}

} // namespace pld
