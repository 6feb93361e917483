#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/LockFile.h"

namespace pld {

class SessionSink;
struct Platform;

// The lock file in a server's SYSTEM folder that keeps two distributions from working on the
// same server (or on the same identifier counter) at once: held from the reading of the
// server's definitions to the last write. A lock held by another run is waited for up to
// kWait, the sink being told once; after that the server is busy. A lock that nobody renews
// (another computer's holder that is gone) is watched for as long as it takes to turn stale
// (LockFile::kUnrenewedSpan), and then taken over. A stop of the run ends the wait early:
// nothing has been written to the server then. A lock whose name is taken by something that
// is no lock file (a symbolic link, a folder), or that cannot be made where the server's files
// could be written, refuses the server at once. A server whose lock file cannot be made at all
// (no SYSTEM folder, a read-only one) is worked on without it: its own writes will fail and
// be reported there.
class ServerLock {
public:
    static constexpr std::string_view kLockFileName = "PLDADD.LCK";
    static constexpr std::chrono::seconds kWait{30};
    static constexpr std::chrono::milliseconds kPoll{500};

    ServerLock(Platform& platform, std::string_view serverDirectory);
    ServerLock(const ServerLock&) = delete;
    ServerLock& operator=(const ServerLock&) = delete;

    enum class Result {
        Acquired,
        Held,    // Try only: another run holds it now
        Busy,    // another run kept it for the whole wait
        Refused, // it cannot be locked: see BusyText
        Stopped, // the run was stopped while waiting
    };

    // Takes the lock, waiting for it when another run holds it: `beforeWaiting` is called
    // once, before the wait begins.
    Result Acquire(SessionSink& sink, const std::atomic<bool>* stop = nullptr,
                   const std::function<void()>& beforeWaiting = {});
    // One attempt that never waits and tells nothing: Acquired, Held or Refused.
    Result Try();
    // Why Acquire gave up, or the lock was refused, as a sentence naming the server and the
    // holder.
    std::string BusyText() const;

private:
    std::string HolderText() const;
    Result Attempt(std::chrono::milliseconds now);

    Platform& m_platform;
    std::string m_server;
    LockFile m_lock;
    std::chrono::milliseconds m_waited{0};
    bool m_refused = false;
};

} // namespace pld
