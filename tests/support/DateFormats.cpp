/*
 * Builds US regional settings and, from them, date forms that differ from the US one only in
 * separator and order.
 */
#include "support/DateFormats.h"

namespace pld::test {

RegionalSettings UsSettings()
{
    RegionalSettings settings;
    settings.shortDatePattern = "M/d/yy";
    settings.dateSeparator = "/";
    settings.dateOrder = "0";
    settings.abbreviatedMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return settings;
}

CDateFormat DateFormatWith(const char* separator, const char* order)
{
    RegionalSettings settings = UsSettings();
    // Pattern and month names stay the US ones, so a test changes only the two things it names.
    settings.dateSeparator = separator;
    settings.dateOrder = order;
    CDateFormat format;
    format.Init(settings);
    return format;
}

} // namespace pld::test
