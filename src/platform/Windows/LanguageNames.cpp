#include "platform/LanguageNames.h"

#include "platform/Windows/Win32.h"

namespace pld {

std::string LocaleLanguageName(std::uint16_t languageId)
{
    wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
    if (::LCIDToLocaleName(languageId, locale, LOCALE_NAME_MAX_LENGTH, 0) <= 0 || locale[0] == L'\0')
        return {};
    // A sort order ("es-ES_tradnl") is no part of the language's name.
    if (wchar_t* sort = ::wcschr(locale, L'_'))
        *sort = L'\0';
    wchar_t name[256] = {};
    const int length = ::GetLocaleInfoEx(locale, LOCALE_SENGLISHDISPLAYNAME, name, 256);
    if (length <= 1)
        return {};
    return TextFromWide(std::wstring_view(name, static_cast<std::size_t>(length - 1)));
}

} // namespace pld
