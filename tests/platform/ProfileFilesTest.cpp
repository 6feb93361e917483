// The profile functions over real files: the read results of shared/ini-semantics.md
// (buffer sizes, quotes, defaults, lists, integers, missing files), the write transcripts
// with the file bytes we leave, crash safety, the cache and the batch scope.
#include "platform/ProfileFiles.h"

#include "support/FaultyFileSystem.h"
#include "support/System.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pld {
namespace {

using test::FaultyFileSystem;
using test::TempDir;
using Op = FaultyFileSystem::Op;
using Strings = std::vector<std::string>;

// FaultyFileSystem wraps the real host file system so tests can count each kind of operation and
// make chosen ones fail. ProfileFiles works only through it. The members must stay in this order,
// since each initialiser uses the member declared just before it.
class ProfileFilesTest : public testing::Test {
protected:
    std::filesystem::path File(const std::string& name, const std::string& bytes) { return m_dir.Write(name, bytes); }
    std::string Bytes(const std::string& name) const { return m_dir.Read(name); }
    std::filesystem::path PathOf(const std::string& name) const { return m_dir.Path() / name; }

    TempDir m_dir;
    HostFileSystem m_host;
    FaultyFileSystem m_fs{m_host};
    ProfileFiles m_profiles{m_fs};
};

// size is the caller's buffer size with the terminator: a value comes back with at most size-1
// characters, and 0 gives "".
struct StringCase {
    std::string section, key, defaultValue;
    std::size_t size;
    std::string expected;
};

TEST_F(ProfileFilesTest, GetStringUnquotesTruncatesAndDefaults)
{
    // A value wrapped in matching quotes of one kind, after outer spaces are trimmed, loses those
    // two quotes. Unmatched or mixed quotes stay, and so does text after a closing quote.
    // Truncation comes after unquoting: q15 is "  x  " and size 5 leaves its first four
    // characters.
    const auto c03 = File("c03.ini", "[Q]\r\nq1=\"quoted\"\r\nq2='single'\r\nq3=\"open\r\nq4=close\"\r\nq5='open\r\nq6=close'\r\nq7=\" padded \"\r\nq8=\"a'\r\nq9='a\"\r\nq10=\"a\"b\"\r\nq11=\"\r\nq12=\"\"\r\nq13=''\r\nq14=\"a\" ;c\r\nq15=  \"  x  \"  \r\nq16=x\"y\"\r\n");
    const std::vector<StringCase> quotes = {
        {"Q", "q1", "DEF", 256, "quoted"}, {"Q", "q2", "DEF", 256, "single"}, {"Q", "q3", "DEF", 256, "\"open"},
        {"Q", "q4", "DEF", 256, "close\""}, {"Q", "q5", "DEF", 256, "'open"}, {"Q", "q6", "DEF", 256, "close'"},
        {"Q", "q7", "DEF", 256, " padded "}, {"Q", "q8", "DEF", 256, "\"a'"}, {"Q", "q9", "DEF", 256, "'a\""},
        {"Q", "q10", "DEF", 256, "a\"b"}, {"Q", "q11", "DEF", 256, "\""}, {"Q", "q12", "DEF", 256, ""},
        {"Q", "q13", "DEF", 256, ""}, {"Q", "q14", "DEF", 256, "\"a\" ;c"}, {"Q", "q15", "DEF", 256, "  x  "},
        {"Q", "q16", "DEF", 256, "x\"y\""}, {"Q", "q15", "DEF", 5, "  x "}, {"Q", "q1", "DEF", 5, "quot"},
    };
    for (const StringCase& c : quotes) {
        SCOPED_TRACE(c.key + " size " + std::to_string(c.size));
        EXPECT_EQ(m_profiles.GetString(c03, c.section, c.key, c.defaultValue, c.size), c.expected);
    }

    // 300 characters with the default size 256 come back as 255; a size of 301 returns them all.
    const auto c10 = File("c10.ini", "[S]\r\nk=abcdefghij\r\n[T]\r\nlong=" + std::string(300, 'a') + "\r\n");
    const std::vector<StringCase> truncation = {
        {"S", "k", "", 11, "abcdefghij"}, {"S", "k", "", 10, "abcdefghi"}, {"S", "k", "", 5, "abcd"},
        {"S", "k", "", 2, "a"}, {"S", "k", "", 1, ""}, {"S", "k", "", 0, ""},
        {"T", "long", "", 256, std::string(255, 'a')}, {"T", "long", "", 301, std::string(300, 'a')},
        {"S", "missing", "defaultvalue", 5, "defa"},
        // the default loses trailing spaces (but keeps its first character) and its quotes
        {"S", "missing", "dd  ", 256, "dd"}, {"S", "missing", "   ", 256, " "}, {"S", "missing", "\"q \"", 256, "q "},
        {"S", "missing", "\tx\t", 256, "\tx\t"},
    };
    for (const StringCase& c : truncation) {
        SCOPED_TRACE(c.key + " size " + std::to_string(c.size));
        EXPECT_EQ(m_profiles.GetString(c10, c.section, c.key, c.defaultValue, c.size), c.expected);
    }

    // A key present with an empty or blank value reads as "" and not as the default. Only a
    // missing key or section gives the default.
    const auto c09 = File("c09.ini", "[S]\r\nK=\r\nB=   \r\n");
    EXPECT_EQ(m_profiles.GetString(c09, "S", "K", "DEF"), "");
    EXPECT_EQ(m_profiles.GetString(c09, "S", "B", "DEF"), "");
    EXPECT_EQ(m_profiles.GetString(c09, "S", "missing", "DEF"), "DEF");
    EXPECT_EQ(m_profiles.GetString(c09, "nosection", "K", "DEF"), "DEF");
}

// returned is the byte count of the result as the caller's buffer would hold it, without the final
// terminator.
void ExpectList(const ProfileList& list, std::size_t returned, const Strings& items, bool truncated)
{
    EXPECT_EQ(list.returned, returned);
    EXPECT_EQ(list.items, items);
    EXPECT_EQ(list.truncated, truncated);
}

struct ListCase {
    std::size_t size, returned;
    Strings items;
    bool truncated;
};

TEST_F(ProfileFilesTest, SectionReadFollowsTheBufferSize)
{
    // 12: "k=abcdefghij\0k2=x\0\0" needs 19 bytes
    const auto file = File("c12.ini", "[S]\r\nk=abcdefghij\r\nk2=x\r\n");
    // At size n below 19 the read returns n-2 bytes: size 18 has room for "k=abcdefghij\0k2=" and
    // 16 is reported. Entries are cut mid-name as the bytes fall. Even size 0 reports truncation.
    const std::vector<ListCase> cases = {
        {32764, 18, {"k=abcdefghij", "k2=x"}, false}, {20, 18, {"k=abcdefghij", "k2=x"}, false},
        {19, 17, {"k=abcdefghij", "k2=x"}, false}, // Windows says size-2 although all is there
        {18, 16, {"k=abcdefghij", "k2="}, true}, {17, 15, {"k=abcdefghij", "k2"}, true},
        {16, 14, {"k=abcdefghij", "k"}, true}, {15, 13, {"k=abcdefghij"}, true},
        {14, 12, {"k=abcdefghij"}, true}, {10, 8, {"k=abcdef"}, true}, {3, 1, {"k"}, true}, {2, 0, {}, true},
        // below 2 Wine writes past the buffer or crashes: we return nothing
        {1, 0, {}, true}, {0, 0, {}, true},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        ExpectList(m_profiles.GetSection(file, "S", c.size), c.returned, c.items, c.truncated);
    }

    // 11: comments and blank lines left out, quotes kept, lines without '=' as they are
    const auto c11 = File("c11.ini", "[S]\r\n; a comment\r\n\r\n  Spaced Key  =  spaced value  \r\nq=\"quoted\"\r\ns=' single '\r\n\r\n#hash=1\r\n  noequals  \r\ndup=1\r\ndup=2\r\nK=\r\n;k=v\r\n[Next]\r\nn=1\r\n");
    // Spaces around keys and values are trimmed, quotes stay, duplicates all appear, and lines
    // with ';' and blank lines are left out. 80 counts every item plus its terminator.
    ExpectList(m_profiles.GetSection(c11, "S", 512), 80,
               {"Spaced Key=spaced value", "q=\"quoted\"", "s=' single '", "#hash=1", "noequals", "dup=1", "dup=2", "K="}, false);
    EXPECT_EQ(m_profiles.GetString(c11, "S", "q", "DEF"), "quoted");
    ExpectList(m_profiles.GetSection(c11, "missing"), 0, {}, false);
    // 14: mixed line ends
    const auto c14 = File("c14mix.ini", "[A]\r\nk=v\nk2=v2\r[B]\nx=y\r\n");
    // A lone "\r" also ends a line, so "[B]" starts a section and x=y is not in A. The result is
    // 4+6 = 10 bytes.
    ExpectList(m_profiles.GetSection(c14, "A", 256), 10, {"k=v", "k2=v2"}, false);
}

TEST_F(ProfileFilesTest, KeyAndSectionNameListsFollowTheBufferSize)
{
    // 13: keys k, k2 in S; sections S, T
    const auto file = File("c13.ini", "[S]\r\nk=abcdefghij\r\nk2=x\r\n[T]\r\nt=1\r\n");
    // "k\0k2\0\0" needs 6 bytes. At size 5 the second name is cut to "k", and size 0 reports no
    // truncation, unlike the section read.
    const std::vector<ListCase> keys = {
        {256, 5, {"k", "k2"}, false}, {6, 4, {"k", "k2"}, false}, {5, 3, {"k", "k"}, true},
        {4, 2, {"k"}, true}, {3, 1, {"k"}, true}, {2, 0, {}, true}, {1, 0, {}, true}, {0, 0, {}, false},
    };
    for (const ListCase& c : keys) {
        SCOPED_TRACE("keys, size " + std::to_string(c.size));
        ExpectList(m_profiles.GetKeyNames(file, "S", "", c.size), c.returned, c.items, c.truncated);
    }
    const std::vector<ListCase> names = {
        {256, 4, {"S", "T"}, false}, {6, 4, {"S", "T"}, false}, {5, 3, {"S", "T"}, false},
        {4, 2, {"S"}, true}, {3, 1, {"S"}, true}, {2, 0, {}, true}, {1, 0, {}, true}, {0, 0, {}, false},
    };
    for (const ListCase& c : names) {
        SCOPED_TRACE("names, size " + std::to_string(c.size));
        ExpectList(m_profiles.GetSectionNames(file, c.size), c.returned, c.items, c.truncated);
    }
    // A missing section gives the default instead of a list.
    ExpectList(m_profiles.GetKeyNames(file, "nosuch", "dd"), 2, {"dd"}, false);

    // 01, 05, 06, 07, 08: spelling, comments, lines without '=', duplicates, nameless part
    ExpectList(m_profiles.GetKeyNames(File("c01.ini", "[Sec]\r\nKey=Value\r\nOther=2\r\n[\xe9t\xe9]\r\ncl\xe9=x\r\n"), "SEC"), 10,
               {"Key", "Other"}, false);
    ExpectList(m_profiles.GetSectionNames(PathOf("c01.ini")), 8, {"Sec", "\xe9t\xe9"}, false);
    const auto c05 = File("c05.ini", "; leading comment\r\n[S]\r\n;k=commented\r\n   ; indented=comment\r\n#h=hash\r\nreal=1\r\n");
    // Lines starting with ';', even indented, are comments; a '#' line is a key.
    ExpectList(m_profiles.GetKeyNames(c05, "S"), 8, {"#h", "real"}, false);
    ExpectList(m_profiles.GetSection(c05, "S", 256), 15, {"#h=hash", "real=1"}, false);
    ExpectList(m_profiles.GetSectionNames(c05), 2, {"S"}, false);
    // The key list of 06 starts with the empty name of "=emptykey": Windows gives the default.
    const auto c06 = File("c06.ini", "[S]\r\nnoequals\r\n  spaced no equals  \r\n=emptykey\r\nkk = a = b\r\n[Unclosed\r\nu=1\r\n");
    ExpectList(m_profiles.GetKeyNames(c06, "S"), 0, {}, false);
    // "[Unclosed" is no section header, so only S is named.
    ExpectList(m_profiles.GetSectionNames(c06), 2, {"S"}, false);
    const auto c07 = File("c07.ini", "[Sec]\r\ndup=first\r\ndup=second\r\n[Other]\r\no=1\r\n[sec]\r\nk2=v2\r\ndup=third\r\n");
    // Only the first section matching "Sec" in any case is read. The later [sec] is not merged in,
    // though the name list keeps both spellings.
    ExpectList(m_profiles.GetKeyNames(c07, "Sec"), 8, {"dup", "dup"}, false);
    ExpectList(m_profiles.GetSection(c07, "SEC", 256), 21, {"dup=first", "dup=second"}, false);
    ExpectList(m_profiles.GetSectionNames(c07), 14, {"Sec", "Other", "sec"}, false);
    const auto c08 = File("c08.ini", "top=1\r\ntop2 = two\r\n[A]\r\nk=v\r\n[]\r\ne=1\r\n");
    // Entries before any header belong to the section named "". "[]" is not listed among the
    // names, and e=1 after it is not part of "".
    ExpectList(m_profiles.GetSection(c08, "", 256), 15, {"top=1", "top2=two"}, false);
    ExpectList(m_profiles.GetKeyNames(c08, ""), 9, {"top", "top2"}, false);
    ExpectList(m_profiles.GetSectionNames(c08), 2, {"A"}, false);
}

TEST_F(ProfileFilesTest, GetIntConvertsAsWindows)
{
    const auto file = File("c24.ini", "[I]\r\na=42\r\nb=12abc\r\nc=  7  \r\nd=-5\r\ne=0x10\r\nf=\r\ng=+9\r\nh=abc\r\ni=4294967295\r\nj=4294967296\r\nk=99999999999\r\nl=-2147483649\r\nm=\"33\"\r\nn=010\r\no=1.5\r\np=- 3\r\nq=42 ; the answer\r\nr=0b101\r\n");
    // Leading digits convert, with surrounding spaces, a sign and quotes allowed. "0x" gives hex
    // and "0b" gives binary, while a leading 0 stays decimal. Results wrap modulo 2^32:
    // 99999999999 - 23 * 4294967296 = 1215752191, and -5 becomes 4294967291. An empty value gives
    // the default 77, but text with no digits gives 0.
    const std::vector<std::pair<std::string, std::uint32_t>> cases = {
        {"a", 42}, {"b", 12}, {"c", 7}, {"d", 4294967291u}, {"e", 16}, {"f", 77}, {"g", 9}, {"h", 0},
        {"i", 4294967295u}, {"j", 0}, {"k", 1215752191u}, {"l", 2147483647u}, {"m", 33}, {"n", 10},
        {"o", 1}, {"p", 0}, {"q", 42}, {"r", 5}, {"missing", 77},
    };
    for (const auto& [key, expected] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(m_profiles.GetInt(file, "I", key, 77), expected);
    }
    // The default also wraps: -3 is returned as 4294967293.
    EXPECT_EQ(m_profiles.GetInt(file, "I", "missing", -3), 4294967293u);
    EXPECT_EQ(m_profiles.GetInt(file, "nosec", "a", 77), 77u);
}

TEST_F(ProfileFilesTest, MissingFileReadsAsEmptyAndIsNotCreated)
{
    const auto file = PathOf("c25.ini");
    EXPECT_EQ(m_profiles.GetString(file, "S", "k", "dd"), "dd");
    EXPECT_EQ(m_profiles.GetString(file, "S", "k"), "");
    ExpectList(m_profiles.GetKeyNames(file, "S"), 0, {}, false);
    ExpectList(m_profiles.GetSection(file, "S"), 0, {}, false);
    ExpectList(m_profiles.GetSectionNames(file), 0, {}, false);
    EXPECT_EQ(m_profiles.GetInt(file, "S", "k", 7), 7u);
    // 15: deletes on a missing file succeed without creating it
    EXPECT_TRUE(m_profiles.WriteString(file, "Sec", "Key", std::nullopt));
    EXPECT_TRUE(m_profiles.WriteString(file, "Sec", std::nullopt, std::nullopt));
    EXPECT_TRUE(m_profiles.WriteSection(file, "Sec", Strings{}));
    // Deletes that find nothing to remove succeed without creating the file.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ProfileFilesTest, WritesCreateFilesButNotFolders)
{
    EXPECT_TRUE(m_profiles.WriteString(PathOf("c15.ini"), "Sec", "Key", "Value"));
    EXPECT_EQ(Bytes("c15.ini"), "[Sec]\r\nKey=Value\r\n");
    // The explicit length 9 keeps the embedded NULs, which a plain C string would stop at.
    EXPECT_TRUE(m_profiles.WriteSection(PathOf("c15c.ini"), "Sec", SplitProfileEntries(std::string("a=1\0b=2\0\0", 9))));
    EXPECT_EQ(Bytes("c15c.ini"), "[Sec]\r\na=1\r\nb=2\r\n");
    // An empty file reads like a missing one and is written the same way.
    File("c15d.ini", "");
    EXPECT_TRUE(m_profiles.WriteString(PathOf("c15d.ini"), "Sec", "Key", "Value"));
    EXPECT_EQ(Bytes("c15d.ini"), "[Sec]\r\nKey=Value\r\n");
    // The write fails rather than creating the missing folder.
    EXPECT_FALSE(m_profiles.WriteString(PathOf("nosuchdir/c15.ini"), "Sec", "Key", "Value"));
    EXPECT_FALSE(std::filesystem::exists(PathOf("nosuchdir")));
}

// One step of a transcript: a write (or nothing), then the file's bytes and, where Windows
// leaves other bytes, what Windows reads back as the section's entries.
struct Step {
    std::function<bool(ProfileFiles&, const std::filesystem::path&)> write;
    bool result;
    std::string bytes;
};

// The lambda holds its own copies of the strings, so the views it passes point into storage that
// lives as long as the lambda. A missing key deletes the section and a missing value deletes the
// key.
auto Put(std::string section, std::optional<std::string> key, std::optional<std::string> value)
{
    return [=](ProfileFiles& p, const std::filesystem::path& f) {
        return p.WriteString(f, section, key ? std::optional<std::string_view>(*key) : std::nullopt,
                             value ? std::optional<std::string_view>(*value) : std::nullopt);
    };
}

auto PutSection(std::string section, std::optional<Strings> entries)
{
    return [=](ProfileFiles& p, const std::filesystem::path& f) {
        return entries ? p.WriteSection(f, section, *entries) : p.DeleteSection(f, section);
    };
}

TEST_F(ProfileFilesTest, WriteTranscripts)
{
    // Steps within a transcript build on one another's bytes. A new key goes after the section's
    // last line that is not blank, even a comment, and a new section goes at the end. A delete
    // removes only the first matching key, or the section header with its entries but not its
    // comments. Names are matched in any case and keep their stored spelling. Values lose leading
    // spaces only, while quoted values are written whole. A WriteSection replaces the entries,
    // keeps ";" lines and drops entries without '='.
    const std::vector<std::pair<std::string, std::vector<Step>>> transcripts = {
        // 16 (Windows also drops the blank line)
        {"; file comment\r\n[First]\r\na=1\r\n; end of first\r\n\r\n[Second]\r\nb=2\r\n",
         {{Put("First", "newkey", "nv"), true, "; file comment\r\n[First]\r\na=1\r\n; end of first\r\nnewkey=nv\r\n\r\n[Second]\r\nb=2\r\n"},
          {Put("New", "k", "v"), true, "; file comment\r\n[First]\r\na=1\r\n; end of first\r\nnewkey=nv\r\n\r\n[Second]\r\nb=2\r\n[New]\r\nk=v\r\n"}}},
        // 18 (Windows also drops "; comment in S" with [S])
        {"; top\r\n[S]\r\nk=1\r\nx=y\r\nk=2\r\n; comment in S\r\n[T]\r\nt=1\r\n[s]\r\nk=3\r\n",
         {{Put("S", "k", std::nullopt), true, "; top\r\n[S]\r\nx=y\r\nk=2\r\n; comment in S\r\n[T]\r\nt=1\r\n[s]\r\nk=3\r\n"},
          {Put("S", "nosuchkey", std::nullopt), true, "; top\r\n[S]\r\nx=y\r\nk=2\r\n; comment in S\r\n[T]\r\nt=1\r\n[s]\r\nk=3\r\n"},
          {Put("s", std::nullopt, std::nullopt), true, "; top\r\n; comment in S\r\n[T]\r\nt=1\r\n[s]\r\nk=3\r\n"},
          {Put("nosuchsection", std::nullopt, std::nullopt), true, "; top\r\n; comment in S\r\n[T]\r\nt=1\r\n[s]\r\nk=3\r\n"}}},
        // 19: Windows writes "e=a\r\nb" and "a=b=v", breaking the file; we refuse them
        {"[S]\r\n",
         {{Put("S", "x", "  padded  "), true, "[S]\r\nx=padded  \r\n"},
          {Put("S", "y", "\"  padded  \""), true, "[S]\r\nx=padded  \r\ny=\"  padded  \"\r\n"},
          {Put("S", "e", "a\r\nb"), false, "[S]\r\nx=padded  \r\ny=\"  padded  \"\r\n"},
          {Put("S", "a=b", "v"), false, "[S]\r\nx=padded  \r\ny=\"  padded  \"\r\n"},
          {Put("  spaced sec  ", "  spacedkey  ", "v"), true, "[S]\r\nx=padded  \r\ny=\"  padded  \"\r\n[spaced sec]\r\nspacedkey=v\r\n"}}},
        // 20 (Windows writes "n2 =v2 " and, for the empty list, drops ";c=d" too)
        {"; file comment\r\n[First]\r\na=1\r\n[Sec]\r\n; comment in sec\r\nold1 = x\r\n\r\nold2=\"q\"\r\n[Last]\r\nz=9\r\n; trailing comment\r\n",
         {{PutSection("sec", Strings{"n1=v1", " n2 = v2 ", "n3", ";c=d"}), true,
           "; file comment\r\n[First]\r\na=1\r\n[Sec]\r\nn1=v1\r\nn2=v2 \r\n;c=d\r\n[Last]\r\nz=9\r\n; trailing comment\r\n"},
          {PutSection("NewS", Strings{"a=b"}), true,
           "; file comment\r\n[First]\r\na=1\r\n[Sec]\r\nn1=v1\r\nn2=v2 \r\n;c=d\r\n[Last]\r\nz=9\r\n; trailing comment\r\n[NewS]\r\na=b\r\n"},
          {PutSection("Sec", Strings{}), true,
           "; file comment\r\n[First]\r\na=1\r\n[Sec]\r\n;c=d\r\n[Last]\r\nz=9\r\n; trailing comment\r\n[NewS]\r\na=b\r\n"},
          {PutSection("First", std::nullopt), true,
           "; file comment\r\n[Sec]\r\n;c=d\r\n[Last]\r\nz=9\r\n; trailing comment\r\n[NewS]\r\na=b\r\n"}}},
        // 22
        {"[MySection]\r\nMyKey=1\r\n",
         {{Put("MYSECTION", "MYKEY", "2"), true, "[MySection]\r\nMyKey=2\r\n"},
          {Put("mysection", "otherKEY", "3"), true, "[MySection]\r\nMyKey=2\r\notherKEY=3\r\n"},
          {Put("NEWSEC", "NewKey", "4"), true, "[MySection]\r\nMyKey=2\r\notherKEY=3\r\n[NEWSEC]\r\nNewKey=4\r\n"},
          {PutSection("MYSECTION", Strings{"X=1"}), true, "[MySection]\r\nX=1\r\n[NEWSEC]\r\nNewKey=4\r\n"}}},
    };
    int number = 0;
    // Each transcript gets its own file, t1.ini to t5.ini, written fresh with its starting bytes.
    for (const auto& [initial, steps] : transcripts) {
        const std::string name = "t" + std::to_string(++number) + ".ini";
        const auto file = File(name, initial);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(name + " step " + std::to_string(i + 1));
            EXPECT_EQ(steps[i].write(m_profiles, file), steps[i].result);
            EXPECT_EQ(Bytes(name), steps[i].bytes);
        }
    }
}

TEST_F(ProfileFilesTest, EntriesAfterWritesAreThoseWindowsGives)
{
    // 20: after the replacement Windows reads n1=v1, n2=v2
    const auto file = File("c20.ini", "[Sec]\r\n; comment in sec\r\nold1 = x\r\n\r\nold2=\"q\"\r\n[Last]\r\nz=9\r\n");
    ASSERT_TRUE(m_profiles.WriteSection(file, "sec", Strings{"n1=v1", " n2 = v2 ", "n3", ";c=d"}));
    // ";c=d" is a comment and "n3" was not written, so only two entries of 6 bytes each come back.
    ExpectList(m_profiles.GetSection(file, "SEC", 256), 12, {"n1=v1", "n2=v2"}, false);
    // 19: values read back trimmed, quoted ones unquoted
    const auto c19 = File("c19.ini", "[S]\r\n");
    ASSERT_TRUE(m_profiles.WriteString(c19, "S", "x", "  padded  "));
    ASSERT_TRUE(m_profiles.WriteString(c19, "S", "y", "\"  padded  \""));
    ASSERT_TRUE(m_profiles.WriteString(c19, "S", "f", "tab\tend\t"));
    EXPECT_EQ(m_profiles.GetString(c19, "S", "x", "DEF"), "padded");
    EXPECT_EQ(m_profiles.GetString(c19, "S", "y", "DEF"), "  padded  ");
    // Reads trim trailing whitespace, tabs included; the written "tab\tend\t" loses its final tab.
    EXPECT_EQ(m_profiles.GetString(c19, "S", "f", "DEF"), "tab\tend");
    // 08: "[]" stays, so e=1 does not move into [A] as it does with Windows
    const auto c08 = File("c08.ini", "top=1\r\ntop2 = two\r\n[A]\r\nk=v\r\n[]\r\ne=1\r\n");
    ASSERT_TRUE(m_profiles.WriteString(c08, "", "new", "3"));
    // The new key joins the nameless part before [A], and "[]" with its entry stays where it was.
    EXPECT_EQ(Bytes("c08.ini"), "top=1\r\ntop2 = two\r\nnew=3\r\n[A]\r\nk=v\r\n[]\r\ne=1\r\n");
    ExpectList(m_profiles.GetSection(c08, "A", 256), 4, {"k=v"}, false);
    // 23: a BOM file
    const auto c23 = File("c23.ini", "\xef\xbb\xbf[A]\r\nk=caf\xc3\xa9\r\nj=\xe6\x97\xa5\xe2\x82\xac\r\n");
    // A file starting with a byte order mark is read and written through a conversion. The
    // existing lines and the mark keep their bytes, and the new value is stored converted.
    EXPECT_EQ(m_profiles.GetString(c23, "A", "k", "DEF"), "caf\xe9");
    EXPECT_EQ(m_profiles.GetString(c23, "A", "j", "DEF"), "?\x80");
    ASSERT_TRUE(m_profiles.WriteString(c23, "A", "k2", "v\xe9"));
    EXPECT_EQ(Bytes("c23.ini"), "\xef\xbb\xbf[A]\r\nk=caf\xc3\xa9\r\nj=\xe6\x97\xa5\xe2\x82\xac\r\nk2=v\xc3\xa9\r\n");
}

TEST_F(ProfileFilesTest, BlankLinesCommentsAndJunkSurviveEveryWrite)
{
    const std::string initial = "; header comment\r\n\r\n[S]\r\n  indented = kept as is  \r\nstray text\r\n\r\n; about b\r\nb=1\r\n\r\n\r\n[T]\n; LF lines\nt=1\n";
    const auto file = File("keep.ini", initial);
    ASSERT_TRUE(m_profiles.WriteString(file, "S", "b", "2"));
    ASSERT_TRUE(m_profiles.WriteString(file, "S", "c", "3"));
    ASSERT_TRUE(m_profiles.WriteString(file, "T", "t", std::nullopt));
    ASSERT_TRUE(m_profiles.WriteString(file, "U", "u", "4"));
    // Every untouched line keeps its bytes and line end. Only t=1 is removed from the LF-ended
    // section, and the appended section uses CRLF.
    EXPECT_EQ(Bytes("keep.ini"), "; header comment\r\n\r\n[S]\r\n  indented = kept as is  \r\nstray text\r\n\r\n; about b\r\nb=2\r\nc=3\r\n\r\n\r\n[T]\n; LF lines\n[U]\r\nu=4\r\n");
}

TEST_F(ProfileFilesTest, WriteThatChangesNothingDoesNotTouchTheFile)
{
    const auto file = File("same.ini", "[S]\r\nk = v\r\n\r\n; c\r\n");
    const auto before = std::filesystem::last_write_time(file);
    m_fs.ResetCounts();
    // "K" matches "k = v", whose value is already "v". With the three deletes that find nothing,
    // none of these writes calls ReplaceFile or changes the write time.
    EXPECT_TRUE(m_profiles.WriteString(file, "S", "K", "v"));
    EXPECT_TRUE(m_profiles.WriteString(file, "S", "missing", std::nullopt));
    EXPECT_TRUE(m_profiles.WriteString(file, "missing", std::nullopt, std::nullopt));
    EXPECT_TRUE(m_profiles.WriteSection(file, "missing", Strings{}));
    EXPECT_EQ(m_fs.Calls(Op::ReplaceFile), 0);
    EXPECT_EQ(Bytes("same.ini"), "[S]\r\nk = v\r\n\r\n; c\r\n");
    EXPECT_EQ(std::filesystem::last_write_time(file), before);
}

TEST_F(ProfileFilesTest, FailedWriteLeavesTheOldFileAndIsReported)
{
    const std::string initial = "[S]\r\nk=old\r\n; keep me\r\n";
    const auto file = File("sub/crash.ini", initial);

    // Through the file system: the rename cannot happen (next ReplaceFile fails).
    m_fs.FailNext(Op::ReplaceFile);
    EXPECT_FALSE(m_profiles.WriteString(file, "S", "k", "new"));
    EXPECT_EQ(Bytes("sub/crash.ini"), initial);
    EXPECT_EQ(m_profiles.GetString(file, "S", "k"), "old"); // the cache does not hold the failed write

    // Through the real folder: read-only, where that stops writes (not for root, not on Windows).
    if (test::ReadOnlyFoldersStopWrites()) {
        const auto folder = PathOf("sub");
        // The folder's permissions are restored before the bytes are read and listed. This also
        // lets the temporary folder be removed afterwards.
        std::filesystem::permissions(folder, std::filesystem::perms(0555));
        EXPECT_FALSE(m_profiles.WriteString(file, "S", "k", "new"));
        EXPECT_FALSE(m_profiles.WriteString(file, "New", "a", "b"));
        std::filesystem::permissions(folder, std::filesystem::perms(0755));
        EXPECT_EQ(Bytes("sub/crash.ini"), initial);
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename(), "crash.ini"); // no temporary file left
    } else {
        // Where a read-only folder does not stop the rename, a folder in the file's place does.
        const auto blocked = PathOf("sub/blocked.ini");
        std::filesystem::create_directory(blocked);
        EXPECT_FALSE(m_profiles.WriteString(blocked, "S", "k", "new"));
        EXPECT_TRUE(std::filesystem::is_directory(blocked));
    }
    // After the failures a normal write succeeds, so no failed attempt left state that blocks the
    // file.
    EXPECT_TRUE(m_profiles.WriteString(file, "S", "k", "new"));
    EXPECT_EQ(Bytes("sub/crash.ini"), "[S]\r\nk=new\r\n; keep me\r\n");
}

TEST_F(ProfileFilesTest, UnreadableFileIsNeverOverwritten)
{
    const auto file = File("locked.ini", "[S]\r\nk=1\r\n");
    // Reads of this file fail until ClearFailures.
    m_fs.FailPath(Op::ReadFile, "locked.ini");
    EXPECT_EQ(m_profiles.GetString(file, "S", "k", "dd"), "dd");
    // The write is refused because the existing contents could not be read, and the file keeps its
    // bytes.
    EXPECT_FALSE(m_profiles.WriteString(file, "S", "j", "2"));
    EXPECT_EQ(Bytes("locked.ini"), "[S]\r\nk=1\r\n");
    m_fs.ClearFailures();
    // The failed read was not kept as an empty file: after the failures are cleared the real value
    // is read.
    EXPECT_EQ(m_profiles.GetString(file, "S", "k"), "1");
}

// A file beyond kMostFileBytes could not be read back: a write that would grow a file beyond
// it is refused, alone or in a batch, and the file keeps what it held.
TEST_F(ProfileFilesTest, AWriteThatWouldGrowAFileBeyondWhatIsReadIsRefused)
{
    const std::string start = "[S]\r\nbig=";
    // The file is 9 header bytes, kMostFileBytes - 21 filler bytes and 2 for CRLF, which is
    // kMostFileBytes - 10.
    const std::string initial = start + std::string(ProfileFiles::kMostFileBytes - start.size() - 12, 'x') + "\r\n";
    const auto file = File("full.ini", initial);
    ASSERT_EQ(initial.size(), ProfileFiles::kMostFileBytes - 10);
    EXPECT_EQ(m_profiles.StoredSize(file), initial.size());

    EXPECT_TRUE(m_profiles.WriteString(file, "S", "k", "1234")); // "k=1234\r\n": 8 bytes, up to 2 short
    EXPECT_EQ(m_profiles.StoredSize(file), ProfileFiles::kMostFileBytes - 2);
    // "j=1\r\n" would add 5 bytes, taking the file to kMostFileBytes + 3.
    EXPECT_FALSE(m_profiles.WriteString(file, "S", "j", "1"));
    EXPECT_EQ(Bytes("full.ini").size(), ProfileFiles::kMostFileBytes - 2);
    {
        ProfileFiles::Batch batch(m_profiles);
        EXPECT_TRUE(m_profiles.WriteString(file, "S", "j", "1"));
        // Inside a batch the write is held and StoredSize reports the pending size. The limit is
        // checked at Commit, which fails and leaves the file unchanged.
        EXPECT_EQ(m_profiles.StoredSize(file), ProfileFiles::kMostFileBytes + 3);
        EXPECT_FALSE(batch.Commit());
    }
    EXPECT_EQ(Bytes("full.ini").size(), ProfileFiles::kMostFileBytes - 2);
    EXPECT_EQ(m_profiles.GetString(file, "S", "j", "none"), "none");
    // A batch can tell what a write would make of the file, and be dropped: the cached copy
    // is the file's again, without reading it anew.
    {
        ProfileFiles::Batch trial(m_profiles);
        EXPECT_TRUE(m_profiles.WriteString(file, "S", "j", "1"));
        EXPECT_GT(m_profiles.StoredSize(file), ProfileFiles::kMostFileBytes);
        trial.Discard();
    }
    // Reads are counted after the Discard; the unchanged count shows the dropped batch restored
    // the cached copy without reading the file again.
    const int reads = m_fs.Calls(Op::ReadFile);
    EXPECT_EQ(m_profiles.GetString(file, "S", "j", "none"), "none");
    EXPECT_EQ(m_profiles.GetString(file, "S", "k"), "1234");
    EXPECT_EQ(m_fs.Calls(Op::ReadFile), reads);
    // Shrinking it is a write like any other.
    EXPECT_TRUE(m_profiles.DeleteKey(file, "S", "big"));
    EXPECT_EQ(Bytes("full.ini"), "[S]\r\nk=1234\r\n");
}

TEST_F(ProfileFilesTest, CacheReadsOnceAndNoticesChanges)
{
    const auto file = File("cache.ini", "[S]\r\na=1\r\nb=2\r\n");
    // Counts start here so the write made by File is not counted.
    m_fs.ResetCounts();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(m_profiles.GetString(file, "S", "a"), "1");
        EXPECT_EQ(m_profiles.GetInt(file, "S", "b", 0), 2u);
    }
    EXPECT_EQ(m_fs.Calls(Op::ReadFile), 1);
    // Ten iterations with two reads each make 20 Status calls, but only the first call reads the
    // file.
    EXPECT_EQ(m_fs.Calls(Op::Status), 20); // one check per call

    // Our own write keeps the cache valid.
    ASSERT_TRUE(m_profiles.WriteString(file, "S", "a", "3"));
    EXPECT_EQ(m_profiles.GetString(file, "S", "a"), "3");
    EXPECT_EQ(m_fs.Calls(Op::ReadFile), 1);

    // Another program's change is seen (different size here, so no timing issue).
    m_dir.Write("cache.ini", "[S]\r\na=changed\r\n");
    EXPECT_EQ(m_profiles.GetString(file, "S", "a"), "changed");
    EXPECT_EQ(m_fs.Calls(Op::ReadFile), 2);

    // A removed file reads as missing.
    std::filesystem::remove(file);
    // The removal is noticed by the status check, so the cached contents are not returned.
    EXPECT_EQ(m_profiles.GetString(file, "S", "a", "gone"), "gone");
}

TEST_F(ProfileFilesTest, BatchWritesEachFileOnceAtTheEnd)
{
    const auto one = File("one.ini", "[S]\r\n; note\r\na=1\r\n");
    const auto two = PathOf("two.ini");
    m_fs.ResetCounts();
    {
        ProfileFiles::Batch batch(m_profiles);
        for (int n = 1; n <= 20; ++n) {
            ASSERT_TRUE(m_profiles.WriteString(one, "S", "k" + std::to_string(n), std::to_string(n)));
            ASSERT_TRUE(m_profiles.WriteString(two, "T", "k" + std::to_string(n), std::to_string(n)));
        }
        // Deleting "a" inside the batch removes a=1, while the comment line stays in the expected
        // bytes.
        EXPECT_TRUE(m_profiles.WriteString(one, "S", "a", std::nullopt));
        EXPECT_FALSE(m_profiles.WriteString(one, "S", "bad", "x\ny")); // refused at once
        // Reads see the pending writes; the disk has none of them.
        EXPECT_EQ(m_profiles.GetString(one, "S", "k20"), "20");
        EXPECT_EQ(m_profiles.GetString(one, "S", "a", "deleted"), "deleted");
        EXPECT_EQ(m_profiles.GetKeyNames(two, "T").items.size(), 20u);
        EXPECT_EQ(Bytes("one.ini"), "[S]\r\n; note\r\na=1\r\n");
        EXPECT_FALSE(std::filesystem::exists(two));
        EXPECT_EQ(m_fs.Calls(Op::ReplaceFile), 0);
        // Each file's status is checked once in the scope, however many writes and reads it gets.
        EXPECT_EQ(m_fs.Calls(Op::Status), 2); // each file checked once in the scope
        EXPECT_TRUE(batch.Commit());
    }
    EXPECT_EQ(m_fs.Calls(Op::ReplaceFile), 2);
    // The single read is of one.ini; two.ini is created from nothing.
    EXPECT_EQ(m_fs.Calls(Op::ReadFile), 1); // two.ini did not exist
    std::string expected = "[S]\r\n; note\r\n";
    for (int n = 1; n <= 20; ++n)
        expected += "k" + std::to_string(n) + "=" + std::to_string(n) + "\r\n";
    EXPECT_EQ(Bytes("one.ini"), expected);
    // Read back in other cases, "t" and "K7" find the committed section and key.
    EXPECT_EQ(m_profiles.GetString(two, "t", "K7"), "7");
}

TEST_F(ProfileFilesTest, BatchCommitsAtScopeEndAndDiscardsOnException)
{
    const auto file = File("scope.ini", "[S]\r\na=1\r\n");
    {
        // The batch ends without Commit or Discard, and its destructor commits.
        ProfileFiles::Batch batch(m_profiles);
        m_profiles.WriteString(file, "S", "b", "2");
    }
    EXPECT_EQ(Bytes("scope.ini"), "[S]\r\na=1\r\nb=2\r\n");

    try {
        // The exception unwinds the batch before it is committed, and the write is dropped.
        ProfileFiles::Batch batch(m_profiles);
        m_profiles.WriteString(file, "S", "c", "3");
        throw std::runtime_error("distribution failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Bytes("scope.ini"), "[S]\r\na=1\r\nb=2\r\n");
    EXPECT_EQ(m_profiles.GetString(file, "S", "c", "none"), "none"); // the cache forgot it too

    {
        ProfileFiles::Batch batch(m_profiles);
        m_profiles.WriteString(file, "S", "d", "4");
        {
            // The inner batch joins the outer one, so its Commit writes nothing. The outer Discard
            // then drops d and e together.
            ProfileFiles::Batch inner(m_profiles); // joins the outer scope
            m_profiles.WriteString(file, "S", "e", "5");
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_EQ(Bytes("scope.ini"), "[S]\r\na=1\r\nb=2\r\n");
        batch.Discard();
    }
    EXPECT_EQ(Bytes("scope.ini"), "[S]\r\na=1\r\nb=2\r\n");
    EXPECT_EQ(m_profiles.GetString(file, "S", "d", "none"), "none");
}

TEST_F(ProfileFilesTest, BatchRedoesItsWritesOnAFileChangedMeanwhile)
{
    const auto file = File("race.ini", "[S]\r\na=1\r\n");
    // The batch is not closed; Commit is called directly.
    ProfileFiles::Batch batch(m_profiles);
    ASSERT_TRUE(m_profiles.WriteString(file, "S", "b", "2"));
    // Another program changes the file after the batch's write. Commit applies the write again to
    // the new contents rather than replacing them with the cached copy.
    m_dir.Write("race.ini", "[S]\r\na=1\r\nother=program\r\n");
    EXPECT_TRUE(batch.Commit());
    EXPECT_EQ(Bytes("race.ini"), "[S]\r\na=1\r\nother=program\r\nb=2\r\n");
}

TEST_F(ProfileFilesTest, BatchCommitReportsAFailedFileAndKeepsIt)
{
    const auto good = File("good.ini", "[S]\r\n");
    const auto bad = File("bad.ini", "[S]\r\nk=old\r\n");
    m_fs.FailPath(Op::ReplaceFile, "bad.ini");
    {
        ProfileFiles::Batch batch(m_profiles);
        m_profiles.WriteString(bad, "S", "k", "new");
        m_profiles.WriteString(good, "S", "k", "new");
        // Commit still writes good.ini when bad.ini fails, and reports false. The failed file
        // keeps its old bytes and its old cached value.
        EXPECT_FALSE(batch.Commit());
    }
    EXPECT_EQ(Bytes("bad.ini"), "[S]\r\nk=old\r\n");
    EXPECT_EQ(Bytes("good.ini"), "[S]\r\nk=new\r\n");
    EXPECT_EQ(m_profiles.GetString(bad, "S", "k"), "old");
}

} // namespace
} // namespace pld
