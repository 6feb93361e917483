/*
 * Keeps licence counts per definition and server for editing. MakeLicenseSets copies the counts
 * and servers of selected definitions into CLicenseSet values, edits pass through
 * AcceptLicenseCountEdit and SetLicenseCount, and ApplyLicenseSets copies the counts back to the
 * definitions found by name. Servers and counts are parallel vectors matched by index. A server
 * with no count at its index reads as 0 and cannot be set. Rows for display pair each listed
 * server with its count and its location name.
 */
#include "distribute/LicenseSet.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "StringTable.h"
#include "model/CAppDefList.h"
#include "model/DefinitionsLayout.h"
#include "platform/Profile.h"
#include "platform/Prompts.h"
#include "platform/Text.h"

namespace pld {

namespace {

constexpr const char* kOverLimitMessage = "License count cannot exceed the license limit of %u";

} // namespace

unsigned int FindLicenseCount(const std::vector<std::string>& servers, const std::vector<unsigned int>& counts,
                              std::string_view server)
{
    // Exact text match, and the first matching entry wins when a server is listed twice; a missing
    // server or one past the end of counts gives 0.
    const auto found = std::find(servers.begin(), servers.end(), server);
    const auto index = static_cast<size_t>(found - servers.begin());
    return found != servers.end() && index < counts.size() ? counts[index] : 0;
}

std::vector<CLicenseSet> MakeLicenseSets(const CAppDefList& definitions)
{
    std::vector<CLicenseSet> sets;
    // Slots are numbered from 1, and an empty slot is skipped.
    for (int slot = 1; slot <= definitions.GetCount(); ++slot) {
        const CAppDef* definition = definitions.GetAt(slot);
        if (definition != nullptr && definition->m_bSelected)
            sets.push_back({definition->m_strName, definition->m_anLicenseCounts, definition->m_astrLicenseServers});
    }
    return sets;
}

void ApplyLicenseSets(const std::vector<CLicenseSet>& sets, CAppDefList& definitions)
{
    for (const CLicenseSet& set : sets) {
        CAppDef* definition = definitions.FindByName(set.m_strName);
        if (definition == nullptr)
            continue;
        // Only the overlapping counts are copied: the definition keeps its own count length and
        // server list, and a set whose name is no longer found is dropped.
        const size_t common = std::min(set.m_anCounts.size(), definition->m_anLicenseCounts.size());
        std::copy_n(set.m_anCounts.begin(), common, definition->m_anLicenseCounts.begin());
    }
}

CLicenseSet* FindLicenseSet(std::vector<CLicenseSet>& sets, std::string_view name)
{
    const auto found = std::find_if(sets.begin(), sets.end(), [&](const CLicenseSet& set) { return set.m_strName == name; });
    return found != sets.end() ? &*found : nullptr;
}

std::string LicenseDialogTitle(std::string_view name)
{
    return Format(LoadString(ids::kLicenseDetailsTitle), std::string(name));
}

std::string TotalLicensesText(const CLicenseSet& set)
{
    // Summed in 64 bits so many counts cannot wrap, then clamped to INT_MAX because the text is
    // formatted from an int.
    std::uint64_t total = 0;
    for (const unsigned int count : set.m_anCounts)
        total += count;
    return Format(LoadString(ids::kLicenseTotal), static_cast<int>(std::min<std::uint64_t>(total, INT_MAX)));
}

std::string LicenseLocation(Profile& profile, std::string_view server)
{
    const std::string location = profile.GetString(JoinPath(server, kServerIniName), kServerSection, "Location");
    // A missing location gets the string table's name; a value with no ";" gives an empty name
    // rather than the whole text.
    if (location.empty())
        return LoadString(ids::kNoLocationName);
    const size_t separator = location.find(';');
    return separator == std::string::npos ? std::string() : location.substr(0, separator);
}

std::vector<LicenseRow> MakeLicenseRows(Profile& profile, const CLicenseSet& set, bool sourceServerInGroup,
                                        std::string_view shortCurrentServer)
{
    std::vector<LicenseRow> rows;
    for (size_t index = 0; index < set.m_astrServers.size(); ++index) {
        const std::string& server = set.m_astrServers[index];
        // The source server is left out only when it is in the group and its name matches the
        // short name exactly.
        if (sourceServerInGroup && server == shortCurrentServer)
            continue;
        rows.push_back({index < set.m_anCounts.size() ? set.m_anCounts[index] : 0, LicenseLocation(profile, server), server});
    }
    return rows;
}

void ShowLicenseCounts(std::vector<LicenseRow>& rows, const CLicenseSet& set)
{
    // Looked up by name, so row order need not follow the set.
    for (LicenseRow& row : rows)
        row.count = FindLicenseCount(set.m_astrServers, set.m_anCounts, row.server);
}

std::optional<unsigned int> AcceptLicenseCountEdit(Prompts& prompts, std::string_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Leading zeros are allowed; any other count of more than four digits is over the limit.
    const std::string_view digits = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    unsigned int count = 0;
    if (digits.size() <= 4)
        for (const char c : digits)
            count = count * 10 + static_cast<unsigned int>(c - '0');
    if (digits.size() > 4 || count > kLicenseLimit) {
        prompts.Tell(Format(kOverLimitMessage, kLicenseLimit), PromptIcon::Exclamation);
        return std::nullopt;
    }
    return count;
}

bool SetLicenseCount(CLicenseSet& set, std::string_view server, unsigned int count)
{
    const auto found = std::find(set.m_astrServers.begin(), set.m_astrServers.end(), server);
    const auto index = static_cast<size_t>(found - set.m_astrServers.begin());
    // Fails, changing nothing, when the server is absent or has no count slot; only the first
    // match is set.
    if (found == set.m_astrServers.end() || index >= set.m_anCounts.size())
        return false;
    set.m_anCounts[index] = count;
    return true;
}

} // namespace pld
