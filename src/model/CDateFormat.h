#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/RegionalSettings.h"

namespace pld {

class FileSystem;

struct ParsedDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool valid = false;
};

struct NormalisedDate {
    std::string text; // the field's new text: the display form on success, else as typed
    bool valid = false;
};

// The user's date form and the conversions between it and the stored form of the
// definitions file ("%.2d/%.2d/%d": month, day, four-digit year).
class CDateFormat {
public:
    virtual ~CDateFormat() = default;

    // Takes the short date pattern, separator and order; a setting that is empty keeps
    // the member as it was.
    void Init(const RegionalSettings& settings);

    // An empty separator means the member separator, order -1 the member order.
    ParsedDate ParseDate(std::string_view text, std::string_view separator = {}, int order = -1) const;
    std::string FormatDate(int year, int month, int day) const;
    // The stored form of a date typed in the display form, or "" when it does not parse.
    std::string ToStoredDate(std::string_view displayText) const;
    // Rewrites a date typed into a date field into the display form.
    NormalisedDate NormaliseDateField(std::string_view fieldText) const;

    const std::string& GetSeparator() const { return m_strSeparator; }
    const std::string& GetShortDatePattern() const { return m_strShortDatePattern; }
    int GetOrder() const { return m_nOrder; }

private:
    std::string m_strShortDatePattern;
    std::string m_strSeparator;
    int m_nOrder = 0;
    std::array<std::string, 12> m_astrMonthNames;
};

// Julian day number (Fliegel and Van Flandern), every division truncating toward zero.
long DayNumber(int month, int day, int year);
long long SecondsSince1980(int month, int day, int year);
// The date half of a packed DOS file time as "%.2d/%.2d/%d" (month, day, year).
std::string DosDateText(std::uint16_t packedDate);
// The last-write date of a file as DosDateText gives it, or "" when there is no such file
// or its date has no DOS form (before 1980, after 2107).
std::string FileDateText(FileSystem& files, const std::filesystem::path& path);

} // namespace pld
