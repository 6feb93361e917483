#pragma once

#include <string>
#include <string_view>

namespace pld {

class Profile;

// A new enterprise identifier, "<location code> (<source directory>) - <serial>", for a
// definition distributed for the first time. The serial is the source server's
// EnterpriseApps plus one, written back before it is used; it starts again at 1 after 99999.
// sourceIni is the source server's SYSTEM\PLD.INI.
std::string NewEnterpriseId(Profile& profile, std::string_view sourceIni);

// The source server's directory: its PLD.INI path without "\SYSTEM\PLD.INI".
std::string_view SourceServerDirectory(std::string_view sourceIni);

} // namespace pld
