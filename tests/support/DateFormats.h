#pragma once

#include "model/CDateFormat.h"

namespace pld::test {

// Regional settings of a user of month-day-year dates with "/" and English month names.
RegionalSettings UsSettings();
// The user's date form with that separator and order ("0", "1", "2"), English month names.
CDateFormat DateFormatWith(const char* separator, const char* order);

} // namespace pld::test
