/*
 * Splits a delimited line one field at a time, consuming the line as it goes.
 */
#include "model/NextToken.h"

namespace pld {

std::string NextToken(std::string& line, std::string_view separator)
{
    // An empty separator takes the whole line, just as a missing one does.
    const size_t at = separator.empty() ? std::string::npos : line.find(separator);
    if (at == std::string::npos) {
        std::string rest;
        rest.swap(line);
        return rest;
    }
    std::string token = line.substr(0, at);
    line.erase(0, at + separator.size());
    return token;
}

} // namespace pld
