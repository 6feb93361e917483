#include "app/CServerGroupList.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <new>

#include "platform/PathResolver.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/ProfileFiles.h"
#include "platform/Prompts.h"
#include "platform/Text.h"

namespace pld {

namespace {

constexpr const char* kGroupsSection = "Server Groups";
constexpr const char* kGroupsKey = "Groups";
constexpr std::string_view kGroupSectionPrefix = "ServerGroup";
constexpr const char* kManagerSection = "Database Manager";
constexpr const char* kLastSelectedKey = "LastSelectedGroup";

std::string GroupSection(size_t number)
{
    return std::string(kGroupSectionPrefix) + std::to_string(number);
}

// The number k of a section named "ServerGroup" + k as the program writes it, else 0.
int GroupSectionNumber(std::string_view section)
{
    if (section.size() <= kGroupSectionPrefix.size() ||
        !EqualsIgnoreCase(section.substr(0, kGroupSectionPrefix.size()), kGroupSectionPrefix))
        return 0;
    const std::string_view digits = section.substr(kGroupSectionPrefix.size());
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '0' || number <= 0)
        return 0;
    return number;
}

// The numbers k from 1 to the stored count for which the file has a section "ServerGroup" +
// k, in order. Sections that do not exist read as empty and delete as nothing, so only these
// need a look, however large a damaged "Groups" value is.
std::vector<int> StoredGroupNumbers(Profile& profile, std::string_view configPath, int storedCount)
{
    std::vector<int> numbers;
    for (const std::string& section : profile.GetSectionNames(configPath, std::numeric_limits<size_t>::max())) {
        if (const int number = GroupSectionNumber(section); number > 0 && number <= storedCount)
            numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// The entries of a section read through the section buffer, and whether the buffer cut it.
// When it does, its last entry may be cut short, and a server path cut short names another
// directory: that entry is left out.
ProfileList ReadGroupSection(const Platform& platform, std::string_view configPath, std::string_view section)
{
    ProfileList list = platform.profile.Files().GetSection(platform.paths.Resolve(configPath), section,
                                                           Profile::kSectionBufferSize);
    if (list.truncated && !list.items.empty())
        list.items.pop_back();
    return list;
}

} // namespace

CServerGroupList::CServerGroupList(Platform& platform) : m_platform(platform) {}

void CServerGroupList::Load(std::string_view configPath, std::string& lastSelectedGroup)
{
    Clear();
    Profile& profile = m_platform.profile;
    m_nStoredCount = profile.GetInt(configPath, kGroupsSection, kGroupsKey, 0);
    Add(kTemporaryGroupName);

    for (const int number : StoredGroupNumbers(profile, configPath, m_nStoredCount)) {
        try {
            const ProfileList section = ReadGroupSection(m_platform, configPath, GroupSection(number));
            if (section.items.empty())
                continue;
            auto group = std::make_unique<CServerGroup>();
            group->ReadSection(section.items);
            group->m_nIndex = static_cast<int>(m_apGroups.size());
            if (section.truncated)
                m_aCutGroups.push_back({group.get(), group->m_astrServers.size()});
            m_apGroups.push_back(std::move(group));
        } catch (const std::bad_alloc&) {
            ShowMemoryError();
        }
    }

    lastSelectedGroup = profile.GetString(configPath, kManagerSection, kLastSelectedKey);
}

bool CServerGroupList::Save(std::string_view configPath, std::string_view lastSelectedGroup)
{
    // Every group is checked before anything is written, so that a refusal leaves the file
    // as it was rather than with some groups renumbered and others gone.
    std::vector<const CServerGroup*> stored;
    for (const auto& group : m_apGroups) {
        if (group->m_strName == kTemporaryGroupName)
            continue;
        std::string problem = CutGroupWarning(*group);
        if (!problem.empty())
            problem += " Saving would drop the others: shorten the group's section in the file by hand, or delete "
                       "the group, first.";
        else
            problem = group->StorageProblem();
        if (!problem.empty()) {
            m_platform.prompts.Show(problem + "\n\nThe server groups were not saved.", PromptIcon::Exclamation,
                                    PromptButtons::Ok);
            return false;
        }
        stored.push_back(group.get());
    }

    Profile& profile = m_platform.profile;
    ProfileFiles::Batch batch(profile.Files());
    const std::vector<int> previous = StoredGroupNumbers(profile, configPath, m_nStoredCount);
    // A write the file refuses (one it cannot read, say) drops them all: "Groups" must never
    // count a section that is not there.
    bool accepted = true;
    for (size_t i = 0; i < stored.size(); ++i)
        accepted = profile.WriteSection(configPath, GroupSection(i + 1), stored[i]->SectionEntries()) && accepted;
    accepted = profile.WriteString(configPath, kGroupsSection, kGroupsKey, std::to_string(stored.size())) && accepted;
    for (const int number : previous) {
        if (static_cast<size_t>(number) > stored.size())
            accepted = profile.DeleteSection(configPath, GroupSection(static_cast<size_t>(number))) && accepted;
    }
    if (lastSelectedGroup != kTemporaryGroupName)
        accepted = profile.WriteString(configPath, kManagerSection, kLastSelectedKey, lastSelectedGroup) && accepted;
    if (!accepted) {
        batch.Discard();
        return false;
    }
    return batch.Commit();
}

CServerGroup* CServerGroupList::Add(std::string_view text)
{
    try {
        auto group = std::make_unique<CServerGroup>();
        size_t comma = text.find(',');
        group->m_strName = text.substr(0, comma);
        while (comma != std::string_view::npos) {
            const size_t start = comma + 1;
            comma = text.find(',', start);
            const std::string_view item = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
            if (!item.empty())
                group->m_astrServers.emplace_back(item);
        }
        m_apGroups.push_back(std::move(group));
        return m_apGroups.back().get();
    } catch (const std::bad_alloc&) {
        ShowMemoryError();
        return nullptr;
    }
}

CServerGroup* CServerGroupList::Find(std::string_view name) const
{
    const auto found = std::find_if(m_apGroups.begin(), m_apGroups.end(),
                                    [name](const auto& group) { return group->m_strName == name; });
    return found == m_apGroups.end() ? nullptr : found->get();
}

void CServerGroupList::Remove(const CServerGroup* group)
{
    const auto found = std::find_if(m_apGroups.begin(), m_apGroups.end(),
                                    [group](const auto& candidate) { return candidate.get() == group; });
    if (found == m_apGroups.end())
        return;
    if (m_pSelectedGroup == group)
        m_pSelectedGroup = nullptr;
    std::erase_if(m_aCutGroups, [group](const CutGroup& cut) { return cut.group == group; });
    m_apGroups.erase(found);
}

void CServerGroupList::Clear()
{
    m_pSelectedGroup = nullptr;
    m_aCutGroups.clear();
    m_apGroups.clear();
}

std::string CServerGroupList::CutGroupWarning(const CServerGroup& group) const
{
    const auto cut = std::find_if(m_aCutGroups.begin(), m_aCutGroups.end(),
                                  [&group](const CutGroup& candidate) { return candidate.group == &group; });
    if (cut == m_aCutGroups.end())
        return {};
    return Format("Only the first %zu servers of the server group \"%s\" could be read: its section in the "
                  "configuration file is longer than the 32,764 bytes that can be read at once.",
                  cut->serversRead, group.m_strName);
}

void CServerGroupList::ShowMemoryError() const
{
    m_platform.prompts.Show("Memory allocation error.", PromptIcon::Stop, PromptButtons::Ok);
}

} // namespace pld
