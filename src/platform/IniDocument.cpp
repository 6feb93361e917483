/*
 * Parses, edits and writes one INI text in memory. Parse chooses the encoding from a leading
 * byte-order mark and keeps the whole text (UTF-8 for a UTF-16 file) in one shared string. It
 * splits that string into lines that point into it and starts a new Section at each header;
 * Classify records where each line's name and value lie. Lookups use a name-to-section map and, in
 * each section, an open-addressing table of entry lines. Writes run inside KeepEncoding, build
 * owned lines with RenderEntry or OwnLine, splice them into sections and must then re-run
 * IndexKeys (and IndexSections when sections go); Serialize joins the raw bytes and line ends and
 * re-encodes them.
 */
#include "platform/IniDocument.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/Utf8.h"
#include "platform/Windows1252.h"

namespace pld {

namespace {

// The blanks of the profile loader: tab, LF, VT, FF, CR, ^Z (DOS end of file) and space.
constexpr bool IsBlank(char c)
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x1a || c == ' ';
}

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view TrimRight(std::string_view text)
{
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }

// Only ASCII A to Z fold; bytes above 0x7F stay as they are, so Windows-1252 capitals outside
// ASCII match only themselves.
constexpr char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b)
{
    // Sizes are checked first because folding keeps the length; the plain comparison spares the
    // folding loop when the spellings are identical.
    return a.size() == b.size()
        && (a == b || std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); }));
}

// Eight bytes of a name with ASCII capitals made small, all at once: bit 7 of each byte
// tells "is an ASCII capital" and is shifted down onto the 0x20 bit.
constexpr std::uint64_t FoldWord(std::uint64_t word)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t low = word & (0x7F * kOnes);
    const std::uint64_t aboveZ = low + (0x7F - 'Z') * kOnes; // bit 7 set where byte > 'Z'
    const std::uint64_t fromA = low + (0x80 - 'A') * kOnes;  // bit 7 set where byte >= 'A'
    // Example for 'G' (0x47): aboveZ is 0x6C (bit 7 clear), fromA is 0x86 (bit 7 set), so the XOR
    // sets bit 7 and 0x80 >> 2 adds 0x20, giving 0x67 'g'. Bytes with bit 7 set are masked out by
    // ~word, and no byte carries into the next because low is at most 0x7F.
    const std::uint64_t capitals = ~word & (fromA ^ aboveZ) & (0x80 * kOnes);
    return word | (capitals >> 2);
}

// Text a written name or value may not hold: it would end the line (or the C string).
bool Writable(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

// Reads two bytes per code unit; an odd last byte is ignored.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    const std::size_t count = bytes.size() / 2;
    for (std::size_t i = 0; i < count; ++i) {
        char32_t cp = unit(i);
        // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < count && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(++i) - 0xDC00);
        AppendUtf8(out, cp);
    }
    return out;
}

// Output always begins with the mark U+FEFF in the chosen byte order, so the written file is
// detected as UTF-16 again.
std::string Utf8ToUtf16(std::string_view text, bool bigEndian)
{
    std::string out;
    out.reserve(text.size() * 2 + 2);
    const auto put = [&](char32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    put(0xFEFF);
    for (std::size_t pos = 0; pos < text.size();) {
        // Bytes that are not valid UTF-8 are written as U+FFFD.
        const char32_t cp = NextUtf8(text, pos).value_or(0xFFFD);
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

} // namespace

std::size_t IniDocument::NameHash::operator()(std::string_view name) const noexcept
{
    // The length goes into the seed, so names that differ only by trailing zero bytes in the last
    // word still hash apart.
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ name.size();
    const auto mix = [&hash](std::uint64_t word) {
        hash = (hash ^ FoldWord(word)) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 29;
    };
    std::size_t pos = 0;
    for (; pos + 8 <= name.size(); pos += 8) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + pos, 8);
        mix(word);
    }
    // The last 1 to 7 bytes are packed lowest byte first into a zero-filled word, so FoldWord sees
    // them like a full word.
    if (pos < name.size()) {
        std::uint64_t word = 0;
        for (std::size_t i = pos; i < name.size(); ++i)
            word |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * (i - pos));
        mix(word);
    }
    // The upper half is folded into the lower so a 32-bit size_t still gets all the mixed bits.
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

bool IniDocument::NameEqual::operator()(std::string_view a, std::string_view b) const noexcept
{
    return SameName(a, b);
}

IniDocument::IniDocument()
{
    // The nameless section is always m_sections[0], and indexing it at once makes "" findable even
    // in an empty document.
    m_sections.emplace_back();
    IndexSections();
}

IniDocument::Line IniDocument::FileLine(std::string_view shared, LineEnd end)
{
    Line line;
    // The line points into the caller's bytes; Parse passes views of m_text, which the document
    // keeps alive for as long as any copy holds such lines.
    line.shared = shared.data();
    line.sharedSize = static_cast<std::uint32_t>(shared.size());
    line.end = end;
    Classify(line);
    return line;
}

IniDocument::Line IniDocument::OwnLine(std::string own, LineEnd end)
{
    Line line;
    line.own = std::move(own);
    line.end = end;
    Classify(line);
    return line;
}

void IniDocument::Classify(Line& line)
{
    // Offsets, not views, are stored, so a line that owns its bytes stays correct after the Line
    // and its string are moved.
    const std::string_view text = line.Raw();
    const std::string_view trimmed = Trim(text);
    // An all-blank line keeps kind Blank and zero offsets.
    if (trimmed.empty())
        return;
    const auto offset = [&](std::string_view part) { return static_cast<std::uint32_t>(part.data() - text.data()); };
    const auto size = [](std::string_view part) { return static_cast<std::uint32_t>(part.size()); };
    // Example: "  [ Foo ] x" trims to "[ Foo ] x"; the last ']' is at 7, the text between is " Foo
    // ", and the name is "Foo". A '[' with no ']' falls through and becomes an entry named like
    // "[abc".
    if (trimmed.front() == '[') {
        const auto close = trimmed.rfind(']');
        if (close != std::string_view::npos) {
            const std::string_view name = Trim(trimmed.substr(1, close - 1));
            line.kind = LineKind::Header;
            line.nameBegin = offset(name);
            line.nameSize = size(name);
            return;
        }
    }
    line.kind = LineKind::Entry;
    const auto equals = trimmed.find('=');
    // Example: " a b = c " trims to "a b = c"; the name is "a b" and the value "c", with its
    // leading blank dropped by TrimLeft and its trailing one already gone.
    const std::string_view name = equals == std::string_view::npos ? trimmed : TrimRight(trimmed.substr(0, equals));
    line.nameBegin = offset(name);
    line.nameSize = size(name);
    if (equals != std::string_view::npos) {
        const std::string_view value = TrimLeft(trimmed.substr(equals + 1));
        line.hasValue = true;
        line.valueBegin = offset(value);
        line.valueSize = size(value);
    }
}

IniDocument IniDocument::Parse(std::string_view bytes)
{
    IniDocument document;
    // A UTF-8 mark is removed and remembered; Serialize writes it back.
    if (bytes.starts_with(kUtf8Bom)) {
        document.m_encoding = Encoding::Utf8;
        document.m_text = std::make_shared<const std::string>(bytes.substr(kUtf8Bom.size()));
    } else if (bytes.size() % 2 == 0 && (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))) {
        const bool bigEndian = bytes[0] == '\xFE';
        document.m_encoding = bigEndian ? Encoding::Utf16Be : Encoding::Utf16Le;
        document.m_text = std::make_shared<const std::string>(Utf16ToUtf8(bytes.substr(2), bigEndian));
    } else {
        document.m_text = std::make_shared<const std::string>(bytes);
    }
    // From here on every view points into m_text, which the lines must reference rather than the
    // caller's buffer.
    bytes = *document.m_text;

    Section* section = &document.m_sections.front();
    // A line ends at the first LF or CR: memchr finds the next LF, kept while lines end at
    // CRs before it, and the CR is looked for only up to that LF.
    const auto nextLf = [&](std::size_t from) {
        const void* lf = from < bytes.size() ? std::memchr(bytes.data() + from, '\n', bytes.size() - from) : nullptr;
        return lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) : bytes.size();
    };
    // lfAt is searched again only once pos has passed it, so a run of CR-ended lines does not scan
    // the same stretch for LF each time.
    std::size_t pos = 0, lfAt = nextLf(0);
    while (pos < bytes.size()) {
        if (lfAt < pos)
            lfAt = nextLf(pos);
        // The CR search stops at the next LF, so a CR after it is left for a later line.
        const char* cr = static_cast<const char*>(std::memchr(bytes.data() + pos, '\r', lfAt - pos));
        const std::size_t stop = cr ? static_cast<std::size_t>(cr - bytes.data()) : lfAt;
        const std::string_view content = bytes.substr(pos, stop - pos);
        LineEnd end = LineEnd::None;
        pos = stop;
        if (pos < bytes.size()) {
            // CR followed by LF is one line end; a lone CR ends a line by itself, so "a\r\rb"
            // gives "a", "" and "b". A last line with no line end gets None.
            if (bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') {
                end = LineEnd::CrLf;
                pos += 2;
            } else {
                end = bytes[pos] == '\r' ? LineEnd::Cr : LineEnd::Lf;
                ++pos;
            }
        }
        Line line = FileLine(content, end);
        // A header line opens a new section and becomes its first line.
        if (line.kind == LineKind::Header) {
            section = &document.m_sections.emplace_back();
            section->hasHeader = true;
        }
        section->lines.push_back(std::move(line));
    }
    // Keys are indexed only after all lines are in place, since IndexKeys hides empty names by
    // looking at earlier lines.
    for (Section& each : document.m_sections)
        document.IndexKeys(each);
    document.IndexSections();
    return document;
}

std::string IniDocument::Serialize() const
{
    // Three bytes for a possible UTF-8 mark and two per line for the longest line end; this only
    // sizes the reservation.
    std::size_t total = 3;
    for (const Section& section : m_sections)
        for (const Line& line : section.lines)
            total += line.Raw().size() + 2;
    std::string out;
    out.reserve(total);
    if (m_encoding == Encoding::Utf8)
        out += kUtf8Bom;
    bool open = false; // the previous line has no line end
    for (const Section& section : m_sections) {
        for (const Line& line : section.lines) {
            // A line without line end followed by another (a new section after an unterminated
            // last line) gets CR LF so the two stay apart.
            if (open)
                out += "\r\n";
            // A bare CR before an empty LF line would read back as one CR LF.
            const bool mergesWithCr = line.Raw().empty() && line.end == LineEnd::Lf && !out.empty() && out.back() == '\r';
            out += line.Raw();
            switch (line.end) {
            case LineEnd::None: break;
            case LineEnd::Cr: out += '\r'; break;
            // Example: a line ending in a bare CR and then an empty LF line would write "\r\n" and
            // read back as one line; writing "\r\r\n" reads back as a CR line and an empty CR LF
            // line, so the line count stays.
            case LineEnd::Lf: out += mergesWithCr ? "\r\n" : "\n"; break;
            case LineEnd::CrLf: out += "\r\n"; break;
            }
            open = line.end == LineEnd::None;
        }
    }
    // The text was built in UTF-8; the conversion adds the UTF-16 mark in the file's byte order.
    if (m_encoding == Encoding::Utf16Le || m_encoding == Encoding::Utf16Be)
        return Utf8ToUtf16(out, m_encoding == Encoding::Utf16Be);
    return out;
}

std::string IniDocument::Decode(std::string_view text) const
{
    // ANSI text is Windows-1252 already; UTF-8 and UTF-16 documents hold UTF-8 and convert on
    // every read.
    return m_encoding == Encoding::Ansi ? std::string(text) : Utf8ToWindows1252(text);
}

std::string IniDocument::Encode(std::string_view text) const
{
    return m_encoding == Encoding::Ansi ? std::string(text) : Windows1252ToUtf8(text);
}

std::string IniDocument::SectionName(const Section& section) const
{
    // A "[]" header also yields "", the same name as the nameless section.
    return section.hasHeader ? Decode(section.lines.front().Name()) : std::string();
}

std::string_view IniDocument::KeyName(const Line& line, std::string& scratch) const
{
    if (m_encoding == Encoding::Ansi)
        return line.Name();
    // The returned view points into scratch, so it stays valid only until that string is next
    // written.
    scratch = Utf8ToWindows1252(line.Name());
    return scratch;
}

std::optional<std::size_t> IniDocument::FindKeyIndex(const Section& section, std::string_view key) const
{
    if (section.keySlots.empty())
        return std::nullopt;
    // Keys are trimmed as Windows does before hashing, so " k " finds "k".
    key = Trim(key);
    const std::size_t mask = section.keySlots.size() - 1;
    std::string scratch;
    // Linear probing in a power-of-two table; AddKey keeps it at most half full, so a free slot
    // always ends the loop.
    for (std::size_t slot = NameHash()(key) & mask; section.keySlots[slot] != 0; slot = (slot + 1) & mask) {
        const std::size_t index = section.keySlots[slot] - 1;
        if (SameName(KeyName(section.lines[index], scratch), key))
            return index;
    }
    return std::nullopt;
}

void IniDocument::AddKey(Section& section, std::size_t index) const
{
    // Example: with 8 slots and 3 keys, (3 + 1) * 2 = 8 fits and the key goes in; with 4 keys, 10
    // > 8 and the table is rebuilt larger.
    if ((section.keyCount + 1) * 2 > section.keySlots.size()) {
        IndexKeys(section); // grows the table; the new line is an entry, so it is in
        return;
    }
    // Two buffers, because the new key's name must stay valid while each probed name is converted
    // into the other.
    std::string scratch, other;
    const std::string_view name = KeyName(section.lines[index], scratch);
    const std::size_t mask = section.keySlots.size() - 1;
    std::size_t slot = NameHash()(name) & mask;
    for (; section.keySlots[slot] != 0; slot = (slot + 1) & mask)
        if (SameName(KeyName(section.lines[section.keySlots[slot] - 1], other), name))
            return; // an earlier entry of that name wins
    section.keySlots[slot] = static_cast<std::uint32_t>(index + 1);
    ++section.keyCount;
}

void IniDocument::IndexKeys(Section& section) const
{
    // Which empty names the loader drops depends on the lines before them, so it is decided
    // again whenever lines came or went.
    bool previousNameEmpty = false;
    std::size_t entries = 0;
    for (Line& line : section.lines) {
        // Blank and header lines are skipped without resetting previousNameEmpty: "=a", "", "=b"
        // still hides "=b".
        if (line.kind != LineKind::Entry && line.kind != LineKind::Hidden)
            continue;
        const bool nameEmpty = line.nameSize == 0;
        // Hidden lines stay in the section but get no slot, so no key read finds them.
        line.kind = nameEmpty && previousNameEmpty ? LineKind::Hidden : LineKind::Entry;
        previousNameEmpty = nameEmpty;
        entries += line.kind == LineKind::Entry;
    }
    // The smallest power of two, at least 8, with room for twice the entries plus two: 5 entries
    // need 12, giving 16.
    std::size_t size = 8;
    while (size < entries * 2 + 2)
        size *= 2;
    section.keySlots.assign(size, 0);
    section.keyCount = 0;
    // Entries go in in file order, so the first of duplicate names holds the slot; the sizing
    // above keeps AddKey from rebuilding here.
    for (std::size_t i = 0; i < section.lines.size(); ++i)
        if (section.lines[i].kind == LineKind::Entry)
            AddKey(section, i);
}

void IniDocument::IndexSections()
{
    m_sectionIndex.clear();
    // emplace does not overwrite, so the first section of each name keeps the slot; index 0 holds
    // "", which a later "[]" cannot take.
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        m_sectionIndex.emplace(SectionName(m_sections[i]), static_cast<std::uint32_t>(i));
}

const IniDocument::Section* IniDocument::FindSection(std::string_view name) const
{
    // The transparent hash and equality look up the trimmed view directly, case-insensitively,
    // without building a string.
    const auto it = m_sectionIndex.find(Trim(name));
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

IniDocument::Section* IniDocument::FindSection(std::string_view name)
{
    // The const lookup does the work; the cast only restores non-const access to an element of
    // this non-const object.
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

std::optional<std::string> IniDocument::FindValue(std::string_view section, std::string_view key) const
{
    const Section* found = FindSection(section);
    const std::optional<std::size_t> index = found ? FindKeyIndex(*found, key) : std::nullopt;
    // Nothing when the section or key is missing or the key's line has no '='.
    if (!index || !found->lines[*index].hasValue)
        return std::nullopt;
    return Decode(found->lines[*index].Value());
}

bool IniDocument::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    // Hidden lines, lines without '=' and lines starting with ';' are left out.
    if (const Section* found = FindSection(section))
        for (const Line& line : found->lines)
            if (line.kind == LineKind::Entry && line.hasValue && !line.IsComment())
                names.push_back(Decode(line.Name()));
    return names;
}

std::vector<std::string> IniDocument::SectionEntries(std::string_view section) const
{
    std::vector<std::string> entries;
    if (const Section* found = FindSection(section)) {
        // keyCount counts distinct names, so this is only an estimate of the list's size.
        entries.reserve(found->keyCount);
        for (const Line& line : found->lines) {
            // Unlike KeyNames, lines without '=' are listed, as their bare text.
            if (line.kind != LineKind::Entry || line.IsComment())
                continue;
            std::string entry = Decode(line.Name());
            if (line.hasValue) {
                entry += '=';
                entry += Decode(line.Value());
            }
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

std::vector<std::string> IniDocument::SectionNames() const
{
    std::vector<std::string> names;
    // The nameless section and "[]" sections are not listed.
    for (const Section& section : m_sections)
        if (section.hasHeader && section.lines.front().nameSize > 0)
            names.push_back(SectionName(section));
    return names;
}

std::size_t IniDocument::InsertionPoint(const Section& section)
{
    // Example: header, "a=1", "", "" gives 2, so a new key lands after "a=1" and before the blank
    // lines; a section of only blank lines gives 0.
    for (std::size_t i = section.lines.size(); i > 0; --i)
        if (section.lines[i - 1].kind != LineKind::Blank)
            return i;
    return 0;
}

std::size_t IniDocument::TrailerStart(const Section& section)
{
    std::size_t i = section.lines.size();
    const std::size_t first = section.hasHeader ? 1 : 0;
    // Example: header, "a=1", ";c", "" gives 2, so ";c" and the blank line count as trailer. It
    // never goes below the header.
    while (i > first && (section.lines[i - 1].kind == LineKind::Blank || section.lines[i - 1].IsComment()))
        --i;
    return i;
}

// The line "key=value" as written, or nothing when it would not read back as that key.
std::optional<IniDocument::Line> IniDocument::RenderEntry(std::string_view key, std::string_view value) const
{
    // CR, LF or NUL anywhere, even in blanks trimmed below, refuses the write.
    if (!Writable(key) || !Writable(value))
        return std::nullopt;
    key = Trim(key);
    value = TrimLeft(value);
    std::string text;
    text.reserve(key.size() + value.size() + 1);
    text.append(key).append(1, '=').append(value);
    Line line = OwnLine(Encode(text), LineEnd::CrLf);
    // The rendered line is read back as the loader would read it: key "a=b" reads as name "a" and
    // "[x]" as a header, so both are refused. The value is compared without trailing blanks, which
    // Classify drops but the line keeps.
    if (line.kind != LineKind::Entry || !line.hasValue || Decode(line.Name()) != key || Decode(line.Value()) != TrimRight(value))
        return std::nullopt;
    return line;
}

IniDocument::Section& IniDocument::AppendSection(std::string_view name)
{
    Section& section = m_sections.emplace_back();
    section.hasHeader = true;
    section.lines.push_back(OwnLine(Encode("[" + std::string(name) + "]"), LineEnd::CrLf));
    // If a section of that name already exists (such as a "[]" after the nameless one), the index
    // keeps pointing at the earlier one.
    m_sectionIndex.emplace(std::string(name), static_cast<std::uint32_t>(m_sections.size() - 1));
    return section;
}

// A text without mark read as ANSI must not come to start like one: the next read would take
// the whole file for UTF-8 or UTF-16. Only writes to the nameless section reach the first line.
bool IniDocument::StartsLikeMark() const
{
    // Documents with a UTF-8 or UTF-16 mark are re-marked on output, so only ANSI text can be
    // misread.
    if (m_encoding != Encoding::Ansi || m_sections.front().lines.empty())
        return false;
    const std::string_view first = m_sections.front().lines.front().Raw();
    return first.starts_with(kUtf8Bom) || first.starts_with("\xFF\xFE") || first.starts_with("\xFE\xFF");
}

template <typename Write>
IniDocument::Change IniDocument::KeepEncoding(std::string_view section, Write write)
{
    // A file that starts like a UTF-16 mark yet was read as ANSI (its length is odd) could
    // turn UTF-16 with any write.
    if (StartsLikeMark())
        return Change::Refused;
    // A named section's header always comes first in that section, so such writes never reach the
    // file's first line and need no snapshot.
    if (!Trim(section).empty())
        return write();
    // The copy is whole, but file lines share m_text, so only owned lines' bytes are duplicated.
    IniDocument before = *this;
    const Change change = write();
    if (!StartsLikeMark())
        return change;
    *this = std::move(before);
    return Change::Refused;
}

IniDocument::Change IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    return KeepEncoding(section, [&] {
        // The section name goes into a header only on creation, but the check refuses such names
        // on every path.
        if (!Writable(section))
            return Change::Refused;
        // The entry is rendered before any lookup, so key and value are validated even when only
        // an existing line is rewritten.
        std::optional<Line> rendered = RenderEntry(key, value);
        if (!rendered)
            return Change::Refused;
        Section* found = FindSection(section);
        if (!found) {
            Section& created = AppendSection(Trim(section));
            created.lines.push_back(std::move(*rendered));
            IndexKeys(created);
            return Change::Changed;
        }
        const std::optional<std::size_t> index = FindKeyIndex(*found, key);
        if (!index) {
            // The new line goes after the last non-blank line of the first section of that name.
            const std::size_t at = InsertionPoint(*found);
            found->lines.insert(found->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(*rendered));
            // Appended at the end, no other line moves, so one slot is added; an insertion before
            // other lines shifts their indices and needs a full rebuild.
            if (at + 1 == found->lines.size())
                AddKey(*found, at);
            else
                IndexKeys(*found);
            return Change::Changed;
        }
        Line& line = found->lines[*index];
        value = TrimLeft(value);
        if (line.hasValue && Decode(line.Value()) == value)
            return Change::Unchanged; // Windows compares the stored value and does not rewrite
        // The file's spelling of the name, then the new value.
        std::string raw(line.Name());
        // Only the value is re-encoded; the name keeps the file's bytes, spelling and blanks.
        raw += '=';
        raw += Encode(value);
        // If the rebuilt line has the same bytes, nothing changes.
        if (raw == line.Raw())
            return Change::Unchanged;
        Line replaced = OwnLine(std::move(raw), line.end);
        // The rewritten line must read back with the same name and the new value, or the write is
        // refused and the old line stays.
        if (replaced.kind != LineKind::Entry || !replaced.hasValue || replaced.Name() != line.Name()
            || Decode(replaced.Value()) != TrimRight(value))
            return Change::Refused;
        line = std::move(replaced);
        return Change::Changed;
    });
}

IniDocument::Change IniDocument::DeleteKey(std::string_view section, std::string_view key)
{
    return KeepEncoding(section, [&] {
        // Windows looks for the key in every section of that name, first to last.
        section = Trim(section);
        // Every section is scanned, not the index, so later sections of the same name are searched
        // when earlier ones lack the key; only the first match is deleted.
        for (Section& each : m_sections) {
            if (SameName(SectionName(each), section)) {
                if (const std::optional<std::size_t> index = FindKeyIndex(each, key)) {
                    each.lines.erase(each.lines.begin() + static_cast<std::ptrdiff_t>(*index));
                    // The erase shifts later lines, so the table is rebuilt and empty names
                    // re-judged.
                    IndexKeys(each);
                    return Change::Changed;
                }
            }
        }
        return Change::Unchanged;
    });
}

IniDocument::Change IniDocument::DeleteSection(std::string_view section)
{
    return KeepEncoding(section, [&] {
        Section* found = FindSection(section);
        if (!found)
            return Change::Unchanged;
        // Lines from trailer on are trailing blanks and comments, which survive the delete.
        const std::size_t trailer = TrailerStart(*found);
        if (found == &m_sections.front()) {
            // The nameless section has no header to remove; only its body goes.
            if (trailer == 0)
                return Change::Unchanged;
            found->lines.erase(found->lines.begin(), found->lines.begin() + static_cast<std::ptrdiff_t>(trailer));
            IndexKeys(*found);
            return Change::Changed;
        }
        Section& previous = *(found - 1);
        // Trailing lines of a named section move to the end of the previous section, keeping their
        // place in the file.
        std::move(found->lines.begin() + static_cast<std::ptrdiff_t>(trailer), found->lines.end(), std::back_inserter(previous.lines));
        if (trailer < found->lines.size())
            IndexKeys(previous);
        // Later sections shift down one index, so the name map is rebuilt.
        m_sections.erase(m_sections.begin() + (found - m_sections.data()));
        IndexSections();
        return Change::Changed;
    });
}

IniDocument::Change IniDocument::ReplaceSection(std::string_view section, std::span<const std::string> entries)
{
    return KeepEncoding(section, [&] {
        if (!Writable(section))
            return Change::Refused;
        std::vector<Line> body;
        body.reserve(entries.size());
        for (const std::string& entry : entries) {
            const auto equals = entry.find('=');
            if (equals == std::string::npos)
                continue; // Windows drops entries without '='
            std::optional<Line> line = RenderEntry(std::string_view(entry).substr(0, equals), std::string_view(entry).substr(equals + 1));
            // One entry that would not read back refuses the whole write before anything has
            // changed.
            if (!line)
                return Change::Refused;
            body.push_back(std::move(*line));
        }
        Section* first = FindSection(section);
        if (!first) {
            if (body.empty())
                return Change::Unchanged;
            Section& created = AppendSection(Trim(section));
            std::move(body.begin(), body.end(), std::back_inserter(created.lines));
            IndexKeys(created);
            return Change::Changed;
        }
        // Lines match only with the same bytes and line end; rendered lines end in CR LF, so a
        // body with other line ends is rewritten.
        const auto same = [](const Line& a, const Line& b) { return a.Raw() == b.Raw() && a.end == b.end; };
        bool changed = false;
        section = Trim(section);
        // Windows empties every section of that name and then fills the first one.
        for (Section& each : m_sections) {
            if (!SameName(SectionName(each), section))
                continue;
            const auto begin = each.lines.begin() + (each.hasHeader ? 1 : 0);
            const auto end = each.lines.begin() + static_cast<std::ptrdiff_t>(TrailerStart(each));
            // first is the first section of that name; only it receives the new entries, which are
            // moved in once.
            if (&each == first) {
                if (std::equal(begin, end, body.begin(), body.end(), same))
                    continue;
                const auto at = each.lines.erase(begin, end);
                each.lines.insert(at, std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
            } else if (begin != end) {
                each.lines.erase(begin, end);
            } else {
                continue;
            }
            // Each section whose lines changed gets its key table rebuilt.
            IndexKeys(each);
            changed = true;
        }
        return changed ? Change::Changed : Change::Unchanged;
    });
}

} // namespace pld
