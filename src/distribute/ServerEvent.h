#pragma once

#include <string_view>

namespace pld {

class AdministrationLibrary;
struct Platform;

// One event record ("Application Definitions Distributed") in the server's daily event log
// in its LOGS folder, in the log name and record format of the server's version; false when
// the log could not be opened, or when the location code that names an old server's log
// would lead out of LOGS. A log whose name holds a symbolic link or anything but a regular
// file is left alone, and the event then fails.
bool WriteServerEvent(Platform& platform, const AdministrationLibrary& library, std::string_view serverDirectory);

// Whether the server has the LOGS folder its event logs go to: the library makes the log,
// never the folder.
bool HasEventLogFolder(Platform& platform, std::string_view serverDirectory);

} // namespace pld
