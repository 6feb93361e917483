#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

#include "platform/LockFile.h"

namespace pld {

class SessionSink;
struct Platform;

// The lock file in a server's SYSTEM folder that keeps two distributions from working on the
// same server (or on the same identifier counter) at once: held from the reading of the
// server's definitions to the last write. A lock held by another run is waited for up to
// kWait, the sink being told once; after that the server is busy. A stop of the run ends the
// wait early: nothing has been written to the server then. A server whose lock file
// cannot be made at all (no SYSTEM folder, a read-only one) is worked on without it: its own
// writes will fail and be reported there.
class ServerLock {
public:
    static constexpr std::string_view kLockFileName = "PLDADD.LCK";
    static constexpr std::chrono::seconds kWait{30};
    static constexpr std::chrono::milliseconds kPoll{500};

    ServerLock(Platform& platform, std::string_view serverDirectory);
    ServerLock(const ServerLock&) = delete;
    ServerLock& operator=(const ServerLock&) = delete;

    enum class Result { Acquired, Busy, Stopped };

    // Busy when another run kept the server for the whole wait; Stopped when `stop` was set
    // while waiting.
    Result Acquire(SessionSink& sink, const std::atomic<bool>* stop = nullptr);
    // Why Acquire gave up, as a sentence naming the server and the holder.
    std::string BusyText() const;

private:
    std::string HolderText() const;

    Platform& m_platform;
    std::string m_server;
    LockFile m_lock;
};

} // namespace pld
