#include "platform/DbaseTable.h"

#include <shapefil.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "platform/Text.h"

namespace pld {

namespace {

constexpr std::size_t kFileHeaderSize = 32;
constexpr char kDeletedMark = '*';

// The file as shapelib's input hooks see it: the bytes read at open, never written.
struct MemoryFile {
    std::string bytes;
    std::size_t position = 0;
};

MemoryFile& AsMemoryFile(SAFile file)
{
    return *reinterpret_cast<MemoryFile*>(file);
}

// shapelib asks its hooks for files by name and cannot be handed one, so the file being
// opened waits here for the first FOpen of the open call on this thread. Later ones (the
// code page companion file) find nothing.
thread_local MemoryFile* t_fileBeingOpened = nullptr;

SAFile MemoryOpen(const char* /*name*/, const char* /*access*/)
{
    return reinterpret_cast<SAFile>(std::exchange(t_fileBeingOpened, nullptr));
}

// As fread: whole items only, never past the end.
SAOffset MemoryRead(void* buffer, SAOffset size, SAOffset count, SAFile handle)
{
    MemoryFile& file = AsMemoryFile(handle);
    if (size == 0 || count == 0)
        return 0;
    const std::size_t available = file.bytes.size() - file.position;
    const std::size_t items = std::min<std::size_t>(count, available / size);
    std::memcpy(buffer, file.bytes.data() + file.position, items * size);
    file.position += items * size;
    return items;
}

SAOffset MemoryWrite(void*, SAOffset, SAOffset, SAFile)
{
    return 0;
}

// As fseek, except that a position past the end fails, so reads never start outside.
SAOffset MemorySeek(SAFile handle, SAOffset offset, int whence)
{
    MemoryFile& file = AsMemoryFile(handle);
    const std::size_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? file.bytes.size() : 0;
    if (offset > file.bytes.size() - base)
        return static_cast<SAOffset>(-1);
    file.position = base + offset;
    return 0;
}

SAOffset MemoryTell(SAFile handle)
{
    return AsMemoryFile(handle).position;
}

int MemoryFlush(SAFile)
{
    return 0;
}

// The table owns the file; shapelib only lets go of it.
int MemoryClose(SAFile)
{
    return 0;
}

int MemoryRemove(const char*)
{
    return -1;
}

// shapelib's diagnostics go nowhere: the callers report failures in their own words.
void IgnoreError(const char*) {}

struct HandleCloser {
    void operator()(DBFInfo* handle) const { DBFClose(handle); }
};

DBFInfo* OpenWithShapelib(MemoryFile& file)
{
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = MemoryOpen;
    hooks.FRead = MemoryRead;
    hooks.FWrite = MemoryWrite;
    hooks.FSeek = MemorySeek;
    hooks.FTell = MemoryTell;
    hooks.FFlush = MemoryFlush;
    hooks.FClose = MemoryClose;
    hooks.Remove = MemoryRemove;
    hooks.Error = IgnoreError;
    t_fileBeingOpened = &file;
    DBFInfo* handle = DBFOpenLL("table.dbf", "rb", &hooks);
    t_fileBeingOpened = nullptr;
    return handle;
}

unsigned Byte(std::string_view bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

struct FileHeader {
    std::size_t headerLength = 0;
    std::size_t recordLength = 0;
};

// The size fields of the header, when they fit the file. shapelib allocates and seeks by
// them, so nothing goes to it before this check.
std::optional<FileHeader> ReadFileHeader(std::string_view bytes)
{
    if (bytes.size() < kFileHeaderSize)
        return std::nullopt;
    // dBASE III and IV, with or without memo flags. Level 7 tables (version 4) describe
    // their fields in another layout.
    if ((Byte(bytes, 0) & 0x07) != 3)
        return std::nullopt;
    const FileHeader header{Byte(bytes, 8) | Byte(bytes, 9) << 8, Byte(bytes, 10) | Byte(bytes, 11) << 8};
    // The field descriptors end with a terminator byte, so a header holds more than 32 bytes.
    if (header.headerLength <= kFileHeaderSize || header.headerLength > bytes.size() || header.recordLength == 0)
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

DbaseValue TextValue(std::string_view field)
{
    field = field.substr(0, field.find('\0'));
    return std::string(field.substr(0, field.find_last_not_of(' ') + 1));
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

} // namespace

struct DbaseTable::Impl {
    MemoryFile file;
    // After the file, so that it is closed before the file goes.
    std::unique_ptr<DBFInfo, HandleCloser> handle;
    std::vector<Column> columns;
    // Record numbers of the rows that are not deleted, in the current order.
    std::vector<int> rows;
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
    auto impl = std::make_unique<Impl>();
    impl->file.bytes = std::move(bytes);
    impl->handle.reset(OpenWithShapelib(impl->file));
    if (!impl->handle)
        return nullptr;
    DBFInfo* handle = impl->handle.get();

    std::size_t offset = 1; // after the deletion mark
    for (int i = 0; i < DBFGetFieldCount(handle); ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(handle, i, name, &width, &decimals);
        const auto fieldWidth = static_cast<std::size_t>(width);
        // Every value is cut out of the record by these, whatever shapelib checked.
        if (offset + fieldWidth > header->recordLength)
            return nullptr;
        impl->columns.push_back({name, DBFGetNativeFieldType(handle, i), offset, fieldWidth});
        offset += fieldWidth;
    }

    // The record count may claim more than the file holds; only whole records are rows.
    const std::size_t recordsInFile = (impl->file.bytes.size() - header->headerLength) / header->recordLength;
    const int records = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(DBFGetRecordCount(handle)), recordsInFile));
    for (int record = 0; record < records; ++record) {
        const char* tuple = DBFReadTuple(handle, record);
        if (tuple == nullptr)
            break;
        if (tuple[0] != kDeletedMark)
            impl->rows.push_back(record);
    }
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
    std::vector<int> rows;
    rows.reserve(order.size());
    for (const std::size_t position : order)
        rows.push_back(m_impl->rows[position]);
    m_impl->rows = std::move(rows);
    return true;
}

DbaseValue DbaseTable::GetValue(std::size_t row, std::size_t column) const
{
    const char* record = DBFReadTuple(m_impl->handle.get(), m_impl->rows.at(row));
    if (record == nullptr)
        return {};
    const Column& field = m_impl->columns.at(column);
    return DecodeField(field.type, std::string_view(record + field.offset, field.width));
}

} // namespace pld
