#pragma once

#include <cstdint>
#include <string_view>

// The system's part of the library's event logs: opening one, its size, the lock that keeps
// its writers apart, and appending to it.
namespace pldadm {

// Opens the log at path (the program's text) for appending, creating it when missing: never
// through a symbolic link, never anything but a regular file, and without waiting on it. The
// descriptor, or -1.
int OpenLogForAppending(const char* path);

// The bytes in the file, or -1 when they cannot be told.
std::int64_t FileSize(int file);

// Appends all of data at the end of the file, wherever other writers left it.
bool AppendAll(int file, std::string_view data);

// Holds an exclusive lock on the file for its lifetime, so that other writers of the same log
// wait: flock on Linux, on Windows a lock of one byte far past the end of the file.
class WholeFileLock {
public:
    explicit WholeFileLock(int file);
    ~WholeFileLock();
    WholeFileLock(const WholeFileLock&) = delete;
    WholeFileLock& operator=(const WholeFileLock&) = delete;

private:
    int m_file;
};

} // namespace pldadm
