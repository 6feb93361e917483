#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace pld {

class CAssistantApp;
class ConsolePrompts;

// pldadd-cli list SOURCE [--json]
// Lists the definitions of a source (a server, the predefined table, the auto-discovered
// programs or a program file) as the assistant loads them: one line per definition in slot
// order, "number<TAB>type<TAB>name<TAB>code", or with --json an array of objects holding
// every member of each definition. args are the arguments after "list".
// Returns 0, 1 when the source cannot be read, 2 for a usage error.
int RunListCommand(CAssistantApp& app, ConsolePrompts& prompts, const std::vector<std::string>& args,
                   std::ostream& out, std::ostream& err);

extern const char* const kListUsage;

} // namespace pld
