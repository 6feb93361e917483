#include "platform/Profile.h"

#include "platform/PathResolver.h"
#include "platform/ProfileFiles.h"

namespace pld {

Profile::Profile(ProfileFiles& files, const PathResolver& paths) : m_files(files), m_paths(paths) {}

std::string Profile::GetString(std::string_view file, std::string_view section, std::string_view key, size_t size)
{
    return m_files.GetString(m_paths.Resolve(file), section, key, {}, size);
}

int Profile::GetInt(std::string_view file, std::string_view section, std::string_view key, int defaultValue)
{
    return static_cast<int>(m_files.GetInt(m_paths.Resolve(file), section, key, defaultValue));
}

std::vector<std::string> Profile::GetSection(std::string_view file, std::string_view section, size_t size)
{
    return m_files.GetSection(m_paths.Resolve(file), section, size).items;
}

std::vector<std::string> Profile::GetSectionNames(std::string_view file, size_t size)
{
    return m_files.GetSectionNames(m_paths.Resolve(file), size).items;
}

bool Profile::WriteString(std::string_view file, std::string_view section, std::string_view key, std::string_view value)
{
    return m_files.WriteString(m_paths.Resolve(file), section, key, value);
}

bool Profile::DeleteKey(std::string_view file, std::string_view section, std::string_view key)
{
    return m_files.DeleteKey(m_paths.Resolve(file), section, key);
}

bool Profile::DeleteSection(std::string_view file, std::string_view section)
{
    return m_files.DeleteSection(m_paths.Resolve(file), section);
}

bool Profile::WriteSection(std::string_view file, std::string_view section, const std::vector<std::string>& entries)
{
    return m_files.WriteSection(m_paths.Resolve(file), section, entries);
}

} // namespace pld
