/*
 * Holds the user's date settings and converts dates between typed, display and stored text, with
 * the day and second arithmetic and the packed DOS dates built on them. Init copies only non-empty
 * regional settings over the members. ParseDate splits text on the separator and assigns day,
 * month and year by the order (1 day first, 2 year first, any other value month first), and
 * FormatDate writes the same order back. ToStoredDate and NormaliseDateField both go through
 * ParseDate with the member separator and order, so Init must run first for the user's form to
 * apply. FileDateText packs a file's UTC date into the DOS layout and reads it back through
 * DosDateText.
 */
#include "model/CDateFormat.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace pld {

namespace {


// Pads a one-character number with a leading zero: 7 gives "07", while 12 and longer text stay as
// they are.
std::string TwoDigits(int value)
{
    std::string text = std::to_string(value);
    if (text.size() == 1)
        text.insert(0, "0");
    return text;
}

} // namespace

void CDateFormat::Init(const RegionalSettings& settings)
{
    if (!settings.shortDatePattern.empty())
        m_strShortDatePattern = settings.shortDatePattern;
    if (!settings.dateSeparator.empty())
        m_strSeparator = settings.dateSeparator;
    if (!settings.dateOrder.empty())
        m_nOrder = LeadingInteger(settings.dateOrder);
    // Each month name is replaced only when its setting is not empty, so unset names keep their
    // previous value.
    for (size_t i = 0; i < m_astrMonthNames.size(); ++i) {
        if (!settings.abbreviatedMonths[i].empty())
            m_astrMonthNames[i] = settings.abbreviatedMonths[i];
    }
}

ParsedDate CDateFormat::ParseDate(std::string_view text, std::string_view separator, int order) const
{
    // The defaults come from the members, so ParseDate(text) reads the form that Init set.
    if (separator.empty())
        separator = m_strSeparator;
    if (order == -1)
        order = m_nOrder;

    // Each separator must stand at index 1 or later of what remains, so no part is empty.
    const size_t first = separator.empty() ? std::string_view::npos : text.find(separator);
    if (first == std::string_view::npos || first == 0)
        return {};
    const std::string_view afterFirst = text.substr(first + separator.size());
    const size_t second = afterFirst.find(separator);
    if (second == std::string_view::npos || second == 0)
        return {};
    // The third part is everything after the second separator, so any further separators stay
    // inside the last part.
    const std::string_view parts[3] = {text.substr(0, first), afterFirst.substr(0, second),
                                       afterFirst.substr(second + separator.size())};

    std::string_view dayText, monthText, yearText;
    if (order == 1) {
        dayText = parts[0], monthText = parts[1], yearText = parts[2];
    } else if (order == 2) {
        yearText = parts[0], monthText = parts[1], dayText = parts[2];
    } else {
        monthText = parts[0], dayText = parts[1], yearText = parts[2];
    }

    std::string fullYear(yearText);
    // One or two digits are expanded around a pivot: "05" becomes 2005 because 5 is below 51, and
    // "75" becomes 1975. Three or more digits are kept, so "123" fails the 1900 check.
    if (fullYear.size() < 3)
        fullYear.insert(0, LeadingInteger(fullYear) < 51 ? "20" : "19");

    ParsedDate date;
    date.year = LeadingInteger(fullYear);
    date.day = LeadingInteger(dayText);
    date.month = LeadingInteger(monthText);
    // A month that does not read as a number is matched by name, taking the first of the twelve
    // names that contains the typed text. With no match the month stays 0 and the date is invalid.
    if (date.month == 0) {
        for (size_t i = 0; i < m_astrMonthNames.size(); ++i) {
            if (m_astrMonthNames[i].find(monthText) != std::string::npos) {
                date.month = static_cast<int>(i) + 1;
                break;
            }
        }
    }
    // Each field is checked only against its own range, and any year from 1900 up passes.
    date.valid = date.day >= 1 && date.day <= 31 && date.month >= 1 && date.month <= 12 && date.year >= 1900;
    return date;
}

std::string CDateFormat::FormatDate(int year, int month, int day) const
{
    // The year is written in full, and month and day get two digits, so (2024, 3, 5) with "/" and
    // order 1 gives "05/03/2024".
    const std::string yearText = std::to_string(year);
    const std::string monthText = TwoDigits(month);
    const std::string dayText = TwoDigits(day);
    const std::string& s = m_strSeparator;
    if (m_nOrder == 1)
        return dayText + s + monthText + s + yearText;
    if (m_nOrder == 2)
        return yearText + s + monthText + s + dayText;
    return monthText + s + dayText + s + yearText;
}

std::string CDateFormat::ToStoredDate(std::string_view displayText) const
{
    const ParsedDate date = ParseDate(displayText);
    if (!date.valid)
        return {};
    char stored[64];
    // The stored form is always month first, whatever the display order: "5.3.2024" in a day-first
    // display form becomes "03/05/2024".
    std::snprintf(stored, sizeof stored, "%.2d/%.2d/%d", date.month, date.day, date.year);
    return stored;
}

NormalisedDate CDateFormat::NormaliseDateField(std::string_view fieldText) const
{
    std::string text(fieldText);
    // Let the user type "-" or "/" whatever the separator is.
    if (!m_strSeparator.empty()) {
        for (const char typed : {'-', '/'}) {
            const size_t at = text.find(typed);
            // When the character appears first in the text, none of its occurrences are replaced.
            if (at == std::string::npos || at == 0)
                continue;
            // Every occurrence becomes the first character of the member separator: "3-4-2024"
            // with "." gives "3.4.2024".
            for (char& c : text) {
                if (c == typed)
                    c = m_strSeparator[0];
            }
        }
    }
    const ParsedDate date = ParseDate(text);
    if (!date.valid)
        return {std::string(fieldText), false};
    // A date that reads is rewritten through FormatDate, so "3.4.24" with "." and order 1 becomes
    // "03.04.2024".
    return {FormatDate(date.year, date.month, date.day), true};
}

long DayNumber(int month, int day, int year)
{
    const long m = month, d = day, y = year;
    // a is -1 for January and February and 0 otherwise, because division truncates toward zero: (1
    // - 14) / 12 is -1 and (3 - 14) / 12 is 0.
    const long a = (m - 14) / 12;
    // For 1 January 1980 the terms are 2476029 + 336 - 51 + 1 - 32075, which gives 2444240.
    return 1461 * (y + 4800 + a) / 4 + 367 * (m - 2 - 12 * a) / 12 - 3 * ((y + 4900 + a) / 100) / 4 + d - 32075;
}

long long SecondsSince1980(int month, int day, int year)
{
    // The day difference is widened before it is multiplied by 86400, so the product is computed
    // in long long. For example, 2 January 1980 gives 86400.
    return static_cast<long long>(DayNumber(month, day, year) - DayNumber(1, 1, 1980)) * 86400;
}

std::string DosDateText(std::uint16_t packedDate)
{
    // Bits 0-4 hold the day, bits 5-8 the month and bits 9-15 the years since 1980. The packed
    // value 10273 (20 << 9 | 1 << 5 | 1) gives "01/01/2000".
    const int day = packedDate & 0x1f;
    const int month = (packedDate >> 5) & 0x0f;
    const int year = 1980 + (packedDate >> 9);
    char text[32];
    std::snprintf(text, sizeof text, "%.2d/%.2d/%d", month, day, year);
    return text;
}

std::string FileDateText(FileSystem& files, const std::filesystem::path& path)
{
    const auto status = files.Status(path);
    // A missing status or a directory gives "".
    if (!status || status->isDirectory)
        return {};
    // The time as the file system records it: no conversion to local time.
    const std::time_t seconds = static_cast<std::time_t>(status->lastWriteNs / 1'000'000'000);
    const std::optional<std::tm> utc = UtcCalendarTime(seconds);
    if (!utc)
        return {};
    const int year = utc->tm_year + 1900;
    // Seven bits hold the years since 1980, so only 1980 to 2107 can be packed.
    if (year < 1980 || year > 2107)
        return {};
    // tm_mon counts from 0 and tm_mday from 1, so only the month is shifted by one before packing.
    const auto packed = static_cast<std::uint16_t>(((year - 1980) << 9) | ((utc->tm_mon + 1) << 5) | utc->tm_mday);
    return DosDateText(packed);
}

} // namespace pld
