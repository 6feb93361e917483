/*
 * Manages a uniquely named folder made under the system temp folder or a given parent, and deletes
 * it with all its contents when the object is destroyed. Relative paths from callers go through
 * HostPath before being joined, so Write, Read and operator/ accept the program's own path text.
 * Write creates any missing folders and truncates the file. Read returns whatever the stream
 * yields, which is empty when the file cannot be opened.
 */
#include "support/TempDir.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/HostPath.h"
#include "platform/TemporaryFiles.h"

namespace pld::test {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& parent)
{
    const std::optional<std::filesystem::path> made = MakeTemporaryFolder(parent, "pldadd-test-");
    // Failure throws, so a constructed TempDir always has a folder.
    if (!made)
        throw std::runtime_error("cannot create a temporary folder");
    m_path = *made;
}

TempDir::~TempDir()
{
    // Every error is swallowed, so destruction never throws, even on a half-removed tree.
    std::error_code ignored;
    // Tests may leave read-only folders behind; make them writable so they can go. Only the
    // folders themselves: a change through a link would reach what it names (/dev/zero).
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // symlink_status keeps a link to a folder from counting as a folder. Owner permissions are
        // added, not set, so the other bits stay as they were.
        if (it->symlink_status(ignored).type() == std::filesystem::file_type::directory)
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::operator/(std::string_view relative) const
{
    return HostPathText(m_path / HostPath(relative));
}

std::filesystem::path TempDir::Write(std::string_view relative, std::string_view bytes) const
{
    const std::filesystem::path file = m_path / HostPath(relative);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::string TempDir::Read(std::string_view relative) const
{
    std::ifstream in(m_path / HostPath(relative), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> SortedNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(HostPathText(entry.path().filename()));
    // Sorted so the result does not depend on the order in which the directory listing returns
    // entries.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace pld::test
