/*
 * Decides which definitions of a CAppDefList the choose page offers, how many may be checked, and
 * how checks and filter choices go back into the records, apart from any window. Limits come from
 * each server's PLD.INI read through Profile. ListedDefinitions builds the check list,
 * SelectCheckedDefinitions or ReselectCheckedDefinitions turn checked names into selections with
 * one licence entry per server, and ApplyFilter writes visibility into both the records and the
 * cache. Records are reached by slot, from 1 to GetCount inclusive.
 */
#include "sources/ApplicationChoice.h"

#include <algorithm>

#include "StringTable.h"
#include "model/CAppDefList.h"
#include "model/DefinitionsLayout.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "sources/CAutoDiscCache.h"

namespace pld {

namespace {

constexpr std::string_view kApplicationsKey = "Applications";
constexpr std::string_view kOwnProductCode = "PLD";

} // namespace

int LargestServerApplications(Profile& profile, const std::vector<std::string>& servers)
{
    int largest = 0;
    for (const std::string& server : servers) {
        const std::string value = profile.GetString(JoinPath(server, kServerIniName), kServerSection, kApplicationsKey);
        // A server whose file lacks the value is passed over, so a group where none has it gives
        // 0.
        if (!value.empty())
            largest = std::max(largest, LeadingInteger(value));
    }
    return largest;
}

int LargestServerDefinitions(Profile& profile, const std::vector<std::string>& servers)
{
    int largest = 0;
    for (const std::string& server : servers) {
        const DefinitionsLayout layout(profile, JoinPath(server, kServerIniName));
        // Each server's PLD.INI is read through its own DefinitionsLayout, and the largest count
        // over the group wins.
        largest = std::max(largest, layout.CountReadable(CAppDefList::m_nMaxApps));
    }
    return largest;
}

int SelectionLimit(int largestApplications)
{
    // With the fullest server reporting 5, five fewer than m_nMaxApps may be checked; the result
    // falls below 0 when a server reports more than m_nMaxApps.
    return CAppDefList::m_nMaxApps - largestApplications;
}

int DefinitionsOnFullestServer(int largestApplications)
{
    // Applications is one more than the definitions held, so 5 gives 4.
    return std::max(largestApplications - 1, 0);
}

std::string SelectAllOverLimitMessage(int largestApplications)
{
    return Format(LoadString(ids::kSelectAllOverLimit), DefinitionsOnFullestServer(largestApplications),
                  SelectionLimit(largestApplications));
}

std::string CheckedOverLimitMessage(int largestApplications, int checked)
{
    // The last value is how many must be unchecked: 30 checked against a limit of 25 gives 5.
    return Format(LoadString(ids::kCheckedOverLimit), DefinitionsOnFullestServer(largestApplications), checked,
                  checked - SelectionLimit(largestApplications));
}

bool IsOwnProductDefinition(const CAppDef& record)
{
    return EqualsIgnoreCase(record.m_strCode, kOwnProductCode);
}

std::vector<ListedDefinition> ListedDefinitions(const CAppDefList& list)
{
    std::vector<ListedDefinition> listed;
    for (int slot = 1; slot <= list.GetCount(); ++slot) {
        const CAppDef& record = *list.GetAt(slot);
        if (IsOwnProductDefinition(record) || !record.m_bVisible)
            continue;
        // Only an m_bSelected of exactly 1 checks the entry.
        listed.push_back({record.m_strName, record.m_bSelected == 1});
    }
    // A stable sort keeps records whose names differ only in letter case in slot order.
    std::stable_sort(listed.begin(), listed.end(), [](const ListedDefinition& a, const ListedDefinition& b) {
        return CompareIgnoreCase(a.name, b.name) < 0;
    });
    return listed;
}

std::vector<std::string> SuiteMemberCodes(const CAppDef& suite)
{
    std::vector<std::string> codes;
    for (const std::string& code : suite.m_astrComponents) {
        // The first empty code ends the list, so {"A", "", "B"} gives {"A"}.
        if (code.empty())
            break;
        codes.push_back(code);
    }
    return codes;
}

std::vector<size_t> SuiteMemberEntries(const CAppDefList& list, const CAppDef& suite,
                                       const std::vector<std::string>& listedNames, size_t suiteEntry)
{
    const std::vector<std::string> members = SuiteMemberCodes(suite);
    std::vector<size_t> entries;
    for (int slot = 1; slot <= list.GetCount(); ++slot) {
        const CAppDef& record = *list.GetAt(slot);
        // Codes must match exactly, while names below are matched in any letter case.
        if (std::find(members.begin(), members.end(), record.m_strCode) == members.end())
            continue;
        for (size_t entry = 0; entry < listedNames.size(); ++entry) {
            // Only the first match per record is taken, so two member records of one name both add
            // that same entry's index.
            if (entry != suiteEntry && EqualsIgnoreCase(listedNames[entry], record.m_strName)) {
                entries.push_back(entry);
                break;
            }
        }
    }
    return entries;
}

void ClearSelections(CAppDefList& list)
{
    for (int slot = 1; slot <= list.GetCount(); ++slot) {
        CAppDef& record = *list.GetAt(slot);
        record.m_bSelected = 0;
        // The licence lists are emptied with the flag, so a later SelectCheckedDefinitions builds
        // each record's lists from nothing, one entry per server.
        record.m_astrLicenseServers.clear();
        record.m_anLicenseCounts.clear();
    }
}

int SelectCheckedDefinitions(CAppDefList& list, const std::vector<std::string>& checkedNames,
                             const std::vector<std::string>& servers)
{
    int marked = 0;
    for (const std::string& name : checkedNames) {
        for (int slot = 1; slot <= list.GetCount(); ++slot) {
            CAppDef& record = *list.GetAt(slot);
            // Names match exactly here, in letter case too.
            if (record.m_strName != name)
                continue;
            // A name checked twice (two records of that name) marks the first record once.
            if (!record.m_bSelected) {
                record.m_bSelected = 1;
                // m_astrLicenseServers and m_anLicenseCounts grow together, so entry i of each
                // belongs to the same server.
                for (const std::string& server : servers) {
                    record.m_astrLicenseServers.push_back(server);
                    record.m_anLicenseCounts.push_back(0);
                }
                ++marked;
            }
            // The search stops at the first record of the name even when it was already selected,
            // so a second record of that name is never marked.
            break;
        }
    }
    return marked;
}

int ReselectCheckedDefinitions(CAppDefList& list, const std::vector<std::string>& checkedNames,
                               const std::vector<std::string>& servers)
{
    struct Licences {
        CAppDef* record;
        std::vector<std::string> servers;
        std::vector<unsigned int> counts;
    };
    // The records are kept by pointer; the two calls below change only their fields and add or
    // remove no record.
    std::vector<Licences> before;
    for (int slot = 1; slot <= list.GetCount(); ++slot) {
        CAppDef* record = list.GetAt(slot);
        if (record->m_bSelected)
            before.push_back({record, record->m_astrLicenseServers, record->m_anLicenseCounts});
    }
    ClearSelections(list);
    const int marked = SelectCheckedDefinitions(list, checkedNames, servers);
    for (const Licences& licences : before) {
        CAppDef& record = *licences.record;
        // A record selected before but no longer checked gets nothing back.
        if (!record.m_bSelected)
            continue;
        for (size_t index = 0; index < record.m_astrLicenseServers.size(); ++index) {
            const auto found = std::find(licences.servers.begin(), licences.servers.end(),
                                         record.m_astrLicenseServers[index]);
            const auto was = static_cast<size_t>(found - licences.servers.begin());
            // A server new to `servers` is not found and keeps count 0: before {S1:3, S2:7} with
            // servers now {S2, S3} gives {S2:7, S3:0}. `was` is also checked against the saved
            // counts in case the saved lists differ in length.
            if (found != licences.servers.end() && was < licences.counts.size())
                record.m_anLicenseCounts[index] = licences.counts[was];
        }
    }
    return marked;
}

FilterNames SplitByVisibility(const CAppDefList& list)
{
    FilterNames names;
    for (int slot = 1; slot <= list.GetCount(); ++slot) {
        const CAppDef& record = *list.GetAt(slot);
        (record.m_bVisible ? names.view : names.hide).push_back(record.m_strName);
    }
    return names;
}

namespace {

void SetVisibility(CAppDefList& list, CAutoDiscCache* cache, const std::vector<std::string>& names, bool visible)
{
    for (const std::string& name : names) {
        CAppDef* record = list.FindByName(name);
        if (!record)
            continue;
        record->m_bVisible = visible ? 1 : 0;
        // Only a record whose index falls inside the cache has its cache entry changed; otherwise
        // the choice lives in the list alone.
        if (!cache || record->m_nCacheIndex < 0 || record->m_nCacheIndex >= cache->GetCount())
            continue;
        std::string entry = cache->GetEntry(record->m_nCacheIndex);
        if (entry.empty())
            continue;
        // The entry's first character is its visibility flag, which is why an empty entry is left
        // alone.
        entry[0] = visible ? '1' : '0';
        cache->SetEntry(record->m_nCacheIndex, entry);
    }
}

} // namespace

void ApplyFilter(CAppDefList& list, CAutoDiscCache* cache, const FilterNames& names)
{
    // View is applied before hide, so a name in both lists ends up hidden.
    SetVisibility(list, cache, names.view, true);
    SetVisibility(list, cache, names.hide, false);
}

BrowsedName CheckBrowsedName(std::string_view name, const std::vector<std::string>& listedNames)
{
    if (name.empty())
        return BrowsedName::None;
    // The separator is checked before duplicates, so a listed name that holds ";" reports
    // Separator.
    if (name.find(';') != std::string_view::npos)
        return BrowsedName::Separator;
    for (const std::string& listed : listedNames) {
        if (EqualsIgnoreCase(listed, name))
            return BrowsedName::Duplicate;
    }
    return BrowsedName::Accepted;
}

} // namespace pld
