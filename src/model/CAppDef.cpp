/*
 * Turns one application definition into the lines of a server's definitions file and prepares it
 * for them. ServerLines builds the main, F, W, C and E lines from the record's fields for a given
 * server version. WriteToServer first corrects the record with CorrectCriteria, then stores each
 * line through a DefinitionsLayout and mirrors it to the session sink; WriteLines stores the same
 * lines uncorrected and unlogged. CanBeWritten and FitToDefinitionsFile share one set of
 * characters no profile line can hold: the first only tests for them, the second blanks them and
 * cuts texts to the readers' lengths.
 */
#include "model/CAppDef.h"

#include <algorithm>
#include <initializer_list>

#include "model/DefinitionsLayout.h"
#include "model/SessionSink.h"

namespace pld {

namespace {

// Servers before this version store file dates with two-digit years.
constexpr std::string_view kFourDigitYearVersion = "2.8";
// The value the session log shows for a line that is deleted instead of written, as the F and W
// lines of a suite are.
constexpr std::string_view kSuiteLineDeleted = "<deleted because of suite def>";
// What no line of a profile file can hold: a line break ends it, a NUL ends the C string.
constexpr std::string_view kUnwritable("\r\n\0", 3);

// Fields are joined with ";" and nothing is escaped, so a field holding ";" splits into more
// fields; {"P", "", "X"} gives "P;;X".
std::string JoinFields(std::initializer_list<std::string_view> fields)
{
    std::string line;
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first)
            line += ';';
        line += field;
        first = false;
    }
    return line;
}

// 12/31/1998 becomes 12/31/98: the first six characters and the last two.
std::string TwoDigitYearDate(const std::string& date)
{
    if (date.empty())
        return date;
    // The month and day are taken as the first six characters: "12/31/1998" gives "12/31/" plus
    // "98", that is "12/31/98".
    std::string shortened = date.substr(0, 6);
    // The guard keeps the start of the tail in range for a one-character date.
    shortened += date.substr(date.size() >= 2 ? date.size() - 2 : 0);
    return shortened;
}

// A line with no value deletes the key.
void StoreLine(const DefinitionsLayout& layout, int number, const CAppDef::Line& line)
{
    if (line.value)
        layout.WriteLine(number, line.suffix, *line.value);
    else
        layout.DeleteLine(number, line.suffix);
}

bool IsOneValueOp(const std::string& op)
{
    // These comparisons use only the low value, so the high value is dropped for them.
    return op == "E" || op == "G" || op == "L";
}

} // namespace

void CAppDef::WriteToServer(Profile& profile, SessionSink& sink, std::string_view serverIni, int number)
{
    // The layout is made per call; its Version decides whether dates go out with two-digit years.
    const DefinitionsLayout layout(profile, serverIni);
    // The record is corrected before its lines are built, so the cleared values are what reach
    // both the file and the log.
    CorrectCriteria();
    for (const Line& line : ServerLines(layout.Version())) {
        StoreLine(layout, number, line);
        // Each line is logged as key=value, using the key ApplicationKey gives; a deleted line
        // shows kSuiteLineDeleted as its value.
        sink.AddLogLine(ApplicationKey(number, line.suffix) + "=" +
                        (line.value ? *line.value : std::string(kSuiteLineDeleted)));
    }
}

void CAppDef::WriteLines(const DefinitionsLayout& layout, int number) const
{
    for (const Line& line : ServerLines(layout.Version()))
        StoreLine(layout, number, line);
}

void CAppDef::CorrectCriteria()
{
    // Only programs carry criteria; a suite is left as it is.
    if (m_strType != "P")
        return;
    // The mail limit stays only in its matching pair, "E" with mode "P" or "R" with mode "R";
    // other limit letters are not touched.
    if ((m_strMailLimit == "E" && m_strMonitorMode != "P") || (m_strMailLimit == "R" && m_strMonitorMode != "R"))
        m_strMailLimit.clear();

    if (m_strDateOp == "A") {
        m_strDateLow.clear();
        m_strDateLowSecs.clear();
    }
    if (m_strDateOp == "A" || IsOneValueOp(m_strDateOp)) {
        m_strDateHigh.clear();
        m_strDateHighSecs.clear();
    }

    if (m_strSizeOp == "A")
        m_strSizeLow.clear();
    if (m_strSizeOp == "A" || IsOneValueOp(m_strSizeOp))
        m_strSizeHigh.clear();
    // The size letter is then made to fit what is left; for example, "L" with an empty low value
    // and a stale high "50" loses the high value and becomes "A". The date letter is not adjusted
    // this way.
    if (m_strSizeLow.empty() && m_strSizeHigh.empty())
        m_strSizeOp = "A";
    else if (!m_strSizeLow.empty() && !m_strSizeHigh.empty())
        m_strSizeOp = "B";
}

std::vector<CAppDef::Line> CAppDef::ServerLines(std::string_view serverVersion) const
{
    std::vector<Line> lines;
    if (m_strType == "P") {
        // The times allowed come last because they may hold ";"; platform 1 writes "DOS", any
        // other value "W3X".
        lines.push_back({"", JoinFields({m_strType, m_nPlatform == 1 ? "DOS" : "W3X", m_strName, m_strCode,
                                         std::to_string(m_nReminderInitial), std::to_string(m_nReminderSubsequent),
                                         std::to_string(m_nReminderReset), m_strEarlyDetection, m_strMonitorMode,
                                         m_strQueuing, m_strMailUnavailable, m_strMailUnauthorized, m_strMailLimit,
                                         m_strTimesAllowed})});

        std::string dateLow = m_strDateLow;
        std::string dateHigh = m_strDateHigh;
        // Dates are shortened only when one of them is set and IsVersionBelow puts the server
        // before 2.8.
        if ((!dateLow.empty() || !dateHigh.empty()) && IsVersionBelow(serverVersion, kFourDigitYearVersion)) {
            dateLow = TwoDigitYearDate(dateLow);
            dateHigh = TwoDigitYearDate(dateHigh);
        }
        // Generic criteria write a fixed F line: drives "B", the file name alone, and "A" for both
        // size and date with no values, whatever the record's own criteria hold.
        if (m_bGenericCriteria)
            lines.push_back({"F", JoinFields({"B", "", m_strFileName, "A", "", "", "A", "", "", "", ""})});
        else
            lines.push_back({"F", JoinFields({m_strDrives, m_strPath, m_strFileName, m_strSizeOp, m_strSizeLow,
                                              m_strSizeHigh, m_strDateOp, dateLow, m_strDateLowSecs, dateHigh,
                                              m_strDateHighSecs})});

        const std::string position = std::to_string(m_bGenericCriteria ? 1 : m_nTitlePosition);
        // Version fields go out only for non-generic criteria with the block in use; otherwise
        // they are empty with language code "0000", and generic criteria also drop the window
        // class.
        if (!m_bGenericCriteria && m_bUseVersionBlock)
            lines.push_back({"W", JoinFields({m_strWindowTitle, position, m_strWindowClass, m_strVerProduct,
                                              m_strVerCompany, m_strVerVersion, m_strVerLanguage, m_strVerLangCode})});
        else
            lines.push_back({"W", JoinFields({m_strWindowTitle, position, m_bGenericCriteria ? "" : m_strWindowClass,
                                              "", "", "", "", "0000"})});
    } else {
        std::string line = JoinFields({m_strType, m_strName, m_strCode, std::to_string(m_nReminderInitial),
                                       std::to_string(m_nReminderSubsequent), std::to_string(m_nReminderReset),
                                       m_strQueuing});
        // Every one of the 20 component slots is appended, empty ones as empty fields, so a
        // suite's main line always has 20 component fields after the queuing field.
        for (const std::string& component : m_astrComponents) {
            line += ';';
            line += component;
        }
        lines.push_back({"", std::move(line)});
        // Lines with no value make StoreLine delete the key, so no F or W line is left under this
        // definition number.
        lines.push_back({"F", std::nullopt});
        lines.push_back({"W", std::nullopt});
    }

    lines.push_back({"C", JoinFields({m_strCostPerAccess, m_strCostPerTime, m_strCostUnit})});
    // An empty enterprise id is still written, as an empty value, not deleted.
    lines.push_back({"E", m_strEnterpriseId});
    return lines;
}

bool CAppDef::CanBeWritten(std::string_view serverVersion) const
{
    // Testing the uncorrected lines is enough: CorrectCriteria only clears values or sets "A" or
    // "B", so it cannot add a character from the set.
    const std::vector<Line> lines = ServerLines(serverVersion);
    return std::none_of(lines.begin(), lines.end(), [](const Line& line) {
        return line.value && line.value->find_first_of(kUnwritable) != std::string::npos;
    });
}

void CAppDef::FitToDefinitionsFile()
{
    // The name gets the shorter limit so that it fits on the main line between "P;W3X;" and a code
    // of up to eight characters.
    m_strName = BlankUnwritable(std::move(m_strName), kMostNameLength);
    // Every other text member: the lines are made of them, and what is shown comes from them.
    std::string* const texts[] = {
        &m_strType, &m_strCode, &m_strEarlyDetection, &m_strMonitorMode, &m_strQueuing,
        &m_strMailUnavailable, &m_strMailUnauthorized, &m_strMailLimit, &m_strTimesAllowed,
        &m_strDrives, &m_strPath, &m_strFileName,
        &m_strSizeOp, &m_strSizeLow, &m_strSizeHigh,
        &m_strDateOp, &m_strDateLow, &m_strDateLowSecs, &m_strDateHigh, &m_strDateHighSecs,
        &m_strWindowTitle, &m_strWindowClass,
        &m_strVerProduct, &m_strVerCompany, &m_strVerVersion, &m_strVerLanguage, &m_strVerLangCode,
        &m_strCostPerTime, &m_strCostPerAccess, &m_strCostUnit, &m_strEnterpriseId,
    };
    // Only text members are listed; the integer members need no fitting.
    for (std::string* text : texts)
        *text = BlankUnwritable(std::move(*text), kMostValueLength);
    for (std::string& component : m_astrComponents)
        component = BlankUnwritable(std::move(component), kMostValueLength);
}

std::string BlankUnwritable(std::string text, size_t most)
{
    // Cutting first means only the kept characters are scanned; the default limit, npos, never
    // cuts.
    if (text.size() > most)
        text.resize(most);
    // Each character from the set becomes a space and the length stays the same: "a\r\nb" gives "a
    // b".
    for (size_t at = 0; (at = text.find_first_of(kUnwritable, at)) != std::string::npos; ++at)
        text[at] = ' ';
    return text;
}

} // namespace pld
