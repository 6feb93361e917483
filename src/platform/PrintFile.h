#pragma once

#include <filesystem>
#include <functional>

namespace pld {

// The system's "print" action for a file, replaceable where printing is not wanted.
using PrintAction = std::function<void(const std::filesystem::path& file)>;

// Sends a text file to the printer without waiting on the user: on Linux to the print spooler
// through "lp" when it is on the PATH, without a shell; on Windows through the "print" action
// the system has for the file's type. When there is none or it fails, nothing happens and
// nothing is said.
void PrintTextFile(const std::filesystem::path& file);

} // namespace pld
