#pragma once

#include <string>
#include <string_view>

#include "platform/DbaseTable.h"

namespace pld {

class CAppDefList;
class CDateFormat;
struct Platform;

// A column value of the predefined table as text, without leading or trailing white space:
// numbers with two decimals (2 gives 2.00), booleans as TRUE or FALSE, dates in the user's
// date form, null as the empty text.
std::string VariantToText(const DbaseValue& value, const CDateFormat& dateFormat);

// Replaces what the collection holds with the predefined applications of the table PRODLIST
// in the SYSTEM folder of the server directory: the blank slot 0, then one definition per
// row in order of product name. The word between model and maker follows the
// LanguageEdition of the home installation whose SYSTEM\PLD.INI is given ("" when there is
// none). Failures are told to the user; the definitions read before one stay.
void LoadPredefined(CAppDefList& list, Platform& platform, const CDateFormat& dateFormat,
                    std::string_view homeConfigPath, std::string_view serverDirectory);

} // namespace pld
