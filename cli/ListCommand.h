#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace pld {

class CAssistantApp;

// pldadd-cli list --server DIR [--json]
// Lists the definitions of the server DIR as the assistant reads them: one line per
// definition in slot order, "number<TAB>type<TAB>name<TAB>code", or with --json an array of
// objects holding every member of each definition. args are the arguments after "list".
// Returns 0, 1 when the server cannot be read, 2 for a usage error.
int RunListCommand(CAssistantApp& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace pld
