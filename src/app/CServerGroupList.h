#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/CServerGroup.h"

namespace pld {

struct Platform;

// The server groups of the current server's SYSTEM\PLD.INI, with "<Temporary Group>" first:
// a group for this run only, never saved.
class CServerGroupList {
public:
    static constexpr std::string_view kTemporaryGroupName = "<Temporary Group>";

    explicit CServerGroupList(Platform& platform);
    CServerGroupList(const CServerGroupList&) = delete;
    CServerGroupList& operator=(const CServerGroupList&) = delete;

    // Replaces the whole list with "<Temporary Group>" and the groups stored in the file, and
    // reads the last selected group from it ("" when the file has none). A missing or
    // unreadable file gives "<Temporary Group>" alone. A group whose section is longer than
    // the section buffer keeps the servers that fit and is noted as cut (CutGroupWarning).
    void Load(std::string_view configPath, std::string& lastSelectedGroup);
    // Stores every group but "<Temporary Group>" as ServerGroup1, ServerGroup2... and removes
    // the sections left over from the load; the last selected group is stored unless it is
    // "<Temporary Group>", all in one write of the file. When a group cannot be stored whole
    // (StorageProblem), or was cut at the load so that storing it would drop the servers that
    // could not be read, the user is told why, nothing is written and the result is false;
    // false also, with nothing written, when the file refuses one of the writes (it cannot be
    // read, or a value has no line of its own there), and when it could not be written.
    bool Save(std::string_view configPath, std::string_view lastSelectedGroup);

    // For a group that the load could read only in part, the warning that says how many of its
    // servers were read, for the front ends to show; "" for any other group.
    std::string CutGroupWarning(const CServerGroup& group) const;

    // Appends a group with preference 0 and index 0. The text up to the first "," is its
    // name; every further non-empty comma-separated item is a server. Null, the user having
    // been told, when memory runs out.
    CServerGroup* Add(std::string_view text);
    // The group with exactly this name (letter case counts), or null.
    CServerGroup* Find(std::string_view name) const;
    // Deletes the group; the selected group is forgotten when it is this one.
    void Remove(const CServerGroup* group);
    void Clear();

    const std::vector<std::unique_ptr<CServerGroup>>& Groups() const { return m_apGroups; }

    // The group that receives the definitions, chosen on the server group page.
    CServerGroup* m_pSelectedGroup = nullptr;
    // The "Groups" value of the file at the last load.
    int m_nStoredCount = 0;

private:
    void ShowMemoryError() const;

    struct CutGroup {
        const CServerGroup* group;
        size_t serversRead;
    };

    Platform& m_platform;
    std::vector<std::unique_ptr<CServerGroup>> m_apGroups;
    // The groups of the last load whose section the buffer cut, while they are in the list.
    std::vector<CutGroup> m_aCutGroups;
};

} // namespace pld
