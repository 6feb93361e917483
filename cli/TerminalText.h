#pragma once

#include <string>
#include <string_view>

namespace pld {

enum class LineBreaks {
    Escape, // one line of output: a line break from the data is shown as "\x0A"
    Keep,   // a message of several lines, broken with "\n" as a message box breaks them
};

// Text of the core as a terminal is to show it: UTF-8 in which nothing can act on the
// terminal. The core keeps the servers' code page (Windows-1252) while the command line
// hands it UTF-8, so a valid UTF-8 sequence stays as it is and any other byte is read as the
// code page. Control characters (below 0x20, 0x7F, and 0x80-0x9F, which the code page's five
// unassigned bytes stand for) are shown as "\x" and two hex digits, so that data from a
// server can neither move the cursor, clear the screen nor set the window title.
std::string TerminalText(std::string_view text, LineBreaks breaks = LineBreaks::Escape);

} // namespace pld
