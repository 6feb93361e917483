#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pld {

// One private-profile (INI) file in memory: bytes in, bytes out, no file system. It parses
// as Windows' profile functions do (Wine's loader is the reference, see
// shared/ini-semantics.md) and keeps every line of the file with its exact bytes and line
// end, so that serializing an unchanged document gives the file back byte for byte.
//
// The model, as Windows sees a file:
// - Lines end at CR LF, LF or CR. Blanks are space, tab, VT, FF, CR, LF and ^Z.
// - A trimmed line starting with '[' and holding a ']' is a header; the name is what lies
//   between the '[' and the last ']', trimmed. Anything after that ']' is ignored.
// - Lines before the first header form the nameless section "" (always present, never
//   listed). A later "[]" header is a second nameless section: kept, but unreachable.
// - Every other non-blank line is an entry: name = trimmed text before the first '=',
//   value = trimmed text after it; a line without '=' is an entry without value (invisible
//   to key reads, listed by the section read). Lines beginning with ';' are entries too:
//   hidden from enumeration, yet a key read finds them (";k=v" is key ";k").
// - An entry with an empty name directly after another one in the same section is
//   dropped by the loader ("=a" then "=b": the second is invisible); we keep its line.
// - Names match ASCII-case-insensitively; the first of duplicate sections and, within it,
//   the first of duplicate keys wins.
// - Text is Windows-1252. A file starting with a UTF-8 byte-order mark is UTF-8: names
//   and values are converted to Windows-1252 when read ('?' where no byte exists) and
//   written lines are converted back; a UTF-16 file with its mark is read and written in
//   UTF-16. Untouched lines keep their bytes in every case.
//
// What a change re-renders (everything else keeps its bytes and line ends):
// - a replaced value: that line only, as "name=value" with the name spelled as in the
//   file and the line's own line end; the value loses leading blanks, trailing ones are
//   written (as Windows does);
// - a new key: one line "key=value" CR LF (names trimmed, spelled as the caller gives
//   them) after the last non-blank line of the first
//   section of that name (after its trailing comments, before its trailing blank lines);
// - a new section: "[name]" CR LF and its lines at the end of the file, without a blank
//   line before it; a last line without line end gets CR LF first;
// - a deleted key: its line goes (like Windows, when the first section of that name lacks
//   the key, later sections of the same name are searched);
// - a deleted section: its header and body go, except the blank and comment lines at the
//   end of its body (they usually introduce what follows), which stay where they are;
// - a replaced section: its body (up to those trailing blank and comment lines) is
//   replaced by the new entries; the header keeps its spelling. Later duplicate sections
//   of the same name lose their bodies too (Windows empties every one of them).
// Windows rewrites the whole file instead (blank lines dropped, blanks around '=' removed,
// CR LF everywhere, "[]" lines dropped). Writes refuse names and values holding CR, LF or
// NUL, and names that would read back as something else ('=' in a key, a key that makes
// the line a header), and writes after which a file read as ANSI would start with a
// byte-order mark (one that starts so already is one whose UTF-16 mark went unheeded
// for its odd length: it is never written); a refused write changes nothing.
class IniDocument {
public:
    enum class Encoding : std::uint8_t { Ansi, Utf8, Utf16Le, Utf16Be };
    enum class Change : std::uint8_t { Unchanged, Changed, Refused };

    IniDocument();
    static IniDocument Parse(std::string_view bytes);
    std::string Serialize() const;
    Encoding GetEncoding() const { return m_encoding; }

    // --- Reads. Names are trimmed and matched as Windows does; results are Windows-1252.
    // The raw (trimmed, still quoted) value of a key; nothing when the key is missing or
    // its line has no '='.
    std::optional<std::string> FindValue(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;
    // Names of the keys with a value, comments left out, in file order (duplicates too).
    std::vector<std::string> KeyNames(std::string_view section) const;
    // "name=value" (or the bare text of a line without '=') for each entry but comments.
    std::vector<std::string> SectionEntries(std::string_view section) const;
    // Names of all named sections in file order, duplicates included.
    std::vector<std::string> SectionNames() const;

    // --- Writes (WritePrivateProfileString / WritePrivateProfileSection).
    Change SetValue(std::string_view section, std::string_view key, std::string_view value);
    Change DeleteKey(std::string_view section, std::string_view key);
    Change DeleteSection(std::string_view section);
    // Entries "name=value"; entries without '=' are dropped. A missing section is created
    // only when at least one entry is written.
    Change ReplaceSection(std::string_view section, std::span<const std::string> entries);

private:
    enum class LineEnd : std::uint8_t { None, Cr, Lf, CrLf };
    enum class LineKind : std::uint8_t { Blank, Header, Entry, Hidden };

    struct Line {
        // The bytes without line end, in the file's encoding (UTF-8 for a UTF-16 file):
        // those of a line read from the file stay in the document's text, shared by all
        // copies of the document; a line we wrote owns them.
        const char* shared = nullptr;
        std::uint32_t sharedSize = 0;
        std::string own;
        LineEnd end = LineEnd::CrLf;
        LineKind kind = LineKind::Blank;
        bool hasValue = false;
        std::uint32_t nameBegin = 0, nameSize = 0, valueBegin = 0, valueSize = 0;

        std::string_view Raw() const { return shared ? std::string_view(shared, sharedSize) : std::string_view(own); }
        std::string_view Name() const { return Raw().substr(nameBegin, nameSize); }
        std::string_view Value() const { return Raw().substr(valueBegin, valueSize); }
        bool IsComment() const { return kind == LineKind::Entry && nameSize > 0 && Raw()[nameBegin] == ';'; }
    };

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept;
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    using NameIndex = std::unordered_map<std::string, std::uint32_t, NameHash, NameEqual>;

    struct Section {
        bool hasHeader = false;
        std::vector<Line> lines; // the header line first when there is one
        // Open addressing over the entries: 0 is free, n is lines[n-1], the first entry
        // of its name. Names are read from the lines, so the table holds no copies.
        std::vector<std::uint32_t> keySlots;
        std::size_t keyCount = 0;
    };

    // A line of the file (bytes in m_text) or one we write (bytes owned).
    static Line FileLine(std::string_view shared, LineEnd end);
    static Line OwnLine(std::string own, LineEnd end);
    static void Classify(Line& line);
    std::string Decode(std::string_view text) const;
    std::string Encode(std::string_view text) const;
    std::string SectionName(const Section& section) const;
    std::string_view KeyName(const Line& line, std::string& scratch) const;
    std::optional<std::size_t> FindKeyIndex(const Section& section, std::string_view key) const;
    void AddKey(Section& section, std::size_t index) const;
    // Also hides the empty names the loader drops: call it whenever lines come or go.
    void IndexKeys(Section& section) const;
    void IndexSections();
    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;
    static std::size_t InsertionPoint(const Section& section);
    static std::size_t TrailerStart(const Section& section);
    std::optional<Line> RenderEntry(std::string_view key, std::string_view value) const;
    Section& AppendSection(std::string_view name);
    bool StartsLikeMark() const;
    // Runs a write; refuses it, changing nothing, when the file would read back in another
    // encoding.
    template <typename Write>
    Change KeepEncoding(std::string_view section, Write write);

    Encoding m_encoding = Encoding::Ansi;
    std::shared_ptr<const std::string> m_text; // the file's text, which read lines point into
    std::vector<Section> m_sections; // m_sections[0]: the lines before the first header
    NameIndex m_sectionIndex;        // name -> index of the first section of that name
};

} // namespace pld
