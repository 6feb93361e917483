#include "platform/VersionResource.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/Text.h"
#include "platform/Windows1252.h"

namespace pld {

namespace {

// --- Little-endian fields; every caller has checked that the field lies inside the bytes.

std::uint16_t Le16(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::uint32_t>(Le16(bytes, offset)) | (static_cast<std::uint32_t>(Le16(bytes, offset + 2)) << 16);
}

// --- Where the image comes from: bytes in memory or a file read piece by piece.

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Fills `out` from `offset`; false when the range does not lie inside the source.
    virtual bool Read(std::uint64_t offset, std::span<std::uint8_t> out) = 0;

    bool Contains(std::uint64_t offset, std::uint64_t length) const
    {
        return offset <= Size() && length <= Size() - offset;
    }
    // The range as a buffer, allocated only once the range has been found inside the source.
    std::optional<std::vector<std::uint8_t>> ReadBlock(std::uint64_t offset, std::uint64_t length)
    {
        if (!Contains(offset, length))
            return std::nullopt;
        std::vector<std::uint8_t> block(static_cast<std::size_t>(length));
        if (!Read(offset, block))
            return std::nullopt;
        return block;
    }
};

class SpanSource final : public ByteSource {
public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::uint64_t Size() const override { return m_bytes.size(); }
    bool Read(std::uint64_t offset, std::span<std::uint8_t> out) override
    {
        if (!Contains(offset, out.size()))
            return false;
        std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return true;
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

class FileSource final : public ByteSource {
public:
    FileSource(const std::filesystem::path& path, std::uint64_t size)
        : m_in(path, std::ios::binary), m_size(size) {}
    bool IsOpen() const { return m_in.is_open(); }
    std::uint64_t Size() const override { return m_size; }
    bool Read(std::uint64_t offset, std::span<std::uint8_t> out) override
    {
        if (!Contains(offset, out.size()))
            return false;
        m_in.clear();
        m_in.seekg(static_cast<std::streamoff>(offset));
        m_in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
        return m_in.gcount() == static_cast<std::streamsize>(out.size());
    }

private:
    std::ifstream m_in;
    std::uint64_t m_size;
};

// --- The PE image: headers, section table, resource tree.

constexpr std::uint16_t kDosSignature = 0x5A4D;     // "MZ"
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kNewHeaderOffsetField = 0x3C;
constexpr std::size_t kCoffHeaderSize = 20;         // after the signature
constexpr std::size_t kSectionCountField = 2;
constexpr std::size_t kOptionalHeaderSizeField = 16;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
// Offsets in the optional header of the directory count and of the directories.
constexpr std::size_t kPe32DirectoryCountField = 92;
constexpr std::size_t kPe32PlusDirectoryCountField = 108;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::size_t kDataDirectorySize = 8;
constexpr std::size_t kSectionHeaderSize = 40;

constexpr std::size_t kResourceDirectoryHeaderSize = 16;
constexpr std::size_t kResourceEntrySize = 8;
constexpr std::size_t kResourceDataEntrySize = 16;
constexpr std::uint32_t kSubdirectory = 0x80000000;
constexpr std::uint32_t kVersionResourceType = 16;
constexpr std::uint32_t kVersionResourceName = 1;
// The root node's length is a 16-bit field: nothing beyond it belongs to the resource.
constexpr std::uint32_t kMaxVersionResourceBytes = 0xFFFF;

struct Section {
    std::uint32_t virtualAddress = 0;
    std::uint32_t virtualSize = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawOffset = 0;
};

// Where an address of the loaded image lies in the file, and how many bytes of the file
// follow it in its section.
struct FileRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

class PeImage {
public:
    explicit PeImage(ByteSource& source) : m_source(source) {}

    // Reads the headers and the section table; false when they are not those of a PE image.
    bool ReadHeaders();
    std::optional<std::vector<std::uint8_t>> FindVersionResource();

private:
    struct DirectoryEntry {
        std::uint32_t name = 0;
        std::uint32_t target = 0;
    };

    std::optional<FileRange> MapAddress(std::uint32_t address) const;
    // The entries of the directory at `offset` of the resource tree.
    std::vector<DirectoryEntry> ReadDirectory(std::uint32_t offset);
    std::optional<std::vector<std::uint8_t>> ReadTree(std::uint64_t offset, std::uint64_t length);

    ByteSource& m_source;
    std::uint32_t m_resourceAddress = 0;
    std::vector<Section> m_sections;
    FileRange m_tree;
};

bool PeImage::ReadHeaders()
{
    const auto dos = m_source.ReadBlock(0, kDosHeaderSize);
    if (!dos || Le16(*dos, 0) != kDosSignature)
        return false;
    const std::uint64_t peOffset = Le32(*dos, kNewHeaderOffsetField);
    const auto coff = m_source.ReadBlock(peOffset, 4 + kCoffHeaderSize);
    if (!coff || Le32(*coff, 0) != kPeSignature)
        return false;
    const std::uint16_t sectionCount = Le16(*coff, 4 + kSectionCountField);
    const std::uint16_t optionalSize = Le16(*coff, 4 + kOptionalHeaderSizeField);
    const std::uint64_t optionalOffset = peOffset + 4 + kCoffHeaderSize;

    const auto magic = m_source.ReadBlock(optionalOffset, 2);
    if (!magic)
        return false;
    std::size_t countField = 0;
    if (Le16(*magic, 0) == kPe32Magic)
        countField = kPe32DirectoryCountField;
    else if (Le16(*magic, 0) == kPe32PlusMagic)
        countField = kPe32PlusDirectoryCountField;
    else
        return false;
    const std::size_t resourceField = countField + 4 + kResourceDirectoryIndex * kDataDirectorySize;
    if (optionalSize < resourceField + kDataDirectorySize)
        return false;
    const auto optional = m_source.ReadBlock(optionalOffset, resourceField + kDataDirectorySize);
    if (!optional || Le32(*optional, countField) <= kResourceDirectoryIndex)
        return false;
    m_resourceAddress = Le32(*optional, resourceField);
    if (m_resourceAddress == 0)
        return false;

    const auto table = m_source.ReadBlock(optionalOffset + optionalSize, std::uint64_t{sectionCount} * kSectionHeaderSize);
    if (!table)
        return false;
    m_sections.reserve(sectionCount);
    for (std::size_t at = 0; at < table->size(); at += kSectionHeaderSize) {
        m_sections.push_back({Le32(*table, at + 12), Le32(*table, at + 8), Le32(*table, at + 16), Le32(*table, at + 20)});
    }
    return true;
}

std::optional<FileRange> PeImage::MapAddress(std::uint32_t address) const
{
    for (const Section& section : m_sections) {
        const std::uint64_t extent = std::max(section.virtualSize, section.rawSize);
        if (address < section.virtualAddress || address - section.virtualAddress >= extent)
            continue;
        const std::uint32_t delta = address - section.virtualAddress;
        // Bytes past the raw data are zeros in memory and absent from the file.
        if (delta >= section.rawSize)
            return std::nullopt;
        const std::uint64_t offset = std::uint64_t{section.rawOffset} + delta;
        if (offset >= m_source.Size())
            return std::nullopt;
        return FileRange{offset, std::min<std::uint64_t>(section.rawSize - delta, m_source.Size() - offset)};
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> PeImage::ReadTree(std::uint64_t offset, std::uint64_t length)
{
    if (offset > m_tree.length || length > m_tree.length - offset)
        return std::nullopt;
    return m_source.ReadBlock(m_tree.offset + offset, length);
}

std::vector<PeImage::DirectoryEntry> PeImage::ReadDirectory(std::uint32_t offset)
{
    std::vector<DirectoryEntry> entries;
    const auto header = ReadTree(offset, kResourceDirectoryHeaderSize);
    if (!header)
        return entries;
    const std::uint64_t entriesOffset = std::uint64_t{offset} + kResourceDirectoryHeaderSize;
    // A count that runs past the resource section is cut to the entries that are there.
    const std::uint64_t declared = std::uint64_t{Le16(*header, 12)} + Le16(*header, 14);
    const std::uint64_t room = (m_tree.length - entriesOffset) / kResourceEntrySize;
    const auto bytes = ReadTree(entriesOffset, std::min(declared, room) * kResourceEntrySize);
    if (!bytes)
        return entries;
    entries.reserve(bytes->size() / kResourceEntrySize);
    for (std::size_t at = 0; at < bytes->size(); at += kResourceEntrySize)
        entries.push_back({Le32(*bytes, at), Le32(*bytes, at + 4)});
    return entries;
}

std::optional<std::vector<std::uint8_t>> PeImage::FindVersionResource()
{
    const auto tree = MapAddress(m_resourceAddress);
    if (!tree)
        return std::nullopt;
    m_tree = *tree;

    // Type, name and language: always three levels, so a directory that points back at
    // itself cannot make the walk go round.
    const auto withName = [](const std::vector<DirectoryEntry>& entries, std::uint32_t name) {
        return std::find_if(entries.begin(), entries.end(), [name](const DirectoryEntry& e) { return e.name == name; });
    };
    const auto types = ReadDirectory(0);
    const auto type = withName(types, kVersionResourceType);
    if (type == types.end() || !(type->target & kSubdirectory))
        return std::nullopt;
    const auto names = ReadDirectory(type->target & ~kSubdirectory);
    auto name = withName(names, kVersionResourceName);
    if (name == names.end())
        name = names.begin();
    if (name == names.end() || !(name->target & kSubdirectory))
        return std::nullopt;
    const auto languages = ReadDirectory(name->target & ~kSubdirectory);
    if (languages.empty() || (languages.front().target & kSubdirectory))
        return std::nullopt;

    const auto dataEntry = ReadTree(languages.front().target, kResourceDataEntrySize);
    if (!dataEntry)
        return std::nullopt;
    const auto data = MapAddress(Le32(*dataEntry, 0));
    if (!data)
        return std::nullopt;
    const std::uint64_t length = std::min({std::uint64_t{Le32(*dataEntry, 4)}, data->length, std::uint64_t{kMaxVersionResourceBytes}});
    if (length == 0)
        return std::nullopt;
    return m_source.ReadBlock(data->offset, length);
}

std::optional<VersionResource> FindInImage(ByteSource& source)
{
    PeImage image(source);
    if (!image.ReadHeaders())
        return std::nullopt;
    auto bytes = image.FindVersionResource();
    if (!bytes)
        return std::nullopt;
    return VersionResource(std::move(*bytes));
}

// --- The version resource: nodes of length, value length, type, key, value, children, each
// part starting on a 32-bit boundary of the resource.

constexpr std::size_t kNodeHeaderSize = 6;
constexpr std::uint16_t kTextValue = 1;

constexpr std::size_t Align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

struct Node {
    std::size_t end = 0;         // cut at the end of the parent
    std::size_t declaredEnd = 0; // where the next sibling is looked for
    std::uint16_t valueLength = 0;
    std::size_t keyBegin = 0;
    std::size_t keyEnd = 0;      // at the terminating NUL
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
    std::size_t childrenBegin = 0;
};

// The node at `begin`, which must end by `limit`; nothing when no node with a terminated key
// fits there.
std::optional<Node> ReadNode(std::span<const std::uint8_t> bytes, std::size_t begin, std::size_t limit)
{
    limit = std::min(limit, bytes.size());
    if (begin > limit || limit - begin < kNodeHeaderSize)
        return std::nullopt;
    const std::uint16_t length = Le16(bytes, begin);
    if (length < kNodeHeaderSize)
        return std::nullopt;
    Node node;
    node.declaredEnd = begin + length;
    node.end = std::min(node.declaredEnd, limit);
    node.valueLength = Le16(bytes, begin + 2);
    const std::uint16_t type = Le16(bytes, begin + 4);

    node.keyBegin = begin + kNodeHeaderSize;
    std::size_t at = node.keyBegin;
    while (at + 2 <= node.end && Le16(bytes, at) != 0)
        at += 2;
    if (at + 2 > node.end)
        return std::nullopt;
    node.keyEnd = at;

    // Text values count characters, binary ones bytes.
    const std::size_t valueBytes = type == kTextValue ? std::size_t{node.valueLength} * 2 : node.valueLength;
    node.valueBegin = std::min(Align4(node.keyEnd + 2), node.end);
    node.valueEnd = std::min(node.valueBegin + valueBytes, node.end);
    node.childrenBegin = std::min(Align4(node.valueBegin + valueBytes), node.end);
    return node;
}

bool KeyEquals(std::span<const std::uint8_t> bytes, const Node& node, std::string_view name)
{
    if ((node.keyEnd - node.keyBegin) / 2 != name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t unit = Le16(bytes, node.keyBegin + 2 * i);
        if (unit >= 0x80 || AsciiLower(static_cast<char>(unit)) != AsciiLower(name[i]))
            return false;
    }
    return true;
}

std::optional<Node> FindChild(std::span<const std::uint8_t> bytes, const Node& parent, std::string_view name)
{
    // Every node is at least a header long, so each step moves forward.
    for (std::size_t at = parent.childrenBegin; at < parent.end;) {
        const auto child = ReadNode(bytes, at, parent.end);
        if (!child)
            return std::nullopt;
        if (KeyEquals(bytes, *child, name))
            return child;
        at = Align4(child->declaredEnd);
    }
    return std::nullopt;
}

// The node at a sub-block path, starting from the root.
std::optional<Node> FindNode(std::span<const std::uint8_t> bytes, std::string_view subBlock)
{
    auto node = ReadNode(bytes, 0, bytes.size());
    while (node) {
        while (!subBlock.empty() && subBlock.front() == '\\')
            subBlock.remove_prefix(1);
        if (subBlock.empty())
            return node;
        const std::size_t separator = std::min(subBlock.find('\\'), subBlock.size());
        node = FindChild(bytes, *node, subBlock.substr(0, separator));
        subBlock.remove_prefix(separator);
    }
    return std::nullopt;
}

} // namespace

std::optional<VersionResource> VersionResource::FromImage(std::span<const std::uint8_t> image)
{
    SpanSource source(image.first(static_cast<std::size_t>(std::min<std::uint64_t>(image.size(), kMaxFileBytes))));
    return FindInImage(source);
}

std::optional<VersionResource> VersionResource::FromFile(const std::filesystem::path& file)
{
    std::error_code error;
    // Only a regular file: a pipe or a device could block the read or never end.
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        return std::nullopt;
    FileSource source(file, std::min<std::uint64_t>(size, kMaxFileBytes));
    if (!source.IsOpen())
        return std::nullopt;
    return FindInImage(source);
}

std::optional<std::span<const std::uint8_t>> VersionResource::Value(std::string_view subBlock) const
{
    const auto node = FindNode(m_bytes, subBlock);
    if (!node)
        return std::nullopt;
    return std::span<const std::uint8_t>(m_bytes).subspan(node->valueBegin, node->valueEnd - node->valueBegin);
}

std::optional<std::string> VersionResource::String(std::string_view subBlock) const
{
    const auto node = FindNode(m_bytes, subBlock);
    if (!node)
        return std::nullopt;
    std::string text;
    if (node->valueLength == 0)
        return text;
    // The declared length is not always in characters, and callers have always read up to
    // the NUL; the end of the node is the bound.
    for (std::size_t at = node->valueBegin; at + 2 <= node->end; at += 2) {
        const char16_t unit = Le16(m_bytes, at);
        if (unit == 0)
            break;
        text += Windows1252FromUtf16(unit);
    }
    return text;
}

std::vector<VersionTranslation> VersionResource::Translations() const
{
    std::vector<VersionTranslation> translations;
    const auto value = Value("\\VarFileInfo\\Translation");
    if (!value)
        return translations;
    for (std::size_t at = 0; at + 4 <= value->size(); at += 4)
        translations.push_back({Le16(*value, at), Le16(*value, at + 2)});
    return translations;
}

} // namespace pld
