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

    // From the locale the user chose, without touching the process-wide locale: on Linux the
    // C library locale (LANG, LC_*), on Windows the user's regional settings.
    static RegionalSettings FromUserLocale();
    // From a named locale of the system, a C library locale on Linux ("de_DE.UTF-8") and a
    // locale name on Windows ("de-DE"); empty settings when the locale does not exist.
    static RegionalSettings FromLocale(const char* name);
};

} // namespace pld
