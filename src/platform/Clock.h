#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>

namespace pld {

struct LocalDateTime {
    int year = 1980;
    int month = 1; // 1 to 12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The time of day and waiting, injected so that dates in file names, session headers and
// keys are testable and so that tests never really sleep.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime Now() = 0;
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

// The calendar fields of a time in the system's local time zone, and in UTC; nothing for a
// time the system cannot convert.
std::optional<std::tm> LocalCalendarTime(std::time_t time);
std::optional<std::tm> UtcCalendarTime(std::time_t time);

class SystemClock : public Clock {
public:
    LocalDateTime Now() override;
    void Sleep(std::chrono::milliseconds duration) override;
};

// The C library generator of the platform the servers' tools come from: a linear
// congruential generator giving 0 to 32767, seeded with srand semantics (seed 1 by default).
class RandomSource {
public:
    static constexpr int kMax = 32767;

    void Seed(std::uint32_t seed) { m_state = seed; }
    int Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7fffu);
    }
    // The next `count` values for another user, who may draw them later or on another thread:
    // a generator that gives them, while this one goes on after them.
    RandomSource Reserve(std::uint64_t count)
    {
        const RandomSource reserved = *this;
        for (; count > 0; --count)
            Next();
        return reserved;
    }

private:
    std::uint32_t m_state = 1;
};

} // namespace pld
