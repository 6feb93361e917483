#pragma once

#include <string_view>

namespace pld {

class CAppDefList;
class Profile;
struct DistributionContext;

// Fills the collection's server tables from the server whose SYSTEM\PLD.INI is given: entry
// n-1 of m_astrServerNames and m_astrServerCodes describes the server's definition n, read
// where the server's version keeps its definitions, up to the first missing number.
void ReadServerTables(CAppDefList& list, Profile& profile, std::string_view serverIni);

// Merges the selected definitions of the collection into the server directory, after
// ReadServerTables: a definition the server has by name is replaced or left according to
// whether the server's copy is global and to m_nDuplicateMode (the server's own
// AppDefDuplicateLocal overrides it from here on); others get the next free number up to
// 101. Codes are made unique on the server and suites repointed, licence and queue files
// written, identifiers stamped, replaced local definitions backed up to OLDDEFS.BAK; the
// server is then asked to reload its definitions and gets an event record.
//
// The server's definition files change all at once or not at all: the profile writes are
// collected and committed together, and a server whose files cannot be written is reported
// with an "E" result line instead of the lines of the definitions it did not get.
void WriteToServer(CAppDefList& list, const DistributionContext& context, std::string_view serverDirectory);

} // namespace pld
