#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

namespace pld::test {

// Every file and folder below root, by relative path, with the bytes of each file and its
// modification time: two snapshots are equal when nothing below root was written.
inline std::map<std::string, std::string> SiteSnapshot(const std::filesystem::path& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
        if (entry.is_directory()) {
            entries[relative + "/"] = "";
            continue;
        }
        std::ifstream file(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::error_code error;
        const auto written = std::filesystem::last_write_time(entry.path(), error).time_since_epoch().count();
        entries[relative] = std::to_string(written) + ":" + bytes;
    }
    return entries;
}

} // namespace pld::test
