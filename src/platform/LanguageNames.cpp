#include "platform/LanguageNames.h"

namespace pld {

namespace {

// The low ten bits of an identifier are its primary language; 0 is the neutral language,
// whatever the sublanguage says.
constexpr std::uint16_t kPrimaryLanguageMask = 0x03FF;

} // namespace

std::string LanguageName(std::uint16_t languageId)
{
    if ((languageId & kPrimaryLanguageMask) == 0)
        return "Language Neutral";
    return LocaleLanguageName(languageId);
}

} // namespace pld
