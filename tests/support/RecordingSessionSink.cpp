/*
 * Stores each log line, result line and status text in its own list, copying the view so the text
 * outlives the caller's buffer.
 */
#include "support/RecordingSessionSink.h"

namespace pld::test {

void RecordingSessionSink::AddLogLine(std::string_view text)
{
    m_logLines.emplace_back(text);
}

void RecordingSessionSink::AddResultLine(std::string_view text)
{
    m_resultLines.emplace_back(text);
}

void RecordingSessionSink::SetStatusText(std::string_view text)
{
    m_statusTexts.emplace_back(text);
}

} // namespace pld::test
