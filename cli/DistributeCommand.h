#pragma once

#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

namespace pld {

class CAssistantApp;
class ConsolePrompts;

// pldadd-cli distribute SOURCE (--to DIR ... | --group NAME) [--select NAME ...]
//                       [--licenses N] [--licenses SERVER=N ...] [--duplicate WORD]
//                       [--answer yes|no] [--jobs N] [--dry-run] [--json]
// Distributes definitions of a source to the servers of a group as the wizard does after
// Finish, with an app that has been started up; prompts must be the app's. The session log
// goes to the home installation's SESSIONS.DAT and the report to its SESSION.TXT; the results
// are printed as a tree, or as JSON. A dry run plans every server as the run would and
// writes nothing. SIGINT and SIGTERM during the run stop it after the servers under way.
// args are the arguments after "distribute". Returns 0 when every server was (or would be)
// written, 1 when the source or the group cannot be read, 2 when a server reported (or would
// report) an error or for a usage error, 3 when the run was stopped before it reached every
// server.
int RunDistributeCommand(CAssistantApp& app, ConsolePrompts& prompts, const std::vector<std::string>& args,
                         std::ostream& out, std::ostream& err);

// Takes the option "--latency MS" out of the arguments of distribute: the delay that every
// file operation of the run waits (LatencyFileSystem), to show how a distribution fares
// across a slow network; 0 without it. Kept out of the usage text: it is a demonstration aid.
// False, having said why on err, for a value that is no whole number of milliseconds from 0
// to 1000.
bool TakeLatencyOption(std::vector<std::string>& args, std::chrono::milliseconds& latency, std::ostream& err);

extern const char* const kDistributeUsage;

} // namespace pld
