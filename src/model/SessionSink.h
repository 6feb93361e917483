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
    // A passing notice while the run waits for something (another run holding a server); it
    // goes to the status line unless the front end shows notices otherwise. Not logged.
    virtual void ShowNotice(std::string_view text) { SetStatusText(text); }
    // The run has finished `done` of `total` servers and turns to `server` next (empty after
    // the last one). Only for showing progress; nothing depends on it.
    virtual void ReportProgress(int /*done*/, int /*total*/, std::string_view /*server*/) {}
};

} // namespace pld
