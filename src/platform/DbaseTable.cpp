#include "platform/DbaseTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "platform/DbaseFormat.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "platform/Text.h"

namespace pld {

namespace {

unsigned Byte(std::string_view bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

unsigned Word(std::string_view bytes, std::size_t at)
{
    return Byte(bytes, at) | Byte(bytes, at + 1) << 8;
}

std::uint32_t DoubleWord(std::string_view bytes, std::size_t at)
{
    return Word(bytes, at) | static_cast<std::uint32_t>(Word(bytes, at + 2)) << 16;
}

struct FileHeader {
    std::size_t recordCount = 0;
    std::size_t headerLength = 0;
    std::size_t recordLength = 0;
};

// The header's sizes, when they fit the file.
std::optional<FileHeader> ReadFileHeader(std::string_view bytes)
{
    if (bytes.size() < dbase::kFileHeaderSize)
        return std::nullopt;
    // dBASE III and IV, with or without memo flags. Level 7 tables (version 4) describe
    // their fields in another layout.
    if ((Byte(bytes, dbase::kVersionAt) & 0x07) != 3)
        return std::nullopt;
    const FileHeader header{DoubleWord(bytes, dbase::kRecordCountAt), Word(bytes, dbase::kHeaderLengthAt),
                            Word(bytes, dbase::kRecordLengthAt)};
    // The field descriptors end with a terminator byte, so a header holds more than 32 bytes.
    if (header.headerLength <= dbase::kFileHeaderSize || header.headerLength > bytes.size() || header.recordLength == 0)
        return std::nullopt;
    return header;
}

struct Column {
    std::string name;
    char type = 0;
    std::size_t offset = 0;
    std::size_t width = 0;
};

// Letter case as a text sort over Windows-1252 sees it: accented Latin letters fold too.
unsigned char FoldCase(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
        return static_cast<unsigned char>(u + 0x20);
    switch (u) {
    case 0x8A: return 0x9A; // S caron
    case 0x8C: return 0x9C; // OE
    case 0x8E: return 0x9E; // Z caron
    case 0x9F: return 0xFF; // Y diaeresis
    default: return u;
    }
}

bool SortsBefore(const DbaseValue& a, const DbaseValue& b)
{
    const auto* textA = std::get_if<std::string>(&a);
    const auto* textB = std::get_if<std::string>(&b);
    if (textA != nullptr && textB != nullptr) {
        return std::lexicographical_compare(textA->begin(), textA->end(), textB->begin(), textB->end(),
                                            [](char x, char y) { return FoldCase(x) < FoldCase(y); });
    }
    // Null first; a column holds one other type besides it.
    return a < b;
}

std::string_view TrimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Text ends at the first NUL byte; trailing blanks are padding.
std::string_view PaddedText(std::string_view field)
{
    field = field.substr(0, field.find('\0'));
    return field.substr(0, field.find_last_not_of(' ') + 1);
}

DbaseValue TextValue(std::string_view field)
{
    return std::string(PaddedText(field));
}

// Blank, or stars (a number too wide for its column), is null, and so is anything that is
// not a finite number.
DbaseValue NumberValue(std::string_view field)
{
    std::string_view text = TrimBlanks(field);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return {};
    return value;
}

DbaseValue LogicalValue(std::string_view field)
{
    if (field.empty())
        return {};
    switch (field[0]) {
    case 'T': case 't': case 'Y': case 'y': return true;
    case 'F': case 'f': case 'N': case 'n': return false;
    default: return {}; // "?" or blank: not set
    }
}

// YYYYMMDD; blank, zeros or anything that is no calendar date is null.
DbaseValue DateValue(std::string_view field)
{
    if (field.size() < 8 || !std::all_of(field.begin(), field.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    const auto number = [&](std::size_t from, std::size_t length) {
        int value = 0;
        for (std::size_t i = from; i < from + length; ++i)
            value = value * 10 + (field[i] - '0');
        return value;
    };
    const DbaseDate date{number(0, 4), number(4, 2), number(6, 2)};
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31)
        return {};
    return date;
}

DbaseValue DecodeField(char type, std::string_view field)
{
    switch (type) {
    case 'C': return TextValue(field);
    case 'N': case 'F': return NumberValue(field);
    case 'L': return LogicalValue(field);
    case 'D': return DateValue(field);
    default: return {}; // memo and the like: not delivered as values
    }
}

// The fields the header describes: the descriptors that lie wholly inside the header length,
// up to the terminator. Null when the fields do not fit in a record.
std::optional<std::vector<Column>> ReadColumns(std::string_view bytes, const FileHeader& header)
{
    std::vector<Column> columns;
    std::size_t offset = 1; // after the deletion flag
    const std::size_t descriptors = (header.headerLength - dbase::kFileHeaderSize) / dbase::kDescriptorSize;
    for (std::size_t i = 0; i < descriptors; ++i) {
        const std::string_view descriptor = bytes.substr(dbase::kFileHeaderSize + i * dbase::kDescriptorSize, dbase::kDescriptorSize);
        if (descriptor[0] == dbase::kHeaderTerminator)
            break;
        // One byte whatever the type: the decimals byte of a text field is no high byte of its
        // width, since writers put other things there.
        const std::size_t width = Byte(descriptor, dbase::kWidthAt);
        if (width > header.recordLength - offset)
            return std::nullopt;
        columns.push_back({std::string(PaddedText(descriptor.substr(0, dbase::kNameSize))), descriptor[dbase::kTypeAt], offset, width});
        offset += width;
    }
    return columns;
}

} // namespace

struct DbaseTable::Impl {
    std::string bytes;
    std::vector<Column> columns;
    std::size_t recordLength = 0;
    // Where the records that are not deleted start in the file, in the current order.
    std::vector<std::size_t> rows;
};

DbaseTable::DbaseTable(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

DbaseTable::~DbaseTable() = default;

std::unique_ptr<DbaseTable> DbaseTable::Open(FileSystem& files, const PathResolver& paths,
                                             std::string_view directory, std::string_view name)
{
    std::optional<std::string> bytes = files.ReadFile(paths.Resolve(JoinPath(directory, std::string(name) + ".DBF")));
    if (!bytes)
        return nullptr;
    return FromBytes(std::move(*bytes));
}

std::unique_ptr<DbaseTable> DbaseTable::FromBytes(std::string bytes)
{
    const std::optional<FileHeader> header = ReadFileHeader(bytes);
    if (!header)
        return nullptr;
    std::optional<std::vector<Column>> columns = ReadColumns(bytes, *header);
    if (!columns)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->columns = std::move(*columns);
    impl->recordLength = header->recordLength;

    // The record count may claim more than the file holds; only whole records are rows.
    const std::size_t recordsInFile = (bytes.size() - header->headerLength) / header->recordLength;
    const std::size_t records = std::min(header->recordCount, recordsInFile);
    for (std::size_t record = 0; record < records; ++record) {
        const std::size_t start = header->headerLength + record * header->recordLength;
        if (bytes[start] != dbase::kDeletedFlag)
            impl->rows.push_back(start);
    }
    impl->bytes = std::move(bytes);
    return std::unique_ptr<DbaseTable>(new DbaseTable(std::move(impl)));
}

std::size_t DbaseTable::GetColumnCount() const
{
    return m_impl->columns.size();
}

const std::string& DbaseTable::GetColumnName(std::size_t column) const
{
    return m_impl->columns.at(column).name;
}

std::optional<std::size_t> DbaseTable::FindColumn(std::string_view name) const
{
    const auto& columns = m_impl->columns;
    const auto found = std::find_if(columns.begin(), columns.end(),
                                    [&](const Column& column) { return EqualsIgnoreCase(column.name, name); });
    if (found == columns.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - columns.begin());
}

std::size_t DbaseTable::GetRowCount() const
{
    return m_impl->rows.size();
}

bool DbaseTable::OrderBy(std::string_view column)
{
    const std::optional<std::size_t> index = FindColumn(column);
    if (!index)
        return false;
    std::vector<DbaseValue> keys;
    keys.reserve(GetRowCount());
    for (std::size_t row = 0; row < GetRowCount(); ++row)
        keys.push_back(GetValue(row, *index));
    std::vector<std::size_t> order(GetRowCount());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return SortsBefore(keys[a], keys[b]); });
    std::vector<std::size_t> rows;
    rows.reserve(order.size());
    for (const std::size_t position : order)
        rows.push_back(m_impl->rows[position]);
    m_impl->rows = std::move(rows);
    return true;
}

DbaseValue DbaseTable::GetValue(std::size_t row, std::size_t column) const
{
    const Column& field = m_impl->columns.at(column);
    const std::string_view record = std::string_view(m_impl->bytes).substr(m_impl->rows.at(row), m_impl->recordLength);
    return DecodeField(field.type, record.substr(field.offset, field.width));
}

} // namespace pld
