/*
 * Turns the program's Windows-style path text into host paths. The constructor gathers network
 * roots: first from the drive table entries that carry a network name, then from the mounts.
 * Resolve splits the text and applies the dots, then picks a base: a network root, a drive, or the
 * current directory. The remaining names go to MatchExisting, which spells each one as an existing
 * entry through the FileSystem. Text with no known base goes to ResolveUnmapped.
 */
#include "platform/PathResolver.h"

#include "platform/HostPath.h"
#include "platform/PathText.h"
#include "platform/Text.h"

#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace pld {

namespace {

// Applies "." and ".." in place; returns how many ".." went above the first component.
std::size_t ApplyDotComponents(std::vector<std::string_view>& components)
{
    // Kept is the write index into the same vector. For example, {"a","..","..","b"} keeps "a",
    // drops it, counts one level above, then keeps "b": the result is {"b"} and 1 is returned.
    std::size_t kept = 0;
    std::size_t above = 0;
    for (std::string_view component : components) {
        if (component == ".")
            continue;
        if (component == "..") {
            if (kept == 0)
                ++above;
            else
                --kept;
            continue;
        }
        components[kept++] = component;
    }
    components.resize(kept);
    return above;
}

// Adds a name to a host path held as text, which is cheaper to build than a path.
void AppendName(std::string& path, std::string_view name)
{
    constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
    // This avoids doubling a separator after a root such as "/". An empty path gets a leading
    // separator.
    if (path.empty() || !IsPathSeparator(path.back()))
        path += kSeparator;
    path += name;
}

} // namespace

PathResolver::PathResolver(const DriveTable& drives, FileSystem& fileSystem, std::vector<NetworkMount> mounts)
    : m_drives(drives), m_fileSystem(fileSystem)
{
    // Roots are stored as components so they can be matched name by name, ignoring case, against
    // the split text.
    const auto addRoot = [this](std::string_view networkName, const std::filesystem::path& hostDirectory) {
        NetworkRoot root;
        for (std::string_view component : SplitPathComponents(networkName))
            root.components.emplace_back(component);
        root.hostDirectory = hostDirectory;
        m_networkRoots.push_back(std::move(root));
    };
    // Drives first: on names of equal length the table the user configured wins over a mount.
    for (const std::optional<DriveMapping>& drive : m_drives.Drives()) {
        if (drive && !drive->networkName.empty())
            addRoot(drive->networkName, drive->hostDirectory);
    }
    for (const NetworkMount& mount : mounts)
        addRoot(mount.networkName, mount.mountPoint);
}

PathResolver::PathResolver(const PathResolver& other, FileSystem& fileSystem)
    : m_drives(other.m_drives), m_fileSystem(fileSystem), m_networkRoots(other.m_networkRoots)
{
}

std::filesystem::path PathResolver::Resolve(std::string_view text) const
{
    if (StartsWithNetworkName(text)) {
        std::vector<std::string_view> components = SplitPathComponents(text);
        // With fewer than two names there is no server and share to match, as in "\\SERVER".
        if (components.size() < 2)
            return ResolveUnmapped(text, components);
        // Dots are applied only below the share, and the count of levels above is dropped, so ".."
        // stops at the share. For example, \\S\SH\A\..\..\B becomes {S, SH, B}.
        std::vector<std::string_view> belowShare(components.begin() + 2, components.end());
        ApplyDotComponents(belowShare);
        components.resize(2);
        components.insert(components.end(), belowShare.begin(), belowShare.end());
        const NetworkRoot* root = FindNetworkRoot(components);
        if (root == nullptr)
            return ResolveUnmapped(text, components);
        // The names past the root's own components are looked up below its host directory.
        return MatchExisting(root->hostDirectory, {components.begin() + static_cast<std::ptrdiff_t>(root->components.size()),
                                                   components.end()});
    }

    if (StartsWithDrive(text)) {
        // "F:NAME" and "F:\NAME" both start at the drive's directory.
        std::vector<std::string_view> components = SplitPathComponents(text.substr(2));
        ApplyDotComponents(components);
        const DriveMapping* drive = m_drives.Find(text[0]);
        if (drive == nullptr) {
            // Put back in front so ResolveUnmapped still sees the unknown drive as the first name.
            components.insert(components.begin(), text.substr(0, 2));
            return ResolveUnmapped(text, components);
        }
        return MatchExisting(drive->hostDirectory, components);
    }

    std::vector<std::string_view> components = SplitPathComponents(text);
    // With a leading separator the text is rooted at the system's own root and goes unmapped; the
    // count is used only for relative text.
    const std::size_t above = ApplyDotComponents(components);
    if (!text.empty() && IsPathSeparator(text[0]))
        return ResolveUnmapped(text, components);

    std::error_code error;
    // This overload reports failure through the error code instead of throwing.
    std::filesystem::path base = std::filesystem::current_path(error);
    if (error)
        return ResolveUnmapped({}, components);
    // Each ".." that went above the text moves the base up one level. From /srv/pld, "../../x"
    // starts at /.
    for (std::size_t i = 0; i < above; ++i)
        base = base.parent_path();
    return MatchExisting(std::move(base), components);
}

std::optional<FolderIdentity> PathResolver::IdentifyFolder(std::string_view text) const
{
    // Two spellings name one folder when their device and inode are equal; a file or a missing
    // status gives nothing.
    const std::optional<FileStatus> status = m_fileSystem.Status(Resolve(text));
    if (!status || !status->isDirectory)
        return std::nullopt;
    return FolderIdentity{status->device, status->inode};
}

const PathResolver::NetworkRoot* PathResolver::FindNetworkRoot(const std::vector<std::string_view>& components) const
{
    const NetworkRoot* best = nullptr;
    for (const NetworkRoot& root : m_networkRoots) {
        // A root must be strictly longer than the best so far. On equal length the earlier root
        // stays, which is why drives are added before mounts.
        if (root.components.size() > components.size() ||
            (best != nullptr && root.components.size() <= best->components.size()))
            continue;
        bool matches = true;
        for (std::size_t i = 0; i < root.components.size() && matches; ++i)
            matches = EqualsIgnoreCase(root.components[i], components[i]);
        if (matches)
            best = &root;
    }
    return best;
}

std::filesystem::path PathResolver::MatchExisting(std::filesystem::path directory,
                                                  const std::vector<std::string_view>& components) const
{
    if (components.empty())
        return directory;
    // When all but the last name exist as spelled, every folder on the way takes its exact
    // name and only the last folder is looked into. A name found there shows that it does.
    std::string folder = HostPathText(directory);
    for (std::size_t i = 0; i + 1 < components.size(); ++i)
        AppendName(folder, components[i]);
    const std::filesystem::path parent = HostPath(folder);
    const std::string_view last = components.back();
    const std::optional<std::string> found = m_fileSystem.FindEntry(parent, last);
    // The spelling as given is accepted when the last name was found, when the parent is the base
    // directory itself, or when the parent exists; a new file is then named as given.
    if (found || components.size() == 1 || m_fileSystem.Status(parent)) {
        AppendName(folder, found ? std::string_view(*found) : last);
        return HostPath(folder);
    }

    // Slow path: each name is looked up in turn. After the first miss, existing stays false and
    // the remaining names keep their given case without any look-up.
    bool existing = true;
    for (std::string_view component : components) {
        std::optional<std::string> entry;
        if (existing)
            entry = m_fileSystem.FindEntry(directory, component);
        existing = entry.has_value();
        directory /= HostPath(existing ? std::string_view(*entry) : component);
    }
    return directory;
}

} // namespace pld
