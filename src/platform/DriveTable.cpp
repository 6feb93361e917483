/*
 * Holds the drive letters A to Z, each with an optional host directory and network name, filled
 * from text in the PLDDRIVES form or by direct calls to Map. Parse splits the text on ";" and cuts
 * each entry at "=" and "|". It passes each well-formed entry to Map, which validates and
 * normalizes it and overwrites any earlier entry for that letter. Find and MappingList read the
 * stored mappings back by letter.
 */
#include "platform/DriveTable.h"

#include "platform/HostPath.h"
#include "platform/PathText.h"
#include "platform/Text.h"

#include <cstdlib>

namespace pld {

namespace {

std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Either case maps to the same slot: 'f' and 'F' both give 5; anything outside the letters gives
// nothing.
std::optional<std::size_t> DriveIndex(char letter)
{
    const char upper = AsciiUpper(letter);
    if (upper < 'A' || upper > 'Z')
        return std::nullopt;
    return static_cast<std::size_t>(upper - 'A');
}

} // namespace

DriveTable DriveTable::Parse(std::string_view text)
{
    DriveTable table;
    std::size_t start = 0;
    // Uses "<=" so the text after the last ";" is also read; an empty final entry has no "=" and
    // is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view entry = text.substr(start, end - start);
        // Steps past the ";", so "F:=/a;G:=/b" reads "F:=/a" and then "G:=/b".
        start = end + 1;

        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view drive = Trim(entry.substr(0, equals));
        // Only a letter and a colon, like "F:", with blanks already trimmed; "F" or "FF:" is
        // skipped.
        if (drive.size() != 2 || !StartsWithDrive(drive))
            continue;
        std::string_view target = entry.substr(equals + 1);
        std::string_view networkName;
        if (const std::size_t bar = target.find('|'); bar != std::string_view::npos) {
            networkName = Trim(target.substr(bar + 1));
            // A "|" followed by nothing drops the whole entry instead of mapping the drive without
            // a network name.
            if (networkName.empty())
                continue;
            target = target.substr(0, bar);
        }
        // Map's result is ignored, so a relative directory or an invalid network name just leaves
        // the entry out.
        table.Map(drive[0], HostPath(Trim(target)), networkName);
    }
    return table;
}

DriveTable DriveTable::FromEnvironment()
{
    const char* value = std::getenv(kEnvironmentVariable);
    // An unset variable gives an empty table, while an empty value parses to the same.
    return value == nullptr ? DriveTable() : Parse(value);
}

bool DriveTable::Map(char letter, const std::filesystem::path& hostDirectory, std::string_view networkName)
{
    const std::optional<std::size_t> index = DriveIndex(letter);
    if (!index || !hostDirectory.is_absolute())
        return false;
    DriveMapping mapping;
    if (!networkName.empty()) {
        std::optional<std::string> canonical = CanonicalNetworkName(networkName);
        if (!canonical)
            return false;
        mapping.networkName = std::move(*canonical);
    }
    // lexically_normal keeps a trailing separator, so "/srv/pld/" becomes "/srv/pld" here; a root
    // such as "/" stays as it is.
    mapping.hostDirectory = hostDirectory.lexically_normal();
    if (!mapping.hostDirectory.has_filename() && mapping.hostDirectory != mapping.hostDirectory.root_path())
        mapping.hostDirectory = mapping.hostDirectory.parent_path();
    // Assigned only after all checks pass, so a refused call leaves the earlier mapping in place.
    m_drives[*index] = std::move(mapping);
    return true;
}

const DriveMapping* DriveTable::Find(char letter) const
{
    const std::optional<std::size_t> index = DriveIndex(letter);
    if (!index || !m_drives[*index])
        return nullptr;
    return &*m_drives[*index];
}

std::vector<std::string> DriveTable::MappingList() const
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < m_drives.size(); ++i) {
        // A name of kNetworkNameBuffer characters or more would not fit with its NUL, so only
        // names of up to 255 characters give a line.
        if (!m_drives[i] || m_drives[i]->networkName.empty() || m_drives[i]->networkName.size() >= kNetworkNameBuffer)
            continue;
        lines.push_back(std::string("[") + static_cast<char>('A' + i) + ":] " + m_drives[i]->networkName + "\\");
    }
    return lines;
}

} // namespace pld
