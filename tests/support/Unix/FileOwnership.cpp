/*
 * Reads and sets a file's owner, group and mode for the Unix tests, and prints an Ownership in
 * failed-expectation messages.
 */
#include "support/Unix/FileOwnership.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace pld::test {

void PrintTo(const Ownership& ownership, std::ostream* out)
{
    *out << ownership.owner << ":" << ownership.group << " " << std::oct << ownership.mode << std::dec;
}

Ownership OwnershipOf(const std::filesystem::path& file)
{
    struct stat status {};
    ::stat(file.c_str(), &status);
    // The 07777 mask drops the file-type bits from st_mode, so a file and a folder with the same
    // permissions compare equal.
    return {status.st_uid, status.st_gid, status.st_mode & 07777};
}

void SetOwnership(const std::filesystem::path& file, const Ownership& ownership)
{
    ASSERT_EQ(::chown(file.c_str(), ownership.owner, ownership.group), 0) << file;
    ASSERT_EQ(::chmod(file.c_str(), ownership.mode), 0) << file;
}

} // namespace pld::test
