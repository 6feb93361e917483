#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pld {

// A name typed on the command line (of a definition or a server group) as the core keeps it:
// in the servers' code page, Windows-1252, so that it compares and is stored as the windows
// compare and store what is typed into them. Arguments are UTF-8, as a Linux terminal gives
// them: each UTF-8 character becomes its byte of the code page; a byte that begins no UTF-8
// character is taken as the code page's own, as TerminalText reads such bytes. Nothing, with
// the reason in problem, when a character has no place in the code page (it would reach the
// servers' files as "?"). Paths are no names: they go to the file system as typed.
std::optional<std::string> NameFromArgument(std::string_view typed, std::string& problem);

} // namespace pld
