/*
 * Converts a server group to and from the key=value entries of its configuration section, and
 * checks before storing that the group will come back whole. SectionEntries builds the entries,
 * SectionSize measures how much of the section buffer they take, and StorageProblem uses both to
 * produce the text the user is shown. ReadSection does the reverse, walking the entries in the
 * order the file gives them. Keys are matched as case-sensitive prefixes.
 */
#include "app/CServerGroup.h"

#include <algorithm>
#include <string_view>

#include "app/DuplicatePreference.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace pld {

namespace {

constexpr std::string_view kNameKey = "Name=";
constexpr std::string_view kCountKey = "Count=";
constexpr std::string_view kPreferenceKey = "AppDefDuplicateLocal";
constexpr std::string_view kServerKey = "Server";

// The text after the key and the one character that follows it, the "=".
std::string_view ValueAfter(std::string_view entry, size_t keyLength)
{
    // The character after the key is skipped without being checked. For example,
    // "AppDefDuplicateLocal=X" with a key length of 20 yields "X", and an entry no longer than the
    // key plus one character yields "".
    return keyLength + 1 <= entry.size() ? entry.substr(keyLength + 1) : std::string_view();
}

// A value with a line break would end its line in the file: the file refuses it.
bool BreaksLine(std::string_view value)
{
    return value.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

std::vector<std::string> CServerGroup::SectionEntries() const
{
    std::vector<std::string> entries;
    entries.reserve(m_astrServers.size() + 3);
    entries.push_back(std::string(kNameKey) + m_strName);
    // The preference key is stored without its "=", so the "=" is added here.
    entries.push_back(std::string(kPreferenceKey) + "=" + std::string(DuplicatePreferenceWord(m_nDuplicate)));
    entries.push_back(std::string(kCountKey) + std::to_string(m_astrServers.size()));
    for (size_t i = 0; i < m_astrServers.size(); ++i)
        entries.push_back(std::string(kServerKey) + std::to_string(i + 1) + "=" + m_astrServers[i]);
    return entries;
}

size_t CServerGroup::SectionSize() const
{
    // The size starts at 1 for the buffer's closing zero byte. For example, "Name=A", "Count=1"
    // and "Server1=S" add 7, 8 and 10 bytes, plus the preference entry's length and one.
    size_t size = 1;
    for (const std::string& entry : SectionEntries())
        size += entry.size() + 1;
    return size;
}

std::string CServerGroup::StorageProblem() const
{
    // The message quotes only the first 64 characters of the name.
    if (m_strName.size() > kMaxStoredNameLength)
        return "The name of the server group \"" + m_strName.substr(0, 64) +
               "...\" is longer than 255 characters. Give the group a shorter name.";
    if (BreaksLine(m_strName) || std::any_of(m_astrServers.begin(), m_astrServers.end(), BreaksLine))
        return "The server group \"" + m_strName +
               "\" has a line break in its name or in a server path, which the configuration file cannot keep.";
    if (SectionSize() > Profile::kSectionBufferSize)
        return "The server group \"" + m_strName + "\" holds more servers than the configuration file can keep for one group (" +
               std::to_string(SectionSize()) + " bytes of at most 32,764). Remove some of its servers.";
    return {};
}

void CServerGroup::ReadSection(const std::vector<std::string>& entries)
{
    int count = 0;
    std::vector<std::string_view> candidates;
    for (const std::string& entry : entries) {
        const std::string_view line = entry;
        // When a key appears more than once, the last occurrence wins. The Server lines are only
        // collected here and matched against their numbers below.
        if (line.starts_with(kNameKey))
            m_strName = line.substr(kNameKey.size());
        else if (line.starts_with(kCountKey))
            count = LeadingInteger(line.substr(kCountKey.size()));
        else if (line.starts_with(kPreferenceKey))
            m_nDuplicate = ParseDuplicatePreference(ValueAfter(line, kPreferenceKey.size()));
        else if (line.starts_with(kServerKey))
            candidates.push_back(line);
    }

    // Servers are taken in entry order by expected number. For example, with Count=2 and the
    // entries Server1=A, Server3=C, Server2=B, the result is A then B. An empty Server1= is
    // skipped and leaves the expected number at 1.
    int expected = 1;
    for (std::string_view candidate : candidates) {
        // A Count of 0 or less takes no servers.
        if (expected > count)
            break;
        // The whole key must match: Server1 must not take the line of Server10.
        const std::string key = std::string(kServerKey) + std::to_string(expected) + "=";
        if (!candidate.starts_with(key))
            continue;
        const std::string_view value = candidate.substr(key.size());
        if (value.empty())
            continue;
        // The server is appended to whatever the group already holds, because the list is not
        // cleared first.
        m_astrServers.emplace_back(value);
        ++expected;
    }
}

} // namespace pld
