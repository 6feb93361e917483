#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pld {

// Amounts of money as the editor handles them: whole cents in 32 bits while editing, text
// with two decimals ("0" for zero) in the record.

// The cents value that means "no value" to the loading side of an exchange.
inline constexpr std::uint32_t kNoMoney = 0xFFFFFFFFu;

// The text of a money field read with the user's decimal separator: blanks, at most eight
// digits, then optionally the separator (or a blank) and at most two decimals, then blanks
// only; at most 18 characters in all. Nothing when the text is no amount, or an amount that
// does not fit in 32 bits of cents (42,949,672.95 and above).
std::optional<std::uint32_t> ParseMoney(std::string_view text, char decimalSeparator);
// "12.34"; kNoMoney gives "0".
std::string FormatMoney(std::uint32_t cents, char decimalSeparator);

// A stored amount ("12.5") in cents, rounded to the nearest cent; text that is no number,
// a negative amount or one beyond 32 bits gives 0.
std::uint32_t CentsFromStoredAmount(std::string_view stored);
// The stored form: "%.2f" of the amount, with "0.00" stored as "0".
std::string StoredAmountFromCents(std::uint32_t cents);

// The first character of the user's decimal separator, "." when the setting is empty.
char MoneySeparator(std::string_view decimalSeparator);

} // namespace pld
