#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pld {

struct FileStatus {
    bool isDirectory = false;
    std::uint64_t size = 0;
    // Last write time in nanoseconds since the Unix epoch, as the file system records it.
    std::int64_t lastWriteNs = 0;
};

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
};

// The host file system behind one interface, so that tests can make any operation fail
// on purpose. Paths here are host paths; Windows-form text goes through PathResolver first.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual std::optional<FileStatus> Status(const std::filesystem::path& path) = 0;
    // The whole file, or nothing when it cannot be read.
    virtual std::optional<std::string> ReadFile(const std::filesystem::path& path) = 0;
    // Replaces the file as a whole: temporary file in the same folder, flush, rename.
    // On failure the previous file is left as it was.
    virtual bool ReplaceFile(const std::filesystem::path& path, std::string_view data) = 0;
    // Appends, creating the file when missing.
    virtual bool AppendToFile(const std::filesystem::path& path, std::string_view data) = 0;
    virtual bool RemoveFile(const std::filesystem::path& path) = 0;
    virtual bool CreateDirectory(const std::filesystem::path& path) = 0;
    // Entries of a folder in no particular order, without "." and ".."; nothing when the
    // folder cannot be read.
    virtual std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::filesystem::path& path) = 0;
};

// The real file system of this machine.
class HostFileSystem : public FileSystem {
public:
    std::optional<FileStatus> Status(const std::filesystem::path& path) override;
    std::optional<std::string> ReadFile(const std::filesystem::path& path) override;
    bool ReplaceFile(const std::filesystem::path& path, std::string_view data) override;
    bool AppendToFile(const std::filesystem::path& path, std::string_view data) override;
    bool RemoveFile(const std::filesystem::path& path) override;
    bool CreateDirectory(const std::filesystem::path& path) override;
    std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::filesystem::path& path) override;
};

} // namespace pld
