#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

namespace pld::test {

// Every file and folder below root, by relative path, with the bytes of each file (folders end
// in "/"). Links are kept as where they lead and never followed, and other special files
// (FIFOs) by their kind, so that reading never waits on a FIFO or reads an endless device.
// With `times`, each file's modification time goes before its bytes: two snapshots of one
// site are then equal when nothing below root was written. Without, two sites laid down alike
// compare equal when they were written alike, whenever that was.
inline std::map<std::string, std::string> SiteContents(const std::filesystem::path& root, bool times = false)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        const fs::file_type type = entry.symlink_status().type();
        if (type == fs::file_type::directory) {
            entries[relative + "/"] = "";
            continue;
        }
        if (type == fs::file_type::symlink) {
            entries[relative] = "link to " + fs::read_symlink(entry.path()).string();
            continue;
        }
        if (type != fs::file_type::regular) {
            entries[relative] = "special file " + std::to_string(static_cast<int>(type));
            continue;
        }
        std::error_code error;
        std::string bytes(static_cast<size_t>(fs::file_size(entry.path(), error)), '\0');
        std::ifstream file(entry.path(), std::ios::binary);
        bytes.resize(static_cast<size_t>(file.read(bytes.data(), static_cast<std::streamsize>(bytes.size())).gcount()));
        if (times)
            bytes = std::to_string(fs::last_write_time(entry.path(), error).time_since_epoch().count()) + ":" + bytes;
        entries[relative] = std::move(bytes);
    }
    return entries;
}

// The site's contents with each file's modification time: equal when nothing was written.
inline std::map<std::string, std::string> SiteSnapshot(const std::filesystem::path& root)
{
    return SiteContents(root, true);
}

} // namespace pld::test
