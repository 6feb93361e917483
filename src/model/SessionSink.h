#pragma once

#include <string_view>

namespace pld {

// Where a distribution reports what it does: lines for the session log (SESSIONS.DAT),
// result lines for the session tree and the report ("V;...", "P;...", "S;...", "E;..."),
// and the status line of the main window. The session record implements it.
class SessionSink {
public:
    virtual ~SessionSink() = default;

    virtual void AddLogLine(std::string_view text) = 0;
    virtual void AddResultLine(std::string_view text) = 0;
    virtual void SetStatusText(std::string_view text) = 0;
};

} // namespace pld
