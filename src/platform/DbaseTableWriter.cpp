#include "platform/DbaseTableWriter.h"

#include <shapefil.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "platform/FileSystem.h"

namespace pld {

namespace {

struct HandleCloser {
    void operator()(DBFInfo* handle) const { DBFClose(handle); }
};

// shapelib only writes named files: the table is built in a folder of its own, which goes
// with everything in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pldadd-dbf-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a folder to build a dBASE table in");
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace

DbaseTableWriter::DbaseTableWriter(std::vector<DbaseField> fields) : m_fields(std::move(fields)) {}

DbaseTableWriter& DbaseTableWriter::AddRow(std::map<std::string, std::string> cells)
{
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
    const ScratchFolder scratch;
    const std::string path = (scratch.Path() / "table.dbf").string();
    {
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
                std::string text = cell == cells.cells.end() ? std::string() : cell->second;
                const bool numeric = field.type == 'N' || field.type == 'F';
                if (numeric && text.size() < static_cast<size_t>(field.width))
                    text.insert(0, static_cast<size_t>(field.width) - text.size(), ' ');
                DBFWriteAttributeDirectly(handle.get(), row, column, text.data());
            }
            if (cells.deleted)
                DBFMarkRecordDeleted(handle.get(), row, 1);
        }
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        throw std::runtime_error("cannot read back " + path);
    if (bytes.empty())
        throw std::runtime_error("shapelib wrote nothing to " + path);
    bytes[0] = static_cast<char>(m_version);
    return bytes;
}

bool DbaseTableWriter::WriteTo(FileSystem& files, const std::filesystem::path& file) const
{
    return files.ReplaceFile(file, Bytes());
}

} // namespace pld
