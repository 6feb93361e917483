/*
 * Checks and summaries that the wizard's configure and distribute pages draw from the definitions
 * collection and a server group. A rename is refused with a message built from loaded strings, the
 * first selected definition lacking any positive licence count is found, and the distribute page's
 * summary lists the group's servers and the selected definitions with their suite components. Each
 * scan walks slots 1 to GetCount, so the blank slot 0 is never seen, and null entries are skipped.
 */
#include "distribute/WizardChecks.h"

#include <algorithm>

#include "StringTable.h"
#include "app/CServerGroup.h"
#include "model/CAppDefList.h"
#include "platform/Text.h"

namespace pld {

std::string DefinitionRenameProblem(const CAppDefList& definitions, std::string_view name)
{
    // The semicolon test runs first, so a name that is both in use and holds ";" is reported for
    // the semicolon.
    if (name.find(';') != std::string_view::npos)
        return LoadString(ids::kApplicationNameSemicolon);
    // FindByName matches in any letter case over every definition, so the definition's own current
    // name also counts as in use.
    if (definitions.FindByName(name) != nullptr)
        return std::string(LoadString(ids::kNameInUseStart)) + "\n\"" + std::string(name) + "\"\n" +
               LoadString(ids::kNameInUseEnd);
    return {};
}

const CAppDef* FirstSelectedWithoutLicenses(const CAppDefList& definitions)
{
    // Starting at 1 skips the blank slot 0; an empty collection has GetCount -1 and the loop does
    // not run.
    for (int slot = 1; slot <= definitions.GetCount(); ++slot) {
        const CAppDef* definition = definitions.GetAt(slot);
        if (definition == nullptr || !definition->m_bSelected)
            continue;
        // any_of on an empty count list yields false, so a selected definition with no licence
        // entries at all is returned.
        const bool licensed = std::any_of(definition->m_anLicenseCounts.begin(), definition->m_anLicenseCounts.end(),
                                          [](unsigned int count) { return count > 0; });
        if (!licensed)
            return definition;
    }
    return nullptr;
}

namespace {

bool LessIgnoringCase(std::string_view a, std::string_view b)
{
    const int order = CompareIgnoreCase(a, b);
    // Strings equal apart from case fall back to plain byte order, so "ABC" sorts before "abc" and
    // their order does not hang on where they started.
    return order != 0 ? order < 0 : a < b;
}

} // namespace

DistributionSummary MakeDistributionSummary(const CServerGroup* group, const CAppDefList* definitions,
                                            int sourceMethod, std::string_view shortCurrentServer)
{
    DistributionSummary summary;
    // A null group leaves the group item and the server list empty.
    if (group != nullptr) {
        summary.groupItem = group->m_strName + " (Server Group)";
        for (const std::string& server : group->m_astrServers)
            if (sourceMethod != CAppDefList::kExistingServer || server != shortCurrentServer)
                summary.servers.push_back(server);
    }
    if (definitions != nullptr) {
        for (int slot = 1; slot <= definitions->GetCount(); ++slot) {
            const CAppDef* definition = definitions->GetAt(slot);
            if (definition == nullptr || !definition->m_bSelected)
                continue;
            SummaryApplication application{definition->m_strName, definition->m_strType == "S", {}};
            if (application.suite) {
                for (const std::string& code : definition->m_astrComponents) {
                    // Component codes end at the first empty one; any codes after it are ignored.
                    if (code.empty())
                        break;
                    // The first definition whose code matches in any letter case gives the
                    // component's name; a code no definition has adds nothing.
                    for (int other = 1; other <= definitions->GetCount(); ++other) {
                        const CAppDef* component = definitions->GetAt(other);
                        if (component != nullptr && CompareIgnoreCase(component->m_strCode, code) == 0) {
                            application.components.push_back(component->m_strName);
                            break;
                        }
                    }
                }
            }
            summary.applications.push_back(std::move(application));
        }
    }
    // Only servers and applications are sorted; each suite's components keep their component
    // order.
    std::stable_sort(summary.servers.begin(), summary.servers.end(), LessIgnoringCase);
    std::stable_sort(summary.applications.begin(), summary.applications.end(),
                     [](const SummaryApplication& a, const SummaryApplication& b) { return LessIgnoringCase(a.name, b.name); });
    return summary;
}

} // namespace pld
