#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace pld {

class CAssistantApp;
class ConsolePrompts;

// pldadd-cli distribute --server SRC --to DIR [--to DIR ...] [--select NAME ...]
//                       [--licenses N] [--duplicate WORD] [--answer yes|no]
// Distributes definitions of the server SRC to the servers DIR as the wizard does after
// Finish, with an app that has been started up; prompts must be the app's. The session log
// goes to the home installation's SESSIONS.DAT and the report to its SESSION.TXT; the results
// are printed as a tree. args are the arguments after "distribute". Returns 0 when every
// server was written, 1 when the source cannot be read, 2 when a server reported an error or
// for a usage error.
int RunDistributeCommand(CAssistantApp& app, ConsolePrompts& prompts, const std::vector<std::string>& args,
                         std::ostream& out, std::ostream& err);

extern const char* const kDistributeUsage;

} // namespace pld
