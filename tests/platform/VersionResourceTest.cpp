/*
 * Tests VersionResource, which reads the version resource of a PE image: its translations, the
 * strings of a named table, and raw values reached by backslash paths. Real executables check that
 * the results equal what the system gives for the same files. Images built by the test writer
 * check both image formats, any resource name and the limit on how much of a file is read. Spoiled
 * images check that a broken header or resource tree gives nothing, or what can still be read,
 * without reading outside the image. Directly encoded nodes check text conversion, value and key
 * ends, lengths that disagree with the bytes, and translation pairs.
 */
#include "platform/VersionResource.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/PeWriter.h"
#include "support/TempDir.h"

namespace pld {
namespace {

using test::PeFormat;
using test::PutLe16;
using test::PutLe32;
using test::VersionNode;

// A view of the string's own bytes with no copy, valid only while the string lives and is
// unchanged.
std::span<const std::uint8_t> Bytes(const std::string& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Reads a little-endian 32-bit value by taking bytes from offset+3 down to offset, shifting the
// value up 8 bits before each. The bytes BD 04 EF FE give 0xFEEF04BD. There is no bounds check, so
// the caller must have 4 bytes from offset.
std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = (value << 8) | bytes[offset + i];
    return value;
}

// Encodes the node tree with the test writer and builds a resource straight from those bytes, with
// no image around them.
VersionResource FromNode(const VersionNode& root)
{
    const std::string bytes = test::EncodeVersionNode(root);
    return VersionResource(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// The version resource the tests of images start from.
std::string SampleVersionResource()
{
    // One table, 040904e4, with three strings, and one translation of the same language and code
    // page: 04e4 is 1252 in hex.
    return test::EncodeVersionNode(test::VersionInfoNode(
        {{"040904e4", {{"CompanyName", u"Sample Company"}, {"ProductName", u"Sample Product"}, {"ProductVersion", u"3.1"}}}},
        {{0x0409, 1252}}));
}

// --- Real executables, built by others' tools; the expected values are what the system's
// functions returned for the same files.

struct RealFile {
    // Where the executable lies; real files outside the test data are system library paths.
    std::string path;
    // The translations expected, in stored order.
    std::vector<VersionTranslation> translations;
    // The string table the values are looked up in, named by language and code page in hex.
    std::string block;
    // Value name to its text; a name mapped to nothing must be absent.
    std::map<std::string, std::optional<std::string>> strings;
};

// Lets gtest name a failing parameter by its path instead of dumping the whole struct.
void PrintTo(const RealFile& file, std::ostream* out) { *out << file.path; }

class RealFileTest : public testing::TestWithParam<RealFile> {};

TEST_P(RealFileTest, GivesTheValuesTheSystemGives)
{
    const RealFile& file = GetParam();
    // The sample files are laid down by a setup script, so a missing one is reported as such
    // rather than as a failure to read.
    ASSERT_TRUE(std::filesystem::exists(file.path)) << file.path << " is missing: run scripts/setup";
    const auto resource = VersionResource::FromFile(file.path);
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->Translations(), file.translations);
    for (const auto& [name, expected] : file.strings)
        EXPECT_EQ(resource->String("\\StringFileInfo\\" + file.block + "\\" + name), expected) << name;

    // The path "\\" gives the fixed file information, which is 52 bytes long and opens with the
    // signature 0xFEEF04BD.
    const auto fixed = resource->Value("\\");
    ASSERT_TRUE(fixed);
    ASSERT_EQ(fixed->size(), 52u);
    EXPECT_EQ(Le32(*fixed, 0), 0xFEEF04BDu);
}

// PLDADD_TEST_DATA is a folder path fixed at compile time; the sample executables lie in its pe
// subfolder.
const std::string kPeData = PLDADD_TEST_DATA "/pe/";

// For testver.exe, InternalName is present but empty while OriginalFilename is absent, so an empty
// value and a missing one must be told apart.
INSTANTIATE_TEST_SUITE_P(
    VersionResource, RealFileTest,
    testing::Values(
        RealFile{kPeData + "testver.exe",
                 {{0x0409, 1252}},
                 "040904e4",
                 {{"ProductVersion", "5.6.7-beta"},
                  {"ProductName", "Oracle Test Product"},
                  {"CompanyName", "Oracle Test Company"},
                  {"FileVersion", "1.2.3.4"},
                  {"InternalName", ""},
                  {"OriginalFilename", std::nullopt},
                  {"Comments", "caf\xe9 \xa9 2024"}}},
        // The first translation is German; the English table has its own strings.
        RealFile{kPeData + "multilang.exe",
                 {{0x0407, 1200}, {0x0409, 1200}},
                 "040704b0",
                 {{"ProductVersion", "2.0"}, {"ProductName", "Pr\xfc" "fprogramm"}, {"CompanyName", "Beispiel GmbH"},
                  {"FileVersion", std::nullopt}}},
        RealFile{"/usr/x86_64-w64-mingw32/lib/zlib1.dll",
                 {{0x0409, 1252}},
                 "040904e4",
                 {{"ProductVersion", "1.2.13"}, {"ProductName", "zlib"}, {"CompanyName", std::nullopt},
                  {"FileDescription", "zlib data compression library"}}},
        RealFile{"/usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll",
                 {{0x0409, 1200}},
                 "040904b0",
                 {{"ProductVersion", "1, 0, 0, 0"}, {"ProductName", std::nullopt},
                  {"CompanyName", "MingW-W64 Project. All rights reserved."},
                  {"OriginalFilename", "WinPthreadGC"}}}));

TEST(VersionResourceTest, SubBlockPathsMatchInAnyLetterCaseButNeverFallBackToAnotherTable)
{
    const auto testver = VersionResource::FromFile(kPeData + "testver.exe");
    ASSERT_TRUE(testver);
    // Table and value names match in any letter case.
    EXPECT_EQ(testver->String("\\StringFileInfo\\040904E4\\productname"), "Oracle Test Product");
    EXPECT_EQ(testver->String("\\STRINGFILEINFO\\040904e4\\PRODUCTNAME"), "Oracle Test Product");
    // A table that is not in the file gives nothing, even though another table holds the value.
    EXPECT_EQ(testver->String("\\StringFileInfo\\040904b0\\ProductName"), std::nullopt);
    // A prefix of a value name is not a match.
    EXPECT_EQ(testver->String("\\StringFileInfo\\040904e4\\ProductNam"), std::nullopt);

    const auto multilang = VersionResource::FromFile(kPeData + "multilang.exe");
    ASSERT_TRUE(multilang);
    // The English table of multilang.exe answers with its own values, not the German ones of the
    // first translation.
    EXPECT_EQ(multilang->String("\\StringFileInfo\\040904b0\\ProductName"), "Test program ?\x80");
    EXPECT_EQ(multilang->String("\\StringFileInfo\\040904b0\\ProductVersion"), "2.0 (en)");
    EXPECT_TRUE(multilang->String("\\StringFileInfo\\040704b0\\OnlyGerman"));
    // A value that only the German table holds is not found through the English one.
    EXPECT_EQ(multilang->String("\\StringFileInfo\\040904b0\\OnlyGerman"), std::nullopt);
    // There is no table for this code page in the file, so nothing is found.
    EXPECT_EQ(multilang->String("\\StringFileInfo\\040904e4\\ProductName"), std::nullopt);
}

TEST(VersionResourceTest, FilesWithoutVersionResourceGiveNothing)
{
    test::TempDir dir;
    const auto plain = dir.Write("plain.exe", test::BuildPeImage(std::nullopt).bytes);
    // Starts with MZ but is too short to hold any header.
    const auto text = dir.Write("readme.exe", "MZ but nothing else");
    EXPECT_FALSE(VersionResource::FromFile(plain));
    EXPECT_FALSE(VersionResource::FromFile(text));
    // A path that does not exist, and a folder, give nothing as well.
    EXPECT_FALSE(VersionResource::FromFile(dir / "missing.exe"));
    EXPECT_FALSE(VersionResource::FromFile(dir.Path()));
}

// --- Images of our own writer.

TEST(VersionResourceTest, ReadsBothImageFormatsAndAVersionResourceOfAnyName)
{
    // Both image formats, each with the version resource stored under name 1 and under name 7,
    // must be found and read alike.
    for (const PeFormat format : {PeFormat::Pe32, PeFormat::Pe32Plus}) {
        for (const std::uint16_t name : std::initializer_list<std::uint16_t>{1, 7}) {
            const auto image = test::BuildPeImage(SampleVersionResource(), {format, name, 0x0407});
            const auto resource = VersionResource::FromImage(Bytes(image.bytes));
            ASSERT_TRUE(resource) << "name " << name;
            EXPECT_EQ(resource->String("\\StringFileInfo\\040904e4\\CompanyName"), "Sample Company");
            EXPECT_EQ(resource->Translations(), (std::vector<VersionTranslation>{{0x0409, 1252}}));
        }
    }
}

TEST(VersionResourceTest, AFileIsReadOnlyWhereItsHeadersPoint)
{
    test::TempDir dir;
    auto image = test::BuildPeImage(SampleVersionResource());
    const auto path = dir.Write("big.exe", image.bytes);
    // A large tail that is never looked at: sparse, so it costs no disk.
    std::filesystem::resize_file(path, std::uint64_t{3} << 30);
    // 3 << 30 is 3 GiB, yet the resource is still found, since only the parts the headers point at
    // are read.
    const auto resource = VersionResource::FromFile(path);
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->String("\\StringFileInfo\\040904e4\\ProductVersion"), "3.1");

    // A version resource beyond the part of a file that is read counts as missing.
    const std::uint32_t farAway = static_cast<std::uint32_t>(VersionResource::kMaxFileBytes);
    // sectionTable + 40 is the second section header, and +20 is its file offset of raw data, so
    // the resource section now starts at farAway.
    PutLe32(image.bytes, image.sectionTable + 40 + 20, farAway);
    const auto far = dir.Write("far.exe", image.bytes);
    // The first 0x400 bytes of the resource tree are copied to farAway, so the resource really is
    // there and counts as missing only for its offset.
    std::filesystem::resize_file(far, farAway + 0x1000);
    {
        std::fstream out(far, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(farAway);
        out.write(image.bytes.data() + image.resourceTree, 0x400);
    }
    EXPECT_FALSE(VersionResource::FromFile(far));
}

// Each case spoils one part of a good image; the reader must neither crash nor read outside
// the image, and must give what is left to give.
struct SpoiledImage {
    // Names the case; it also becomes the test's name.
    const char* what;
    std::function<void(test::PeImage&)> spoil;
    // Whether a resource must still come back; when one does, its ProductName must read right.
    bool found;
};

class SpoiledImageTest : public testing::TestWithParam<SpoiledImage> {};

TEST_P(SpoiledImageTest, ReadsWhatIsThere)
{
    // Every case starts from a PE32 image with the version resource under name 1.
    auto image = test::BuildPeImage(SampleVersionResource(), {PeFormat::Pe32, 1, 0x0409});
    GetParam().spoil(image);
    const auto resource = VersionResource::FromImage(Bytes(image.bytes));
    ASSERT_EQ(resource.has_value(), GetParam().found);
    if (resource) {
        EXPECT_EQ(resource->String("\\StringFileInfo\\040904e4\\ProductName"), "Sample Product");
    }
}

constexpr std::size_t kRsrcHeader = 40; // the second section header
// The high bit of a resource directory entry's offset marks it as pointing to a subdirectory
// rather than to a data entry.
constexpr std::uint32_t kSubdirectory = 0x80000000;

// The cases run down the image from the DOS header through the PE and optional headers, the
// section table and the resource tree to the data entry. With only two data directories, the one
// for resources, which comes third, is missing. Only a section partly in the file, an absurd entry
// count and an oversized data size still give the resource.
INSTANTIATE_TEST_SUITE_P(
    VersionResource, SpoiledImageTest,
    testing::Values(
        SpoiledImage{"no MZ", [](test::PeImage& i) { i.bytes[0] = 'Z'; }, false},
        SpoiledImage{"truncated DOS header", [](test::PeImage& i) { i.bytes.resize(40); }, false},
        SpoiledImage{"PE header beyond the file", [](test::PeImage& i) { PutLe32(i.bytes, 0x3C, 0xFFFFFFF0); }, false},
        SpoiledImage{"truncated PE header", [](test::PeImage& i) { i.bytes.resize(i.peHeader + 10); }, false},
        SpoiledImage{"unknown optional header", [](test::PeImage& i) { PutLe16(i.bytes, i.optionalHeader, 0x107); }, false},
        SpoiledImage{"optional header too short for the resource directory",
                     [](test::PeImage& i) { PutLe16(i.bytes, i.peHeader + 20, 100); }, false},
        SpoiledImage{"two data directories only", [](test::PeImage& i) { PutLe32(i.bytes, i.optionalHeader + 92, 2); }, false},
        SpoiledImage{"no resource directory", [](test::PeImage& i) { PutLe32(i.bytes, i.resourceDirectoryEntry, 0); }, false},
        SpoiledImage{"section table beyond the file", [](test::PeImage& i) { PutLe16(i.bytes, i.peHeader + 6, 0xFFFF); }, false},
        SpoiledImage{"resource directory in no section",
                     [](test::PeImage& i) { PutLe32(i.bytes, i.resourceDirectoryEntry, 0x900000); }, false},
        SpoiledImage{"resource section beyond the file",
                     [](test::PeImage& i) { PutLe32(i.bytes, i.sectionTable + kRsrcHeader + 20, 0x7FFFFFF0); }, false},
        SpoiledImage{"resource section only partly in the file",
                     [](test::PeImage& i) { i.bytes.resize(i.versionData + SampleVersionResource().size()); }, true},
        SpoiledImage{"resource section cut before the version resource",
                     [](test::PeImage& i) { i.bytes.resize(i.versionData); }, false},
        // The count is cut to the entries the section holds; the real ones come first.
        SpoiledImage{"absurd entry count",
                     [](test::PeImage& i) { PutLe16(i.bytes, i.resourceTree + 12, 0xFFFF); PutLe16(i.bytes, i.resourceTree + 14, 0xFFFF); },
                     true},
        SpoiledImage{"no entries", [](test::PeImage& i) { PutLe16(i.bytes, i.resourceTree + 14, 0); }, false},
        SpoiledImage{"name directory pointing back at the root",
                     [](test::PeImage& i) { PutLe32(i.bytes, i.versionNameDirectory + 20, kSubdirectory); }, false},
        SpoiledImage{"type entry pointing at itself",
                     [](test::PeImage& i) { PutLe32(i.bytes, i.resourceTree + 16 + 8 + 4, kSubdirectory); }, false},
        SpoiledImage{"directory offset beyond the section",
                     [](test::PeImage& i) { PutLe32(i.bytes, i.versionNameDirectory + 20, kSubdirectory | 0x7FFFFFF0); }, false},
        SpoiledImage{"version resource data in no section",
                     [](test::PeImage& i) { PutLe32(i.bytes, i.versionDataEntry, 0xFFFFFF00); }, false},
        SpoiledImage{"version resource of no bytes", [](test::PeImage& i) { PutLe32(i.bytes, i.versionDataEntry + 4, 0); }, false},
        SpoiledImage{"version resource size beyond the section",
                     [](test::PeImage& i) { PutLe32(i.bytes, i.versionDataEntry + 4, 0xFFFFFFFF); }, true}),
    [](const testing::TestParamInfo<SpoiledImage>& spoiled) {
        // gtest accepts only letters, digits and underscores in a parameter name, so every other
        // character becomes _: "no MZ" gives no_MZ.
        std::string name;
        for (const char* c = spoiled.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// --- The nodes of the version resource itself.

TEST(VersionResourceTest, TextValuesAreConvertedToTheAnsiCodePage)
{
    const auto resource = FromNode(test::VersionInfoNode(
        {{"040904b0",
          {{"Accents", u"caf\u00e9 \u00a9 na\u00efve"},
           {"Windows1252Only", u"\u20ac \u2122 \u0152 \u0081"},
           {"Unrepresentable", u"\u65e5 \u0100"},
           {"Surrogates", u"x\U0001F600y"}}}},
        {{0x0409, 1200}}));
    // Characters below 0x100 come out as the byte of the same value.
    EXPECT_EQ(resource.String("\\StringFileInfo\\040904b0\\Accents"), "caf\xe9 \xa9 na\xefve");
    // Characters that the code page holds above 0x7F map to their single byte, such as U+20AC to
    // 0x80.
    EXPECT_EQ(resource.String("\\StringFileInfo\\040904b0\\Windows1252Only"), "\x80 \x99 \x8c \x81");
    // Each character that the code page lacks becomes one question mark.
    EXPECT_EQ(resource.String("\\StringFileInfo\\040904b0\\Unrepresentable"), "? ?");
    // A character beyond 16 bits is stored as a surrogate pair and becomes two question marks, one
    // per unit.
    EXPECT_EQ(resource.String("\\StringFileInfo\\040904b0\\Surrogates"), "x??y");
}

VersionNode StringsRoot(std::vector<VersionNode> strings)
{
    VersionNode root = test::VersionInfoNode({}, {{0x0409, 1200}});
    root.children.front().children.push_back(VersionNode::Block("040904b0", std::move(strings)));
    return root;
}

TEST(VersionResourceTest, TextValuesEndAtTheirNulOrAtTheEndOfTheirNode)
{
    VersionNode unterminated = VersionNode::Text("Unterminated", u"abc");
    unterminated.value.resize(6); // the NUL is gone
    VersionNode lengthInBytes = VersionNode::Text("LengthInBytes", u"abc");
    // 8 counts the value in bytes, NUL included, rather than in 16-bit units, and it must still
    // give abc.
    lengthInBytes.valueLength = 8;
    VersionNode lengthWithoutNul = VersionNode::Text("LengthWithoutNul", u"abc");
    // 3 units leave out the NUL, and the text still ends after c.
    lengthWithoutNul.valueLength = 3;
    VersionNode noValue = VersionNode::Text("NoValue", u"ignored");
    // A value length of 0 gives an empty text even though value bytes follow the key.
    noValue.valueLength = 0;
    VersionNode oddLength = VersionNode::Text("OddLength", u"ab");
    // The odd byte after ab is half a unit and is dropped.
    oddLength.value += 'x';
    const auto resource = FromNode(StringsRoot(
        {unterminated, lengthInBytes, lengthWithoutNul, noValue, oddLength, VersionNode::Text("After", u"still found")}));

    const std::string table = "\\StringFileInfo\\040904b0\\";
    EXPECT_EQ(resource.String(table + "Unterminated"), "abc");
    EXPECT_EQ(resource.String(table + "LengthInBytes"), "abc");
    EXPECT_EQ(resource.String(table + "LengthWithoutNul"), "abc");
    EXPECT_EQ(resource.String(table + "NoValue"), "");
    EXPECT_EQ(resource.String(table + "OddLength"), "ab");
    // A node after all the spoiled ones is still found, so none of them threw off the walk of the
    // table.
    EXPECT_EQ(resource.String(table + "After"), "still found");
}

TEST(VersionResourceTest, LengthsThatDisagreeWithTheBytesAreCutOrEndTheWalk)
{
    const std::string table = "\\StringFileInfo\\040904b0\\";
    {
        // A root longer than the resource: the nodes that are there still count.
        VersionNode root = StringsRoot({VersionNode::Text("Name", u"value")});
        // 0xFFFF is more than the encoded bytes, so the walk is cut at the real end of the
        // resource.
        root.lengthOverride = 0xFFFF;
        EXPECT_EQ(FromNode(root).String(table + "Name"), "value");
        EXPECT_EQ(FromNode(root).Translations(), (std::vector<VersionTranslation>{{0x0409, 1200}}));
    }
    {
        // A node longer than its parent ends at the parent's end: its value lies past it.
        VersionNode tooLong = VersionNode::Text("TooLong", u"value");
        // 0x4000 runs past the end of the table; the node is cut at that end and its value is
        // still found.
        tooLong.lengthOverride = 0x4000;
        const auto resource = FromNode(StringsRoot({VersionNode::Text("Before", u"x"), tooLong}));
        EXPECT_EQ(resource.String(table + "Before"), "x");
        EXPECT_EQ(resource.String(table + "TooLong"), "value");
    }
    {
        // A node whose length is less than a header ends the walk of its parent.
        VersionNode empty = VersionNode::Text("Zero", u"value");
        empty.lengthOverride = 0;
        const auto resource = FromNode(StringsRoot({VersionNode::Text("Before", u"x"), empty, VersionNode::Text("After", u"y")}));
        EXPECT_EQ(resource.String(table + "Before"), "x");
        EXPECT_EQ(resource.String(table + "Zero"), std::nullopt);
        // After is lost too, because the walk of the table stops at Zero.
        EXPECT_EQ(resource.String(table + "After"), std::nullopt);
    }
    for (const bool terminated : {true, false}) {
        // A key without its NUL runs to the end of its node and matches nothing.
        std::string bytes = test::EncodeVersionNode(StringsRoot({}));
        // Pads the encoded root to a multiple of 4, as each node starts on a 4-byte boundary: 90
        // bytes become 92.
        bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
        // Six zero bytes form the node header: its length, value length and type, 16 bits each;
        // the length is filled in below.
        std::string node(6, '\0');
        // Each character of the key becomes a 16-bit little-endian unit, followed by a NUL unit
        // only when terminated.
        for (const char c : std::string(terminated ? "Name\0" : "Name", terminated ? 5 : 4))
            node += std::string{c, '\0'};
        // The node's length covers only its header and key, so it has no value.
        PutLe16(node, 0, static_cast<std::uint16_t>(node.size()));
        bytes += node;
        // The root's length grows to take in the appended node as its last child.
        PutLe16(bytes, 0, static_cast<std::uint16_t>(bytes.size()));
        const VersionResource resource(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        // With its NUL, the key is a child of the root reached as \Name, and having no value it
        // gives an empty text.
        EXPECT_EQ(resource.String("\\Name"), terminated ? std::optional<std::string>("") : std::nullopt);
    }
    // Each size cuts the root short inside its header or key, so neither the fixed value nor any
    // translation can be read.
    for (const std::size_t size : {0, 1, 5, 7}) {
        const std::string bytes = test::EncodeVersionNode(StringsRoot({})).substr(0, size);
        const VersionResource resource(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        EXPECT_EQ(resource.Value("\\"), std::nullopt) << size;
        EXPECT_TRUE(resource.Translations().empty());
    }
}

TEST(VersionResourceTest, TranslationsAreWholePairsInStoredOrder)
{
    // Builds a root whose VarFileInfo holds a Translation value of the given raw bytes, and
    // returns the translations read from it.
    const auto withPairs = [](std::string bytes) {
        VersionNode root = test::VersionInfoNode({}, {});
        root.children.push_back(VersionNode::Block("VarFileInfo", {VersionNode::Binary("Translation", std::move(bytes))}));
        return FromNode(root).Translations();
    };
    // Each pair takes 4 bytes, language then code page, as little-endian 16-bit values kept in
    // stored order.
    EXPECT_EQ(withPairs(std::string("\x07\x04\xb0\x04\x09\x04\xe4\x04", 8)),
              (std::vector<VersionTranslation>{{0x0407, 1200}, {0x0409, 1252}}));
    // 6 bytes hold one whole pair, and the 2 bytes left over are dropped.
    EXPECT_EQ(withPairs(std::string("\x07\x04\xb0\x04\x09\x04", 6)), (std::vector<VersionTranslation>{{0x0407, 1200}}));
    // 2 bytes hold no whole pair, so nothing is given.
    EXPECT_TRUE(withPairs(std::string("\x07\x04", 2)).empty());
    EXPECT_TRUE(withPairs("").empty());
    // A root built with no translations gives an empty list.
    EXPECT_TRUE(FromNode(test::VersionInfoNode({}, {})).Translations().empty());
}

} // namespace
} // namespace pld
