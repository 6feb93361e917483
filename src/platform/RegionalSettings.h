#pragma once

#include <array>
#include <string>

namespace pld {

// The user's regional formats. An empty text means the system gave no value for it.
struct RegionalSettings {
    std::string shortDatePattern;  // picture such as "M/d/yy"
    std::string dateSeparator;
    std::string dateOrder;         // "0" month-day-year, "1" day-month-year, "2" year-month-day
    std::array<std::string, 12> abbreviatedMonths;
    std::string timeSeparator;
    std::string currencySymbol;
    std::string decimalSeparator;

    // From the C library locale the user chose (LANG, LC_*), without touching the
    // process-wide locale.
    static RegionalSettings FromUserLocale();
    // From a named C library locale; empty settings when the locale does not exist.
    static RegionalSettings FromLocale(const char* name);
};

} // namespace pld
