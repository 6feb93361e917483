#include "distribute/SessionRecord.h"

#include <algorithm>
#include <utility>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "platform/TemporaryFiles.h"
#include "platform/Text.h"

namespace pld {

namespace {

constexpr std::string_view kSessionLogName = "SYSTEM\\SESSIONS.DAT";
constexpr std::string_view kReportName = "SYSTEM\\SESSION.TXT";
// Both line lists start with room for this many lines.
constexpr size_t kInitialLines = 1000;

// The session files are text files on Windows machines: every line ends in CR LF.
void AppendTextLine(std::string& file, std::string_view line)
{
    for (const char c : line) {
        if (c == '\n')
            file += '\r';
        file += c;
    }
    file += "\r\n";
}

std::string DateAndTime(const LocalDateTime& when, std::string_view between)
{
    return SessionDateText(when) + std::string(between) + SessionTimeText(when);
}

} // namespace

std::string SessionDateText(const LocalDateTime& when)
{
    return Format("%d/%.2d/%.2d", when.year, when.month, when.day);
}

std::string SessionTimeText(const LocalDateTime& when)
{
    return Format("%.2d:%.2d:%.2d", when.hour, when.minute, when.second);
}

SessionRecord::SessionRecord(Platform& platform, PrintAction print)
    : m_platform(platform), m_print(std::move(print))
{
}

void SessionRecord::AddLogLine(std::string_view text)
{
    if (!text.empty())
        m_astrLogLines.emplace_back(text);
}

void SessionRecord::AddResultLine(std::string_view text)
{
    if (!text.empty())
        m_astrResultLines.emplace_back(text);
}

void SessionRecord::SetStatusText(std::string_view text)
{
    m_strStatusText = text;
}

void SessionRecord::BeginSession()
{
    m_astrLogLines.clear();
    m_astrResultLines.clear();
    m_astrLogLines.reserve(kInitialLines);
    m_astrResultLines.reserve(kInitialLines);
}

void SessionRecord::DateSession()
{
    if (m_bHeaderWritten)
        return;
    m_strPendingHeader.clear();
    AppendTextLine(m_strPendingHeader, "\t" + DateAndTime(m_platform.clock.Now(), " - "));
}

bool SessionRecord::AppendLogLines(std::string_view homeDirectory)
{
    // One write, date line and all: the sessions of runs writing at once never mix their lines.
    std::string lines = m_strPendingHeader;
    for (const std::string& line : m_astrLogLines)
        AppendTextLine(lines, line);
    if (lines.empty())
        return true;
    if (!m_platform.files.AppendToFile(m_platform.paths.Resolve(JoinPath(homeDirectory, kSessionLogName)), lines))
        return false;
    // A date line that did not reach the file goes before the next distribution's lines, so
    // that no lines ever stand without their date.
    m_bHeaderWritten = m_bHeaderWritten || !m_strPendingHeader.empty();
    m_strPendingHeader.clear();
    return true;
}

bool SessionRecord::PrintReport(std::string_view homeDirectory)
{
    const WaitCursor wait(m_platform.prompts);
    std::string report;
    AppendTextLine(report, "PLDADD session processed " + DateAndTime(m_platform.clock.Now(), " at "));
    for (const std::string& line : m_astrResultLines) {
        const std::string_view text = std::string_view(line).substr(std::min<size_t>(line.size(), 2));
        switch (line.front()) {
        case 'P':
        case 'S':
            AppendTextLine(report, "  " + std::string(text));
            break;
        case 'V':
            AppendTextLine(report, "");
            AppendTextLine(report, text);
            break;
        case 'E': // what a server did not get is part of what the session did
            AppendTextLine(report, "  error: " + std::string(text));
            break;
        default: // other kinds nowhere
            break;
        }
    }
    // What killed runs left beside the report goes before it is replaced, as on a server.
    RemoveStaleTemporaries(m_platform, {JoinPath(homeDirectory, "SYSTEM")});
    const std::filesystem::path file = m_platform.paths.Resolve(JoinPath(homeDirectory, kReportName));
    // Printing a report that was not written would print the previous one.
    if (!m_platform.files.ReplaceFile(file, report))
        return false;
    if (m_print)
        m_print(file);
    return true;
}

} // namespace pld
