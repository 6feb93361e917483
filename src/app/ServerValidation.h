#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pld {

class DriveTable;
struct Platform;

// Whether a directory is a usable metering server: SYSTEM\PLD.INI with a "Version" of 2 or
// later and a LOGS directory. When it is not, the user hears the warning beep and is shown
// the path and the first reason found.
bool ValidateServer(Platform& platform, std::string_view path);

// The same directory named the other way, through the network names of the mapped drives:
// F:\PLD gives \\SERVER\SHARE\PLD and back, in upper case. Empty when no mapped drive
// matches. The match is a plain substring search, the first drive in letter order winning.
std::string AlternateForm(const DriveTable& drives, std::string_view path);

// Whether the path, or its alternate form, is already one of the listed servers (letter
// case ignored). When it is, the user hears the warning beep and is told which form is there.
bool AlreadyInList(Platform& platform, const DriveTable& drives, std::string_view path,
                   const std::vector<std::string>& servers);

// The form in which a picked directory is kept in a server group: PickedServerPath, and the
// short form when the system has one.
std::string StoredServerPath(std::string_view pickedPath);

} // namespace pld
