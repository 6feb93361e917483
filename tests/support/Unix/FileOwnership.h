#pragma once

#include <filesystem>
#include <ostream>
#include <sys/types.h>

namespace pld::test {

// An ordinary user and group for tests that must not run as root (nobody and nogroup).
inline constexpr uid_t kUnprivilegedUser = 65534;
inline constexpr gid_t kUnprivilegedGroup = 65534;

// A file's owner, group and permission bits (with the set-id and sticky bits).
struct Ownership {
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool operator==(const Ownership&) const = default;
};

// For the messages of failed expectations: "owner:group mode", the mode in octal.
void PrintTo(const Ownership& ownership, std::ostream* out);

Ownership OwnershipOf(const std::filesystem::path& file);

// Gives `file` this owner, group and mode; a failure fails the test. Only root can give a
// file to another user.
void SetOwnership(const std::filesystem::path& file, const Ownership& ownership);

} // namespace pld::test
