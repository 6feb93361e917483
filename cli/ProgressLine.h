#pragma once

#include <cstddef>
#include <iosfwd>
#include <mutex>
#include <string_view>

namespace pld {

// A line on a terminal that shows how far a long run is and rewrites itself ("\r"); silent
// when the stream is no terminal, so that scripts and logs get no progress noise. Messages
// go to the same stream through Say, which blanks the progress first. Any thread may call
// it, so that what two threads say never mixes on the stream.
class ProgressLine {
public:
    ProgressLine(std::ostream& stream, bool terminal) : m_stream(stream), m_bTerminal(terminal) {}
    ~ProgressLine() { Clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Show(std::string_view text);
    // Blanks the line, so that other output starts at its beginning.
    void Clear();
    // Writes text and a line break where the progress was, terminal or not.
    void Say(std::string_view text);

private:
    void ClearHeld();

    std::mutex m_mutex;
    std::ostream& m_stream;
    bool m_bTerminal;
    std::size_t m_nShown = 0; // characters on the line now
};

// Whether standard error is a terminal.
bool StandardErrorIsTerminal();

} // namespace pld
