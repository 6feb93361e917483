/*
 * Descriptor helpers over POSIX calls: the writes loop over partial transfers, and every call that
 * is retried is retried only on EINTR.
 */
#include "platform/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pld {

bool WriteAll(int file, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(file, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take fewer bytes than asked; the rest goes out from where it stopped.
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool WriteAllAt(int file, std::span<const char> bytes, std::uint64_t offset)
{
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(file, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as failure, so the loop cannot spin without progress.
        if (written <= 0)
            return false;
        bytes = bytes.subspan(static_cast<size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

std::int64_t ReadAt(int file, char* buffer, std::size_t size, std::uint64_t offset)
{
    for (;;) {
        const ssize_t got = ::pread(file, buffer, size, static_cast<off_t>(offset));
        // One read only: a short count, or 0 at end of file, goes back to the caller as it is.
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool ReserveZeros(int file, std::uint64_t size)
{
    // posix_fallocate returns its error rather than setting errno.
    return ::posix_fallocate(file, 0, static_cast<off_t>(size)) == 0;
}

int DuplicateFile(int file)
{
    return ::fcntl(file, F_DUPFD_CLOEXEC, 0);
}

void CloseFile(int file)
{
    ::close(file);
}

} // namespace pld
