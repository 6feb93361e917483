#pragma once

#include <string>
#include <string_view>

class QString;
class QWidget;

namespace pld {

class DriveTable;

// Asks the user for a directory, as the program's three Browse buttons do: with system major
// version 3 the "Select Location" dialog over the drives of the drive table, otherwise the
// folder chooser titled `title`. Returns the full path without a trailing separator (a bare
// drive for a drive's root, "C:"), in the core's Windows-1252 text, or "" when the user
// cancelled. The process's current directory is left as it was.
std::string PickDirectory(QWidget* owner, std::string_view title, int osMajorVersion, const DriveTable& drives);

// A file or folder that the user picked in a host dialog, as the program keeps paths: in
// drive form ("F:\APPS\EDIT.EXE") when a drive of the table holds it, since the servers'
// files name places as their clients reach them; else in the host's form. "" when the path
// has no place in the core's Windows-1252 text.
std::string PickedPath(const DriveTable& drives, const QString& hostPath);

} // namespace pld
