#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pld {

class CAppDef;
class CAppDefList;
class CServerGroup;

// What the configure page refuses as a definition's new name, as the user is told: a name
// already in use (any letter case, the definition's own included) or one holding ";", which
// would split the definition's line in the server definitions file. "" when the name will
// do. An empty name is the caller's to handle: it asks again without a message.
std::string DefinitionRenameProblem(const CAppDefList& definitions, std::string_view name);

// The first selected definition, in collection order, whose licence counts add up to 0 (no
// entries at all included); null when every selected definition has a licence.
const CAppDef* FirstSelectedWithoutLicenses(const CAppDefList& definitions);

// The summary of a coming distribution, as the distribute page shows it.
struct SummaryApplication {
    std::string name;
    bool suite = false;
    // For a suite: the names of its components, in component order.
    std::vector<std::string> components;
};

struct DistributionSummary {
    // "<group> (Server Group)".
    std::string groupItem;
    // The group's servers, sorted alphabetically (ignoring case).
    std::vector<std::string> servers;
    // The selected definitions, sorted alphabetically by name (ignoring case).
    std::vector<SummaryApplication> applications;
};

// With source method 3 the server equal to the short current server is left out. A suite's
// components stop at the first empty code; a code that no definition has shows nothing.
DistributionSummary MakeDistributionSummary(const CServerGroup* group, const CAppDefList* definitions,
                                            int sourceMethod, std::string_view shortCurrentServer);

} // namespace pld
