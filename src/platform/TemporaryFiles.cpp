/*
 * Names temporary files ("target.~host.pid.serial.tmp") and set-aside files
 * ("target.host.pid.stale") after the writer's host and process, and parses such names back into
 * their writer. RemoveStaleTemporaries lists a folder, parses each file name, and deletes files
 * whose writer is gone: on this host when the process no longer runs, elsewhere when the file is
 * at least kForeignTemporaryAge old. MakeTemporaryFolder creates a new randomly named folder that
 * only its owner may use.
 */
#include "platform/TemporaryFiles.h"

#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/Machine.h"
#include "platform/PathResolver.h"
#include "platform/Platform.h"

#include <algorithm>
#include <random>

namespace pld {

namespace {

constexpr std::string_view kHostMark = ".~";
constexpr std::string_view kExtension = ".tmp";
constexpr std::string_view kSetAsideExtension = ".stale";
// Host names are cut to this many characters, and a parsed name with a longer host field is
// rejected.
constexpr std::size_t kMostHostCharacters = 63;
// A process id or a serial number: enough digits for any of them, never a number that
// could wrap.
constexpr std::size_t kMostDigits = 9;

// No '.' is allowed, so a host field can never swallow one of the dot-separated fields around it.
bool IsHostCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Nine digits at most, so std::stol below cannot overflow: 999999999 fits even a 32-bit long.
bool IsNumber(std::string_view text)
{
    return !text.empty() && text.size() <= kMostDigits &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsHost(std::string_view text)
{
    return !text.empty() && text.size() <= kMostHostCharacters && std::all_of(text.begin(), text.end(), IsHostCharacter);
}

// Cuts the last "."-separated field off the text; nothing when there is no ".".
std::optional<std::string_view> TakeLastField(std::string_view& text)
{
    // "a.b.c" returns "c" and leaves "a.b"; "a." returns an empty field, which IsNumber and IsHost
    // reject.
    const std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string_view field = text.substr(dot + 1);
    text = text.substr(0, dot);
    return field;
}

std::string HostName()
{
    std::string host = MachineName();
    // Keeps the text before the first '.' and at most 63 characters (find gives npos when there is
    // no dot, so min picks 63); "web_01.example.org" becomes "web-01".
    host = host.substr(0, std::min(host.find('.'), kMostHostCharacters));
    std::replace_if(host.begin(), host.end(), [](char c) { return !IsHostCharacter(c); }, '-');
    return host.empty() ? "localhost" : host;
}

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

TemporaryWriter ThisWriter()
{
    // Computed once per process; every name this process makes carries the same host.
    static const std::string host = HostName();
    return {host, CurrentProcessId()};
}

// Target "X.INI", host "srv", process 42, serial 3 gives "X.INI.~srv.42.3.tmp".
std::string TemporaryNameFor(std::string_view target, const TemporaryWriter& writer, unsigned serial)
{
    std::string name(target);
    name += kHostMark;
    name += writer.host;
    name += '.';
    name += std::to_string(writer.process);
    name += '.';
    name += std::to_string(serial);
    name += kExtension;
    return name;
}

// No serial: one set-aside name per target and process, "X.INI.srv.42.stale".
std::string SetAsideNameFor(std::string_view target, const TemporaryWriter& writer)
{
    std::string name(target);
    name += '.';
    name += writer.host;
    name += '.';
    name += std::to_string(writer.process);
    name += kSetAsideExtension;
    return name;
}

std::optional<TemporaryWriter> WriterOfTemporary(std::string_view name)
{
    if (name.ends_with(kSetAsideExtension)) {
        name.remove_suffix(kSetAsideExtension.size());
        // Fields are taken from the end, so a target holding dots still parses; what remains must
        // be a non-empty target.
        const std::optional<std::string_view> process = TakeLastField(name);
        const std::optional<std::string_view> host = TakeLastField(name);
        if (!process || !host || name.empty() || !IsNumber(*process) || !IsHost(*host))
            return std::nullopt;
        return TemporaryWriter{std::string(*host), std::stol(std::string(*process))};
    }
    if (!name.ends_with(kExtension))
        return std::nullopt;
    name.remove_suffix(kExtension.size());
    const std::optional<std::string_view> serial = TakeLastField(name);
    const std::optional<std::string_view> process = TakeLastField(name);
    if (!serial || !process || !IsNumber(*serial) || !IsNumber(*process))
        return std::nullopt;
    // The host follows the last ".~"; a mark at position 0 leaves no target.
    const std::size_t mark = name.rfind(kHostMark);
    if (mark == std::string_view::npos || mark == 0)
        return std::nullopt; // no target before it
    const std::string_view host = name.substr(mark + kHostMark.size());
    if (!IsHost(host))
        return std::nullopt;
    return TemporaryWriter{std::string(host), std::stol(std::string(*process))};
}

int RemoveStaleTemporaries(FileSystem& files, const std::filesystem::path& folder)
{
    const std::optional<std::vector<DirectoryEntry>> entries = files.ListDirectory(folder);
    if (!entries)
        return 0;
    const TemporaryWriter self = ThisWriter();
    const std::int64_t oldest = NowNs() - std::chrono::nanoseconds(kForeignTemporaryAge).count();
    int removed = 0;
    for (const DirectoryEntry& entry : *entries) {
        const std::optional<TemporaryWriter> writer = entry.isDirectory ? std::nullopt : WriterOfTemporary(entry.name);
        if (!writer)
            continue;
        const std::filesystem::path file = folder / HostPath(entry.name);
        bool gone = false;
        // Processes can be checked only on this host; for another host the file's age decides, and
        // a file without status is kept.
        if (writer->host == self.host) {
            gone = !ProcessRuns(writer->process);
        } else {
            const std::optional<FileStatus> status = files.Status(file);
            gone = status && status->lastWriteNs <= oldest;
        }
        // A file that cannot be removed is not counted.
        if (gone && files.RemoveFile(file))
            ++removed;
    }
    return removed;
}

int RemoveStaleTemporaries(Platform& platform, std::initializer_list<std::string_view> folders)
{
    int removed = 0;
    for (const std::string_view folder : folders)
        removed += RemoveStaleTemporaries(platform.files, platform.paths.Resolve(folder));
    return removed;
}

std::optional<std::filesystem::path> MakeTemporaryFolder(const std::filesystem::path& parent, std::string_view prefix)
{
    static constexpr std::string_view kCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<std::size_t> pick(0, kCharacters.size() - 1);
    // Up to 100 names of six characters drawn from 36 letters and digits.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(prefix);
        for (int i = 0; i < 6; ++i)
            name += kCharacters[pick(random)];
        // A folder made is this maker's alone: making one that exists fails, and another
        // name is tried.
        const std::filesystem::path folder = parent / HostPath(name);
        std::error_code error;
        if (std::filesystem::create_directory(folder, error)) {
            // The permissions are replaced by owner read, write and execute.
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, error);
            return folder;
        }
        // create_directory returns false without error when the name exists, and the loop tries
        // another; a real error ends the search.
        if (error)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace pld
