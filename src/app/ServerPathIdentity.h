#pragma once

#include <string>
#include <string_view>

namespace pld {

class PathResolver;

// The form in which the program keeps a server path that the user typed or picked: a drive
// or network path (f:\pld, \\server\share\pld) upper-cased, as the source and server group
// pages keep them; a host path (/srv/pld) as given, since host folders may differ by case
// alone.
std::string PickedServerPath(std::string_view path);

// Whether two server paths reach the same folder, however each is spelled: drive or network
// form, host path, letter case. A path that reaches no folder (out of reach, missing) is the
// same as no other, since nothing shows where it would lead.
bool IsSameServer(const PathResolver& paths, std::string_view first, std::string_view second);

} // namespace pld
