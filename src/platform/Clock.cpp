/*
 * Implements the real clock: Now splits the current system time into local calendar fields plus
 * milliseconds, and Sleep blocks the calling thread for the given duration.
 */
#include "platform/Clock.h"

#include <thread>

namespace pld {

LocalDateTime SystemClock::Now()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // If the conversion fails, a zeroed tm yields year 1900, month 1 and day 0.
    const std::tm local = LocalCalendarTime(seconds).value_or(std::tm{});
    LocalDateTime result;
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    // Taken from the same instant as `seconds`, so the milliseconds match the second shown.
    result.millisecond = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return result;
}

void SystemClock::Sleep(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

} // namespace pld
