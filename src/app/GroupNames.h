#pragma once

#include <cstddef>
#include <string_view>

namespace pld {

class CServerGroupList;
class Prompts;

// The rules for a server group name that the user types, as the server group page and the
// batch front end apply them.
enum class GroupNameVerdict {
    Accepted,
    Empty,    // the name is asked for again without a message
    TooLong,  // over kMaxGroupNameLength, which the name dialog does not let through
    HasComma, // the file format separates the group name from its servers by ","
    HasControl, // a line break would leave the group's section unwritten; no control
                // character shows as text
    InUse,    // another group has this name in some letter case
};

constexpr size_t kMaxGroupNameLength = 64;

// The first rule the name breaks. Names are compared, ignoring letter case, with those of
// every group in the list, "<Temporary Group>" and the group being renamed included.
GroupNameVerdict CheckGroupName(std::string_view name, const CServerGroupList& groups);

// CheckGroupName, telling the user why a name is refused (exclamation icon). True when the
// name is accepted.
bool AcceptGroupName(Prompts& prompts, std::string_view name, const CServerGroupList& groups);

} // namespace pld
