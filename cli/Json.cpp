/*
 * Builds JSON text. JsonString quotes a byte string, reads it as Windows-1252 and writes it out as
 * UTF-8 with escapes. JsonArray joins elements that are already encoded. JsonObject::Name writes
 * the separator, the quoted member name and the colon, then returns the buffer so the caller can
 * append the value.
 */
#include "Json.h"

#include "platform/Utf8.h"
#include "platform/Windows1252.h"

namespace pld {

std::string JsonString(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string json = "\"";
    for (const char c : text) {
        // The byte is looked up in the code page; the switch tests the char itself.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\b': json += "\\b"; break;
        case '\f': json += "\\f"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default: {
            // DEL and the C1 controls of the code page's unassigned bytes are escaped too, so
            // that the JSON is safe to show on a terminal.
            const char16_t character = Windows1252ToUnicode(byte);
            if (character < 0x20 || (character >= 0x7F && character <= 0x9F)) {
                json += "\\u00";
                json += kHex[character >> 4];
                json += kHex[character & 0xF];
            } else {
                AppendUtf8(json, character);
            }
        }
        }
    }
    json += '"';
    return json;
}

// Elements are inserted unchanged, so each must already be JSON; an empty vector gives "[]".
std::string JsonArray(const std::vector<std::string>& elements)
{
    std::string json = "[";
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i > 0)
            json += ", ";
        json += elements[i];
    }
    json += ']';
    return json;
}

// m_bFirst is true until the first name, so only the later names are preceded by ", ".
std::string& JsonObject::Name(std::string_view name)
{
    if (!m_bFirst)
        m_out += ", ";
    m_bFirst = false;
    m_out += JsonString(name);
    m_out += ": ";
    return m_out;
}

} // namespace pld
