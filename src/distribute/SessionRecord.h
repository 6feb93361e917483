#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/SessionSink.h"
#include "platform/PrintFile.h"

namespace pld {

struct LocalDateTime;
struct Platform;

// The dates and times of the session files, the backup file and the event records:
// "1998/07/04" (year, two-digit month and day) and "10:30:15".
std::string SessionDateText(const LocalDateTime& when);
std::string SessionTimeText(const LocalDateTime& when);

// What one run of the program records of its distributions, owned by whoever plays the
// main window: the log lines for the home installation's SYSTEM\SESSIONS.DAT and the result
// lines ("V;...", "P;...", "S;...", "E;...") for the session tree and the printed report
// SYSTEM\SESSION.TXT. Each write to the session files tells whether it reached the file
// (a symbolic link or anything but a regular file is never written), for the caller to
// tell the user or not.
class SessionRecord : public SessionSink {
public:
    // The print action takes the finished report; the platform's own unless one is given.
    explicit SessionRecord(Platform& platform, PrintAction print = PrintTextFile);

    // Empty texts are ignored.
    void AddLogLine(std::string_view text) override;
    void AddResultLine(std::string_view text) override;
    // Kept for the front end to show.
    void SetStatusText(std::string_view text) override;

    // Empties both line lists before a distribution.
    void BeginSession();
    // Dates the session now, before a distribution: its date line goes before the log lines
    // appended next, the first time in this run of the program that they reach SESSIONS.DAT.
    void DateSession();
    // Appends the log lines of the last distribution to SESSIONS.DAT, after the session's
    // date line while that is not written, in one write; false when they could not be written.
    bool AppendLogLines(std::string_view homeDirectory);
    // Writes SESSION.TXT anew from the result lines (servers, then their definitions and
    // errors, indented) and hands it to the print action; false, printing nothing, when it
    // could not be written.
    bool PrintReport(std::string_view homeDirectory);

    const std::vector<std::string>& LogLines() const { return m_astrLogLines; }
    const std::vector<std::string>& ResultLines() const { return m_astrResultLines; }
    const std::string& StatusText() const { return m_strStatusText; }
    bool HeaderWritten() const { return m_bHeaderWritten; }

private:
    Platform& m_platform;
    PrintAction m_print;
    std::vector<std::string> m_astrLogLines;
    std::vector<std::string> m_astrResultLines;
    std::string m_strStatusText;
    std::string m_strPendingHeader; // the date line, with its line end, until it is written
    bool m_bHeaderWritten = false;
};

} // namespace pld
