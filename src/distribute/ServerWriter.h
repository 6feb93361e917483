#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/CAppDef.h"
#include "platform/Clock.h"

namespace pld {

class CAppDefList;
class Profile;
class Prompts;
struct DistributionContext;
struct Platform;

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
    Unwritable,      // a value holds what a definitions file cannot: it takes no number
    NotBackedUp,     // the definition it was to replace could not be backed up, so the server keeps it
};

struct PlannedDefinition {
    CAppDef* record = nullptr; // a record of the collection: valid while the collection keeps it
    int slot = 0;
    DefinitionFate fate = DefinitionFate::New;
    int number = 0;      // the number it is written at; 0 when it is not written
    bool backup = false; // the local definition it replaces goes to OLDDEFS.BAK first
    std::string code;    // its code on this server
    bool codeChanged = false;
    // The code of the server's definition it replaces when that code differs from its own
    // (the server's suites and the licence texts follow it to the new code), else "".
    std::string previousCode;
    // The licences planned for this server; once written, the licences the file holds.
    unsigned licenses = 0;
    // The error it reports on this server (an "E" result line): it cannot be written, no
    // number is left for it, or its code names no licence file. "" when there is none.
    std::string problem;

    bool IsWritten() const { return number > 0; }
};

// What WriteToServer did, or would do, on one server.
struct ServerWrite {
    bool reachable = true;
    // The definition files were written; false for a plan.
    bool saved = false;
    // Every selected record, in slot order.
    std::vector<PlannedDefinition> definitions;
    // The texts of the "E" result lines it added, or a plan would add.
    std::vector<std::string> errors;
};

enum class WriteMode {
    Write,
    // Decides everything as Write does (asking the questions the duplicate mode asks, and
    // changing the records' codes, suites and criteria in memory as the write would) and
    // writes nothing: no definition, licence, queue, backup, event or identifier. The sink
    // hears only of a server out of reach; the errors the write would report are in
    // ServerWrite::errors.
    PlanOnly,
};

// What the decisions for one server read of it, read ahead of them: the server's keys and
// definition lines as they stand once the run holds the server.
struct ServerSnapshot {
    bool reachable = false; // the server directory is there; nothing else is read otherwise
    std::string version;    // Version of its SYSTEM\PLD.INI
    std::string duplicateLocal;
    std::string applications;
    // The first of its definition files that is there but cannot be read, "" when none is;
    // nothing below is read then.
    std::string unreadable;
    // The main lines 1, 2 ... up to the first missing number: what every reader sees.
    std::vector<std::string> mainLines;
    // The main lines after the first missing number, up to 101, by number: no reader sees
    // them until the numbers before them are filled.
    std::map<int, std::string> hiddenLines;
    // The numbers of the lines above that hold a global definition (an E line).
    std::set<int> global;

    bool IsGlobal(int number) const;
};

ServerSnapshot ReadServerSnapshot(Platform& platform, std::string_view serverDirectory);

// What was decided for one server, in the group's order, and what its write needs, so that
// the write may come later, on another thread, while the run decides for the next servers.
struct ServerDecision {
    std::string server;
    ServerWrite result;
    // There is something to write: false for a server out of reach or unreadable, a plan, or
    // a server that could get no enterprise identifiers.
    bool toWrite = false;
    // The run was stopped while another run held the identifier counter: nothing was
    // reported, counted or written for the server.
    bool stopped = false;
    std::string version;
    std::optional<int> storedCount; // its Applications as read; none when the key is missing or empty
    // The records as this server gets them, one per entry of result.definitions (null for
    // those it does not get): the decisions for the next servers go on changing the
    // collection's.
    std::vector<std::unique_ptr<CAppDef>> records;
    // The values of the random generator for its licence keys, reserved in the group's order.
    RandomSource keys;
};

// The decisions of WriteToServer for a server read into the snapshot: what each selected
// record becomes there, asking the user through `prompts` where the duplicate mode says so;
// the records' codes, suites and identifiers change in the collection as for the write, the
// server's own preference sets m_nDuplicateMode, the identifiers are counted on the source
// server, and the server tables describe the server as it will be. The sink hears of a
// server out of reach or unreadable, or of identifiers that could not be counted. A `stop`
// set while the identifier counter is waited for ends the wait: the decision is `stopped`.
ServerDecision DecideServerWrites(CAppDefList& list, const DistributionContext& context, Prompts& prompts,
                                  const ServerSnapshot& snapshot, std::string_view serverDirectory, WriteMode mode,
                                  const std::atomic<bool>* stop = nullptr);

// The write of WriteToServer for what was decided, through the context's platform, whose
// prompts it may tell of file errors; the licence keys come from the decision.
void WriteDecidedServer(ServerDecision& decision, const DistributionContext& context);

// Merges the selected definitions of the collection into the server directory (filling the
// server tables from it): a definition the server has by name is replaced or left according to
// whether the server's copy is global and to m_nDuplicateMode (the server's own
// AppDefDuplicateLocal overrides it from here on); others get the numbers right after the
// last definition the readers see (from 1 up to the first missing number), up to 101.
// Codes are made unique on the server and suites repointed, licence and queue files
// written, identifiers stamped, replaced local definitions backed up to OLDDEFS.BAK; the
// server is then asked to reload its definitions, Applications names the last definition
// the readers see (when a new one was written; else it is only raised to it), and it gets
// an event record. A definition whose values a definitions file cannot hold, or for which
// no number is left, is reported with an "E" line and takes no number.
//
// The server's definition files change all at once or not at all: the profile writes are
// collected and committed together, and a server whose files cannot be read or written is
// reported with an "E" result line instead of the lines of the definitions it did not get.
// One whose definition files would grow beyond what their readers read
// (ProfileFiles::kMostFileBytes) gets an "E" line and nothing written at all.
// PLD.INI learns of new definitions only after the file holding them is saved. Its files
// reach the disk together (DeferredSync), the licence and queue files before the definitions
// that name them; a final sync that fails adds an "E" line after the others.
//
// ReadServerSnapshot, DecideServerWrites and WriteDecidedServer one after the other, on the
// context's platform.
ServerWrite WriteToServer(CAppDefList& list, const DistributionContext& context, std::string_view serverDirectory,
                          WriteMode mode = WriteMode::Write);

} // namespace pld
