/*
 * Fills an application collection from the PRODLIST table of a server's SYSTEM folder. The table
 * is opened ordered by product name, and every named column must exist. Each row's values become
 * trimmed text, and MakeDefinition turns that text into one definition. It builds a name and a
 * unique code, drops zero sizes, moves a single size or date bound into first place, and picks the
 * comparison from how many bounds there are. The collection is reset to its blank slot before the
 * table is opened. A later failure, told to the user or not, keeps the rows added before it.
 */
#include "sources/PredefinedList.h"

#include <array>
#include <charconv>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "StringTable.h"
#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/Prompts.h"
#include "platform/Text.h"

namespace pld {

namespace {

constexpr std::string_view kTableName = "PRODLIST";
constexpr std::string_view kOrderColumn = "PROD_NAME";

// Positions in kColumnNames and in the arrays sized by kColumnCount. FindColumns maps each
// position to the table's own column index.
enum Column {
    kPlatform, kProdName, kModel, kManuName, kFileName, kEarlyTerm, kMinSize, kMaxSize,
    kMinDate, kMaxDate, kWndTitle, kWndClass, kViProdName, kViManuName, kViVersion, kColumnCount
};
constexpr std::array<std::string_view, kColumnCount> kColumnNames = {
    "PLATFORM", "PROD_NAME", "MODEL", "MANU_NAME", "FILENAME", "EARLYTERM", "MINSIZE", "MAXSIZE",
    "MINDATE", "MAXDATE", "WNDTITLE", "WNDCLASS", "VIPRODNAME", "VIMANUNAME", "VIVERSION"};

using ColumnIndexes = std::array<std::size_t, kColumnCount>;
using RowTexts = std::array<std::string, kColumnCount>;

std::optional<ColumnIndexes> FindColumns(const DbaseTable& table)
{
    ColumnIndexes indexes{};
    for (std::size_t i = 0; i < kColumnCount; ++i) {
        const std::optional<std::size_t> index = table.FindColumn(kColumnNames[i]);
        // One missing column fails the whole lookup; no partial mapping is returned.
        if (!index)
            return std::nullopt;
        indexes[i] = *index;
    }
    return indexes;
}

// The word between model and maker in a definition's name.
std::string LanguageWord(Profile& profile, std::string_view homeConfigPath)
{
    if (homeConfigPath.empty())
        return "by";
    // Only the first two letters of the upper-cased edition count: "fr-CA" gives "par". An edition
    // that is empty or unknown gives "by".
    const std::string edition = ToUpperAscii(profile.GetString(homeConfigPath, "Pellucidor", "LanguageEdition"));
    if (edition.starts_with("FR"))
        return "par";
    if (edition.starts_with("DE"))
        return "von";
    return "by";
}

bool IsWhiteSpace(char c)
{
    // '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string TrimWhiteSpace(std::string_view text)
{
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// As "%.2f" in the C locale: the decimal point is "." whatever locale the front end set.
std::string TwoDecimals(double value)
{
    std::array<char, 400> text; // the widest double in fixed notation has 309 digits
    // to_chars writes no terminator, so the text ends at result.ptr. For example, 1234.5 gives
    // "1234.50".
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 2);
    return std::string(text.data(), result.ptr);
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The file name, or for a row without one "~" and the first seven letters of the name; cut
// before the first "." and upper-cased.
std::string CodeStem(const std::string& fileName, const std::string& name)
{
    // For example, "setup.exe" gives "SETUP". Without a file name, "Word 97 by Acme" gives
    // "~WORDBYA": only letters are taken, so the digits are passed over.
    std::string stem = fileName;
    if (stem.empty()) {
        stem = "~";
        for (const char c : name) {
            if (IsAsciiLetter(c) && stem.size() < 8)
                stem += c;
        }
    }
    return ToUpperAscii(stem.substr(0, stem.find('.')));
}

// The whole part of a size column; a size of 0 means none.
std::string SizeText(const std::string& text)
{
    // "1024.00" gives "1024". "0.00" and also "0.50" give "", and an empty column stays empty.
    std::string whole = text.substr(0, text.find('.'));
    return whole == "0" ? std::string() : whole;
}

struct CriterionDate {
    std::string date;    // month/day/year as the definitions file stores it
    std::string seconds; // since 01/01/1980
};

// A date column read in the user's date form. Both forms stay empty when there is no date
// or it cannot be read, so that a date never goes without its seconds.
CriterionDate ReadCriterionDate(const std::string& text, const CDateFormat& dateFormat)
{
    // Text shorter than six characters is taken as no date without being parsed.
    if (text.size() < 6)
        return {};
    const ParsedDate parsed = dateFormat.ParseDate(text);
    if (!parsed.valid)
        return {};
    // The parsed date is formatted in the user's form and then converted to the stored form. An
    // empty result is treated as an unreadable date.
    std::string stored = dateFormat.ToStoredDate(dateFormat.FormatDate(parsed.year, parsed.month, parsed.day));
    if (stored.empty())
        return {};
    return {std::move(stored), std::to_string(SecondsSince1980(parsed.month, parsed.day, parsed.year))};
}

std::string ComparisonFor(const std::string& first, const std::string& second)
{
    // "B" for two bounds, "A" for none, "E" for one. After the swaps in MakeDefinition, a single
    // bound is always the first.
    if (!first.empty() && !second.empty())
        return "B";
    return first.empty() && second.empty() ? "A" : "E";
}

std::unique_ptr<CAppDef> MakeDefinition(const CAppDefList& list, const RowTexts& texts, const std::string& word,
                                        const CDateFormat& dateFormat)
{
    std::unique_ptr<CAppDef> record = list.NewRecord();
    record->m_nPlatform = LeadingInteger(texts[kPlatform]);
    // For example, "Word", "97", "by", "Acme" gives "Word 97 by Acme".
    record->m_strName = texts[kProdName] + " " + texts[kModel] + " " + word + " " + texts[kManuName];
    record->m_strFileName = texts[kFileName];
    // The stem is built from the finished name, and the list makes it unique among the codes it
    // holds.
    record->m_strCode = list.MakeUniqueCode(CodeStem(record->m_strFileName, record->m_strName));
    // Only "TRUE", in any letter case, marks early detection; a boolean column arrives as "TRUE"
    // or "FALSE".
    record->m_strEarlyDetection = EqualsIgnoreCase(texts[kEarlyTerm], "TRUE") ? "E" : "";

    record->m_strSizeLow = SizeText(texts[kMinSize]);
    record->m_strSizeHigh = SizeText(texts[kMaxSize]);
    // A single bound is an "equal to" criterion, whose value belongs first: the writer keeps
    // only the first value for it.
    if (record->m_strSizeLow.empty())
        std::swap(record->m_strSizeLow, record->m_strSizeHigh);
    record->m_strSizeOp = ComparisonFor(record->m_strSizeLow, record->m_strSizeHigh);

    CriterionDate low = ReadCriterionDate(texts[kMinDate], dateFormat);
    CriterionDate high = ReadCriterionDate(texts[kMaxDate], dateFormat);
    // The whole CriterionDate is swapped, so each date keeps its own seconds.
    if (low.date.empty())
        std::swap(low, high);
    record->m_strDateLow = std::move(low.date);
    record->m_strDateLowSecs = std::move(low.seconds);
    record->m_strDateHigh = std::move(high.date);
    record->m_strDateHighSecs = std::move(high.seconds);
    record->m_strDateOp = ComparisonFor(record->m_strDateLow, record->m_strDateHigh);

    record->m_strWindowTitle = texts[kWndTitle];
    record->m_strWindowClass = texts[kWndClass];
    record->m_strVerProduct = texts[kViProdName];
    record->m_strVerCompany = texts[kViManuName];
    record->m_strVerVersion = texts[kViVersion];
    return record;
}

void TellCouldNotOpen(Prompts& prompts)
{
    prompts.Tell(LoadString(ids::kCouldNotOpenPredefinedDatabase), PromptIcon::Exclamation);
}

} // namespace

std::string VariantToText(const DbaseValue& value, const CDateFormat& dateFormat)
{
    std::string text;
    // Alternatives not listed here, such as null, leave the text empty. Trimming applies to every
    // kind.
    if (const auto* number = std::get_if<double>(&value))
        text = TwoDecimals(*number);
    else if (const auto* flag = std::get_if<bool>(&value))
        text = *flag ? "TRUE" : "FALSE";
    else if (const auto* date = std::get_if<DbaseDate>(&value))
        text = dateFormat.FormatDate(date->year, date->month, date->day);
    else if (const auto* characters = std::get_if<std::string>(&value))
        text = *characters;
    return TrimWhiteSpace(text);
}

void LoadPredefined(CAppDefList& list, Platform& platform, const CDateFormat& dateFormat,
                    std::string_view homeConfigPath, std::string_view serverDirectory)
{
    const std::string word = LanguageWord(platform.profile, homeConfigPath);
    const std::string tableDirectory = JoinPath(serverDirectory, "SYSTEM");
    // The wait cursor is held for the whole load, including early returns and the allocation
    // handler.
    WaitCursor wait(platform.prompts);
    // The reset comes before the table is opened, so an open failure leaves only the blank slot.
    if (!list.ResetToBlankSlot())
        return;
    try {
        const std::unique_ptr<DbaseTable> table = DbaseTable::Open(platform.files, platform.paths, tableDirectory, kTableName);
        // A table that cannot be ordered by product name is reported as one that could not be
        // opened.
        if (!table || !table->OrderBy(kOrderColumn)) {
            TellCouldNotOpen(platform.prompts);
            return;
        }
        // An empty table is no error: the collection keeps only its blank slot and nothing is
        // told.
        if (table->GetRowCount() == 0)
            return;
        // Without one of its columns the first row cannot be read.
        const std::optional<ColumnIndexes> columns = FindColumns(*table);
        if (!columns) {
            TellCouldNotOpen(platform.prompts);
            return;
        }
        const std::size_t rows = table->GetRowCount();
        for (std::size_t row = 0; row < rows; ++row) {
            RowTexts texts;
            for (std::size_t i = 0; i < kColumnCount; ++i)
                texts[i] = VariantToText(table->GetValue(row, (*columns)[i]), dateFormat);
            // A refused Add ends the load without a message; the definitions added before it stay.
            if (!list.Add(MakeDefinition(list, texts, word, dateFormat)))
                return;
            // Progress counts from 1, so the last row shows rows of rows.
            platform.prompts.ShowProgress(row + 1, rows);
        }
    } catch (const std::bad_alloc&) {
        platform.prompts.Tell("Memory allocation error.", PromptIcon::Stop);
    }
}

} // namespace pld
