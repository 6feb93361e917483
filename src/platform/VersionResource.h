#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pld {

// One entry of "\VarFileInfo\Translation": the language and the code page of a string table.
struct VersionTranslation {
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;

    bool operator==(const VersionTranslation&) const = default;
};

// The version resource of a program file: a tree of nodes, each with a key, a value and the
// nodes below it, as the published PE/COFF and version-resource formats lay them out.
//
// Users pick the files this reads, so it must take any bytes: every read is checked against
// the data it comes from, nothing is allocated from a size field before that size has been
// checked against the file, and no loop follows an offset that does not move forward.
class VersionResource {
public:
    // The part of a file that is looked at; whatever lies beyond it counts as missing.
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{256} << 20;

    // The version resource of a PE image (type 16, preferably name 1, its first language),
    // or nothing when the bytes are not a PE image, the image has none, or the way to it
    // leaves the image.
    static std::optional<VersionResource> FromImage(std::span<const std::uint8_t> image);
    // The same for a file, of which only the headers and the resource tree are read.
    static std::optional<VersionResource> FromFile(const std::filesystem::path& file);

    // The resource as stored: the root node (VS_VERSIONINFO) and everything below it.
    explicit VersionResource(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    // The value at a sub-block path such as "\" (the fixed file information) or
    // "\VarFileInfo\Translation", as its node declares it and cut at the end of the node.
    // Keys match in any ASCII letter case. Nothing when the path leads nowhere.
    std::optional<std::span<const std::uint8_t>> Value(std::string_view subBlock) const;
    // A text value such as "\StringFileInfo\040904e4\ProductName" in Windows-1252: the
    // characters up to the terminating NUL, or up to the end of the node when it has none.
    // "" when the node declares no value.
    std::optional<std::string> String(std::string_view subBlock) const;
    // The entries of "\VarFileInfo\Translation" in stored order; none when it is missing.
    std::vector<VersionTranslation> Translations() const;

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace pld
