#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/CAppDef.h"

namespace pld {

class CAppDefList;
class CServerGroup;
class RandomSource;

// The rules of suites: definitions that group two to twenty others by their codes.
inline constexpr int kFewestSuiteComponents = 2;
inline constexpr int kMostSuiteComponents = CAppDef::kComponentCount;
inline constexpr const char* kSuiteCodePrefix = "SUITE";

// A definition may be a component when it is selected for distribution, is no suite, is not
// in mode "T" (LSAPI-enabled) and its code is not "PLD" in any letter case.
bool MayBeSuiteComponent(const CAppDef& definition);

// The names that the Define Suite dialog offers: the definitions that may be components, in
// collection order, split into those already in the suite and those standing alone. Only an
// existing suite has members: a definition is one when its code equals a component code
// exactly (the codes are taken from the first slot up to the first empty one).
struct SuiteOffer {
    std::vector<std::string> inSuite;
    std::vector<std::string> standAlone;
};
SuiteOffer OfferSuiteComponents(const CAppDefList& definitions, const CAppDef& suite, bool existing);

// The component codes of a suite made of the definitions with these names, in this order:
// each name is looked up in any letter case among the definitions that may be components, and
// a name that is not found leaves no gap.
std::array<std::string, CAppDef::kComponentCount> SuiteComponentCodes(const CAppDefList& definitions,
                                                                      const std::vector<std::string>& names);

// Whether a selected definition already has this name (any letter case): a new suite may not.
bool SuiteNameInUse(const CAppDefList& definitions, std::string_view name);

// The position of the character that the definitions file cannot carry in a suite name: the
// first ";" when there is one, else the first ":"; npos when the name is clean.
std::string::size_type ForbiddenSuiteNameCharacter(std::string_view name);

// "SUITE" and the last three characters of the decimal text of a number from 0 to 32767.
std::string SuiteCodeFromNumber(int number);
// The code of a new suite: drawn from the random source again and again until no selected
// definition has it (any letter case). Should every code be taken, the last one drawn.
std::string DrawSuiteCode(const CAppDefList& definitions, RandomSource& random);

// A new suite's licence entries: every server of the group with a count of 0.
void AddSuiteLicenseEntries(CAppDef& suite, const CServerGroup* group);

} // namespace pld
