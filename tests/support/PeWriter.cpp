/*
 * Builds a minimal Windows PE image in memory for tests that read version resources. Little-endian
 * append helpers write every field. BuildResourceTree lays out a three-level resource tree with
 * its data, and EncodeVersionNode encodes a version node tree in the layout of a resource
 * compiler. BuildPeImage writes the DOS stub, PE and optional headers, two section headers, a
 * one-byte code section and the resource section. It returns the file offsets of those parts, so
 * tests can spoil them afterwards with PutLe16 and PutLe32.
 */
#include "support/PeWriter.h"

#include <initializer_list>
#include <stdexcept>

namespace pld::test {

namespace {

void AppendLe16(std::string& bytes, std::uint16_t value)
{
    // Low byte first.
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}

void AppendLe32(std::string& bytes, std::uint32_t value)
{
    // Low half first, so 0x12345678 is written as 78 56 34 12.
    AppendLe16(bytes, static_cast<std::uint16_t>(value & 0xFFFF));
    AppendLe16(bytes, static_cast<std::uint16_t>(value >> 16));
}

void PadTo(std::string& bytes, std::size_t alignment)
{
    // Zero bytes until the length is a multiple of `alignment`; a length already aligned is left
    // alone.
    while (bytes.size() % alignment != 0)
        bytes += '\0';
}

std::string Utf16Bytes(std::u16string_view text)
{
    std::string bytes;
    // Each unit is written little-endian; no terminator is added.
    for (const char16_t unit : text)
        AppendLe16(bytes, unit);
    return bytes;
}

// The code section starts the image's memory at 0x1000 with the resources after it. Both file
// offsets are multiples of kFileAlignment.
constexpr std::uint32_t kSectionAlignment = 0x1000;
constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kPeHeaderOffset = 0x80;
constexpr std::uint32_t kCodeAddress = 0x1000;
constexpr std::uint32_t kResourceAddress = 0x2000;
constexpr std::uint32_t kCodeFileOffset = 0x200;
constexpr std::uint32_t kResourceFileOffset = 0x400;
// In a resource directory entry, the high bit marks an offset to a subdirectory rather than to a
// data entry.
constexpr std::uint32_t kSubdirectory = 0x80000000;

std::uint32_t AlignUp(std::size_t value, std::uint32_t alignment)
{
    // Rounds up to a multiple: 0x2A1 with 0x200 gives (0x2A1 + 0x1FF) / 0x200 * 0x200 = 0x400.
    return static_cast<std::uint32_t>((value + alignment - 1) / alignment * alignment);
}

// Type, name and language are numeric ids; string names are not supported.
struct Resource {
    std::uint16_t type;
    std::uint16_t name;
    std::uint16_t language;
    std::string data;
};

// Offsets are from the start of the tree and are set only when a type-16 resource is present;
// otherwise they stay 0.
struct ResourceTree {
    std::string bytes;
    std::size_t versionNameDirectory = 0;
    std::size_t versionDataEntry = 0;
    std::size_t versionData = 0;
};

// A directory of exactly one id entry: the 16-byte header, then one 8-byte entry.
void AppendDirectory(std::string& bytes, std::uint32_t name, std::uint32_t target)
{
    AppendLe32(bytes, 0); // characteristics
    AppendLe32(bytes, 0); // time stamp
    AppendLe32(bytes, 0); // version
    AppendLe16(bytes, 0); // named entries
    AppendLe16(bytes, 1); // identified entries
    AppendLe32(bytes, name);
    AppendLe32(bytes, target);
}

// The tree of one resource per type, in ascending type order as compilers write it.
ResourceTree BuildResourceTree(const std::vector<Resource>& resources)
{
    // Layout: the root directory with one entry per resource, then all name directories, all
    // language directories, all data entries and finally the data. For three resources: names at
    // 16 + 24 = 40, languages at 40 + 72 = 112, data entries at 112 + 72 = 184, data from 184 + 48
    // = 232.
    constexpr std::size_t kDirectoryHeader = 16;
    constexpr std::size_t kEntry = 8;
    constexpr std::size_t kOneEntryDirectory = kDirectoryHeader + kEntry;
    constexpr std::size_t kDataEntry = 16;
    const std::size_t count = resources.size();
    const std::size_t namesAt = kDirectoryHeader + count * kEntry;
    const std::size_t languagesAt = namesAt + count * kOneEntryDirectory;
    const std::size_t dataEntriesAt = languagesAt + count * kOneEntryDirectory;
    std::size_t dataAt = dataEntriesAt + count * kDataEntry;

    ResourceTree tree;
    std::string& bytes = tree.bytes;
    // The root's header, with all its entries counted as id entries.
    AppendLe32(bytes, 0);
    AppendLe32(bytes, 0);
    AppendLe32(bytes, 0);
    AppendLe16(bytes, 0);
    AppendLe16(bytes, static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        AppendLe32(bytes, resources[i].type);
        // Root entry i points at name directory i.
        AppendLe32(bytes, static_cast<std::uint32_t>(namesAt + i * kOneEntryDirectory) | kSubdirectory);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (resources[i].type == 16)
            tree.versionNameDirectory = bytes.size();
        AppendDirectory(bytes, resources[i].name,
                        static_cast<std::uint32_t>(languagesAt + i * kOneEntryDirectory) | kSubdirectory);
    }
    for (std::size_t i = 0; i < count; ++i)
        AppendDirectory(bytes, resources[i].language, static_cast<std::uint32_t>(dataEntriesAt + i * kDataEntry));
    std::vector<std::size_t> dataOffsets;
    for (const Resource& resource : resources) {
        // Each resource's data starts on an 8-byte boundary: 232 is already aligned, and after 40
        // bytes the next starts at 272.
        dataAt = AlignUp(dataAt, 8);
        dataOffsets.push_back(dataAt);
        dataAt += resource.data.size();
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (resources[i].type == 16) {
            tree.versionDataEntry = bytes.size();
            tree.versionData = dataOffsets[i];
        }
        // A data entry holds an address in the image, not a tree offset. The tree sits at the
        // start of the resource section, so the address is kResourceAddress plus the offset. Then
        // come the size and two zero fields.
        AppendLe32(bytes, kResourceAddress + static_cast<std::uint32_t>(dataOffsets[i]));
        AppendLe32(bytes, static_cast<std::uint32_t>(resources[i].data.size()));
        AppendLe32(bytes, 0);
        AppendLe32(bytes, 0);
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Zero-fills up to the planned offset; the offsets rise with i, so this only ever grows
        // the string.
        bytes.resize(dataOffsets[i], '\0');
        bytes += resources[i].data;
    }
    return tree;
}

void AppendSectionHeader(std::string& bytes, const char (&name)[9], std::uint32_t virtualSize, std::uint32_t address,
                         std::uint32_t rawSize, std::uint32_t rawOffset, std::uint32_t characteristics)
{
    // Eight name bytes with no terminator; the ninth array element, the literal's NUL, is not
    // copied.
    bytes.append(name, 8);
    AppendLe32(bytes, virtualSize);
    AppendLe32(bytes, address);
    AppendLe32(bytes, rawSize);
    AppendLe32(bytes, rawOffset);
    AppendLe32(bytes, 0); // relocations
    AppendLe32(bytes, 0); // line numbers
    // Two 16-bit counts, both zero.
    AppendLe16(bytes, 0);
    AppendLe16(bytes, 0);
    AppendLe32(bytes, characteristics);
}

} // namespace

VersionNode VersionNode::Text(std::string key, std::u16string text)
{
    // Counts characters with the NUL: u"abc" gives 4, stored as 8 bytes.
    const auto length = static_cast<std::uint16_t>(text.size() + 1);
    text += u'\0';
    return VersionNode{std::move(key), 1, Utf16Bytes(text), length, {}, std::nullopt};
}

VersionNode VersionNode::Binary(std::string key, std::string bytes)
{
    // Binary values count bytes.
    const auto length = static_cast<std::uint16_t>(bytes.size());
    return VersionNode{std::move(key), 0, std::move(bytes), length, {}, std::nullopt};
}

VersionNode VersionNode::Block(std::string key, std::vector<VersionNode> children)
{
    // No value and a value length of 0; only the children carry content.
    return VersionNode{std::move(key), 1, {}, 0, std::move(children), std::nullopt};
}

std::string EncodeVersionNode(const VersionNode& node)
{
    // Room for length, value length and type, which are filled in once the size is known.
    std::string bytes(6, '\0');
    for (const char c : node.key)
        AppendLe16(bytes, static_cast<unsigned char>(c));
    AppendLe16(bytes, 0);
    PadTo(bytes, 4);
    bytes += node.value;
    for (const VersionNode& child : node.children) {
        // Each child starts on a 4-byte boundary; nothing pads after the last one.
        PadTo(bytes, 4);
        bytes += EncodeVersionNode(child);
    }
    // The length field holds 16 bits.
    if (bytes.size() > 0xFFFF)
        throw std::length_error("a version node is longer than its length field can say");
    // An override lets a test store a length that disagrees with the bytes.
    PutLe16(bytes, 0, node.lengthOverride.value_or(static_cast<std::uint16_t>(bytes.size())));
    PutLe16(bytes, 2, node.valueLength);
    PutLe16(bytes, 4, node.type);
    return bytes;
}

VersionNode VersionInfoNode(const std::vector<StringTable>& tables,
                            const std::vector<std::pair<std::uint16_t, std::uint16_t>>& translations)
{
    std::string fixed;
    AppendLe32(fixed, 0xFEEF04BD); // signature
    AppendLe32(fixed, 0x00010000); // structure version
    for (const std::uint32_t part : {0x00010002u, 0x00030004u, 0x00010002u, 0x00030004u})
        AppendLe32(fixed, part);   // file and product versions
    AppendLe32(fixed, 0x3F);       // flags mask
    AppendLe32(fixed, 0);          // flags
    AppendLe32(fixed, 0x00040004); // operating system
    AppendLe32(fixed, 1);          // application
    AppendLe32(fixed, 0);          // subtype
    AppendLe32(fixed, 0);          // date
    AppendLe32(fixed, 0);
    // The fixed information is the root's own binary value; the string and translation blocks
    // follow as its children.
    VersionNode root = VersionNode::Binary("VS_VERSION_INFO", fixed);

    VersionNode stringInfo = VersionNode::Block("StringFileInfo", {});
    for (const StringTable& table : tables) {
        VersionNode block = VersionNode::Block(table.block, {});
        for (const auto& [name, text] : table.strings)
            block.children.push_back(VersionNode::Text(name, text));
        stringInfo.children.push_back(std::move(block));
    }
    root.children.push_back(std::move(stringInfo));
    if (!translations.empty()) {
        std::string pairs;
        for (const auto& [language, codePage] : translations) {
            // Each pair takes 4 bytes: language, then code page.
            AppendLe16(pairs, language);
            AppendLe16(pairs, codePage);
        }
        root.children.push_back(VersionNode::Block("VarFileInfo", {VersionNode::Binary("Translation", pairs)}));
    }
    return root;
}

PeImage BuildPeImage(const std::optional<std::string>& versionResource, const PeOptions& options)
{
    // The resources go in ascending type order, 3, then 16 when given, then 24, as
    // BuildResourceTree requires; all share the chosen language.
    std::vector<Resource> resources{{3, 1, options.versionLanguage, std::string(40, '\x11')}};
    if (versionResource)
        resources.push_back({16, options.versionName, options.versionLanguage, *versionResource});
    resources.push_back({24, 1, options.versionLanguage, "<assembly/>"});
    const ResourceTree tree = BuildResourceTree(resources);

    const bool plus = options.format == PeFormat::Pe32Plus;
    // Optional header sizes with 16 data directories: 96 + 128 bytes for PE32 and 112 + 128 for
    // PE32+.
    const std::uint16_t optionalSize = plus ? 240 : 224;
    const std::uint32_t resourceRawSize = AlignUp(tree.bytes.size(), kFileAlignment);
    // Image size is the resource section's start plus its length rounded to a section.
    const std::uint32_t imageSize = kResourceAddress + AlignUp(tree.bytes.size(), kSectionAlignment);

    PeImage image;
    std::string& bytes = image.bytes;
    bytes = "MZ";
    // The 32-bit field at 0x3C of the DOS header gives the PE header's offset, here 0x80.
    bytes.resize(0x3C, '\0');
    AppendLe32(bytes, kPeHeaderOffset);
    bytes.resize(kPeHeaderOffset, '\0');

    image.peHeader = bytes.size();
    bytes += std::string("PE\0\0", 4);
    AppendLe16(bytes, plus ? 0x8664 : 0x014C); // machine
    AppendLe16(bytes, 2);                      // sections
    AppendLe32(bytes, 0);                      // time stamp
    AppendLe32(bytes, 0);                      // symbol table
    AppendLe32(bytes, 0);                      // symbols
    AppendLe16(bytes, optionalSize);
    AppendLe16(bytes, plus ? 0x0022 : 0x0102); // executable, large addresses / 32-bit

    image.optionalHeader = bytes.size();
    // Magic of the optional header, chosen by format.
    AppendLe16(bytes, plus ? 0x20B : 0x10B);
    AppendLe16(bytes, 0);                      // linker version
    AppendLe32(bytes, kFileAlignment);         // code size
    AppendLe32(bytes, resourceRawSize);        // initialised data
    AppendLe32(bytes, 0);                      // uninitialised data
    AppendLe32(bytes, kCodeAddress);           // entry point
    AppendLe32(bytes, kCodeAddress);           // base of code
    if (plus) {
        // PE32+ has a 64-bit image base and no base-of-data field; it is written as two 32-bit
        // halves, low first.
        AppendLe32(bytes, 0x40000000);         // image base, 64 bits
        AppendLe32(bytes, 0x1);
    } else {
        AppendLe32(bytes, kResourceAddress);   // base of data
        AppendLe32(bytes, 0x00400000);         // image base
    }
    AppendLe32(bytes, kSectionAlignment);
    AppendLe32(bytes, kFileAlignment);
    for (const std::uint16_t version : std::initializer_list<std::uint16_t>{4, 0, 0, 0, 4, 0})
        AppendLe16(bytes, version);            // system, image, subsystem versions
    AppendLe32(bytes, 0);                      // reserved
    AppendLe32(bytes, imageSize);
    AppendLe32(bytes, kCodeFileOffset);        // headers
    AppendLe32(bytes, 0);                      // checksum
    AppendLe16(bytes, 2);                      // windows GUI
    AppendLe16(bytes, 0);
    for (int i = 0; i < 4; ++i) {              // stack and heap sizes
        AppendLe32(bytes, 0x100000);
        // PE32+ sizes are 64-bit, so a zero upper half follows each one.
        if (plus)
            AppendLe32(bytes, 0);
    }
    AppendLe32(bytes, 0);                      // loader flags
    AppendLe32(bytes, 16);                     // data directories
    for (std::uint32_t i = 0; i < 16; ++i) {
        // Data directory 2 is the resource table; its offset is recorded so tests can spoil it.
        if (i == 2)
            image.resourceDirectoryEntry = bytes.size();
        AppendLe32(bytes, i == 2 ? kResourceAddress : 0);
        AppendLe32(bytes, i == 2 ? static_cast<std::uint32_t>(tree.bytes.size()) : 0);
    }

    image.sectionTable = bytes.size();
    AppendSectionHeader(bytes, ".text\0\0\0", 1, kCodeAddress, kFileAlignment, kCodeFileOffset, 0x60000020);
    AppendSectionHeader(bytes, ".rsrc\0\0\0", static_cast<std::uint32_t>(tree.bytes.size()), kResourceAddress,
                        resourceRawSize, kResourceFileOffset, 0x40000040);
    // Headers end below kCodeFileOffset: 0x80 + 4 + 20 + 240 + 80 = 472 bytes for PE32+, under
    // 0x200, so this resize only pads.
    bytes.resize(kCodeFileOffset, '\0');
    bytes += '\xC3'; // ret
    bytes.resize(kResourceFileOffset, '\0');

    image.resourceAddress = kResourceAddress;
    image.resourceTree = bytes.size();
    // Tree offsets become file offsets here; all three stay 0 when there is no version resource.
    image.versionNameDirectory = versionResource ? image.resourceTree + tree.versionNameDirectory : 0;
    image.versionDataEntry = versionResource ? image.resourceTree + tree.versionDataEntry : 0;
    image.versionData = versionResource ? image.resourceTree + tree.versionData : 0;
    bytes += tree.bytes;
    // Pads the section to its raw size on disk.
    bytes.resize(kResourceFileOffset + resourceRawSize, '\0');
    return image;
}

void PutLe16(std::string& bytes, std::size_t offset, std::uint16_t value)
{
    // at() throws std::out_of_range when the offset lies past the end, so a spoil beyond the image
    // fails loudly.
    bytes.at(offset) = static_cast<char>(value & 0xFF);
    bytes.at(offset + 1) = static_cast<char>(value >> 8);
}

void PutLe32(std::string& bytes, std::size_t offset, std::uint32_t value)
{
    // Low half first, at offset and offset + 2.
    PutLe16(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
    PutLe16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

} // namespace pld::test
