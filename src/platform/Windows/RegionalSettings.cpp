/*
 * Reads a locale's date, time and number pictures from the system into a RegionalSettings, one
 * GetLocaleInfoEx call per setting. FromLocale first checks the name and gives default settings
 * for one the system does not know; FromUserLocale reads the user's default locale.
 */
#include "platform/RegionalSettings.h"

#include "platform/Windows/Win32.h"

namespace pld {

namespace {

std::string Setting(const wchar_t* locale, LCTYPE type)
{
    wchar_t value[128] = {};
    const int length = ::GetLocaleInfoEx(locale, type, value, 128);
    // The returned length counts the ending null, so 1, or 0 on failure, means no text; "/" comes
    // back as 2 and keeps one character.
    return length > 1 ? TextFromWide(std::wstring_view(value, static_cast<std::size_t>(length - 1))) : std::string();
}

// The system keeps the pictures the program shows ("M/d/yyyy") and the order of the fields.
RegionalSettings Read(const wchar_t* locale)
{
    RegionalSettings settings;
    settings.shortDatePattern = Setting(locale, LOCALE_SSHORTDATE);
    settings.dateSeparator = Setting(locale, LOCALE_SDATE);
    settings.dateOrder = Setting(locale, LOCALE_IDATE);
    // The twelve abbreviated-month constants follow one another, so month 0 reads the first name
    // and month 11 the last.
    for (LCTYPE month = 0; month < 12; ++month)
        settings.abbreviatedMonths[month] = Setting(locale, LOCALE_SABBREVMONTHNAME1 + month);
    settings.timeSeparator = Setting(locale, LOCALE_STIME);
    settings.currencySymbol = Setting(locale, LOCALE_SCURRENCY);
    settings.decimalSeparator = Setting(locale, LOCALE_SDECIMAL);
    return settings;
}

} // namespace

RegionalSettings RegionalSettings::FromLocale(const char* name)
{
    const std::wstring locale = WideFromText(name);
    if (!::IsValidLocaleName(locale.c_str()))
        return {};
    return Read(locale.c_str());
}

RegionalSettings RegionalSettings::FromUserLocale()
{
    return Read(LOCALE_NAME_USER_DEFAULT);
}

} // namespace pld
