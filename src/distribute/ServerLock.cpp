/*
 * Points a LockFile at the server's SYSTEM folder, stamped with the wall-clock start time, and
 * turns its outcomes into Results. Try makes one attempt; Acquire repeats attempts every kPoll,
 * checking the stop flag, telling the sink once and giving up as Busy after kWait unless the lock
 * has gone unrenewed. Each attempt leaves m_waited and m_refused behind, and BusyText reads them
 * afterwards.
 */
#include "distribute/ServerLock.h"

#include <ctime>
#include <utility>

#include "model/SessionSink.h"
#include "platform/Clock.h"
#include "platform/PathResolver.h"
#include "platform/Platform.h"
#include "platform/Text.h"

namespace pld {

namespace {

std::filesystem::path LockPath(Platform& platform, std::string_view serverDirectory)
{
    return platform.paths.Resolve(JoinPath(JoinPath(serverDirectory, "SYSTEM"), ServerLock::kLockFileName));
}

// The real time of day, not the run's clock: the text is for other processes and people.
std::string StartedText()
{
    // Either failing step (no local time, or text that does not fit the buffer) gives "unknown".
    const std::optional<std::tm> local = LocalCalendarTime(std::time(nullptr));
    char text[32] = {};
    if (!local || std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &*local) == 0)
        return "unknown";
    return text;
}

} // namespace

ServerLock::ServerLock(Platform& platform, std::string_view serverDirectory)
    : m_platform(platform), m_server(serverDirectory),
      m_lock(platform.files, LockPath(platform, serverDirectory), StartedText())
{
}

ServerLock::Result ServerLock::Acquire(SessionSink& sink, const std::atomic<bool>* stop,
                                      const std::function<void()>& beforeWaiting)
{
    bool told = false;
    // m_waited restarts at zero on each call; attempts come at 0, 500 … 30000 ms, so a renewed
    // lock is given 61 attempts before Busy.
    for (m_waited = std::chrono::milliseconds::zero();; m_waited += kPoll) {
        // Looked at before the lock: a stop while waiting wins over a lock freed meanwhile.
        if (m_waited > kPoll.zero() && stop && stop->load())
            return Result::Stopped;
        // The time waited is this run's own measure of how long the lock stayed as it is.
        const Result result = Attempt(m_waited);
        if (result != Result::Held)
            return result;
        // An unrenewed lock is polled past kWait until TryAcquire takes it over as stale.
        if (m_waited >= kWait && !m_lock.Unrenewed())
            return Result::Busy;
        // std::exchange returns the old flag, so the callback and notice happen only on the first
        // Held.
        if (!std::exchange(told, true)) {
            if (beforeWaiting)
                beforeWaiting();
            sink.ShowNotice("Waiting for " + m_server + ": " + HolderText() + " is working on it.");
        }
        m_platform.clock.Sleep(kPoll);
    }
}

ServerLock::Result ServerLock::Try()
{
    return Attempt(std::chrono::milliseconds::zero());
}

ServerLock::Result ServerLock::Attempt(std::chrono::milliseconds now)
{
    const LockFile::Result result = m_lock.TryAcquire(now);
    // Kept so that BusyText gives the refusal wording instead of the busy one.
    m_refused = result == LockFile::Result::Refused;
    switch (result) {
    case LockFile::Result::Held: return Result::Held;
    case LockFile::Result::Refused: return Result::Refused;
    case LockFile::Result::Acquired:
    // A lock that cannot be made counts as acquired: the server is worked on without it.
    case LockFile::Result::Unlockable: break;
    }
    return Result::Acquired;
}

std::string ServerLock::BusyText() const
{
    const std::string file = "SYSTEM\\" + std::string(kLockFileName);
    if (m_refused)
        return m_server + " cannot be locked: its lock file " + file + " " + m_lock.Refusal() + ".";
    // Truncated to whole seconds; after a full wait 30000 ms reads "30 seconds".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_waited).count();
    return m_server + " is busy: " + HolderText() + " kept its lock file " + file + " for " + std::to_string(seconds) +
           " seconds.";
}

std::string ServerLock::HolderText() const
{
    const LockHolder& holder = m_lock.Holder();
    // Without a positive process number the holder's host and start time are left out.
    if (holder.process <= 0)
        return "another distribution";
    return "another distribution (computer " + holder.host + ", process " + std::to_string(holder.process) +
           ", started " + holder.started + ")";
}

} // namespace pld
