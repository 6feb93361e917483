// Reading a server's definitions into the collection: the line formats that
// CAppDef::WriteToServer produces, taken apart field by field.
#include <cstdio>
#include <new>

#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "model/DefinitionsLayout.h"
#include "model/NextToken.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/ProfileFiles.h"
#include "platform/Prompts.h"
#include "platform/Text.h"

namespace pld {

namespace {

// The fields of every definition line are separated by semicolons.
constexpr std::string_view kSeparator = ";";
// Definitions with this name always run on DOS, whatever their platform field says.
constexpr std::string_view kDosOnlyName = "Pellucidor";
// "1/1/1990" is eight characters long; any shorter token is dropped without being parsed.
constexpr size_t kShortestDate = 8;

// A stored date as month/day/year with a four-digit year; "" when it is too short to be a
// date or does not parse.
std::string NormalisedDate(const CDateFormat& dateFormat, const std::string& token)
{
    if (token.size() < kShortestDate)
        return {};
    // Order 0 reads month first, as the lines are stored, and a two-digit year gets ParseDate's
    // pivot at 51.
    const ParsedDate date = dateFormat.ParseDate(token, "/", 0);
    if (!date.valid)
        return {};
    char text[48];
    // Month and day are padded to two digits, so "1/1/1990" becomes "01/01/1990".
    std::snprintf(text, sizeof text, "%.2d/%.2d/%d", date.month, date.day, date.year);
    return text;
}

void ReadProgramFields(CAppDef& record, std::string& line)
{
    record.m_strType = "P";
    // The platform is compared in upper case, and any value other than DOS or W3X leaves
    // m_nPlatform as it was.
    const std::string platform = ToUpperAscii(NextToken(line, kSeparator));
    if (platform == "DOS")
        record.m_nPlatform = 1;
    else if (platform == "W3X")
        record.m_nPlatform = 2;
    record.m_strName = NextToken(line, kSeparator);
    // This runs after the platform is read, so this name overrides whatever platform the line
    // gave.
    if (EqualsIgnoreCase(record.m_strName, kDosOnlyName))
        record.m_nPlatform = 1;
    record.m_strCode = NextToken(line, kSeparator);
    // Each NextToken call takes the next field, so these calls follow the line's field order
    // exactly.
    record.m_nReminderInitial = LeadingInteger(NextToken(line, kSeparator));
    record.m_nReminderSubsequent = LeadingInteger(NextToken(line, kSeparator));
    record.m_nReminderReset = LeadingInteger(NextToken(line, kSeparator));
    record.m_strEarlyDetection = NextToken(line, kSeparator);
    record.m_strMonitorMode = NextToken(line, kSeparator);
    record.m_strQueuing = NextToken(line, kSeparator);
    record.m_strMailUnavailable = NextToken(line, kSeparator);
    record.m_strMailUnauthorized = NextToken(line, kSeparator);
    record.m_strMailLimit = NextToken(line, kSeparator);
    // The last field takes whatever is left of the line, separators included.
    record.m_strTimesAllowed = line;
}

void ReadFileCriteria(CAppDef& record, std::string& line, const CDateFormat& dateFormat)
{
    record.m_strDrives = NextToken(line, kSeparator);
    // An empty drives field is kept as a single blank.
    if (record.m_strDrives.empty())
        record.m_strDrives = " ";
    record.m_strPath = NextToken(line, kSeparator);
    record.m_strFileName = NextToken(line, kSeparator);
    record.m_strSizeOp = NextToken(line, kSeparator);
    record.m_strSizeLow = NextToken(line, kSeparator);
    record.m_strSizeHigh = NextToken(line, kSeparator);
    record.m_strDateOp = NextToken(line, kSeparator);
    // The dates are normalised, while the seconds fields beside them are copied as stored.
    record.m_strDateLow = NormalisedDate(dateFormat, NextToken(line, kSeparator));
    record.m_strDateLowSecs = NextToken(line, kSeparator);
    record.m_strDateHigh = NormalisedDate(dateFormat, NextToken(line, kSeparator));
    record.m_strDateHighSecs = NextToken(line, kSeparator);
}

// The eighth field, the language code, is not read back: the record keeps "0000".
void ReadWindowCriteria(CAppDef& record, std::string& line)
{
    record.m_strWindowTitle = NextToken(line, kSeparator);
    record.m_nTitlePosition = LeadingInteger(NextToken(line, kSeparator));
    record.m_strWindowClass = NextToken(line, kSeparator);
    record.m_strVerProduct = NextToken(line, kSeparator);
    record.m_strVerCompany = NextToken(line, kSeparator);
    record.m_strVerVersion = NextToken(line, kSeparator);
    record.m_strVerLanguage = NextToken(line, kSeparator);
    // The version block is switched on when any of the four version fields has text; otherwise the
    // flag keeps its default.
    if (!record.m_strVerProduct.empty() || !record.m_strVerCompany.empty() || !record.m_strVerVersion.empty() ||
        !record.m_strVerLanguage.empty())
        record.m_bUseVersionBlock = 1;
}

void ReadSuiteFields(CAppDef& record, std::string& line)
{
    record.m_strType = "S";
    record.m_strName = NextToken(line, kSeparator);
    record.m_strCode = NextToken(line, kSeparator);
    record.m_nReminderInitial = LeadingInteger(NextToken(line, kSeparator));
    record.m_nReminderSubsequent = LeadingInteger(NextToken(line, kSeparator));
    record.m_nReminderReset = LeadingInteger(NextToken(line, kSeparator));
    record.m_strQueuing = NextToken(line, kSeparator);
    // Each component slot takes the next field in turn, and slots past the end of the line get "".
    for (std::string& component : record.m_astrComponents)
        component = NextToken(line, kSeparator);
}

} // namespace

std::unique_ptr<CAppDef> CAppDefList::ReadServerDefinition(const DefinitionsLayout& layout, int number,
                                                           std::string line) const
{
    auto record = NewRecord();
    // Every record read from a server starts with generic criteria off.
    record->m_bGenericCriteria = 0;

    // The type letter is compared exactly; an unknown type keeps the defaults of a program.
    const std::string type = NextToken(line, kSeparator);
    // Only programs read the file (F) and window (W) lines; suites take everything from the main
    // line.
    if (type == "P") {
        ReadProgramFields(*record, line);
        if (std::string fileLine = layout.ReadLine(number, "F"); !fileLine.empty())
            ReadFileCriteria(*record, fileLine, m_dateFormat);
        if (std::string windowLine = layout.ReadLine(number, "W"); !windowLine.empty())
            ReadWindowCriteria(*record, windowLine);
    } else if (type == "S") {
        ReadSuiteFields(*record, line);
    }

    // The cost (C) and enterprise (E) lines are read for every type, and an empty one leaves the
    // record's defaults in place.
    if (std::string costLine = layout.ReadLine(number, "C"); !costLine.empty()) {
        record->m_strCostPerAccess = NextToken(costLine, kSeparator);
        record->m_strCostPerTime = NextToken(costLine, kSeparator);
        record->m_strCostUnit = NextToken(costLine, kSeparator);
    }
    if (std::string enterpriseId = layout.ReadLine(number, "E"); !enterpriseId.empty())
        record->m_strEnterpriseId = std::move(enterpriseId);
    return record;
}

void CAppDefList::LoadFromServer(std::string_view serverIni)
{
    // The wait cursor lasts for the whole load and ends on every return.
    const WaitCursor waitCursor(m_platform.prompts);
    // When the list cannot be reset, nothing is read.
    if (!ResetToBlankSlot())
        return;

    // One consistent look at the server's files, checked on disk once rather than per key.
    const ProfileFiles::Batch snapshot(m_platform.profile.Files());
    const DefinitionsLayout layout(m_platform.profile, serverIni);
    // Reading stops at the first empty main line or at m_nMaxApps, the same definitions that
    // CountReadable counts.
    for (int number = 1; number <= m_nMaxApps; ++number) {
        std::string line = layout.ReadLine(number);
        if (line.empty())
            break;
        std::unique_ptr<CAppDef> record;
        // Only std::bad_alloc is caught here; it ends the whole load once the memory error has
        // been shown.
        try {
            record = ReadServerDefinition(layout, number, std::move(line));
        } catch (const std::bad_alloc&) {
            ShowMemoryError();
            return;
        }
        // Slot i holds the server's definition i: the enterprise identifier is written
        // back to the source server by slot number.
        if (Add(std::move(record)) == 0)
            return;
    }
}

} // namespace pld
