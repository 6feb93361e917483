#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pld::test {

// A fresh folder for one test, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    // A fresh folder inside `parent`, for tests that watch what lies beside it.
    explicit TempDir(const std::filesystem::path& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The host path of a file below the folder as the program's text (HostPath.h).
    std::string operator/(std::string_view relative) const;

    // Writes a file below the folder (creating folders on the way) with exactly these bytes.
    std::filesystem::path Write(std::string_view relative, std::string_view bytes) const;
    std::string Read(std::string_view relative) const;

private:
    std::filesystem::path m_path;
};

// The names of the entries of `folder`, sorted, for comparing with the names expected there.
std::vector<std::string> SortedNames(const std::filesystem::path& folder);

} // namespace pld::test
