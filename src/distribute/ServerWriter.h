#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pld {

class CAppDef;
class CAppDefList;
class Profile;
struct DistributionContext;

// Fills the collection's server tables from the server whose SYSTEM\PLD.INI is given: entry
// n-1 of m_astrServerNames and m_astrServerCodes describes the server's definition n, read
// where the server's version keeps its definitions, up to the first missing number.
void ReadServerTables(CAppDefList& list, Profile& profile, std::string_view serverIni);

// What a server gets of one selected definition.
enum class DefinitionFate {
    New,             // written under the next free number
    Replaced,        // written over the server's definition of that name
    KeptNoOverwrite, // the server keeps its local definition, as the duplicate mode says
    KeptAnsweredNo,  // the server keeps its local definition: the question was answered no
    LimitReached,    // no number was left for it, or for a definition before it
};

struct PlannedDefinition {
    CAppDef* record = nullptr; // a record of the collection: valid while the collection keeps it
    int slot = 0;
    DefinitionFate fate = DefinitionFate::New;
    int number = 0;      // the number it is written at; 0 when it is not written
    bool backup = false; // the local definition it replaces goes to OLDDEFS.BAK first
    std::string code;    // its code on this server
    bool codeChanged = false;
    // The server's code of this very definition when the code had to move (licences and
    // suites follow it), else "".
    std::string previousCode;
    // The licences planned for this server; once written, the licences the file holds.
    unsigned licenses = 0;

    bool IsWritten() const { return number > 0; }
};

// What WriteToServer did, or would do, on one server.
struct ServerWrite {
    bool reachable = true;
    // The definition files were written; false for a plan.
    bool saved = false;
    // Every selected record, in slot order.
    std::vector<PlannedDefinition> definitions;
    // The texts of the "E" result lines it added.
    std::vector<std::string> errors;
};

enum class WriteMode {
    Write,
    // Decides everything as Write does (asking the questions the duplicate mode asks, and
    // changing the records' codes and suites in memory as the write would) and writes
    // nothing: no definition, licence, queue, backup, event or identifier. The sink hears
    // only of a server out of reach.
    PlanOnly,
};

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
// with an "E" result line instead of the lines of the definitions it did not get. Its files
// reach the disk together (DeferredSync), the licence and queue files before the definitions
// that name them; a final sync that fails adds an "E" line after the others.
ServerWrite WriteToServer(CAppDefList& list, const DistributionContext& context, std::string_view serverDirectory,
                          WriteMode mode = WriteMode::Write);

} // namespace pld
