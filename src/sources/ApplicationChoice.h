#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pld {

class CAppDef;
class CAppDefList;
class CAutoDiscCache;
class Profile;

// What the choose page decides about the definitions of a collection, apart from its window.

// The largest value of Applications in section Pellucidor of the SYSTEM\PLD.INI of these
// server directories, at least 0: one more than the user-defined definitions a server holds.
int LargestServerApplications(Profile& profile, const std::vector<std::string>& servers);

// The most definitions one of these servers holds where every reader finds them (from
// number 1 up to the first missing one, where its version keeps them), whatever their
// Applications says: a distribution gives new definitions the numbers after them. A server
// out of reach holds none.
int LargestServerDefinitions(Profile& profile, const std::vector<std::string>& servers);

// How many definitions may be checked when the fullest server of the group reports
// `largestApplications`.
int SelectionLimit(int largestApplications);

// The user-defined definitions the fullest server already holds, as the limit messages give
// it: a group whose servers report no count holds none (never -1).
int DefinitionsOnFullestServer(int largestApplications);

// The message for Select All on a list longer than the limit.
std::string SelectAllOverLimitMessage(int largestApplications);
// The message for `checked` definitions, more than the limit allows.
std::string CheckedOverLimitMessage(int largestApplications, int checked);

// One entry of the check list.
struct ListedDefinition {
    std::string name;
    bool checked = false;
};

// The metering product's own definition (code "PLD" in any case), which is never offered.
bool IsOwnProductDefinition(const CAppDef& record);

// The entries of the check list, in list order (names without regard to letter case, records
// of equal name in slot order): every visible record but the metering product's own, checked
// when the record is selected.
std::vector<ListedDefinition> ListedDefinitions(const CAppDefList& list);

// The member codes of a suite, as the choose page keeps them: those before the first empty one.
std::vector<std::string> SuiteMemberCodes(const CAppDef& suite);

// The entries of the check list (listedNames, in list order) that checking a suite's entry
// checks and locks with it, by their index: for each record, in slot order, whose code is one
// of the suite's members, the first entry whose name is the record's in any letter case,
// the suite's own entry (suiteEntry; past the end when the suite is not listed) passed over.
std::vector<size_t> SuiteMemberEntries(const CAppDefList& list, const CAppDef& suite,
                                       const std::vector<std::string>& listedNames, size_t suiteEntry);

// Clears every record's selection and licence entries.
void ClearSelections(CAppDefList& list);

// Marks, for each checked name, the first record of exactly that name as selected, with one
// licence entry of count 0 for each server in order. The number of records marked.
int SelectCheckedDefinitions(CAppDefList& list, const std::vector<std::string>& checkedNames,
                             const std::vector<std::string>& servers);

// Selects the checked definitions afresh (ClearSelections, then SelectCheckedDefinitions),
// except that a definition selected before and still checked keeps the licence count it had
// for each server still in `servers`: going back to the check list and on again changes only
// what the user changed there. The number of records marked.
int ReselectCheckedDefinitions(CAppDefList& list, const std::vector<std::string>& checkedNames,
                               const std::vector<std::string>& servers);

// The names the filter starts with: those of the visible records and those of the hidden
// ones, in slot order.
struct FilterNames {
    std::vector<std::string> view;
    std::vector<std::string> hide;
};
FilterNames SplitByVisibility(const CAppDefList& list);

// Shows the records named in `names.view` and hides those in `names.hide`, and sets the flag
// of the cache entry each was built from ("1" shown, "0" hidden), so that the cache file
// keeps the choice. A name no record has is passed over.
void ApplyFilter(CAppDefList& list, CAutoDiscCache* cache, const FilterNames& names);

// What becomes of the name typed for a browsed program: none (the program is dropped), taken
// as it is, or asked again because a listed entry has it (any letter case) or because it
// holds ";", which would split the definition's line in the servers' files.
enum class BrowsedName { None, Accepted, Duplicate, Separator };
BrowsedName CheckBrowsedName(std::string_view name, const std::vector<std::string>& listedNames);

} // namespace pld
