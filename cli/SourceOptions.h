#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace pld {

class CAppDefList;
class CAssistantApp;
class ConsolePrompts;
struct Platform;

// Where a command takes its definitions from, as the wizard's source page offers it.
struct DefinitionSourceChoice {
    int kind = 0;        // a CAppDefList source kind; 0 when none was given
    std::string path;    // the server directory, or the program file for kind 4
    bool refresh = false; // read the new auto-discovery logs first
    std::string name;    // the name of a browsed program; its file name when empty
    bool writeNothing = false; // a dry run: the auto-discovery cache file stays as it is
};

extern const char* const kSourceOptionsUsage;

// Takes the source option at args[i] and its value, moving i past them. False when args[i]
// is no source option; a bad use sets problem.
bool TakeSourceOption(const std::vector<std::string>& args, size_t& i, DefinitionSourceChoice& choice,
                      std::string& problem);
// The problem with the options as a whole, or "".
std::string CheckSourceChoice(const DefinitionSourceChoice& choice);

// Whether the directory holds a SYSTEM\PLD.INI; says why not on err.
bool IsServerDirectory(Platform& platform, const std::string& path, std::ostream& err);

// Loads the definitions as the choose page does, after making the source the current server
// the way the source page does. Questions of the auto-discovery source are answered yes.
// False when the source cannot be read; the reason is on err or was shown as a message.
bool LoadDefinitionSource(CAssistantApp& app, ConsolePrompts& prompts, CAppDefList& list,
                          const DefinitionSourceChoice& choice, std::ostream& err);

} // namespace pld
