/*
 * Checks the values typed into the file criteria: operator letters, program file names, directory
 * paths, size bounds and date bounds. It also turns a stored date into its seconds text. Where a
 * check can change what a field shows, it returns that text with its verdict: CheckDirectoryPath
 * adds a drive's backslash, and CheckFileDate rewrites dates into the user's display form through
 * CDateFormat. StoredDateSeconds reads the fixed month-first stored form, not the user's form.
 */
#include "model/CriteriaChecks.h"

#include <cstdlib>

#include "model/CDateFormat.h"
#include "platform/Text.h"

namespace pld {

namespace {

bool ContainsAnyOf(std::string_view text, std::string_view characters)
{
    return text.find_first_of(characters) != std::string_view::npos;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The checks of a path after its length and a bare drive have been dealt with.
bool PathFormatValid(std::string_view path)
{
    const size_t length = path.size();
    const size_t firstBackslash = path.find('\\');
    // A backslash at index 2 must follow a drive letter and a colon, as in "C:\"; "ab\x" fails.
    if (firstBackslash == 2 && (path[1] != ':' || !IsAsciiLetter(path[0])))
        return false;

    const size_t colon = path.find(':');
    if (colon != std::string_view::npos) {
        // There may be only one colon, at index 1, and a backslash must follow it directly, so
        // "C:APPS" and "C:\A:B" both fail.
        if (colon != 1 || path.find(':', colon + 1) != std::string_view::npos)
            return false;
        if (length < 3 || path[2] != '\\')
            return false;
    }

    // Two backslashes in a row begin a network path only.
    const std::string_view rest =
        firstBackslash == std::string_view::npos ? path : path.substr(firstBackslash + 1);
    // rest starts with a backslash when the first backslash is doubled. That is allowed only at
    // the very start and with no colon, as in "\\SERVER\SHARE", so "C:\\APPS" fails.
    if (!rest.empty() && rest[0] == '\\' && (colon != std::string_view::npos || firstBackslash != 0))
        return false;

    // Three backslashes in a row fail anywhere, including at the start of a network path.
    if (path.find("\\\\\\") != std::string_view::npos)
        return false;

    bool firstDot = true;
    for (size_t i = 0; i < length; ++i) {
        if (path[i] != '.')
            continue;
        // A leading dot fails, and a path ending in a dot fails as soon as any dot is met.
        if (i == 0 || path.back() == '.')
            return false;
        const char before = path[i - 1];
        const char after = i + 1 < length ? path[i + 1] : '\0';
        // A dot may not touch a backslash or another dot, which rules out "." and ".." parts.
        if (before == '\\' || before == '.' || after == '\\' || after == '.')
            return false;
        if (firstDot) {
            firstDot = false;
            // A folder name with an extension of one to three characters.
            bool backslashFollows = false;
            // Looks for a backslash two to four characters after the dot; a backslash right after
            // the dot was already rejected above.
            for (size_t offset = 2; offset <= 4 && i + offset < length; ++offset)
                backslashFollows = backslashFollows || path[i + offset] == '\\';
            // Only the first dot is checked this way. With no backslash close behind it, at most
            // three characters may follow, so "C:\APPS\A.TXT" passes and "C:\APPS.LONG" fails.
            if (!backslashFollows && length - 1 - i > 3)
                return false;
        }
    }
    return !ContainsAnyOf(path, "<>\"|[];=,");
}

} // namespace

bool OperatorFromLetter(std::string_view letter, CriteriaOperator& op)
{
    // The letter must match exactly, in upper case, and op is left untouched when false is
    // returned.
    if (letter == "A")
        op = CriteriaOperator::All;
    else if (letter == "E")
        op = CriteriaOperator::EqualTo;
    else if (letter == "L")
        op = CriteriaOperator::LessThan;
    else if (letter == "G")
        op = CriteriaOperator::GreaterThan;
    else if (letter == "B")
        op = CriteriaOperator::Between;
    else
        return false;
    return true;
}

FileNameResult CheckFileName(std::string_view name)
{
    if (name.empty())
        return FileNameResult::Valid;
    if (name[0] == '.')
        return FileNameResult::FormatInvalid;
    // A name without a dot has no extension at all, whatever it spells.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return FileNameResult::ExtensionInvalid;
    const std::string_view extension = name.substr(dot + 1);
    // The extension is compared as typed, so "APP.exe" gives ExtensionInvalid.
    if (extension != "EXE" && extension != "COM" && extension != "DLL" && extension != "VBX" && extension != "OCX")
        return FileNameResult::ExtensionInvalid;
    // The character check comes after the extension check, so "MY APP.EXE" gives FormatInvalid
    // while "MY APP.exe" gives ExtensionInvalid.
    if (ContainsAnyOf(name, "<>\"|[];=, /\\:*?'"))
        return FileNameResult::FormatInvalid;
    return FileNameResult::Valid;
}

PathCheckResult CheckDirectoryPath(std::string_view path)
{
    PathCheckResult result {false, std::string(path)};
    if (path.empty()) {
        result.valid = true;
        return result;
    }
    const bool network = path.starts_with("\\\\");
    // The limit applies to the path as typed, before any backslash is added: 126 characters for a
    // network path and 67 otherwise. A longer path returns invalid with its text unchanged.
    if (path.size() > (network ? 126u : 67u))
        return result;
    // A bare drive "C:" is checked, and shown, as "C:\".
    if (path.size() == 2 && path[1] == ':')
        result.text += '\\';
    result.valid = PathFormatValid(result.text);
    return result;
}

bool CheckFileSize(CriteriaOperator op, std::string_view low, std::string_view high)
{
    if (op != CriteriaOperator::Between)
        return true;
    const std::string lowText(low), highText(high);
    // atol reads non-numbers as 0, so two empty fields give 0 < 0 and fail; equal values fail too.
    return std::atol(lowText.c_str()) < std::atol(highText.c_str());
}

DateCheckResult CheckFileDate(const CDateFormat& format, CriteriaOperator op, std::string_view low,
                              std::string_view high)
{
    DateCheckResult result {DateField::None, std::string(low), std::string(high)};
    // All uses no dates, so both fields keep their text and nothing fails.
    if (op == CriteriaOperator::All)
        return result;

    // A field shows its date as read; the first that does not read is the one at fault.
    const auto read = [&format, &result](std::string_view typed, std::string& shown, DateField field) {
        const NormalisedDate date = format.NormaliseDateField(typed);
        shown = date.text;
        if (!date.valid)
            result.failed = field;
        return date.valid;
    };
    // Operators other than Between use only the low date, so the high field is left as typed.
    if (!read(low, result.low, DateField::Low) || op != CriteriaOperator::Between)
        return result;
    if (!read(high, result.high, DateField::High))
        return result;
    // Whole days, so that a change of summer time between the two cannot matter.
    const ParsedDate from = format.ParseDate(result.low);
    const ParsedDate to = format.ParseDate(result.high);
    // An equal day fails as well as a later one, and the fault is put on the high field.
    if (DayNumber(from.month, from.day, from.year) >= DayNumber(to.month, to.day, to.year))
        result.failed = DateField::High;
    return result;
}

std::string StoredDateSeconds(const CDateFormat& format, std::string_view storedDate)
{
    if (storedDate.empty())
        return {};
    // Order 0 selects month first, which matches the stored form whatever the user's order.
    const ParsedDate date = format.ParseDate(storedDate, "/", 0);
    if (!date.valid)
        return {};
    // A date from 1900 to 1979 passes as valid and gives a negative count of seconds.
    return Format("%ld", static_cast<long>(SecondsSince1980(date.month, date.day, date.year)));
}

} // namespace pld
