/*
 * Implements the suite rules over the definition collection: which definitions may be components,
 * which names the Define Suite dialog offers, turning chosen names back into component codes,
 * checking a new suite's name, drawing a free suite code and seeding its licence entries. Every
 * function that takes the collection walks it by index from 1 to GetCount. Offering and code
 * building both filter through MayBeSuiteComponent, so a name the dialog offers can always be
 * turned back into a code.
 */
#include "model/SuiteRules.h"

#include <algorithm>
#include <unordered_set>

#include "app/CServerGroup.h"
#include "model/CAppDefList.h"
#include "platform/Clock.h"
#include "platform/Text.h"

namespace pld {

bool MayBeSuiteComponent(const CAppDef& definition)
{
    return definition.m_bSelected && definition.m_strType != "S" && definition.m_strMonitorMode != "T" &&
           !EqualsIgnoreCase(definition.m_strCode, "PLD");
}

SuiteOffer OfferSuiteComponents(const CAppDefList& definitions, const CAppDef& suite, bool existing)
{
    std::vector<std::string> codes;
    // Only a suite carries component codes; for any other type `codes` stays empty and nothing is
    // counted as a member.
    if (suite.m_strType == "S") {
        for (const std::string& code : suite.m_astrComponents) {
            // Slots after the first empty one are ignored even if they hold codes.
            if (code.empty())
                break;
            codes.push_back(code);
        }
    }
    SuiteOffer offer;
    for (int i = 1; i <= definitions.GetCount(); ++i) {
        const CAppDef& definition = *definitions.GetAt(i);
        if (!MayBeSuiteComponent(definition))
            continue;
        // Codes are compared exactly here, while SuiteComponentCodes matches names in any letter
        // case.
        const bool member = existing && std::find(codes.begin(), codes.end(), definition.m_strCode) != codes.end();
        (member ? offer.inSuite : offer.standAlone).push_back(definition.m_strName);
    }
    return offer;
}

std::array<std::string, CAppDef::kComponentCount> SuiteComponentCodes(const CAppDefList& definitions,
                                                                      const std::vector<std::string>& names)
{
    std::array<std::string, CAppDef::kComponentCount> codes;
    size_t next = 0;
    for (const std::string& name : names) {
        // Names beyond kComponentCount are dropped; a name that is not found does not advance
        // `next`, so the unused slots stay empty at the end.
        if (next == codes.size())
            break;
        // Only a definition that may be a component counts: an existing suite may have been
        // given the same name, and must not become a member of itself.
        for (int i = 1; i <= definitions.GetCount(); ++i) {
            const CAppDef& definition = *definitions.GetAt(i);
            if (MayBeSuiteComponent(definition) && EqualsIgnoreCase(definition.m_strName, name)) {
                codes[next++] = definition.m_strCode;
                break;
            }
        }
    }
    return codes;
}

bool SuiteNameInUse(const CAppDefList& definitions, std::string_view name)
{
    for (int i = 1; i <= definitions.GetCount(); ++i) {
        const CAppDef* definition = definitions.GetAt(i);
        if (definition->m_bSelected && EqualsIgnoreCase(definition->m_strName, name))
            return true;
    }
    return false;
}

std::string::size_type ForbiddenSuiteNameCharacter(std::string_view name)
{
    const auto semicolon = name.find(';');
    // A ";" anywhere wins over an earlier ":": for "a:b;c" the result is 3, not 1.
    return semicolon != std::string_view::npos ? semicolon : name.find(':');
}

std::string SuiteCodeFromNumber(int number)
{
    const std::string digits = std::to_string(number);
    // Worked values: 12345 gives "SUITE345", 1045 gives "SUITE045", 7 gives "SUITE7"; the short
    // and padded forms together make the 1,100 distinct codes.
    return kSuiteCodePrefix + digits.substr(digits.size() > 3 ? digits.size() - 3 : 0);
}

std::string DrawSuiteCode(const CAppDefList& definitions, RandomSource& random)
{
    std::unordered_set<std::string> taken;
    for (int i = 1; i <= definitions.GetCount(); ++i) {
        const CAppDef* definition = definitions.GetAt(i);
        // Upper-cased so that a code differing only in letter case still counts as taken; drawn
        // codes are compared in this form.
        if (definition->m_bSelected)
            taken.insert(ToUpperAscii(definition->m_strCode));
    }
    // Far more draws than the generator needs to meet every one of the 1,100 possible codes:
    // only a collection that holds them all gets past them, and the loop must end even then.
    constexpr int kMostDraws = 1 << 20;
    std::string code;
    for (int draw = 0; draw < kMostDraws; ++draw) {
        code = SuiteCodeFromNumber(random.Next());
        if (!taken.contains(code))
            return code;
    }
    // Reached only after every draw hit a taken code; the result may then duplicate one.
    return code;
}

void AddSuiteLicenseEntries(CAppDef& suite, const CServerGroup* group)
{
    // Without a group the suite gets no licence entries.
    if (group == nullptr)
        return;
    // One count is pushed per server, so the two licence vectors grow by the same length.
    for (const std::string& server : group->m_astrServers) {
        suite.m_astrLicenseServers.push_back(server);
        suite.m_anLicenseCounts.push_back(0);
    }
}

} // namespace pld
