/*
 * Converts money between typed text, 32-bit cents and stored decimal text. ParseMoney reads an
 * amount with the user's separator and refuses anything that would overflow or equal kNoMoney.
 * FormatMoney writes cents back with that separator, while CentsFromStoredAmount and
 * StoredAmountFromCents handle the record's "%.2f" form through strtod.
 */
#include "model/Money.h"

#include <cmath>
#include <cstdlib>

#include "platform/Text.h"

namespace pld {

namespace {

constexpr std::size_t kLongestText = 18;
constexpr int kMostIntegerDigits = 8;
constexpr std::uint32_t kIntegerLimit = 42949673; // the cents of more would not fit

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<std::uint32_t> ParseMoney(std::string_view text, char decimalSeparator)
{
    // Characters after the eighteenth are dropped, not rejected.
    text = text.substr(0, kLongestText);
    std::size_t at = text.find_first_not_of(' ');
    // Empty or all-blank text reads as zero cents.
    if (at == std::string_view::npos)
        return 0u;
    std::uint64_t integer = 0;
    int digits = 0;
    // The whole part ends at the separator or at a blank. It may be empty, so ".5" reads as 50
    // cents.
    for (; at < text.size() && text[at] != decimalSeparator && text[at] != ' '; ++at) {
        if (!IsDigit(text[at]) || ++digits > kMostIntegerDigits)
            return std::nullopt;
        integer = integer * 10 + static_cast<unsigned>(text[at] - '0');
    }
    // 42949673 whole units would be 4294967300 cents, which is past 32 bits, so this limit is
    // checked before the fraction is read.
    if (integer >= kIntegerLimit)
        return std::nullopt;
    std::uint64_t fraction = 0;
    int decimals = 0;
    if (at < text.size()) {
        // A blank after the whole part also acts as the separator, so "12 34" reads as 12.34.
        ++at; // the separator or a blank
        bool blanks = false;
        for (; at < text.size(); ++at) {
            if (text[at] == ' ') {
                // Once a blank is seen, only blanks may follow.
                blanks = true;
            } else if (blanks || !IsDigit(text[at]) || ++decimals > 2) {
                return std::nullopt;
            } else {
                fraction = fraction * 10 + static_cast<unsigned>(text[at] - '0');
            }
        }
    }
    // A single decimal means tenths: "1.5" gives 150.
    if (decimals == 1)
        fraction *= 10;
    // For 42949672.95 the cents come to 4294967295, which is kNoMoney itself, so that amount is
    // refused and .94 is the largest that passes.
    const std::uint64_t cents = integer * 100 + fraction;
    // The last cents below the integer limit do not fit, and all bits set means "no value".
    if (cents >= kNoMoney)
        return std::nullopt;
    return static_cast<std::uint32_t>(cents);
}

std::string FormatMoney(std::uint32_t cents, char decimalSeparator)
{
    if (cents == kNoMoney)
        return "0";
    // 1234 cents gives "12.34", and 5 gives "0.05".
    return Format("%lu%c%02u", static_cast<unsigned long>(cents / 100), decimalSeparator, cents % 100);
}

std::uint32_t CentsFromStoredAmount(std::string_view stored)
{
    const std::string text(stored);
    char* end = nullptr;
    const double amount = std::strtod(text.c_str(), &end);
    const double cents = std::round(amount * 100.0);
    // A NaN fails the !(cents >= 0.0) test just as a negative does. Any text after the number is
    // ignored.
    if (end == text.c_str() || !(cents >= 0.0) || cents >= 4294967295.0)
        return 0;
    return static_cast<std::uint32_t>(cents);
}

std::string StoredAmountFromCents(std::uint32_t cents)
{
    const std::string text = Format("%.2f", static_cast<double>(cents) / 100.0);
    // 1250 cents gives "12.50".
    return text == "0.00" ? "0" : text;
}

char MoneySeparator(std::string_view decimalSeparator)
{
    return decimalSeparator.empty() ? '.' : decimalSeparator.front();
}

} // namespace pld
