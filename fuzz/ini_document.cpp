// Any bytes as a profile file. Unchanged, it must serialize back byte for byte. Then the
// document is changed by a few writes, picked by the input's last bytes among the names the
// file holds and new ones cut from its bytes; after each, what the document reads must be
// what its serialized bytes read once parsed again, and a write that reports no change (or a
// refusal) must leave the bytes as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IniDocument.h"

namespace {

using pld::IniDocument;
using Change = IniDocument::Change;

// The blanks names and values lose when read.
bool IsBlank(char c) { return (c >= 0x09 && c <= 0x0d) || c == 0x1a || c == ' '; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Everything the reads give, in one list: the section names, and for the nameless section and
// each named one its entries, its key names and the value of each key.
std::vector<std::string> ReadAll(const IniDocument& document)
{
    std::vector<std::string> sections = document.SectionNames();
    std::vector<std::string> seen = sections;
    seen.emplace_back("--");
    sections.insert(sections.begin(), std::string());
    for (const std::string& section : sections) {
        seen.push_back("[" + section + "]" + (document.HasSection(section) ? "" : "missing"));
        for (std::string& entry : document.SectionEntries(section))
            seen.push_back(std::move(entry));
        for (const std::string& key : document.KeyNames(section)) {
            seen.push_back(key);
            seen.push_back(document.FindValue(section, key).value_or("<none>"));
        }
    }
    return seen;
}

// Picks among choices with the input's bytes, from its end backwards.
class Picker {
public:
    explicit Picker(std::string_view bytes) : m_bytes(bytes), m_at(bytes.size()) {}

    bool Empty() const { return m_at == 0; }
    unsigned Next()
    {
        if (m_at == 0)
            return 0;
        return static_cast<unsigned char>(m_bytes[--m_at]);
    }
    const std::string& Among(const std::vector<std::string>& choices) { return choices[Next() % choices.size()]; }
    // A piece of the input: new names and values, which may hold anything at all.
    std::string Piece()
    {
        const std::size_t length = Next() % 12;
        const std::size_t from = m_bytes.empty() ? 0 : (Next() * 131 + Next()) % m_bytes.size();
        return std::string(m_bytes.substr(from, length));
    }

private:
    std::string_view m_bytes;
    std::size_t m_at;
};

void CheckReadsBack(const IniDocument& document)
{
    const std::string bytes = document.Serialize();
    const IniDocument reparsed = IniDocument::Parse(bytes);
    if (reparsed.Serialize() != bytes || ReadAll(reparsed) != ReadAll(document))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IniDocument document = IniDocument::Parse(bytes);
    if (document.Serialize() != bytes)
        std::abort();
    CheckReadsBack(document);

    Picker pick(bytes);
    for (int write = 0; write < 6 && !pick.Empty(); ++write) {
        std::vector<std::string> sections = document.SectionNames();
        sections.push_back(pick.Piece());
        sections.emplace_back();
        const std::string section = pick.Among(sections);
        std::vector<std::string> keys = document.KeyNames(section);
        keys.push_back(pick.Piece());
        const std::string key = pick.Among(keys);
        const std::string before = document.Serialize();

        Change change = Change::Unchanged;
        switch (pick.Next() % 5) {
        case 0: {
            const std::string value = pick.Piece();
            change = document.SetValue(section, key, value);
            if (change != Change::Refused && document.FindValue(section, key) != std::string(Trim(value)))
                std::abort();
            break;
        }
        case 1: change = document.DeleteKey(section, key); break;
        case 2: change = document.DeleteSection(section); break;
        case 3: {
            // The entries of another section, and one made up.
            std::vector<std::string> entries = document.SectionEntries(pick.Among(sections));
            entries.push_back(key + "=" + pick.Piece());
            change = document.ReplaceSection(section, entries);
            break;
        }
        default: change = document.ReplaceSection(section, {}); break;
        }
        if (change != Change::Changed && document.Serialize() != before)
            std::abort();
        CheckReadsBack(document);
    }
    return 0;
}
