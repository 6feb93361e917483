#pragma once

#include <string>

namespace pld {

// This machine as the platform layer needs to know it: its name, its system's version and
// its processes.

// The machine's host name as the system gives it; "" when it gives none.
std::string MachineName();
// The major version of the system: the kernel's on Linux, Windows' own (10 for Windows 10
// and 11); 0 when unknown.
int SystemMajorVersion();

long CurrentProcessId();
// Whether a process of this id runs on this machine; one that runs under another user counts
// too.
bool ProcessRuns(long process);
// When the process started, in a unit of the system's own, so that a process id used again
// by a later process can be told apart; 0 when unknown.
unsigned long long ProcessStartTime(long process);

} // namespace pld
