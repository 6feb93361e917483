#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pld {

// Splits a text file into lines as the program reads text files, whether the text comes
// whole or in pieces of any size: LF ends a line and a CR just before it goes with the line
// end; a CR anywhere else, a NUL or any other byte is part of the line; a last line without
// LF is a line too. A line that lies within one piece is handed as a view of that piece.
class TextLineSplitter {
public:
    // A line of more than `longestLine` bytes before its LF ends the splitting: one endless
    // line would otherwise be held whole, however the file is read.
    explicit TextLineSplitter(std::size_t longestLine) : m_nLongestLine(longestLine) {}

    // Calls line(text) for each line that `piece` completes, and with `last` for the line it
    // leaves unfinished too. False, having handed the lines before it, when a line is too
    // long; nothing more is split then.
    template <typename LineFunction>
    bool Split(std::string_view piece, bool last, LineFunction&& line)
    {
        if (m_bTooLong)
            return false;
        std::size_t start = 0;
        for (;;) {
            const std::size_t lineFeed = piece.find('\n', start);
            const bool complete = lineFeed != std::string_view::npos;
            const std::size_t end = complete ? lineFeed : piece.size();
            if (m_partial.size() + (end - start) > m_nLongestLine) {
                m_bTooLong = true;
                return false;
            }
            if (!complete && !last) {
                m_partial.append(piece.substr(start));
                break;
            }
            std::string_view current = piece.substr(start, end - start);
            if (!m_partial.empty()) {
                m_partial.append(current);
                current = m_partial;
            }
            if (!complete && current.empty())
                break; // the text ended with its last LF
            std::size_t cut = 0;
            if (complete && !current.empty() && current.back() == '\r') {
                current.remove_suffix(1);
                cut = 1;
            }
            m_nLineEnd = m_nBefore + end - cut;
            line(current);
            ForgetPartial();
            if (!complete)
                break;
            start = lineFeed + 1;
        }
        m_nBefore += piece.size();
        return true;
    }

    // Where in the text the line handed last ends, its line end not counted.
    std::uint64_t LineEnd() const { return m_nLineEnd; }

private:
    void ForgetPartial()
    {
        // After an overlong line the memory goes back, so that it is not kept for the rest.
        constexpr std::size_t kKeptCapacity = std::size_t{1} << 16;
        if (m_partial.capacity() > kKeptCapacity)
            std::string().swap(m_partial);
        else
            m_partial.clear();
    }

    std::size_t m_nLongestLine;
    std::string m_partial; // the start of a line that the pieces so far left unfinished
    std::uint64_t m_nBefore = 0; // bytes of the pieces before the one being split
    std::uint64_t m_nLineEnd = 0;
    bool m_bTooLong = false;
};

} // namespace pld
