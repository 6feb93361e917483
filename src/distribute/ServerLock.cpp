#include "distribute/ServerLock.h"

#include <utility>

#include "distribute/SessionRecord.h"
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

std::string StartedText(Clock& clock)
{
    const LocalDateTime now = clock.Now();
    return SessionDateText(now) + " " + SessionTimeText(now);
}

} // namespace

ServerLock::ServerLock(Platform& platform, std::string_view serverDirectory)
    : m_platform(platform), m_server(serverDirectory),
      m_lock(LockPath(platform, serverDirectory), StartedText(platform.clock))
{
}

bool ServerLock::Acquire(SessionSink& sink)
{
    bool told = false;
    for (auto waited = std::chrono::milliseconds::zero();; waited += kPoll) {
        if (m_lock.TryAcquire() != LockFile::Result::Held)
            return true;
        if (waited >= kWait)
            return false;
        if (!std::exchange(told, true))
            sink.ShowNotice("Waiting for " + m_server + ": " + HolderText() + " is working on it.");
        m_platform.clock.Sleep(kPoll);
    }
}

std::string ServerLock::BusyText() const
{
    return m_server + " is busy: " + HolderText() + " kept its lock file SYSTEM\\" + std::string(kLockFileName) +
           " for " + std::to_string(kWait.count()) + " seconds. Nothing was written to it.";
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
