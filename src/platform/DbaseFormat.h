#pragma once

#include <cstddef>

// The layout of a dBASE III or IV table file (.DBF), as the reader and the writer share it.
// All numbers are little-endian.
namespace pld::dbase {

// The file header: version, date of the last update (year - 1900, month, day), record count
// (32 bits), header length and record length (16 bits each), language driver.
constexpr std::size_t kFileHeaderSize = 32;
constexpr std::size_t kVersionAt = 0;
constexpr std::size_t kUpdateDateAt = 1;
constexpr std::size_t kRecordCountAt = 4;
constexpr std::size_t kHeaderLengthAt = 8;
constexpr std::size_t kRecordLengthAt = 10;
constexpr std::size_t kLanguageDriverAt = 29;

// The field descriptors follow, one per field, ended by the terminator; the header length
// counts them and the terminator.
constexpr std::size_t kDescriptorSize = 32;
constexpr std::size_t kNameSize = 11; // padded with NUL bytes
constexpr std::size_t kMaxNameLength = 10;
constexpr std::size_t kTypeAt = 11;
constexpr std::size_t kWidthAt = 16;
constexpr std::size_t kDecimalsAt = 17;
constexpr std::size_t kMaxWidth = 255;
constexpr char kHeaderTerminator = 0x0D;

// Each record starts with its deletion flag, then holds the fields in order, each as text
// of its width.
constexpr char kDeletedFlag = '*';
constexpr char kKeptFlag = ' ';
constexpr char kEndOfFile = 0x1A;

} // namespace pld::dbase
