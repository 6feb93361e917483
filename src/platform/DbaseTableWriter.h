#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pld {

class FileSystem;

struct DbaseField {
    std::string name;
    char type = 'C'; // dBASE type letter: C, N, F, L, D, M ...
    int width = 10;
    int decimals = 0;
};

// Builds dBASE III tables. Cells are given as the file stores them, as raw bytes: numbers as
// digits (right-aligned here, as dBASE writes them), dates as YYYYMMDD, logicals as one
// letter; a cell wider than its field is cut, and a field a row does not name stays blank.
class DbaseTableWriter {
public:
    explicit DbaseTableWriter(std::vector<DbaseField> fields);

    // Cells by field name; naming a field the table lacks throws std::invalid_argument.
    DbaseTableWriter& AddRow(std::map<std::string, std::string> cells);
    DbaseTableWriter& MarkLastRowDeleted();
    // The first byte of the file: 0x03 for dBASE III (the default), 0x8B for dBASE IV with memo ...
    DbaseTableWriter& SetVersion(unsigned char version);

    // The whole table file. Throws std::invalid_argument for a field the format cannot hold:
    // a name over 10 characters, a width outside 1 to 255, too many or too wide fields.
    std::string Bytes() const;
    // Replaces the file at the host path with the table; false when it could not be written.
    bool WriteTo(FileSystem& files, const std::filesystem::path& file) const;

private:
    struct Row {
        std::map<std::string, std::string> cells;
        bool deleted = false;
    };

    std::vector<DbaseField> m_fields;
    std::vector<Row> m_rows;
    unsigned char m_version = 0x03;
};

} // namespace pld
