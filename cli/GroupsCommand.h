#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace pld {

class CAssistantApp;
class ConsolePrompts;

// pldadd-cli groups [--server DIR]                  the stored groups and their servers
// pldadd-cli groups add NAME [DIR ...] [--server DIR]
// pldadd-cli groups remove NAME [DIR ...] [--server DIR]
// pldadd-cli groups rename OLD NEW [--server DIR]
// Edits the server groups kept in SYSTEM\PLD.INI of DIR (default: the home installation) as
// the server group page does: servers are validated and must not be listed yet in either
// path form, names follow the group page's rules, and the groups are saved all at once.
// The app must have been started up with prompts as its platform's prompts; args are the
// arguments after "groups". Returns 0, 1 when something is refused (the reason printed),
// 2 for a usage error.
int RunGroupsCommand(CAssistantApp& app, ConsolePrompts& prompts, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err);

extern const char* const kGroupsUsage;

} // namespace pld
