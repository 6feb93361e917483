#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pld {

// The times at which a program may be used: up to three ranges "HH<sep>MM-HH<sep>MM", kept in
// the record as one string with ";" between the ranges.
inline constexpr int kTimeRangeFields = 3;
using TimeRangeFields = std::array<std::string, kTimeRangeFields>;

// One field as the user typed it ("9-17", "8:30-12"), normalised with the user's time
// separator ("09:00-17:00"); nothing when it is no range within one day, start before end.
std::optional<std::string> NormaliseTimeRange(std::string_view text, std::string_view separator);

// The stored string taken apart into the three fields; the first empty piece ends it.
TimeRangeFields SplitTimesAllowed(std::string_view timesAllowed);

// The stored string made of the three fields: empty fields are passed over, the others
// normalised and joined with ";".
struct TimesAllowed {
    std::string text;
    // The first field (0 to 2) that is no range, or -1 when all passed; `text` is then empty.
    int failedField = -1;
};
TimesAllowed JoinTimeRanges(const TimeRangeFields& fields, std::string_view separator);

} // namespace pld
