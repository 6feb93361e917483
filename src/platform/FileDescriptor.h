#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pld {

// An open file by its descriptor: the C library's number for it, which a replacement's
// writer is given (FileContentWriter) and which the program shares with the administration
// library, both using the one C library of the system. Reads and writes at an offset leave
// the file's position where it was. The administration library builds this file too.

// Writes all of data at the file's position; false on a write error.
bool WriteAll(int file, std::string_view data);
// Writes all of bytes at the offset; false on a write error.
bool WriteAllAt(int file, std::span<const char> bytes, std::uint64_t offset);
// Reads up to size bytes at the offset: how many it read (0 at the end), or -1 on an error.
std::int64_t ReadAt(int file, char* buffer, std::size_t size, std::uint64_t offset);
// Gives an empty file `size` zero bytes, reserved on the disk; false when it cannot.
bool ReserveZeros(int file, std::uint64_t size);
// Another descriptor of the same open file, or -1.
int DuplicateFile(int file);
void CloseFile(int file);

} // namespace pld
