#include "sources/AutoDiscovered.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "model/CAppDef.h"
#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "model/NextToken.h"
#include "model/NumberedCode.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "platform/Text.h"
#include "sources/CAutoDiscCache.h"

namespace pld {

namespace {

constexpr std::string_view kSeparator = ";";

std::string_view Part(std::string_view text, std::size_t from, std::size_t count = std::string_view::npos)
{
    return from < text.size() ? text.substr(from, count) : std::string_view();
}

// The directory without its drive (C:\APPS\EDIT) or network prefix (\\SRV\SHARE\APPS\EDIT):
// \APPS\EDIT. A share without a folder after it is the share's root, "\"; a server without
// a share names no directory.
std::string WithoutDrivePrefix(std::string directory)
{
    if (directory.size() <= 2)
        return directory;
    if (directory[1] == ':')
        return directory.substr(2);
    if (directory[0] == '\\' && directory[1] == '\\') {
        const std::size_t shareStart = directory.find('\\', 2);
        if (shareStart == std::string::npos)
            return {};
        const std::size_t folderStart = directory.find('\\', shareStart + 1);
        return folderStart == std::string::npos ? std::string("\\") : directory.substr(folderStart);
    }
    return directory;
}

// The file name up to its first dot, upper-cased.
std::string CodeStem(std::string_view fileName)
{
    return ToUpperAscii(fileName.substr(0, fileName.find('.')));
}

// The day number of a stored date MM/DD/YYYY, 0 for none.
long StoredDayNumber(std::string_view date)
{
    if (date.empty())
        return 0;
    return DayNumber(LeadingInteger(Part(date, 0, 2)), LeadingInteger(Part(date, 3, 2)), LeadingInteger(Part(date, 6)));
}

long SizeValue(const std::string& size)
{
    return std::strtol(size.c_str(), nullptr, 10);
}

// The date field YYYYMMDD as the record's low date.
void ReadDate(CAppDef& record, const CDateFormat& dateFormat, std::string_view date)
{
    const int year = LeadingInteger(Part(date, 0, 4));
    const int month = LeadingInteger(Part(date, 4, 2));
    const int day = LeadingInteger(Part(date, 6, 2));
    record.m_strDateLow = dateFormat.ToStoredDate(dateFormat.FormatDate(year, month, day));
    record.m_strDateLowSecs = std::to_string(SecondsSince1980(month, day, year));
    if (!record.m_strDateLow.empty())
        record.m_strDateOp = "E";
}

std::unique_ptr<CAppDef> RecordFromEntry(const CAppDefList& list, const CDateFormat& dateFormat,
                                         std::string entry, int index)
{
    std::unique_ptr<CAppDef> record = list.NewRecord();
    record->m_bVisible = LeadingInteger(NextToken(entry, kSeparator)) != 0 ? 1 : 0;
    record->m_nCacheIndex = index;
    record->m_strPath = WithoutDrivePrefix(NextToken(entry, kSeparator));
    record->m_strFileName = NextToken(entry, kSeparator);
    ReadDate(*record, dateFormat, NextToken(entry, kSeparator));
    record->m_strSizeLow = NextToken(entry, kSeparator);
    if (!record->m_strSizeLow.empty())
        record->m_strSizeOp = "E";
    record->m_strWindowTitle = NextToken(entry, kSeparator);
    if (record->m_strWindowTitle == "(no title)" || record->m_strWindowTitle == "(no window)")
        record->m_strWindowTitle.clear();
    record->m_strWindowClass = NextToken(entry, kSeparator);
    if (record->m_strWindowClass == "(no class)")
        record->m_strWindowClass.clear();
    record->m_strVerProduct = NextToken(entry, kSeparator);
    record->m_strVerCompany = NextToken(entry, kSeparator);
    record->m_strVerVersion = NextToken(entry, kSeparator);
    record->m_strVerLangCode = NextToken(entry, kSeparator);
    record->m_bUseVersionBlock = !record->m_strVerProduct.empty() || !record->m_strVerCompany.empty() ||
                                         !record->m_strVerVersion.empty() || !record->m_strVerLanguage.empty()
                                     ? 1
                                     : 0;
    record->m_strName = record->m_strVerProduct + "[" + record->m_strFileName + "]";
    // As the collection will hold it, so that entries merge by the name it will show.
    record->FitToDefinitionsFile();
    return record;
}

// A merge that leaves a low date or size empty (an entry whose value could not be read)
// must not keep a comparison that needs that value: "E" or "B" with nothing to compare would
// match no file at all.
void DropComparisonWithoutValue(std::string& op, const std::string& low)
{
    if (low.empty())
        op = "A";
}

void MergeDates(CAppDef& existing, const CAppDef& added)
{
    if (existing.m_strDateLow == added.m_strDateLow)
        return;
    const long low = StoredDayNumber(existing.m_strDateLow);
    const long high = StoredDayNumber(existing.m_strDateHigh);
    const long date = StoredDayNumber(added.m_strDateLow);
    if (date < low) {
        if (low > high) {
            existing.m_strDateHigh = existing.m_strDateLow;
            existing.m_strDateHighSecs = existing.m_strDateLowSecs;
        }
        existing.m_strDateLow = added.m_strDateLow;
        existing.m_strDateLowSecs = added.m_strDateLowSecs;
    } else if (date > high) {
        existing.m_strDateHigh = added.m_strDateLow;
        existing.m_strDateHighSecs = added.m_strDateLowSecs;
    }
    if (!existing.m_strDateLow.empty() && !existing.m_strDateHigh.empty())
        existing.m_strDateOp = "B";
    DropComparisonWithoutValue(existing.m_strDateOp, existing.m_strDateLow);
}

void MergeSizes(CAppDef& existing, const CAppDef& added)
{
    if (existing.m_strSizeLow == added.m_strSizeLow)
        return;
    const long low = SizeValue(existing.m_strSizeLow);
    const long high = SizeValue(existing.m_strSizeHigh);
    const long size = SizeValue(added.m_strSizeLow);
    if (size < low) {
        if (low > high)
            existing.m_strSizeHigh = existing.m_strSizeLow;
        existing.m_strSizeLow = added.m_strSizeLow;
    } else if (size > high) {
        existing.m_strSizeHigh = added.m_strSizeLow;
    }
    if (!existing.m_strSizeLow.empty() && !existing.m_strSizeHigh.empty())
        existing.m_strSizeOp = "B";
    DropComparisonWithoutValue(existing.m_strSizeOp, existing.m_strSizeLow);
}

// A criterion on which the entries disagree cannot hold for all of them.
void ClearIfDifferent(std::string& existing, const std::string& added)
{
    if (!existing.empty() && existing != added)
        existing.clear();
}

void Merge(CAppDef& existing, const CAppDef& added)
{
    MergeDates(existing, added);
    MergeSizes(existing, added);
    ClearIfDifferent(existing.m_strPath, added.m_strPath);
    ClearIfDifferent(existing.m_strWindowTitle, added.m_strWindowTitle);
    ClearIfDifferent(existing.m_strWindowClass, added.m_strWindowClass);
}

// The collection's FindByName and MakeUniqueCode over the records stored by this load, in
// hash tables: both scan every record, which is quadratic over the thousands of entries of
// a server's logs. Letter case is ignored the way those two ignore it (ASCII only).
class LoadedRecords {
public:
    explicit LoadedRecords(std::size_t expected)
    {
        m_byName.reserve(expected);
        m_codes.reserve(expected);
    }

    CAppDef* FindByName(std::string_view name) const
    {
        const auto found = m_byName.find(ToUpperAscii(name));
        return found == m_byName.end() ? nullptr : found->second;
    }

    // The stem when no record has it as its code, else the first of NumberedCode(stem, 1),
    // NumberedCode(stem, 2) ... that none has.
    std::string MakeUniqueCode(const std::string& stem)
    {
        const std::string upperStem = ToUpperAscii(stem);
        if (!m_codes.contains(upperStem))
            return stem;
        // Codes are only ever added during a load, so numbers once found taken stay taken.
        int& number = m_firstUntriedNumber.try_emplace(upperStem, 1).first->second;
        std::string candidate = NumberedCode(stem, number);
        while (m_codes.contains(ToUpperAscii(candidate)))
            candidate = NumberedCode(stem, ++number);
        return candidate;
    }

    // The first record of a name stays the one found.
    void Add(CAppDef& record)
    {
        m_byName.try_emplace(ToUpperAscii(record.m_strName), &record);
        m_codes.insert(ToUpperAscii(record.m_strCode));
    }

private:
    std::unordered_map<std::string, CAppDef*> m_byName;
    std::unordered_set<std::string> m_codes;
    std::unordered_map<std::string, int> m_firstUntriedNumber;
};

void ShowMemoryError(Platform& platform)
{
    platform.prompts.Show("Memory allocation error.", PromptIcon::Stop, PromptButtons::Ok);
}

} // namespace

void LoadAutoDiscovered(CAppDefList& list, std::unique_ptr<CAutoDiscCache>& cache, Platform& platform,
                        const CDateFormat& dateFormat, std::string_view serverDirectory, bool refresh)
{
    WaitCursor wait(platform.prompts);
    if (cache && !EqualsIgnoreCase(cache->GetServerDirectory(), serverDirectory))
        cache.reset(); // writes that server's cache file now
    if (!cache)
        cache = std::make_unique<CAutoDiscCache>(platform, serverDirectory);
    try {
        if (refresh)
            cache->ProcessLogs();
        else
            cache->LoadCache();
    } catch (const std::bad_alloc&) {
        ShowMemoryError(platform); // the definitions come from what was read
    }

    if (!list.ResetToBlankSlot())
        return;
    const int count = cache->GetCount();
    try {
        LoadedRecords loaded(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            try {
                std::unique_ptr<CAppDef> record = RecordFromEntry(list, dateFormat, cache->GetEntry(i), i);
                if (CAppDef* existing = loaded.FindByName(record->m_strName)) {
                    Merge(*existing, *record);
                } else {
                    record->m_strCode = loaded.MakeUniqueCode(CodeStem(record->m_strFileName));
                    CAppDef& stored = *record;
                    if (list.Add(std::move(record)))
                        loaded.Add(stored);
                }
            } catch (const std::bad_alloc&) {
                ShowMemoryError(platform); // this entry is dropped; the next may fit
            }
            platform.prompts.ShowProgress(static_cast<std::uint64_t>(i) + 1, static_cast<std::uint64_t>(count));
        }
    } catch (const std::bad_alloc&) {
        ShowMemoryError(platform);
    }
}

} // namespace pld
