/*
 * Draws and blanks the progress line under one mutex. m_nShown counts the characters now on the
 * line, so the next Show, Clear or Say knows how many blanks cover them.
 */
#include "ProgressLine.h"

#include <ostream>
#include <string>
#include <unistd.h>

namespace pld {

void ProgressLine::Show(std::string_view text)
{
    // Off a terminal nothing is drawn, so m_nShown stays 0 and ClearHeld writes nothing.
    if (!m_bTerminal)
        return;
    const std::lock_guard lock(m_mutex);
    // Blanks cover what a longer previous text left.
    const std::size_t padding = m_nShown > text.size() ? m_nShown - text.size() : 0;
    // For example, "11/200" (6 characters) after "10/200 ok" (9) gets 3 blanks, and m_nShown stays
    // 9.
    m_stream << '\r' << text << std::string(padding, ' ') << std::flush;
    m_nShown = text.size() + padding;
}

void ProgressLine::Clear()
{
    const std::lock_guard lock(m_mutex);
    ClearHeld();
}

void ProgressLine::Say(std::string_view text)
{
    const std::lock_guard lock(m_mutex);
    ClearHeld();
    m_stream << text << '\n' << std::flush;
}

void ProgressLine::ClearHeld()
{
    if (m_nShown == 0)
        return;
    m_stream << '\r' << std::string(m_nShown, ' ') << '\r' << std::flush;
    m_nShown = 0;
}

bool StandardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace pld
