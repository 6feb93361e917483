/*
 * Checks a typed server group name against the naming rules in a fixed order and reports the first
 * one it breaks. The prompting variant turns that verdict into a message shown with an exclamation
 * icon and an Ok button. Only an empty name is refused without a message.
 */
#include "app/GroupNames.h"

#include <algorithm>
#include <string>

#include "StringTable.h"
#include "app/CServerGroupList.h"
#include "platform/Prompts.h"
#include "platform/Text.h"
#include "platform/Windows1252.h"

namespace pld {

GroupNameVerdict CheckGroupName(std::string_view name, const CServerGroupList& groups)
{
    if (name.empty())
        return GroupNameVerdict::Empty;
    // The length is counted in bytes of the text and tested before the content rules, so a 65-byte
    // name is TooLong even when it also holds a comma.
    if (name.size() > kMaxGroupNameLength)
        return GroupNameVerdict::TooLong;
    if (name.find(',') != std::string_view::npos)
        return GroupNameVerdict::HasComma;
    // Each byte is tested on its own as a Windows-1252 character.
    if (std::any_of(name.begin(), name.end(), IsWindows1252Control))
        return GroupNameVerdict::HasControl;
    const auto& all = groups.Groups();
    // Any difference in letter case still matches, so "Sales" is refused while "SALES" is in the
    // list.
    if (std::any_of(all.begin(), all.end(), [name](const auto& group) { return EqualsIgnoreCase(group->m_strName, name); }))
        return GroupNameVerdict::InUse;
    return GroupNameVerdict::Accepted;
}

bool AcceptGroupName(Prompts& prompts, std::string_view name, const CServerGroupList& groups)
{
    std::string message;
    // Accepted and Empty return at once; every other verdict builds a message and falls through to
    // the one Show call below.
    switch (CheckGroupName(name, groups)) {
    case GroupNameVerdict::Accepted: return true;
    case GroupNameVerdict::Empty: return false;
    case GroupNameVerdict::TooLong:
        message = "A server group name can have at most " + std::to_string(kMaxGroupNameLength) + " characters.";
        break;
    case GroupNameVerdict::HasComma:
        // The string-table text follows the quoted comma, so it must read as the rest of that
        // sentence.
        message = std::string("\",\" ") + LoadString(ids::kCommaInGroupName);
        break;
    case GroupNameVerdict::HasControl:
        message = "A server group name cannot contain control characters, such as a line break or a tab.";
        break;
    case GroupNameVerdict::InUse:
        // The refused name is put in quotes between the two halves taken from the string table.
        message = std::string(LoadString(ids::kNameInUseStart)) + "\"" + std::string(name) + "\"" + LoadString(ids::kNameInUseEnd);
        break;
    }
    prompts.Show(message, PromptIcon::Exclamation, PromptButtons::Ok);
    return false;
}

} // namespace pld
