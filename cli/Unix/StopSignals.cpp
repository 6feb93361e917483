#include "StopSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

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

// The handler writes a byte per signal to a pipe, which a thread of its own reads.
class StopSignals::Listener {
public:
    explicit Listener(StopSignals& owner) : m_owner(owner)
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

    ~Listener()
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

    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

private:
    void Watch()
    {
        for (;;) {
            char byte = 0;
            const ssize_t n = ::read(m_wake[0], &byte, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || byte == kQuit)
                return;
            m_owner.Tell();
        }
    }

    StopSignals& m_owner;
    int m_wake[2] = {-1, -1};
    struct sigaction m_previousInterrupt {};
    struct sigaction m_previousTerminate {};
    std::thread m_watcher;
};

StopSignals::StopSignals(ProgressLine& console) : m_console(console), m_listener(std::make_unique<Listener>(*this)) {}

StopSignals::~StopSignals() = default;

const std::atomic<bool>& StopSignals::Flag() const
{
    return g_stop;
}

} // namespace pld
