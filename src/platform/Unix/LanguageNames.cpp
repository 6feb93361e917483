/*
 * Turns a Windows language identifier into its English display name through ICU, converted to
 * Windows-1252; an identifier ICU cannot map gives an empty string.
 */
#include "platform/LanguageNames.h"

#include <string_view>

#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include "platform/Windows1252.h"

namespace pld {

std::string LocaleLanguageName(std::uint16_t languageId)
{
    UErrorCode status = U_ZERO_ERROR;
    char localeId[ULOC_FULLNAME_CAPACITY] = {};
    const int32_t length = uloc_getLocaleForLCID(languageId, localeId, sizeof localeId, &status);
    // A locale ID cut short by the buffer is treated like a failed lookup.
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0)
        return {};
    // Keywords such as a traditional sort order are no part of the language's name.
    const icu::Locale locale(icu::Locale(localeId).getBaseName());
    const std::string_view baseName = locale.getName();
    // The root locale or a bogus one has no language to name.
    if (locale.isBogus() || baseName.empty() || baseName == "root")
        return {};

    icu::UnicodeString name;
    locale.getDisplayName(icu::Locale::getEnglish(), name);
    return Utf16ToWindows1252(std::u16string_view(name.getBuffer(), static_cast<std::size_t>(name.length())));
}

} // namespace pld
