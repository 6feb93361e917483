#include "model/CAppDef.h"

#include <initializer_list>

#include "model/DefinitionsLayout.h"
#include "model/SessionSink.h"

namespace pld {

namespace {

// Servers before this version store file dates with two-digit years.
constexpr std::string_view kFourDigitYearVersion = "2.8";
constexpr std::string_view kSuiteLineDeleted = "<deleted because of suite def>";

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
    std::string shortened = date.substr(0, 6);
    shortened += date.substr(date.size() >= 2 ? date.size() - 2 : 0);
    return shortened;
}

bool IsOneValueOp(const std::string& op)
{
    return op == "E" || op == "G" || op == "L";
}

} // namespace

void CAppDef::WriteToServer(Profile& profile, SessionSink& sink, std::string_view serverIni, int number)
{
    const DefinitionsLayout layout(profile, serverIni);
    const auto writeLine = [&](std::string_view suffix, const std::string& value) {
        layout.WriteLine(number, suffix, value);
        sink.AddLogLine(ApplicationKey(number, suffix) + "=" + value);
    };

    if (m_strType == "P") {
        if ((m_strMailLimit == "E" && m_strMonitorMode != "P") || (m_strMailLimit == "R" && m_strMonitorMode != "R"))
            m_strMailLimit.clear();

        writeLine("", JoinFields({m_strType, m_nPlatform == 1 ? "DOS" : "W3X", m_strName, m_strCode,
                                  std::to_string(m_nReminderInitial), std::to_string(m_nReminderSubsequent),
                                  std::to_string(m_nReminderReset), m_strEarlyDetection, m_strMonitorMode,
                                  m_strQueuing, m_strMailUnavailable, m_strMailUnauthorized, m_strMailLimit,
                                  m_strTimesAllowed}));

        if (m_strDateOp == "A") {
            m_strDateLow.clear();
            m_strDateLowSecs.clear();
        }
        if (m_strDateOp == "A" || IsOneValueOp(m_strDateOp)) {
            m_strDateHigh.clear();
            m_strDateHighSecs.clear();
        }
        std::string dateLow = m_strDateLow;
        std::string dateHigh = m_strDateHigh;
        if ((!dateLow.empty() || !dateHigh.empty()) && IsVersionBelow(layout.Version(), kFourDigitYearVersion)) {
            dateLow = TwoDigitYearDate(dateLow);
            dateHigh = TwoDigitYearDate(dateHigh);
        }

        if (m_strSizeOp == "A")
            m_strSizeLow.clear();
        if (m_strSizeOp == "A" || IsOneValueOp(m_strSizeOp))
            m_strSizeHigh.clear();
        if (m_strSizeLow.empty() && m_strSizeHigh.empty())
            m_strSizeOp = "A";
        else if (!m_strSizeLow.empty() && !m_strSizeHigh.empty())
            m_strSizeOp = "B";

        if (m_bGenericCriteria)
            writeLine("F", JoinFields({"B", "", m_strFileName, "A", "", "", "A", "", "", "", ""}));
        else
            writeLine("F", JoinFields({m_strDrives, m_strPath, m_strFileName, m_strSizeOp, m_strSizeLow,
                                       m_strSizeHigh, m_strDateOp, dateLow, m_strDateLowSecs, dateHigh,
                                       m_strDateHighSecs}));

        const std::string position = std::to_string(m_bGenericCriteria ? 1 : m_nTitlePosition);
        if (!m_bGenericCriteria && m_bUseVersionBlock)
            writeLine("W", JoinFields({m_strWindowTitle, position, m_strWindowClass, m_strVerProduct, m_strVerCompany,
                                       m_strVerVersion, m_strVerLanguage, m_strVerLangCode}));
        else
            writeLine("W", JoinFields({m_strWindowTitle, position, m_bGenericCriteria ? "" : m_strWindowClass, "", "",
                                       "", "", "0000"}));
    } else {
        std::string line = JoinFields({m_strType, m_strName, m_strCode, std::to_string(m_nReminderInitial),
                                       std::to_string(m_nReminderSubsequent), std::to_string(m_nReminderReset),
                                       m_strQueuing});
        for (const std::string& component : m_astrComponents) {
            line += ';';
            line += component;
        }
        writeLine("", line);
        for (const std::string_view suffix : {"F", "W"}) {
            layout.DeleteLine(number, suffix);
            sink.AddLogLine(ApplicationKey(number, suffix) + "=" + std::string(kSuiteLineDeleted));
        }
    }

    writeLine("C", JoinFields({m_strCostPerAccess, m_strCostPerTime, m_strCostUnit}));
    writeLine("E", m_strEnterpriseId);
}

} // namespace pld
