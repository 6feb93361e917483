#include "StopSignals.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "ProgressLine.h"

namespace pld {

namespace {

constexpr char kSignalled = 's';
constexpr char kQuit = 'q';

// What the handler may touch: lock-free atomics and write(2).
std::atomic<bool> g_stop{false};
std::atomic<int> g_wakeFile{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int)
{
    const int savedErrno = errno;
    g_stop.store(true);
    if (const int file = g_wakeFile.load(); file >= 0) {
        const ssize_t written = ::write(file, &kSignalled, 1);
        static_cast<void>(written); // a full pipe has the watcher awake anyway
    }
    errno = savedErrno;
}

} // namespace

StopSignals::StopSignals(ProgressLine& console) : m_console(console)
{
    g_stop.store(false);
    if (::pipe2(m_wake, O_CLOEXEC) == 0) {
        // A handler must never wait on a full pipe.
        ::fcntl(m_wake[1], F_SETFL, ::fcntl(m_wake[1], F_GETFL) | O_NONBLOCK);
        g_wakeFile.store(m_wake[1]);
        m_watcher = std::thread([this] { Watch(); });
    } else {
        m_wake[0] = m_wake[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // The reads and writes of the run go on as if nothing had happened.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &m_previousInterrupt);
    ::sigaction(SIGTERM, &action, &m_previousTerminate);
}

StopSignals::~StopSignals()
{
    if (g_stop.load()) {
        // The rest of a burst of Ctrl+C may still be on its way: the run it stopped ends with
        // its own status, never by a signal after its results are written.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &ignore, nullptr);
        ::sigaction(SIGTERM, &ignore, nullptr);
    } else {
        ::sigaction(SIGINT, &m_previousInterrupt, nullptr);
        ::sigaction(SIGTERM, &m_previousTerminate, nullptr);
    }
    g_wakeFile.store(-1);
    if (m_watcher.joinable()) {
        while (::write(m_wake[1], &kQuit, 1) < 0 && errno == EINTR) {
        }
        m_watcher.join();
    }
    for (const int file : m_wake) {
        if (file >= 0)
            ::close(file);
    }
}

const std::atomic<bool>& StopSignals::Flag() const
{
    return g_stop;
}

void StopSignals::Watch()
{
    int signals = 0;
    for (;;) {
        char byte = 0;
        const ssize_t n = ::read(m_wake[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || byte == kQuit)
            return;
        m_console.Say(++signals == 1
                          ? "pldadd-cli: stopping after the servers under way; no other server is started"
                          : "pldadd-cli: still stopping: the servers under way finish their writes first");
    }
}

} // namespace pld
