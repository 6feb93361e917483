#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pld {

// The drive letters of Windows-form paths, each standing for a host directory and, when the
// drive is a network connection, for its network name (\\SERVER\SHARE).
//
// On Linux the table comes from the environment variable PLDDRIVES, empty when it is unset:
//   PLDDRIVES='F:=/srv/pld|\\SERVER\SHARE;G:=/mnt/g'
// Entries are separated by ";". Each is a drive letter (either case) and a colon, "=", an
// absolute host directory, and optionally "|" and the network name of that drive: two
// backslashes, server, share and optionally folders below the share ("/" works too). Blanks
// around an entry and its parts are ignored. Malformed entries are skipped; a later entry for
// a letter replaces an earlier one. Host directories cannot contain ";" or "|".
struct DriveMapping {
    std::filesystem::path hostDirectory;
    // "\\SERVER\SHARE" without a trailing backslash; empty for a drive that is not a network
    // connection.
    std::string networkName;
};

class DriveTable {
public:
    static constexpr const char* kEnvironmentVariable = "PLDDRIVES";
    // The system is asked for a drive's network name with a buffer of this many characters
    // (with the terminating NUL); a longer name cannot be read and its drive gives no line.
    static constexpr std::size_t kNetworkNameBuffer = 256;

    static DriveTable Parse(std::string_view text);
    static DriveTable FromEnvironment();
    // The drives of this machine: on Linux the table of PLDDRIVES; on Windows, where drive
    // letters are the system's own, its network drives with their network names, so that a
    // network path and its drive are known for one another, and PLDDRIVES over them.
    static DriveTable FromHost();

    // False, leaving the table unchanged, when the letter is not A to Z, the host directory is
    // not absolute or the network name is given but is not one.
    bool Map(char letter, const std::filesystem::path& hostDirectory, std::string_view networkName = {});
    // The mapping of a letter in either case, or null.
    const DriveMapping* Find(char letter) const;

    // One line "[F:] \\SERVER\SHARE\" per drive with a network name, in drive-letter order.
    std::vector<std::string> MappingList() const;

    // Letters A to Z, in order, with their mappings (null for unmapped letters).
    const std::array<std::optional<DriveMapping>, 26>& Drives() const { return m_drives; }

private:
    std::array<std::optional<DriveMapping>, 26> m_drives;
};

} // namespace pld
