#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pld::test {

// One node of a version resource as a resource compiler lays it out: length, value length,
// type, key, value and the nodes below it, each part on a 32-bit boundary. The length is
// computed when the node is encoded unless `lengthOverride` says otherwise.
struct VersionNode {
    std::string key;              // ASCII, stored as UTF-16
    std::uint16_t type = 1;       // 1 text, 0 binary
    std::string value;            // the value's bytes as stored
    std::uint16_t valueLength = 0; // as stored: characters for text, bytes for binary
    std::vector<VersionNode> children;
    std::optional<std::uint16_t> lengthOverride;

    // A text value stored with its terminating NUL, which its length counts.
    static VersionNode Text(std::string key, std::u16string text);
    static VersionNode Binary(std::string key, std::string bytes);
    // A node that only holds others (StringFileInfo, a string table, VarFileInfo).
    static VersionNode Block(std::string key, std::vector<VersionNode> children);
};

std::string EncodeVersionNode(const VersionNode& node);

struct StringTable {
    std::string block; // "040904e4"
    std::vector<std::pair<std::string, std::u16string>> strings;
};

// The root node of a version resource: fixed file information of version 1.2.3.4, the
// string tables and the translation list of (language, code page) pairs; no VarFileInfo
// when the list is empty.
VersionNode VersionInfoNode(const std::vector<StringTable>& tables,
                            const std::vector<std::pair<std::uint16_t, std::uint16_t>>& translations);

enum class PeFormat { Pe32, Pe32Plus };

struct PeOptions {
    PeFormat format = PeFormat::Pe32Plus;
    std::uint16_t versionName = 1;
    std::uint16_t versionLanguage = 0x0409;
};

// A built image and where its parts lie, for tests that spoil one of them.
struct PeImage {
    std::string bytes;
    std::size_t peHeader = 0;        // "PE\0\0"
    std::size_t optionalHeader = 0;
    std::size_t resourceDirectoryEntry = 0; // address and size of the resource tree
    std::size_t sectionTable = 0;
    std::size_t resourceTree = 0;    // file offset of the root directory
    std::uint32_t resourceAddress = 0;
    std::size_t versionNameDirectory = 0; // file offset of the name directory of type 16
    std::size_t versionDataEntry = 0;     // file offset of its data entry
    std::size_t versionData = 0;          // file offset of the version resource
};

// A minimal image with a code section and a resource section holding a type-3 resource,
// the version resource when one is given, and a type-24 resource.
PeImage BuildPeImage(const std::optional<std::string>& versionResource, const PeOptions& options = {});

void PutLe16(std::string& bytes, std::size_t offset, std::uint16_t value);
void PutLe32(std::string& bytes, std::size_t offset, std::uint32_t value);

} // namespace pld::test
