#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

namespace pld::test {

// Every file and folder below root, by relative path, with the bytes of each file and its
// modification time: two snapshots are equal when nothing below root was written. Links are
// kept as where they lead and never followed, and other special files (FIFOs) by their kind,
// so that a snapshot never waits on a FIFO or reads an endless device.
inline std::map<std::string, std::string> SiteSnapshot(const std::filesystem::path& root)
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
        const auto written = fs::last_write_time(entry.path(), error).time_since_epoch().count();
        entries[relative] = std::to_string(written) + ":" + bytes;
    }
    return entries;
}

} // namespace pld::test
