/*
 * Decides whether a name matches a search pattern by compiling the pattern into elements, then
 * running the name through them as a set of reached pattern positions. Compile classifies each
 * pattern character by itself and the one after it. MatchesWildcard moves every reached position
 * forward one name character at a time: first it passes positions across elements that may match
 * nothing, then it consumes the character.
 */
#include "platform/WildcardMatch.h"

#include "platform/Text.h"

#include <vector>

namespace pld {

namespace {

enum class Kind : unsigned char {
    Literal,
    AnyRun,          // "*"
    RunBeforeDot,    // "*" followed by "."
    CharOrNothing,   // "?"
    DotOrEnd,        // "." followed by "*", "?" or the end of the pattern
};

struct Element {
    Kind kind;
    char literal;
};

// For "*." the star becomes RunBeforeDot and the final dot DotOrEnd; for "A.B" every character
// stays Literal.
std::vector<Element> Compile(std::string_view pattern)
{
    std::vector<Element> elements;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        const bool last = i + 1 == pattern.size();
        if (c == '?')
            elements.push_back({Kind::CharOrNothing, c});
        else if (c == '*')
            elements.push_back({next == '.' ? Kind::RunBeforeDot : Kind::AnyRun, c});
        else if (c == '.' && (last || next == '*' || next == '?'))
            elements.push_back({Kind::DotOrEnd, c});
        else
            elements.push_back({Kind::Literal, c});
    }
    return elements;
}

} // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name)
{
    if (pattern == "*.*")
        return true;
    const std::vector<Element> elements = Compile(pattern);
    // This is npos when the name has no dot, so RunBeforeDot then takes every character.
    const std::size_t lastDot = name.rfind('.');

    // The set of pattern positions reached after each character of the name: linear in the
    // product of both lengths, whatever the stars.
    std::vector<bool> reached(elements.size() + 1, false);
    reached[0] = true;
    for (std::size_t n = 0;; ++n) {
        const bool atEnd = n == name.size();
        const char c = atEnd ? '\0' : name[n];
        // Elements that may match nothing here pass the position on; they only move forward,
        // so one pass covers chains of them.
        for (std::size_t p = 0; p < elements.size(); ++p) {
            if (!reached[p])
                continue;
            const Kind kind = elements[p].kind;
            if (kind == Kind::AnyRun || kind == Kind::RunBeforeDot || (kind == Kind::CharOrNothing && (atEnd || c == '.')) ||
                (kind == Kind::DotOrEnd && atEnd))
                reached[p + 1] = true;
        }
        // At the end only the position past the last element counts: "READ.*" reaches it for
        // "READ" because DotOrEnd and AnyRun pass the position on.
        if (atEnd)
            return reached[elements.size()];

        std::vector<bool> next(elements.size() + 1, false);
        for (std::size_t p = 0; p < elements.size(); ++p) {
            if (!reached[p])
                continue;
            const Element& element = elements[p];
            switch (element.kind) {
            case Kind::Literal:
                if (AsciiLower(element.literal) == AsciiLower(c))
                    next[p + 1] = true;
                break;
            case Kind::AnyRun:
                next[p] = true;
                break;
            case Kind::RunBeforeDot:
                // With "*." and "A.B", the star cannot take the dot at index 1, and no element
                // after the DotOrEnd consumes "B", so the name fails.
                if (n != lastDot)
                    next[p] = true;
                break;
            case Kind::CharOrNothing:
                // A "?" consumes any character but a dot; at a dot it can only pass the position
                // on in the first loop.
                if (c != '.')
                    next[p + 1] = true;
                break;
            case Kind::DotOrEnd:
                if (c == '.')
                    next[p + 1] = true;
                break;
            }
        }
        reached = std::move(next);
    }
}

} // namespace pld
