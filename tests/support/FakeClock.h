#pragma once

#include <chrono>
#include <vector>

#include "platform/Clock.h"

namespace pld::test {

// A clock that stands still unless told otherwise; sleeping only moves it on and is recorded.
class FakeClock : public Clock {
public:
    explicit FakeClock(LocalDateTime now = {1998, 7, 4, 10, 30, 15, 0}) : m_now(now) {}

    LocalDateTime Now() override { return m_now; }
    void Sleep(std::chrono::milliseconds duration) override
    {
        m_sleeps.push_back(duration);
        m_now.second += static_cast<int>(duration.count() / 1000);
        m_now.minute += m_now.second / 60;
        m_now.second %= 60;
        m_now.hour += m_now.minute / 60;
        m_now.minute %= 60;
    }

    void Set(LocalDateTime now) { m_now = now; }
    const std::vector<std::chrono::milliseconds>& Sleeps() const { return m_sleeps; }

private:
    LocalDateTime m_now;
    std::vector<std::chrono::milliseconds> m_sleeps;
};

} // namespace pld::test
