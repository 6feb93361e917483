#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pld {

class PathResolver;
class ProfileFiles;

// The profile (INI) functions as the program calls them: files named in the Windows form
// the user gave or the servers store (F:\PLD\SYSTEM\PLD.INI, \\SERVER\SHARE\..., or a
// host path), values read into the usual 256-byte buffer with an empty default, whole
// sections into the 32,764-byte one.
class Profile {
public:
    static constexpr size_t kValueBufferSize = 256;
    static constexpr size_t kSectionBufferSize = 32764;

    Profile(ProfileFiles& files, const PathResolver& paths);

    // The value, at most size-1 characters; "" when the key or the file is missing.
    std::string GetString(std::string_view file, std::string_view section, std::string_view key,
                          size_t size = kValueBufferSize);
    int GetInt(std::string_view file, std::string_view section, std::string_view key, int defaultValue);
    // The "key=value" entries of a section as the section read gives them.
    std::vector<std::string> GetSection(std::string_view file, std::string_view section,
                                        size_t size = kSectionBufferSize);
    std::vector<std::string> GetSectionNames(std::string_view file, size_t size = kSectionBufferSize);
    // False when the file is there but cannot be read (ProfileFiles::IsReadable).
    bool IsReadable(std::string_view file);

    // Writes report success; callers that do not care may ignore it.
    bool WriteString(std::string_view file, std::string_view section, std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view file, std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view file, std::string_view section);
    // Replaces the whole section with these "key=value" entries.
    bool WriteSection(std::string_view file, std::string_view section, const std::vector<std::string>& entries);
    // ProfileFiles::StoredSize of the file.
    std::size_t StoredSize(std::string_view file);

    ProfileFiles& Files() { return m_files; }

    // Inside this scope each file text is turned into a host path once, when the scope first
    // names it, as a ProfileFiles::Batch checks each file once: the scope works on one set of
    // files. Meant for one server's reads and writes, which name the same few files hundreds
    // of times. Scopes nest; the outermost one forgets the paths when it ends.
    class ResolveOnce {
    public:
        explicit ResolveOnce(Profile& profile);
        ~ResolveOnce();
        ResolveOnce(const ResolveOnce&) = delete;
        ResolveOnce& operator=(const ResolveOnce&) = delete;

    private:
        Profile& m_profile;
    };

private:
    // The host path of a file text, valid until the next call.
    const std::filesystem::path& Resolve(std::string_view file);

    ProfileFiles& m_files;
    const PathResolver& m_paths;
    int m_resolveOnceDepth = 0;
    // The files a ResolveOnce scope has named, by their text.
    std::vector<std::pair<std::string, std::filesystem::path>> m_resolved;
    std::filesystem::path m_lastResolved; // outside a scope
};

} // namespace pld
