/*
 * Builds the bytes of a dBase table through shapelib for tests. Fields are fixed when the writer
 * is made. AddRow checks each cell's name against them, MarkLastRowDeleted flags the newest row
 * and SetVersion picks the first byte. Bytes writes the table into a scratch folder, closes it,
 * reads it back and overwrites the version byte. WriteTo puts those bytes under a test folder.
 */
#include "support/DbaseTableWriter.h"

#include <shapefil.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "support/TempDir.h"

namespace pld::test {

namespace {

// Lets unique_ptr call DBFClose on every way out of Bytes, throws included.
struct HandleCloser {
    void operator()(DBFInfo* handle) const { DBFClose(handle); }
};

} // namespace

DbaseTableWriter::DbaseTableWriter(std::vector<DbaseField> fields) : m_fields(std::move(fields)) {}

DbaseTableWriter& DbaseTableWriter::AddRow(std::map<std::string, std::string> cells)
{
    // Every name is checked before anything is stored, so a throwing call leaves the rows as they
    // were.
    for (const auto& cell : cells) {
        if (std::none_of(m_fields.begin(), m_fields.end(), [&](const DbaseField& f) { return f.name == cell.first; }))
            throw std::invalid_argument("no field " + cell.first + " in the table");
    }
    m_rows.push_back({std::move(cells), false});
    return *this;
}

DbaseTableWriter& DbaseTableWriter::MarkLastRowDeleted()
{
    // Needs a row added before it is called.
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
    const TempDir scratch;
    const std::string path = scratch / "table.dbf";
    {
        // This scope closes the handle before the file is read, so shapelib has finished writing
        // the table by then.
        const std::unique_ptr<DBFInfo, HandleCloser> handle(DBFCreate(path.c_str()));
        if (!handle)
            throw std::runtime_error("shapelib cannot create " + path);
        for (const DbaseField& field : m_fields) {
            if (DBFAddNativeFieldType(handle.get(), field.name.c_str(), field.type, field.width, field.decimals) < 0)
                throw std::runtime_error("shapelib refuses the field " + field.name);
        }
        for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
            const Row& cells = m_rows[static_cast<size_t>(row)];
            for (int column = 0; column < static_cast<int>(m_fields.size()); ++column) {
                const DbaseField& field = m_fields[static_cast<size_t>(column)];
                const auto cell = cells.cells.find(field.name);
                // A field the row has no cell for is written as empty text.
                std::string text = cell == cells.cells.end() ? std::string() : cell->second;
                const bool numeric = field.type == 'N' || field.type == 'F';
                // Numeric text is padded on the left to the field width: "42" in a width-5 field
                // becomes "   42". Text already as wide as the field, or wider, is left as it is.
                if (numeric && text.size() < static_cast<size_t>(field.width))
                    text.insert(0, static_cast<size_t>(field.width) - text.size(), ' ');
                // The text goes in as given, so tests can store values that shapelib's typed
                // writers would reformat.
                DBFWriteAttributeDirectly(handle.get(), row, column, text.data());
            }
            if (cells.deleted)
                DBFMarkRecordDeleted(handle.get(), row, 1);
        }
    }
    std::string bytes = scratch.Read("table.dbf");
    // Byte 0 of a dBase header is its version byte; it replaces the one shapelib wrote.
    bytes[0] = static_cast<char>(m_version);
    return bytes;
}

std::filesystem::path DbaseTableWriter::WriteTo(const TempDir& dir, std::string_view relative) const
{
    return dir.Write(relative, Bytes());
}

} // namespace pld::test
