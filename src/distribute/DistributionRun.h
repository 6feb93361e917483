#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "distribute/ServerWriter.h"

namespace pld {

// Servers whose Version sorts before this text cannot be written.
inline constexpr std::string_view kOldestWritableVersion = "2.7";

class CAppDefList;
class CServerGroup;
struct DistributionContext;

// What the run did with one server of the group.
enum class ServerStatus {
    Written,        // WriteToServer saved its files
    Planned,        // a plan only: WriteToServer in WriteMode::PlanOnly
    NotSaved,       // WriteToServer could not save its files
    SourceServer,   // the source server, which never receives its own definitions
    SameServer,     // the server of an earlier entry of the group, which is written once
    VersionRefused, // its version is below 2.7
    Unreachable,    // no directory there
    Busy,           // another run kept it locked for the whole wait
    NotReached,     // the run was stopped before it started on this server: nothing read or written
};

// Servers a run works on at once unless told otherwise: enough to hide the round trips of a
// wide-area link behind one another (each server has one operation under way at a time), few
// enough not to crowd a file server.
inline constexpr int kDefaultDistributionJobs = 16;

// How a run goes about its work; what it writes does not depend on it.
struct DistributionOptions {
    WriteMode mode = WriteMode::Write;
    // Servers worked on at once: their files read ahead of the decisions and written after
    // them, on threads of their own. 1 (or less), or a file system that cannot be forked,
    // handles one server after the other on the calling thread.
    int jobs = kDefaultDistributionJobs;
    // Set from any thread to stop the run: no server is started after it is seen, servers
    // whose decisions are made are written to the end, a server read but not yet decided is
    // let go unwritten, and each server left gets a NotReached outcome.
    const std::atomic<bool>* stop = nullptr;
};

struct ServerOutcome {
    std::string path; // as the group lists it
    std::string location;
    std::string version;
    ServerStatus status = ServerStatus::Written;
    // For SameServer: the earlier entry that reaches the same folder, as the group lists it.
    std::string sameAs;
    // What WriteToServer did or planned: no definitions for the servers it was not called
    // for. Its errors also hold the refusal of a version.
    ServerWrite write;
};

// Writes the selected definitions of the collection to every server of the group, in the
// group's order. m_nDuplicateMode starts as the group's own preference, or the program-wide
// one when the group has none. Each server gets a "V" result line; a server whose version is
// below 2.7 (compared as text; a server out of reach has none) gets an "E" line instead of
// the definitions. Servers are told apart by the folders each path reaches, whatever its
// spelling (ServerIdentity): its own and its SYSTEM folder. The source server of an
// existing-server source (m_strSourcePath, or any path reaching its folder or its SYSTEM
// folder) gets nothing more, and an entry that reaches the folder or the SYSTEM folder of an
// earlier entry gets a "P" line naming that entry and nothing more; a path that reaches no
// folder is the same as no other. Progress goes to the sink server by server. With
// WriteMode::PlanOnly every server is planned as it would be written, and nothing is written.
// A server that a stop leaves unreached gets the heading "V;Not reached (<path>)" and an "E"
// line saying nothing was written to it. Returns an outcome per server, in the group's order.
//
// Whatever the number of jobs, the run decides for one server after the other, in the group's
// order, on the calling thread, and asks its questions there; the sink, the prompts and the
// files hear and get exactly what a run of one job gives them, in the same order. Only the
// reading of a server ahead of its decisions and the writing after them overlap: see
// DistributionRun.cpp.
std::vector<ServerOutcome> Distribute(CAppDefList& list, const DistributionContext& context, const CServerGroup& group,
                                      const DistributionOptions& options = {});

} // namespace pld
