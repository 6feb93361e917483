#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pld {

class CAppDefList;
class Profile;
class Prompts;

// The highest licence count the Licenses dialog accepts for one server.
inline constexpr unsigned kLicenseLimit = 5000;

// The licence counts of one selected definition while the Licenses dialog edits them:
// copies of the definition's name, servers and counts (same index).
struct CLicenseSet {
    std::string m_strName;
    std::vector<unsigned int> m_anCounts;
    std::vector<std::string> m_astrServers;
};

// One row of the dialog's list.
struct LicenseRow {
    unsigned int count = 0;
    std::string location;
    std::string server;

    bool operator==(const LicenseRow&) const = default;
};

// The count given to a server (exact comparison of the path); 0 for a server not listed.
unsigned int FindLicenseCount(const std::vector<std::string>& servers, const std::vector<unsigned int>& counts,
                              std::string_view server);

// One set per definition selected for distribution, in collection order.
std::vector<CLicenseSet> MakeLicenseSets(const CAppDefList& definitions);
// After OK: each set's counts, index by index, into the definition of the same name.
void ApplyLicenseSets(const std::vector<CLicenseSet>& sets, CAppDefList& definitions);
// The set of that name, or null.
CLicenseSet* FindLicenseSet(std::vector<CLicenseSet>& sets, std::string_view name);

// "License Details for <name>".
std::string LicenseDialogTitle(std::string_view name);
// The sentence that replaces the total line: the sum of the set's counts.
std::string TotalLicensesText(const CLicenseSet& set);

// The location shown for a server: its Location up to the first ";", "" when the value
// holds no ";", the no-location text when the key is missing or empty.
std::string LicenseLocation(Profile& profile, std::string_view server);
// A row per server of the set, in its order. With the source server in the group the row
// of the short current server is left out.
std::vector<LicenseRow> MakeLicenseRows(Profile& profile, const CLicenseSet& set, bool sourceServerInGroup,
                                        std::string_view shortCurrentServer);
// Another definition chosen: the rows keep their servers and show that set's counts.
void ShowLicenseCounts(std::vector<LicenseRow>& rows, const CLicenseSet& set);

// The end of an in-place edit of a count: the new count, or nothing when the text is
// refused. Text that is empty or holds anything but digits is refused silently; a count
// above the limit is refused with a message.
std::optional<unsigned int> AcceptLicenseCountEdit(Prompts& prompts, std::string_view text);
// An accepted count for the row's server; false when the set does not list that server.
bool SetLicenseCount(CLicenseSet& set, std::string_view server, unsigned int count);

} // namespace pld
