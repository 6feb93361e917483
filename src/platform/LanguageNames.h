#pragma once

#include <cstdint>
#include <string>

namespace pld {

// The English name of a Windows language identifier in the form the system's language-name
// call gives it, for example "English (United States)" for 0x0409 and "Language Neutral" for
// an identifier of the neutral language; "" for an identifier that names no language.
// Windows-1252 text.
std::string LanguageName(std::uint16_t languageId);

// The system's part of it: the name of the locale of an identifier whose primary language is
// not the neutral one (ICU's on Linux, the system's own on Windows); "" when there is none.
std::string LocaleLanguageName(std::uint16_t languageId);

} // namespace pld
