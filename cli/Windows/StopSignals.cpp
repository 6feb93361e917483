#include "StopSignals.h"

#include <mutex>
#include <windows.h>

namespace pld {

namespace {

std::atomic<bool> g_stop{false};

} // namespace

// The console's control handler, which the system runs on a thread of its own for each
// Ctrl+C or Ctrl+Break.
class StopSignals::Listener {
public:
    explicit Listener(StopSignals& owner) : m_owner(owner)
    {
        g_stop.store(false);
        {
            const std::lock_guard guard(s_mutex);
            s_active = this;
        }
        ::SetConsoleCtrlHandler(OnControl, TRUE);
    }

    ~Listener()
    {
        // After a stop, the rest of a burst of Ctrl+C is ignored to the process's end.
        if (g_stop.load())
            ::SetConsoleCtrlHandler(nullptr, TRUE);
        ::SetConsoleCtrlHandler(OnControl, FALSE);
        // A handler still running finishes before the instance goes.
        const std::lock_guard guard(s_mutex);
        s_active = nullptr;
    }

    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

private:
    static BOOL WINAPI OnControl(DWORD event)
    {
        if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
            return FALSE; // closing the console or logging off ends the process as usual
        g_stop.store(true);
        const std::lock_guard guard(s_mutex);
        if (s_active != nullptr)
            s_active->m_owner.Tell();
        return TRUE;
    }

    // The instance that hears the requests, and its guard against handlers of several
    // requests at once.
    static inline std::mutex s_mutex;
    static inline Listener* s_active = nullptr;

    StopSignals& m_owner;
};

StopSignals::StopSignals(ProgressLine& console) : m_console(console), m_listener(std::make_unique<Listener>(*this)) {}

StopSignals::~StopSignals() = default;

const std::atomic<bool>& StopSignals::Flag() const
{
    return g_stop;
}

} // namespace pld
