/*
 * Reads a locale's date, time, currency and decimal conventions through nl_langinfo_l into a
 * RegionalSettings. FromLocale and FromUserLocale each create a locale_t, pass it to Read and free
 * it afterwards. ReadDatePicture converts the strftime date format into a picture pattern, a
 * separator and a field order. A locale that cannot be created gives default-constructed settings,
 * or the C locale's settings for the user locale.
 */
#include "platform/RegionalSettings.h"

#include <langinfo.h>
#include <locale.h>

namespace pld {

namespace {

struct DatePicture {
    std::string pattern;
    std::string separator;
    std::string order;
};

// Turns a strftime date format ("%m/%d/%y") into the picture form the program shows
// ("MM/dd/yy") and learns the separator and the order of its fields from it.
DatePicture ReadDatePicture(const std::string& format)
{
    DatePicture picture;
    std::string fields; // 'd', 'm', 'y' in the order they appear
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            // The separator is the first literal after the first field and before the third, so
            // '%d.%m.%Y' gives '.'; a trailing lone '%' also lands here as plain text.
            if (!fields.empty() && fields.size() < 3 && picture.separator.empty())
                picture.separator = format[i];
            picture.pattern += format[i];
            continue;
        }
        char conversion = format[++i];
        // E and O modifiers pick alternative forms; the conversion after them is read as if it
        // were plain.
        if ((conversion == 'E' || conversion == 'O') && i + 1 < format.size())
            conversion = format[++i];
        switch (conversion) {
        case 'd': picture.pattern += "dd"; fields += 'd'; break;
        case 'e': picture.pattern += "d"; fields += 'd'; break;
        case 'm': picture.pattern += "MM"; fields += 'm'; break;
        case 'b': case 'h': picture.pattern += "MMM"; fields += 'm'; break;
        case 'y': picture.pattern += "yy"; fields += 'y'; break;
        case 'Y': picture.pattern += "yyyy"; fields += 'y'; break;
        case 'F': // ISO form
            picture.pattern += "yyyy-MM-dd";
            fields += "ymd";
            if (picture.separator.empty())
                picture.separator = "-";
            break;
        case 'D':
            picture.pattern += "MM/dd/yy";
            fields += "mdy";
            if (picture.separator.empty())
                picture.separator = "/";
            break;
        case '%': picture.pattern += '%'; break;
        default: break;
        }
    }
    // The order is '1' when the fields start with day then month, '2' when year leads, '0' for any
    // other order and empty when no field was found; '%m/%d/%y' gives '0'.
    if (fields.rfind("dm", 0) == 0)
        picture.order = "1";
    else if (fields.rfind("y", 0) == 0)
        picture.order = "2";
    else if (!fields.empty())
        picture.order = "0";
    return picture;
}

std::string TimeSeparator(const std::string& format)
{
    // Returns the first character outside a conversion, so '%H:%M:%S' gives ':'; the final
    // character is never examined.
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] == '%') {
            ++i;
            continue;
        }
        return std::string(1, format[i]);
    }
    return {};
}

RegionalSettings Read(locale_t locale)
{
    RegionalSettings settings;
    const DatePicture picture = ReadDatePicture(nl_langinfo_l(D_FMT, locale));
    settings.shortDatePattern = picture.pattern;
    settings.dateSeparator = picture.separator;
    settings.dateOrder = picture.order;
    static constexpr nl_item kMonths[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                            ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    for (size_t i = 0; i < 12; ++i)
        settings.abbreviatedMonths[i] = nl_langinfo_l(kMonths[i], locale);
    settings.timeSeparator = TimeSeparator(nl_langinfo_l(T_FMT, locale));
    // The currency string starts with a sign telling where the symbol stands.
    const std::string currency = nl_langinfo_l(CRNCYSTR, locale);
    // CRNCYSTR prefixes '-' when the symbol goes before the amount, '+' when it goes after and '.'
    // when it replaces the radix; without such a sign the symbol stays unset.
    if (currency.size() > 1 && (currency[0] == '-' || currency[0] == '+' || currency[0] == '.'))
        settings.currencySymbol = currency.substr(1);
    settings.decimalSeparator = nl_langinfo_l(RADIXCHAR, locale);
    return settings;
}

} // namespace

RegionalSettings RegionalSettings::FromLocale(const char* name)
{
    const locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return {};
    RegionalSettings settings = Read(locale);
    freelocale(locale);
    return settings;
}

RegionalSettings RegionalSettings::FromUserLocale()
{
    // An empty name takes the user's settings from the LC_* and LANG environment variables.
    const locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return FromLocale("C");
    RegionalSettings settings = Read(locale);
    freelocale(locale);
    return settings;
}

} // namespace pld
