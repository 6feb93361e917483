/*
 * Converts a time to local or UTC calendar fields with the CRT's secure conversions, giving
 * nothing when a conversion reports an error.
 */
#include "platform/Clock.h"

namespace pld {

std::optional<std::tm> LocalCalendarTime(std::time_t time)
{
    std::tm fields{};
    return ::localtime_s(&fields, &time) == 0 ? std::optional<std::tm>(fields) : std::nullopt;
}

std::optional<std::tm> UtcCalendarTime(std::time_t time)
{
    std::tm fields{};
    return ::gmtime_s(&fields, &time) == 0 ? std::optional<std::tm>(fields) : std::nullopt;
}

} // namespace pld
