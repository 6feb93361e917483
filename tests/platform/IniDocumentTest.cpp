// The profile parser and serializer alone: the cases of shared/ini-semantics.md that
// concern parsing and the shape of writes, as tables of file bytes, call and expected
// result. Where we deliberately differ from Windows (lines Windows would lose), the
// expected bytes are ours and the comment says what Windows writes.
#include "platform/IniDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace pld {
namespace {

using Change = IniDocument::Change;
using Strings = std::vector<std::string>;

// Parse followed by Serialize has to return the input unchanged for every line-end mix, junk and
// unclosed lines, byte-order marks, UTF-16 in both byte orders and embedded NUL.
TEST(IniDocumentTest, UnchangedDocumentSerializesToTheSameBytes)
{
    // Literals with NUL bytes use std::string(pointer, length), because a plain literal would stop
    // at the first NUL.
    const std::vector<std::string> files = {
        "",
        "[S]\r\nk=v\r\n",
        "[A]\nk=v\nk2=v2\n[B]\nx=y",                      // LF, no final newline
        "[A]\rk=v\rk2=v2\r[B]\rx=y",                      // CR only
        "[A]\r\nk=v\nk2=v2\r[B]\nx=y\r\n",                 // mixed
        "; top\r\n\r\n  [ Sp Sec ]  \r\n\tTabKey\t=\ttab value\t\r\n\r\n\r\n",
        "junk\r\n[Unclosed\r\n=\r\n==\r\n[]\r\ne=1\r\n[Trail] junk\r\n\x1a",
        "\xEF\xBB\xBF[A]\r\nk=caf\xC3\xA9\r\nbad=\xC3\x28\xFF\r\n",
        "\xEF\xBB\xBF",
        std::string("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0\xE9\0\r\0\n\0", 22),
        std::string("\xFE\xFF\0[\0A\0]\0\n\xD8\x00", 12), // big endian, lone surrogate
        std::string("[S]\r\nk=a\0b\r\n", 12),
    };
    for (const std::string& file : files) {
        // PrintToString escapes the control and high bytes, so a failure shows which file broke.
        SCOPED_TRACE(testing::PrintToString(file));
        EXPECT_EQ(IniDocument::Parse(file).Serialize(), file);
    }
}

// One lookup: the file text, the section and key asked for, and the raw value expected back.
struct ValueCase {
    std::string file, section, key;
    std::optional<std::string> value; // raw value (quotes kept); nothing: missing or no '='
};

TEST(IniDocumentTest, FindsValuesAsWindowsDoes)
{
    // The header and key with bytes above 0x7F show that case folding applies to ASCII letters
    // only: queries that differ from the file only in those bytes miss.
    const std::string c01 = "[Sec]\r\nKey=Value\r\nOther=2\r\n[\xe9t\xe9]\r\ncl\xe9=x\r\n";
    // Blanks and tabs around names and values are trimmed while runs inside them are kept, so "a
    // b" misses "a  b". Text after "]" on a header line is ignored.
    const std::string c02 = "  [ Sp Sec ]  \r\n  Spaced Key  =  spaced value  \r\n\tTabKey\t=\ttab value\t\r\n[ a  b ]\r\nab=1\r\n[Trail] junk\r\nt=1\r\n";
    const std::string c05 = "; leading comment\r\n[S]\r\n;k=commented\r\n   ; indented=comment\r\n#h=hash\r\nreal=1\r\n";
    // Lines without '=' yield no value, an empty key name is allowed, and only the first '='
    // splits. "[Unclosed" is no header, so u=1 still belongs to S.
    const std::string c06 = "[S]\r\nnoequals\r\n  spaced no equals  \r\n=emptykey\r\nkk = a = b\r\n[Unclosed\r\nu=1\r\n";
    // A later "[sec]" is a duplicate of "[Sec]". Lookups see only the first one, so k2 is missing.
    const std::string c07 = "[Sec]\r\ndup=first\r\ndup=second\r\n[Other]\r\no=1\r\n[sec]\r\nk2=v2\r\ndup=third\r\n";
    // Keys before the first header belong to the nameless section "". After "[]", e=1 is found
    // under neither "" nor "A".
    const std::string c08 = "top=1\r\ntop2 = two\r\n[A]\r\nk=v\r\n[]\r\ne=1\r\n";
    // With a UTF-8 mark, values are converted to single bytes, and a character that has no byte
    // becomes '?'.
    const std::string bom = "\xef\xbb\xbf[A]\r\nk=caf\xc3\xa9\r\nj=\xe6\x97\xa5\xe2\x82\xac\r\n";
    const std::vector<ValueCase> cases = {
        // 01 case-insensitivity, ASCII letters only
        {c01, "Sec", "Key", "Value"}, {c01, "sec", "KEY", "Value"}, {c01, "SEC", "kEy", "Value"},
        {c01, "\xe9T\xe9", "CL\xe9", "x"}, {c01, "\xc9T\xc9", "cl\xe9", std::nullopt}, {c01, "\xe9t\xe9", "CL\xc9", std::nullopt},
        // 02 blanks around names and values, and in the query
        {c02, "sp sec", "spaced key", "spaced value"}, {c02, " sp sec ", "  spaced key  ", "spaced value"},
        {c02, "\tsp sec\t", "\ttabkey", "tab value"}, {c02, "a  b", "ab", "1"}, {c02, "a b", "ab", std::nullopt},
        {c02, "trail", "t", "1"},
        // 03 quotes stay in the raw value; 04 no inline comments
        {"[Q]\r\nq1=\"quoted\"\r\n", "Q", "q1", "\"quoted\""},
        {"[S]\r\nc1=val ; comment\r\nc3=;only comment\r\n", "S", "c1", "val ; comment"},
        {"[S]\r\nc1=val ; comment\r\nc3=;only comment\r\n", "S", "c3", ";only comment"},
        // 05 comment lines are keys for a key read; '#' is no comment
        {c05, "S", ";k", "commented"}, {c05, "S", "; indented", "comment"}, {c05, "S", "#h", "hash"},
        // 06 lines without '=', empty names, first '=' splits, unclosed header
        {c06, "S", "noequals", std::nullopt}, {c06, "S", "", "emptykey"}, {c06, "S", "kk", "a = b"},
        {c06, "S", "u", "1"}, {c06, "Unclosed", "u", std::nullopt},
        // 07 first duplicate key and first duplicate section win
        {c07, "Sec", "dup", "first"}, {c07, "Sec", "k2", std::nullopt},
        // 08 keys before the first header; "[]" is unreachable
        {c08, "", "top", "1"}, {c08, "", "e", std::nullopt}, {c08, "A", "top", std::nullopt},
        // 09 empty values exist
        {"[S]\r\nK=\r\nB=   \r\n", "S", "K", ""}, {"[S]\r\nK=\r\nB=   \r\n", "S", "B", ""},
        // 14 line ends
        {"[A]\nk=v\nk2=v2\n[B]\nx=y", "A", "k2", "v2"}, {"[A]\nk=v\nk2=v2\n[B]\nx=y", "B", "x", "y"},
        {"[A]\rk=v\rk2=v2\r[B]\rx=y", "A", "k2", "v2"}, {"[A]\rk=v\rk2=v2\r[B]\rx=y", "B", "x", "y"},
        {"[S]\r\nk=v", "S", "k", "v"},
        // 23 a UTF-8 BOM: converted to Windows-1252, '?' where no byte exists
        {bom, "A", "k", "caf\xe9"}, {bom, "A", "j", "?\x80"},
        {"\xef\xbb\xbfk0=top\r\n[A]\r\nk=v\r\n", "", "k0", "top"},
        {"[A]\r\nk=caf\xc3\xa9\r\n", "A", "k", "caf\xc3\xa9"},
        {std::string("\xff\xfe[\x00" "A\x00]\x00\r\x00\n\x00k\x00=\x00v\x00\r\x00\n\x00", 22), "A", "k", "v"},
        // the loader drops an empty name right after another one
        {"[S]\r\n=a\r\n=b\r\n", "S", "", "a"},
        // ^Z and VT count as blanks
        {"[S]\r\n\x0bk\x1a=\x1av\x0b\r\n", "S", "k", "v"},
    };
    // Every case parses its own document, so lookups do not share state.
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.file) + " [" + c.section + "] " + c.key);
        // nullopt covers both a missing key and a key line that has no '='.
        EXPECT_EQ(IniDocument::Parse(c.file).FindValue(c.section, c.key), c.value);
    }
}

TEST(IniDocumentTest, ListsKeysEntriesAndSections)
{
    // KeyNames and SectionEntries skip ';' lines, although FindValue above finds them as keys. '#'
    // lines are kept, and SectionNames leaves out the nameless part.
    const IniDocument c05 = IniDocument::Parse("; leading comment\r\n[S]\r\n;k=commented\r\n   ; indented=comment\r\n#h=hash\r\nreal=1\r\n");
    EXPECT_EQ(c05.KeyNames("S"), (Strings{"#h", "real"}));
    EXPECT_EQ(c05.SectionEntries("S"), (Strings{"#h=hash", "real=1"}));
    EXPECT_EQ(c05.SectionNames(), (Strings{"S"}));

    // KeyNames lists only lines with '='. SectionEntries also lists lines without '=', trimmed,
    // including "[Unclosed" and the lines after it. Blanks around the first '=' are dropped, as in
    // "kk=a = b".
    const IniDocument c06 = IniDocument::Parse("[S]\r\nnoequals\r\n  spaced no equals  \r\n=emptykey\r\nkk = a = b\r\n[Unclosed\r\nu=1\r\n");
    EXPECT_EQ(c06.KeyNames("S"), (Strings{"", "kk", "u"}));
    EXPECT_EQ(c06.SectionEntries("S"), (Strings{"noequals", "spaced no equals", "=emptykey", "kk=a = b", "[Unclosed", "u=1"}));

    // KeyNames and SectionEntries read only the first section of a duplicated name, while
    // SectionNames lists every header in file order, duplicates included.
    const IniDocument c07 = IniDocument::Parse("[Sec]\r\ndup=first\r\ndup=second\r\n[Other]\r\no=1\r\n[sec]\r\nk2=v2\r\ndup=third\r\n");
    EXPECT_EQ(c07.KeyNames("Sec"), (Strings{"dup", "dup"}));
    EXPECT_EQ(c07.SectionEntries("SEC"), (Strings{"dup=first", "dup=second"}));
    EXPECT_EQ(c07.SectionNames(), (Strings{"Sec", "Other", "sec"}));

    // The nameless part is listed under "". SectionNames leaves out both it and "[]".
    const IniDocument c08 = IniDocument::Parse("top=1\r\ntop2 = two\r\n[A]\r\nk=v\r\n[]\r\ne=1\r\n");
    EXPECT_EQ(c08.SectionEntries(""), (Strings{"top=1", "top2=two"}));
    EXPECT_EQ(c08.KeyNames(""), (Strings{"top", "top2"}));
    EXPECT_EQ(c08.SectionNames(), (Strings{"A"}));

    // In entries, blank and ';' lines are dropped, while quotes, '#' lines, duplicates and empty
    // values are kept.
    const IniDocument c11 = IniDocument::Parse("[S]\r\n; a comment\r\n\r\n  Spaced Key  =  spaced value  \r\nq=\"quoted\"\r\ns=' single '\r\n\r\n#hash=1\r\n  noequals  \r\ndup=1\r\ndup=2\r\nK=\r\n;k=v\r\n[Next]\r\nn=1\r\n");
    EXPECT_EQ(c11.SectionEntries("S"), (Strings{"Spaced Key=spaced value", "q=\"quoted\"", "s=' single '", "#hash=1", "noequals", "dup=1", "dup=2", "K="}));

    // Section names come out trimmed, inner blanks kept and junk after ']' dropped.
    const IniDocument names = IniDocument::Parse("[Sec]\r\nKey=Value\r\n[\xe9t\xe9]\r\n  [ Sp Sec ]  \r\n[ a  b ]\r\n[Trail] junk\r\n");
    EXPECT_EQ(names.SectionNames(), (Strings{"Sec", "\xe9t\xe9", "Sp Sec", "a  b", "Trail"}));

    // Of two adjacent empty names only the first is listed, but an empty name after "k=1" is
    // listed again.
    const IniDocument hidden = IniDocument::Parse("[S]\r\n=a\r\n=b\r\nk=1\r\n=c\r\n");
    EXPECT_EQ(hidden.SectionEntries("S"), (Strings{"=a", "k=1", "=c"}));
    // HasSection ignores case, and even an empty document has the nameless section.
    EXPECT_TRUE(IniDocument::Parse("[S]\r\n").HasSection("s"));
    EXPECT_TRUE(IniDocument::Parse("").HasSection(""));
    EXPECT_FALSE(IniDocument::Parse("[S]\r\n").HasSection("T"));
}

using Edit = std::function<Change(IniDocument&)>;

// Each helper captures its arguments by value in an Edit, so one case table can hold calls to
// different methods. The returned lambda applies the call to whatever document it is given and
// passes on the Change.
Edit Set(std::string section, std::string key, std::string value)
{
    return [=](IniDocument& d) { return d.SetValue(section, key, value); };
}
Edit DeleteKey(std::string section, std::string key)
{
    return [=](IniDocument& d) { return d.DeleteKey(section, key); };
}
Edit DeleteSection(std::string section)
{
    return [=](IniDocument& d) { return d.DeleteSection(section); };
}
Edit Replace(std::string section, Strings entries)
{
    return [=](IniDocument& d) { return d.ReplaceSection(section, entries); };
}

// One write: its label, the file before, the edit, the Change expected and the exact bytes after.
struct EditCase {
    std::string name, before;
    Edit edit;
    Change change;
    std::string after;
};

TEST(IniDocumentTest, WritesChangeOnlyTheLinesTheyConcern)
{
    // The comment and blank line at the end of [First] show where a new key lands relative to
    // them.
    const std::string c16 = "; file comment\r\n[First]\r\na = 1\r\n; end of first\r\n\r\n[Second]\r\nb=2\r\n";
    // Holds a comment at the end of S, a duplicate key k and a later duplicate section [s].
    const std::string c18 = "; top\r\n[S]\r\nk=1\r\nx = y\r\nk=2\r\n; comment in S\r\n[T]\r\nt=1\r\n[s]\r\nk=3\r\n";
    // [Sec] mixes a comment, a blank line and a quoted value, all of which a section replacement
    // has to deal with.
    const std::string c20 = "; file comment\r\n[First]\r\na=1\r\n[Sec]\r\n; comment in sec\r\nold1 = x\r\n\r\nold2=\"q\"\r\n[Last]\r\nz=9\r\n; trailing comment\r\n";
    // The last line has no line end, and comments sit before, inside and between sections.
    const std::string c21 = "; top comment\r\n\r\n[A]\r\n; about k\r\nk = 1\r\n\r\n; between A and B\r\n[B]\r\nb=2\r\n; last line comment";
    // In these cases a new key goes after the section's last non-blank line, comments included,
    // and before its trailing blank lines. A new section is appended with CRLF line ends. Leading
    // blanks of a value are dropped both when writing and when comparing, so "  v" over "v" is
    // Unchanged.
    const std::vector<EditCase> cases = {
        // 15: an empty file gets the section
        {"empty file", "", Set("Sec", "Key", "Value"), Change::Changed, "[Sec]\r\nKey=Value\r\n"},
        // 16: new key after the section's trailing comment; Windows also drops the blank
        // line and writes "a=1"
        {"new key", c16, Set("First", "newkey", "nv"), Change::Changed,
         "; file comment\r\n[First]\r\na = 1\r\n; end of first\r\nnewkey=nv\r\n\r\n[Second]\r\nb=2\r\n"},
        {"new section", c16, Set("New", "k", "v"), Change::Changed, c16 + "[New]\r\nk=v\r\n"},
        {"new key before trailing blank lines", "[A]\r\na=1\r\n\r\n[B]\r\n", Set("A", "b", "2"), Change::Changed,
         "[A]\r\na=1\r\nb=2\r\n\r\n[B]\r\n"},
        {"new key in an empty section", "[A]\r\n\r\n[B]\r\n", Set("a", "k", "v"), Change::Changed, "[A]\r\nk=v\r\n\r\n[B]\r\n"},
        // 17: the file's spelling of the key; Windows also rewrites "b = 2" and drops the blank line
        {"replace", "[Sec]\r\n  KEY  =  old value  \r\nb = 2\r\n\r\n[Two]\r\nx=1\r\n", Set("sec", "key", "new"), Change::Changed,
         "[Sec]\r\nKEY=new\r\nb = 2\r\n\r\n[Two]\r\nx=1\r\n"},
        {"same value", "[S]\r\nk = v\r\n\r\n; c\r\n", Set("S", "K", "v"), Change::Unchanged, "[S]\r\nk = v\r\n\r\n; c\r\n"},
        {"same value, leading blanks", "[S]\r\nk = v\r\n", Set("S", "k", "  v"), Change::Unchanged, "[S]\r\nk = v\r\n"},
        {"first duplicate", "[S]\r\nk=1\r\nk=2\r\n[s]\r\nk=3\r\n", Set("s", "K", "NEW"), Change::Changed,
         "[S]\r\nk=NEW\r\nk=2\r\n[s]\r\nk=3\r\n"},
        {"line without '=' gets a value", "[S]\r\nk\r\n", Set("S", "k", "v"), Change::Changed, "[S]\r\nk=v\r\n"},
        // 18: deletes
        {"delete key", c18, DeleteKey("S", "k"), Change::Changed,
         "; top\r\n[S]\r\nx = y\r\nk=2\r\n; comment in S\r\n[T]\r\nt=1\r\n[s]\r\nk=3\r\n"},
        {"delete missing key", c18, DeleteKey("S", "nosuchkey"), Change::Unchanged, c18},
        // Windows deletes "; comment in S" with the section; we keep the comment and blank
        // lines that end a section's body
        {"delete section", c18, DeleteSection("s"), Change::Changed, "; top\r\n; comment in S\r\n[T]\r\nt=1\r\n[s]\r\nk=3\r\n"},
        {"delete missing section", c18, DeleteSection("nosuchsection"), Change::Unchanged, c18},
        {"delete the nameless part", "a=1\r\n; c\r\n[A]\r\n", DeleteSection(""), Change::Changed, "; c\r\n[A]\r\n"},
        {"delete key of a later duplicate section", "[S]\r\na=1\r\n[s]\r\nb=2\r\n", DeleteKey("S", "b"), Change::Changed,
         "[S]\r\na=1\r\n[s]\r\n"},
        {"delete comment key", "[S]\r\n;k=v\r\nx=1\r\n", DeleteKey("S", ";k"), Change::Changed, "[S]\r\nx=1\r\n"},
        // 19: values are written as given after their leading blanks
        {"padded value", "[S]\r\n", Set("S", "x", "  padded  "), Change::Changed, "[S]\r\nx=padded  \r\n"},
        {"quoted value", "[S]\r\n", Set("S", "y", "\"  padded  \""), Change::Changed, "[S]\r\ny=\"  padded  \"\r\n"},
        {"empty value", "[S]\r\n", Set("S", "d", ""), Change::Changed, "[S]\r\nd=\r\n"},
        {"trimmed names", "[S]\r\n", Set("  spaced sec  ", "  spacedkey  ", "v"), Change::Changed, "[S]\r\n[spaced sec]\r\nspacedkey=v\r\n"},
        {"value with ';' and tab", "[S]\r\n", Set("S", "f", "semi ; tab\tend\t"), Change::Changed, "[S]\r\nf=semi ; tab\tend\t\r\n"},
        // 20: replace a section in place; Windows writes "n2 =v2 "
        {"replace section", c20, Replace("sec", {"n1=v1", " n2 = v2 ", "n3", ";c=d"}), Change::Changed,
         "; file comment\r\n[First]\r\na=1\r\n[Sec]\r\nn1=v1\r\nn2=v2 \r\n;c=d\r\n[Last]\r\nz=9\r\n; trailing comment\r\n"},
        {"replace missing section", c20, Replace("NewS", {"a=b"}), Change::Changed, c20 + "[NewS]\r\na=b\r\n"},
        {"empty list leaves the header", "[A]\r\n[Sec]\r\nx=1\r\ny=2\r\n[Last]\r\n", Replace("Sec", {}), Change::Changed,
         "[A]\r\n[Sec]\r\n[Last]\r\n"},
        {"empty list on a missing section", "[A]\r\n", Replace("Sec", {}), Change::Unchanged, "[A]\r\n"},
        {"same section", "[S]\r\na=1\r\nb=2\r\n", Replace("S", {"a=1", "b=2"}), Change::Unchanged, "[S]\r\na=1\r\nb=2\r\n"},
        {"replace keeps duplicates and empties later sections", "[S]\r\na=1\r\n[T]\r\nt=1\r\n[s]\r\nb=2\r\n",
         Replace("S", {"c=3", "c=4"}), Change::Changed, "[S]\r\nc=3\r\nc=4\r\n[T]\r\nt=1\r\n[s]\r\n"},
        {"replace keeps the trailing comments", "[S]\r\na=1\r\n; next\r\n\r\n[T]\r\n", Replace("S", {"b=2"}), Change::Changed,
         "[S]\r\nb=2\r\n; next\r\n\r\n[T]\r\n"},
        // 21: comments and blank lines everywhere survive; the last line keeps its missing line end
        {"comments survive", c21, Set("A", "k", "2"), Change::Changed,
         "; top comment\r\n\r\n[A]\r\n; about k\r\nk=2\r\n\r\n; between A and B\r\n[B]\r\nb=2\r\n; last line comment"},
        {"comments survive a delete", c21, DeleteKey("B", "b"), Change::Changed,
         "; top comment\r\n\r\n[A]\r\n; about k\r\nk = 1\r\n\r\n; between A and B\r\n[B]\r\n; last line comment"},
        // 22: spelling of existing and new names
        {"spelling", "[MySection]\r\nMyKey=1\r\n", Set("MYSECTION", "MYKEY", "2"), Change::Changed, "[MySection]\r\nMyKey=2\r\n"},
        {"replace section spelling", "[MySection]\r\nMyKey=2\r\notherKEY=3\r\n[NEWSEC]\r\nNewKey=4\r\n", Replace("MYSECTION", {"X=1"}),
         Change::Changed, "[MySection]\r\nX=1\r\n[NEWSEC]\r\nNewKey=4\r\n"},
        // 14: line ends of untouched lines stay, a replaced line keeps its own
        {"LF file", "[A]\nk=v\nk2=v2\n[B]\nx=y", Set("A", "k", "new"), Change::Changed, "[A]\nk=new\nk2=v2\n[B]\nx=y"},
        {"CR file", "[A]\rk=v\rk2=v2\r[B]\rx=y", Set("B", "x", "new"), Change::Changed, "[A]\rk=v\rk2=v2\r[B]\rx=new"},
        {"no final newline", "[S]\r\nk=v", Set("S", "k2", "v2"), Change::Changed, "[S]\r\nk=v\r\nk2=v2\r\n"},
        {"new section after a last line without newline", "[S]\nk=v", Set("T", "a", "b"), Change::Changed, "[S]\nk=v\r\n[T]\r\na=b\r\n"},
        {"blank LF line after a bare CR stays a line", "[S]\rk=1\rx=2\n\n", DeleteKey("S", "x"), Change::Changed, "[S]\rk=1\r\r\n"},
        // 08: the nameless part; "[]" is kept (Windows drops the line, moving e=1 into [A])
        {"nameless part", "top=1\r\ntop2 = two\r\n[A]\r\nk=v\r\n[]\r\ne=1\r\n", Set("", "new", "3"), Change::Changed,
         "top=1\r\ntop2 = two\r\nnew=3\r\n[A]\r\nk=v\r\n[]\r\ne=1\r\n"},
        {"nameless part of a file starting with a header", "[A]\r\nk=v\r\n", Set("", "new", "3"), Change::Changed,
         "new=3\r\n[A]\r\nk=v\r\n"},
        // lines we do not understand stay where they are
        {"junk survives", "[S]\r\n\r\njunk line\r\n[Unclosed\r\nk=1\r\n\r\n[T]\r\n", Set("S", "k", "2"), Change::Changed,
         "[S]\r\n\r\njunk line\r\n[Unclosed\r\nk=2\r\n\r\n[T]\r\n"},
        // 23: a BOM file stays UTF-8 (new text converted from Windows-1252), untouched bytes stay
        {"BOM file", "\xef\xbb\xbf[A]\r\nk=caf\xc3\xa9\r\nj=\xe6\x97\xa5\xe2\x82\xac\r\n", Set("A", "k2", "v\xe9"), Change::Changed,
         "\xef\xbb\xbf[A]\r\nk=caf\xc3\xa9\r\nj=\xe6\x97\xa5\xe2\x82\xac\r\nk2=v\xc3\xa9\r\n"},
        {"BOM file, replaced value", "\xef\xbb\xbf[\xc3\xa9]\r\n\xc3\xa9t\xc3\xa9=1\r\n", Set("\xe9", "\xe9T\xe9", "\x80"),
         Change::Changed, "\xef\xbb\xbf[\xc3\xa9]\r\n\xc3\xa9t\xc3\xa9=\xe2\x82\xac\r\n"},
        {"BOM only", "\xef\xbb\xbf", Set("A", "k", "v"), Change::Changed, "\xef\xbb\xbf[A]\r\nk=v\r\n"},
        {"no BOM: bytes as they are", "[A]\r\nk=caf\xc3\xa9\r\n", Set("A", "k2", "v\xe9"), Change::Changed,
         "[A]\r\nk=caf\xc3\xa9\r\nk2=v\xe9\r\n"},
        {"UTF-16", std::string("\xff\xfe[\x00" "A\x00]\x00\r\x00\n\x00k\x00=\x00v\x00\r\x00\n\x00", 22), Set("A", "k2", "v2\xe9"),
         Change::Changed, std::string("\xff\xfe[\0A\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0k\0" "2\0=\0v\0" "2\0\xe9\0\r\0\n\0", 38)},
    };
    // Each edit is checked for its Change, its exact bytes, and whether the written file
    // serializes unchanged after a fresh parse.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument document = IniDocument::Parse(c.before);
        EXPECT_EQ(c.edit(document), c.change);
        EXPECT_EQ(document.Serialize(), c.after);
        // What we wrote reads back as the same document.
        EXPECT_EQ(IniDocument::Parse(document.Serialize()).Serialize(), c.after);
    }
}

// After the replacement, "n3" (no '=') is not written at all. ";c=d" is written but is not listed,
// being a comment. "n2=v2 " keeps its trailing blank in the file, but it reads back as "v2".
TEST(IniDocumentTest, ReplacedSectionReadsAsWindowsWrites)
{
    IniDocument document = IniDocument::Parse("[Sec]\r\n; comment in sec\r\nold1 = x\r\n\r\nold2=\"q\"\r\n");
    ASSERT_EQ(document.ReplaceSection("sec", Strings{"n1=v1", " n2 = v2 ", "n3", ";c=d"}), Change::Changed);
    EXPECT_EQ(document.SectionEntries("SEC"), (Strings{"n1=v1", "n2=v2"}));
    EXPECT_EQ(document.FindValue("Sec", "n2"), "v2");
}

TEST(IniDocumentTest, RefusesTextThatWouldBreakTheFile)
{
    // Contains an unclosed "[Open" line, so an edit could turn a line into a header by accident.
    const std::string file = "[S]\r\nk=1\r\n[Open\r\n";
    // A CR, LF or NUL in any name, value or entry would split a line. An '=' in a key would move
    // the split. A key and value that together start with '[' and end with ']' would read back as
    // a header.
    const std::vector<std::pair<std::string, Edit>> refused = {
        {"LF in value", Set("S", "e", "a\r\nb")},
        {"CR in value", Set("S", "k", "a\rb")},
        {"LF in key", Set("S", "a\nb", "v")},
        {"CR in section", Set("S\r", "k", "v")},
        {"NUL in value", Set("S", "k", std::string("a\0b", 3))},
        {"'=' in key", Set("S", "a=b", "v")},
        {"key that makes a header", Set("S", "[x", "y]")},
        {"replaced value that makes a header", Set("Open", "[Open", "x]")},
        {"LF in a section entry", Replace("S", {"a=1", "b=x\ny"})},
        {"LF in a section name", Replace("T\n", {"a=1"})},
    };
    for (const auto& [name, edit] : refused) {
        SCOPED_TRACE(name);
        IniDocument document = IniDocument::Parse(file);
        // A refused edit leaves the document untouched; its bytes match the original file.
        EXPECT_EQ(edit(document), Change::Refused);
        EXPECT_EQ(document.Serialize(), file);
    }
}

// The loader drops an empty name that follows another: after a write the document must list
// what its file will list when read again.
TEST(IniDocumentTest, EmptyNamesAfterWritesReadAsTheFileWill)
{
    // Each tuple holds a label, the file, an edit and the entries S should list afterwards.
    const std::vector<std::tuple<std::string, std::string, Edit, Strings>> cases = {
        {"first of two deleted", "[S]\r\n=a\r\n=b\r\nk=1\r\n", DeleteKey("S", ""), Strings{"=b", "k=1"}},
        {"key between them deleted", "[S]\r\n=a\r\nk=1\r\n=b\r\n", DeleteKey("S", "k"), Strings{"=a"}},
        {"written together", "[S]\r\nx=1\r\n", Replace("S", {"=a", "=b", "k=1", "=c"}), Strings{"=a", "k=1", "=c"}},
    };
    for (const auto& [name, file, edit, entries] : cases) {
        SCOPED_TRACE(name);
        IniDocument document = IniDocument::Parse(file);
        ASSERT_EQ(edit(document), Change::Changed);
        EXPECT_EQ(document.SectionEntries("S"), entries);
        // The in-memory listing and the listing after a reparse of the written file have to agree.
        EXPECT_EQ(IniDocument::Parse(document.Serialize()).SectionEntries("S"), entries);
    }
}

// A file read as ANSI whose first line comes to start with a byte-order mark would be read
// as UTF-8 or UTF-16 next time, every name and value with it.
TEST(IniDocumentTest, RefusesWritesThatWouldChangeTheEncoding)
{
    // Begins with the two bytes of a UTF-16 mark but has an odd length of 19, and parses as ANSI.
    // Every edit on it below is refused.
    const std::string oddUtf16 = std::string("\xfe\xff\0[\0A\0]\0\n\0\r\nk\0\xdc\0\0\n", 19);
    const std::vector<std::tuple<std::string, std::string, Edit>> refused = {
        {"UTF-16 mark on an odd length, new key", oddUtf16, Set("", "", "")},
        {"UTF-16 mark on an odd length, named section", oddUtf16, Set("A", "k", "v")},
        {"UTF-16 mark on an odd length, delete", oddUtf16, DeleteSection("")},
        {"new first key spelled like a UTF-8 mark", "[A]\r\nk=v\r\n", Set("", "\xef\xbb\xbfk", "v")},
        {"new first key spelled like a UTF-16 mark", "", Set("", "\xff\xfek", "v1")},
        {"deleted key uncovers a mark", "a=1\r\n\xef\xbb\xbf" "b=2\r\n[A]\r\n", DeleteKey("", "a")},
        {"replaced value drops the blanks before a mark", " \xef\xbb\xbfk=1\r\n", Set("", "\xef\xbb\xbfk", "2")},
        {"replaced part starts with a mark", "a=1\r\n[A]\r\n", Replace("", {"\xfe\xffx=1"})},
    };
    for (const auto& [name, file, edit] : refused) {
        SCOPED_TRACE(name);
        IniDocument document = IniDocument::Parse(file);
        // Each file starts out as ANSI, so the refusals are about an ANSI file gaining a mark in
        // its first line.
        ASSERT_EQ(document.GetEncoding(), IniDocument::Encoding::Ansi);
        EXPECT_EQ(edit(document), Change::Refused);
        EXPECT_EQ(document.Serialize(), file);
    }
    // A mark after the first line is only text.
    IniDocument document = IniDocument::Parse("a=1\r\n");
    EXPECT_EQ(document.SetValue("", "\xef\xbb\xbfk", "v"), Change::Changed);
    EXPECT_EQ(document.Serialize(), "a=1\r\n\xef\xbb\xbfk=v\r\n");
}

// Fifty keys are appended one by one, then one is deleted and another replaced, to check that
// lookups and counts stay right as a section grows.
TEST(IniDocumentTest, ManyNewKeysStayInOrder)
{
    // A default-constructed document is empty; the first SetValue creates section S.
    IniDocument document;
    for (int n = 1; n <= 50; ++n)
        ASSERT_EQ(document.SetValue("S", "Key" + std::to_string(n), std::to_string(n)), Change::Changed);
    ASSERT_EQ(document.DeleteKey("S", "Key25"), Change::Changed);
    // Key26 already exists, so its line is replaced in place rather than appended.
    ASSERT_EQ(document.SetValue("S", "Key26", "x"), Change::Changed);
    EXPECT_EQ(document.FindValue("s", "key26"), "x");
    EXPECT_EQ(document.FindValue("s", "key50"), "50");
    EXPECT_EQ(document.FindValue("s", "key25"), std::nullopt);
    // 50 keys written minus the deleted Key25 leaves 49.
    EXPECT_EQ(document.KeyNames("S").size(), 49u);
}

} // namespace
} // namespace pld
