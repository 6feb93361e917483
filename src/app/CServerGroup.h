#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pld {

// A named list of servers that receive the same definitions, with the group's own answer
// for definitions that a server already has as local ones.
class CServerGroup {
public:
    // LastSelectedGroup is read back through the 256-byte value buffer, so a longer name
    // would not come back whole.
    static constexpr size_t kMaxStoredNameLength = 255;

    // The entries of the group's "ServerGroup" section, in the order the file keeps them:
    // Name, AppDefDuplicateLocal, Count, Server1, Server2...
    std::vector<std::string> SectionEntries() const;
    // Bytes the section takes in the section buffer: each entry with its zero byte, and the
    // closing one.
    size_t SectionSize() const;
    // Why the group cannot be stored without losing part of it (a name too long, a line
    // break, more servers than the section buffer holds), as the user is told; "" when it can.
    std::string StorageProblem() const;
    // Takes name, preference and servers from the entries of a stored section: the servers
    // numbered 1, 2, 3... up to Count in the order of the entries, each with a value; an
    // entry out of turn or without a value is passed over and the number does not advance.
    void ReadSection(const std::vector<std::string>& entries);

    int m_nDuplicate = 0; // DuplicatePreference
    int m_nIndex = 0;     // position in the list when loaded, 0 for a new group
    std::string m_strName;
    std::vector<std::string> m_astrServers;
};

} // namespace pld
