/*
 * Splits path text on either separator and, on top of that split, rebuilds network names in the
 * system's form. For example, "//srv//share/" splits to {"srv","share"} and becomes \\srv\share.
 */
#include "platform/PathText.h"

namespace pld {

std::vector<std::string_view> SplitPathComponents(std::string_view text)
{
    std::vector<std::string_view> components;
    std::size_t start = 0;
    // Running one past the end flushes the last name, and doubled separators add nothing.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || IsPathSeparator(text[i])) {
            if (i > start)
                components.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return components;
}

std::optional<std::string> CanonicalNetworkName(std::string_view text)
{
    if (!StartsWithNetworkName(text))
        return std::nullopt;
    const std::vector<std::string_view> components = SplitPathComponents(text);
    // A server and a share are both required.
    if (components.size() < 2)
        return std::nullopt;
    // One backslash here and one before each component make the leading pair.
    std::string name = "\\";
    for (std::string_view component : components) {
        if (component == "." || component == "..")
            return std::nullopt;
        name += '\\';
        name += component;
    }
    return name;
}

} // namespace pld
