/*
 * Parses, checks and rewrites the allowed-times ranges. NormaliseTimeRange splits the text at its
 * first "-", reads both sides with ReadTime, requires start strictly before end and writes each
 * side as two-digit hour and minute. SplitTimesAllowed and JoinTimeRanges convert between the
 * stored ";"-joined string and the three dialog fields, and Join normalises every non-empty field
 * on the way back.
 */
#include "model/TimeRanges.h"

#include "model/NextToken.h"
#include "platform/Text.h"

namespace pld {

namespace {

constexpr int kMinutesPerHour = 60;
constexpr int kHoursPerDay = 24;

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
};

std::optional<TimeOfDay> ReadTime(std::string_view part, std::string_view separator)
{
    TimeOfDay time;
    const std::size_t split = separator.empty() ? std::string_view::npos : part.find(separator);
    // Without a separator in the part, minutes stay 0: "9" reads as 09:00.
    if (split == std::string_view::npos) {
        time.hour = LeadingInteger(part);
    } else {
        time.hour = LeadingInteger(part.substr(0, split));
        time.minute = LeadingInteger(part.substr(split + separator.size()));
    }
    // Hours 0 to 23 and minutes 0 to 59, so "24" is refused and a range cannot end at midnight.
    if (time.hour < 0 || time.hour >= kHoursPerDay || time.minute < 0 || time.minute >= kMinutesPerHour)
        return std::nullopt;
    return time;
}

std::string Written(TimeOfDay time, std::string_view separator)
{
    return Format("%02d%s%02d", time.hour, std::string(separator).c_str(), time.minute);
}

} // namespace

std::optional<std::string> NormaliseTimeRange(std::string_view text, std::string_view separator)
{
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const std::string_view startText = text.substr(0, dash);
    const std::string_view endText = text.substr(dash + 1);
    if (startText.empty() || endText.empty())
        return std::nullopt;
    const std::optional<TimeOfDay> start = ReadTime(startText, separator);
    const std::optional<TimeOfDay> end = ReadTime(endText, separator);
    if (!start || !end)
        return std::nullopt;
    // Compared as minutes since midnight: "8:30-12" is 510 against 720 and passes; equal times or
    // an overnight range such as "22-6" are refused.
    if (start->hour * kMinutesPerHour + start->minute >= end->hour * kMinutesPerHour + end->minute)
        return std::nullopt;
    return Written(*start, separator) + "-" + Written(*end, separator);
}

TimeRangeFields SplitTimesAllowed(std::string_view timesAllowed)
{
    TimeRangeFields fields;
    std::string rest(timesAllowed);
    for (std::string& field : fields) {
        field = NextToken(rest, ";");
        // The break leaves the remaining fields as empty strings.
        if (field.empty())
            break;
    }
    return fields;
}

TimesAllowed JoinTimeRanges(const TimeRangeFields& fields, std::string_view separator)
{
    TimesAllowed joined;
    for (int i = 0; i < kTimeRangeFields; ++i) {
        const std::string& field = fields[static_cast<std::size_t>(i)];
        if (field.empty())
            continue;
        const std::optional<std::string> range = NormaliseTimeRange(field, separator);
        // The first bad field stops the join, so later fields are not checked.
        if (!range)
            return TimesAllowed{{}, i};
        // ";" goes only between written ranges: with ":" as the separator, {"9-12", "", "13-17"}
        // gives "09:00-12:00;13:00-17:00".
        if (!joined.text.empty())
            joined.text += ';';
        joined.text += *range;
    }
    return joined;
}

} // namespace pld
