/*
 * Builds a code of at most eight characters by cutting a base code short and appending a number.
 */
#include "model/NumberedCode.h"

namespace pld {

namespace {

constexpr size_t kNumberedCodeLength = 8;

} // namespace

std::string NumberedCode(std::string_view code, int number)
{
    const std::string digits = std::to_string(number);
    // "ACCOUNTS" with 12 keeps six characters and gives "ACCOUN12"; a number of eight or more
    // digits keeps none of the code.
    const size_t keep = digits.size() < kNumberedCodeLength ? kNumberedCodeLength - digits.size() : 0;
    std::string numbered(code.substr(0, keep));
    numbered += digits;
    return numbered;
}

} // namespace pld
