/*
 * Forwards each profile call to ProfileFiles after turning the file text into a host path through
 * the PathResolver. Outside a ResolveOnce scope, every call resolves afresh. Inside a scope, a
 * path is remembered by its text until the outermost scope ends.
 */
#include "platform/Profile.h"

#include "platform/PathResolver.h"
#include "platform/ProfileFiles.h"

namespace pld {

Profile::Profile(ProfileFiles& files, const PathResolver& paths) : m_files(files), m_paths(paths) {}

Profile::ResolveOnce::ResolveOnce(Profile& profile) : m_profile(profile)
{
    ++m_profile.m_resolveOnceDepth;
}

Profile::ResolveOnce::~ResolveOnce()
{
    // Only the outermost scope clears the list, so nested scopes share what was already resolved.
    if (--m_profile.m_resolveOnceDepth == 0)
        m_profile.m_resolved.clear();
}

const std::filesystem::path& Profile::Resolve(std::string_view file)
{
    if (m_resolveOnceDepth == 0)
        return m_lastResolved = m_paths.Resolve(file);
    // A scope names a handful of files: a short list beats a map.
    for (const auto& [text, path] : m_resolved) {
        // Texts are compared exactly, so "f:\pld" and "F:\PLD" are resolved and kept separately.
        if (text == file)
            return path;
    }
    // A later emplace_back may move the stored paths, which is why a returned reference holds only
    // until the next call.
    return m_resolved.emplace_back(std::string(file), m_paths.Resolve(file)).second;
}

std::string Profile::GetString(std::string_view file, std::string_view section, std::string_view key, size_t size)
{
    // The empty default makes a missing key or file read as "".
    return m_files.GetString(Resolve(file), section, key, {}, size);
}

bool Profile::IsReadable(std::string_view file)
{
    return m_files.IsReadable(Resolve(file));
}

int Profile::GetInt(std::string_view file, std::string_view section, std::string_view key, int defaultValue)
{
    // The unsigned result converts back, so "-1" stored as 0xFFFFFFFF returns -1.
    return static_cast<int>(m_files.GetInt(Resolve(file), section, key, defaultValue));
}

std::vector<std::string> Profile::GetSection(std::string_view file, std::string_view section, size_t size)
{
    return m_files.GetSection(Resolve(file), section, size).items;
}

std::vector<std::string> Profile::GetSectionNames(std::string_view file, size_t size)
{
    return m_files.GetSectionNames(Resolve(file), size).items;
}

bool Profile::WriteString(std::string_view file, std::string_view section, std::string_view key, std::string_view value)
{
    return m_files.WriteString(Resolve(file), section, key, value);
}

bool Profile::DeleteKey(std::string_view file, std::string_view section, std::string_view key)
{
    return m_files.DeleteKey(Resolve(file), section, key);
}

bool Profile::DeleteSection(std::string_view file, std::string_view section)
{
    return m_files.DeleteSection(Resolve(file), section);
}

bool Profile::WriteSection(std::string_view file, std::string_view section, const std::vector<std::string>& entries)
{
    return m_files.WriteSection(Resolve(file), section, entries);
}

std::size_t Profile::StoredSize(std::string_view file)
{
    return m_files.StoredSize(Resolve(file));
}

} // namespace pld
