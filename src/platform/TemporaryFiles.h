#pragma once

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace pld {

class FileSystem;
struct Platform;

// The temporary files through which replacements take their names (FileSystem), and the lock
// files set aside while they are taken over (LockFile): named after the target and their writer, so that one left behind by a writer that died (a killed run,
// a machine that went down) can be told from one still being written, and removed.

// The writer of a temporary file: the machine, as temporary names carry its name, and the
// process there.
struct TemporaryWriter {
    std::string host;
    long process = 0;

    bool operator==(const TemporaryWriter&) const = default;
};

// This process: the machine's host name up to its first ".", every character but ASCII
// letters, digits and "-" made "-", at most 63 characters; and the process id.
TemporaryWriter ThisWriter();

// The name of the temporary file of a target: the target, ".~", the host, ".", the process,
// ".", a serial number and ".tmp" (PLDAPPS.INI.~adm7.4711.1.tmp). Short, and made of
// characters that every file server takes.
std::string TemporaryNameFor(std::string_view target, const TemporaryWriter& writer, unsigned serial);

// The name under which a lock file judged stale is set aside while it is taken over (see
// LockFile.h): the target, ".", the host, ".", the process and ".stale"
// (PLDADD.LCK.adm7.4711.stale). A takeover cut short leaves it behind.
std::string SetAsideNameFor(std::string_view target, const TemporaryWriter& writer);

// The writer that a file name of either form tells; nothing for any other name.
std::optional<TemporaryWriter> WriterOfTemporary(std::string_view name);

// A temporary of another machine is left behind when it has not changed for this long: its
// process cannot be asked, and a replacement takes seconds at most, clocks that disagree
// by hours included.
inline constexpr std::chrono::hours kForeignTemporaryAge{24};

// Removes from a folder the temporaries of that naming whose writer has gone: those of this
// machine whose process no longer runs, and those of other machines older than
// kForeignTemporaryAge. Every other file stays. How many were removed.
int RemoveStaleTemporaries(FileSystem& files, const std::filesystem::path& folder);
// The same for folders named in the program's text form, such as a server's folder and its
// SYSTEM folder.
int RemoveStaleTemporaries(Platform& platform, std::initializer_list<std::string_view> folders);

// A new folder of its maker's alone (no other user may enter it) in `parent`, named `prefix`
// and six random letters and digits, such as the system's own temporary folders are made in
// its temporary folder; nothing when none could be made.
std::optional<std::filesystem::path> MakeTemporaryFolder(const std::filesystem::path& parent, std::string_view prefix);

} // namespace pld
