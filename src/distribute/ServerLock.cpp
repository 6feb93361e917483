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

ServerLock::Result ServerLock::Acquire(SessionSink& sink, const std::atomic<bool>* stop)
{
    bool told = false;
    for (auto waited = std::chrono::milliseconds::zero();; waited += kPoll) {
        // Looked at before the lock: a stop while waiting wins over a lock freed meanwhile.
        if (waited > kPoll.zero() && stop && stop->load())
            return Result::Stopped;
        if (m_lock.TryAcquire() != LockFile::Result::Held)
            return Result::Acquired;
        if (waited >= kWait)
            return Result::Busy;
        if (!std::exchange(told, true))
            sink.ShowNotice("Waiting for " + m_server + ": " + HolderText() + " is working on it.");
        m_platform.clock.Sleep(kPoll);
    }
}

std::string ServerLock::BusyText() const
{
    return m_server + " is busy: " + HolderText() + " kept its lock file SYSTEM\\" + std::string(kLockFileName) +
           " for " + std::to_string(kWait.count()) + " seconds.";
}

std::string ServerLock::HolderText() const
{
    const LockHolder& holder = m_lock.Holder();
    if (holder.process <= 0)
        return "another distribution";
    return "another distribution (computer " + holder.host + ", process " + std::to_string(holder.process) +
           ", started " + holder.started + ")";
}

} // namespace pld
