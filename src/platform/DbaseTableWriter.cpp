/*
 * Builds a dBASE table file in memory and writes it through a FileSystem. The constructor fixes
 * the fields, AddRow and MarkLastRowDeleted collect rows, and SetVersion sets the first byte.
 * Bytes checks every field, fills a zeroed header with the counts, lengths and one descriptor per
 * field, then appends one fixed-length record per row and an end-of-file byte. WriteTo replaces
 * the target file with that result.
 */
#include "platform/DbaseTableWriter.h"

#include <algorithm>
#include <stdexcept>

#include "platform/DbaseFormat.h"
#include "platform/FileSystem.h"

namespace pld {

namespace {

// A fixed date of the last update, so that a table's bytes do not depend on the day it is
// written: 26 July 1995.
constexpr unsigned char kUpdateDate[] = {95, 7, 26};
// The language driver mark of the Windows ANSI code page.
constexpr unsigned char kAnsiLanguageDriver = 0x57;
// The largest value the two-byte header words can hold; a header or record length above it could
// not be stored.
constexpr std::size_t kMaxLength = 0xFFFF;

// Stores the low 16 bits of value little-endian, low byte first: 0x1234 becomes the bytes 0x34,
// 0x12.
void PutWord(std::string& bytes, std::size_t at, std::size_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Four bytes little-endian, made of the low word followed by the high word.
void PutDoubleWord(std::string& bytes, std::size_t at, std::size_t value)
{
    PutWord(bytes, at, value & 0xFFFF);
    PutWord(bytes, at + 2, (value >> 16) & 0xFFFF);
}

// Throws before any byte is built, so a table that cannot be stored never yields partial output.
void CheckStorable(const DbaseField& field)
{
    if (field.name.size() > dbase::kMaxNameLength || field.width < 1 ||
        static_cast<std::size_t>(field.width) > dbase::kMaxWidth)
        throw std::invalid_argument("a dBASE table cannot hold the field " + field.name);
}

// The cell as the file stores it: cut to the field's width, padded with blanks, numbers
// right-aligned.
std::string Cell(const DbaseField& field, std::string text)
{
    // With width 5: numeric "42" becomes "   42", text "ab" becomes "ab   ", and "abcdefg" becomes
    // "abcde" in either case.
    const auto width = static_cast<std::size_t>(field.width);
    const bool numeric = field.type == 'N' || field.type == 'F';
    if (numeric && text.size() < width)
        text.insert(0, width - text.size(), ' ');
    text.resize(width, ' ');
    return text;
}

} // namespace

DbaseTableWriter::DbaseTableWriter(std::vector<DbaseField> fields) : m_fields(std::move(fields)) {}

DbaseTableWriter& DbaseTableWriter::AddRow(std::map<std::string, std::string> cells)
{
    // Every named cell must match a field, so no cell is silently lost when Bytes writes only the
    // fields' own names.
    for (const auto& cell : cells) {
        if (std::none_of(m_fields.begin(), m_fields.end(), [&](const DbaseField& f) { return f.name == cell.first; }))
            throw std::invalid_argument("no field " + cell.first + " in the table");
    }
    m_rows.push_back({std::move(cells), false});
    return *this;
}

DbaseTableWriter& DbaseTableWriter::MarkLastRowDeleted()
{
    m_rows.back().deleted = true;
    return *this;
}

DbaseTableWriter& DbaseTableWriter::SetVersion(unsigned char version)
{
    m_version = version;
    return *this;
}

std::string DbaseTableWriter::Bytes() const
{
    // A fixed file header, one descriptor per field, and one byte for the header terminator.
    const std::size_t headerLength = dbase::kFileHeaderSize + m_fields.size() * dbase::kDescriptorSize + 1;
    // Starts at 1 for the deletion flag byte that leads every record; fields of width 10 and 5
    // give 16.
    std::size_t recordLength = 1;
    for (const DbaseField& field : m_fields) {
        // Checked here, in the first loop, so a bad field throws before the header string is
        // allocated.
        CheckStorable(field);
        recordLength += static_cast<std::size_t>(field.width);
    }
    if (headerLength > kMaxLength || recordLength > kMaxLength)
        throw std::invalid_argument("a dBASE table cannot hold so many fields");

    // Zero-filled, so any name shorter than its slot and any unset descriptor byte stay NUL.
    std::string bytes(headerLength, '\0');
    bytes[dbase::kVersionAt] = static_cast<char>(m_version);
    std::copy(std::begin(kUpdateDate), std::end(kUpdateDate), bytes.begin() + dbase::kUpdateDateAt);
    // Each added row counts, deleted ones included, since they are still written as records.
    PutDoubleWord(bytes, dbase::kRecordCountAt, m_rows.size());
    PutWord(bytes, dbase::kHeaderLengthAt, headerLength);
    PutWord(bytes, dbase::kRecordLengthAt, recordLength);
    bytes[dbase::kLanguageDriverAt] = static_cast<char>(kAnsiLanguageDriver);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const DbaseField& field = m_fields[i];
        const std::size_t at = dbase::kFileHeaderSize + i * dbase::kDescriptorSize;
        // Writes only the name's own length; the rest of the name slot keeps the zeros set above.
        bytes.replace(at, field.name.size(), field.name);
        bytes[at + dbase::kTypeAt] = field.type;
        bytes[at + dbase::kWidthAt] = static_cast<char>(field.width);
        // A text field's decimals byte stays 0.
        if (field.type != 'C')
            bytes[at + dbase::kDecimalsAt] = static_cast<char>(field.decimals);
    }
    // The last header byte, the slot reserved by the +1 in headerLength.
    bytes.back() = dbase::kHeaderTerminator;

    // The header, every record, and the single end-of-file byte.
    bytes.reserve(headerLength + m_rows.size() * recordLength + 1);
    for (const Row& row : m_rows) {
        // Each record opens with its flag byte, so deleted rows keep their place and their data.
        bytes += row.deleted ? dbase::kDeletedFlag : dbase::kKeptFlag;
        for (const DbaseField& field : m_fields) {
            const auto cell = row.cells.find(field.name);
            // A field the row does not name gets an empty string, which Cell pads to all blanks.
            bytes += Cell(field, cell == row.cells.end() ? std::string() : cell->second);
        }
    }
    bytes += dbase::kEndOfFile;
    return bytes;
}

bool DbaseTableWriter::WriteTo(FileSystem& files, const std::filesystem::path& file) const
{
    return files.ReplaceFile(file, Bytes());
}

} // namespace pld
