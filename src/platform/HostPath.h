#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pld {

// The one crossing between the program's text of a host path (Windows-1252 bytes, as the
// servers store names) and the system's own file names: the bytes themselves on Unix, UTF-16
// on Windows. A host path never goes through std::filesystem's narrow conversions, which on
// Windows read and write different code pages.
std::filesystem::path HostPath(std::string_view text);
std::string HostPathText(const std::filesystem::path& path);

} // namespace pld
