#pragma once

#include <compare>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pld {

class FileSystem;
class PathResolver;

struct DbaseDate {
    int year = 0;
    int month = 0;
    int day = 0;

    auto operator<=>(const DbaseDate&) const = default;
};

// A column value as a database engine's dBASE driver hands it over: null (an empty number,
// date or logical, or a column type it does not deliver as a value), a double for every
// numeric column whatever its width and decimals, a boolean, a date, or text.
using DbaseValue = std::variant<std::monostate, double, bool, DbaseDate, std::string>;

// A dBASE III or IV table (.DBF), read-only. The file is read whole and checked against its
// header before anything is trusted; rows marked deleted are left out, as the engine's
// driver leaves them out.
class DbaseTable {
public:
    // The table NAME of a folder given in the program's text form: the file NAME.DBF, its
    // name in any letter case. Null when it cannot be read or is no dBASE III or IV table.
    static std::unique_ptr<DbaseTable> Open(FileSystem& files, const PathResolver& paths,
                                            std::string_view directory, std::string_view name);
    // A table from the bytes of a .DBF file, or null.
    static std::unique_ptr<DbaseTable> FromBytes(std::string bytes);

    ~DbaseTable();
    DbaseTable(const DbaseTable&) = delete;
    DbaseTable& operator=(const DbaseTable&) = delete;

    std::size_t GetColumnCount() const;
    const std::string& GetColumnName(std::size_t column) const;
    // The first column with this name in any letter case.
    std::optional<std::size_t> FindColumn(std::string_view name) const;

    std::size_t GetRowCount() const;
    // Puts the rows in ascending order of the column as the engine sorts it: nulls first,
    // text without regard to letter case; rows with equal values keep their order. False,
    // with the order unchanged, when the table has no such column.
    bool OrderBy(std::string_view column);
    // Row and column below their counts; rows in the current order.
    DbaseValue GetValue(std::size_t row, std::size_t column) const;

private:
    struct Impl;
    explicit DbaseTable(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> m_impl;
};

} // namespace pld
