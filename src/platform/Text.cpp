/*
 * ASCII-only case folding for comparison and search, a clamped leading-integer parse, backslash
 * path joining, and printf formatting into a std::string sized by a measuring pass.
 */
#include "platform/Text.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace pld {

std::string ToUpperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = AsciiUpper(c);
    return upper;
}

int CompareIgnoreCase(std::string_view a, std::string_view b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    // Bytes are compared as unsigned after lowering, so bytes above 127 sort after ASCII; a shared
    // prefix falls through to the length test, where "ab" sorts before "ABC".
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareIgnoreCase(a, b) == 0;
}

bool ContainsIgnoreCase(std::string_view text, std::string_view part)
{
    if (part.size() > text.size())
        return false;
    // Each start from 0 to text.size() - part.size() is tried; an empty part matches at 0.
    for (size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (EqualsIgnoreCase(text.substr(i, part.size()), part))
            return true;
    }
    return false;
}

int LeadingInteger(std::string_view text)
{
    const std::string copy(text);
    // strtoll, clamped, because atoi is undefined for numbers that do not fit.
    const long long value = std::strtoll(copy.c_str(), nullptr, 10);
    // strtoll saturates at LLONG_MAX, so "99999999999" arrives here as itself and becomes INT_MAX.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::string JoinPath(std::string_view directory, std::string_view name)
{
    std::string path(directory);
    // An empty directory gets the separator too: ("", "A") gives "\A".
    if (path.empty() || path.back() != '\\')
        path += '\\';
    path += name;
    return path;
}

std::string FormatV(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
    // Measured on a copy, since one pass uses up a va_list; the buffer holds one more byte for the
    // NUL that vsnprintf writes, and a zero or negative length leaves the text empty.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, arguments);
        text.resize(static_cast<size_t>(length));
    }
    va_end(arguments);
    return text;
}

} // namespace pld
