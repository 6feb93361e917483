/*
 * Declares a session sink for tests that keeps one ordered list per kind of output. The accessors
 * expose these lists by reference for assertions.
 */
#pragma once

#include <string>
#include <vector>

#include "model/SessionSink.h"

namespace pld::test {

// Keeps every line and status text it is given, in order.
class RecordingSessionSink : public SessionSink {
public:
    void AddLogLine(std::string_view text) override;
    void AddResultLine(std::string_view text) override;
    void SetStatusText(std::string_view text) override;

    const std::vector<std::string>& LogLines() const { return m_logLines; }
    const std::vector<std::string>& ResultLines() const { return m_resultLines; }
    const std::vector<std::string>& StatusTexts() const { return m_statusTexts; }

private:
    // Each list grows with every call and is never cleared, so a test sees all output since
    // construction.
    std::vector<std::string> m_logLines;
    std::vector<std::string> m_resultLines;
    std::vector<std::string> m_statusTexts;
};

} // namespace pld::test
