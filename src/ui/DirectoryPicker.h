#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace pld {

class DriveTable;

// Asks the user for a directory, as the program's three Browse buttons do: with system major
// version 3 the "Select Location" dialog over the drives of the drive table, otherwise the
// folder chooser titled `title`. Returns the full path without a trailing separator (a bare
// drive for a drive's root, "C:"), in the core's Windows-1252 text, or "" when the user
// cancelled. The process's current directory is left as it was.
std::string PickDirectory(QWidget* owner, std::string_view title, int osMajorVersion, const DriveTable& drives);

} // namespace pld
