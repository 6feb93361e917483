#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/Clock.h"

namespace pld::test {

// A clock that stands still unless told otherwise; sleeping only moves it on and is recorded.
// The servers of a run may read and sleep on it from several threads at once.
class FakeClock : public Clock {
public:
    explicit FakeClock(LocalDateTime now = {1998, 7, 4, 10, 30, 15, 0}) : m_now(now) {}

    LocalDateTime Now() override
    {
        const std::lock_guard lock(m_mutex);
        return m_now;
    }
    void Sleep(std::chrono::milliseconds duration) override
    {
        if (m_onSleep)
            m_onSleep();
        const std::lock_guard lock(m_mutex);
        m_sleeps.push_back(duration);
        m_now.second += static_cast<int>(duration.count() / 1000);
        m_now.minute += m_now.second / 60;
        m_now.second %= 60;
        m_now.hour += m_now.minute / 60;
        m_now.minute %= 60;
    }

    // Called at the start of every sleep, on the sleeping thread: what happens while the
    // program waits (another program letting go of a file, say). Set before the clock is used.
    void OnSleep(std::function<void()> hook) { m_onSleep = std::move(hook); }

    void Set(LocalDateTime now)
    {
        const std::lock_guard lock(m_mutex);
        m_now = now;
    }
    std::vector<std::chrono::milliseconds> Sleeps() const
    {
        const std::lock_guard lock(m_mutex);
        return m_sleeps;
    }

private:
    mutable std::mutex m_mutex;
    LocalDateTime m_now;
    std::vector<std::chrono::milliseconds> m_sleeps;
    std::function<void()> m_onSleep;
};

} // namespace pld::test
