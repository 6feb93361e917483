#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sources/DiscoveredLineIndex.h"

namespace pld {

struct Platform;

// Where one log's bytes lie among those of all the logs being read, for the progress of
// reading them.
struct LogBytes {
    std::uint64_t before = 0; // of the logs read before it
    std::uint64_t size = 0;   // as listed
    std::uint64_t total = 0;  // of all the logs; 0 tells no progress
};

// The auto-discovery logs of one server (LOGS\*.DEF) condensed into SYSTEM\AUTODISC.DAT:
// every distinct discovered line once, as an entry "flag;line" with the flag "1" (shown) or
// "0" (hidden), in the order first found, and the base name of the last log file read, so
// that a refresh reads only that file and the ones after it.
class CAutoDiscCache {
public:
    CAutoDiscCache(Platform& platform, std::string_view serverDirectory);
    // Writes the cache file when logs were read or an entry was changed.
    ~CAutoDiscCache();
    CAutoDiscCache(const CAutoDiscCache&) = delete;
    CAutoDiscCache& operator=(const CAutoDiscCache&) = delete;

    // Reads the cache file, or the logs when there is no cache file yet. A later call keeps
    // the entries it has and adds only the lines of the file whose discovered line was not
    // among them, so that reading the file again never doubles an entry.
    void LoadCache();
    // Reads the cache file first when nothing has been read of it yet, then asks the user
    // and reads the log files into the cache. The prompts are told line by line how many
    // bytes of the logs to read are read.
    void ProcessLogs();
    // Adds the discovered lines of one log file (a path in the program's text form) that the
    // cache does not hold yet, telling the progress of each line where `bytes` places the
    // file among others. The log is read piece by piece, so that only the new lines take
    // memory, whatever its size. A log that cannot be read is passed over.
    void ProcessLogFile(std::string_view path, const LogBytes& bytes = {});
    // Whether an entry holds this discovered line. Entries are searched in order and the
    // search gives up at the first entry with an empty flag.
    bool HasEntry(std::string_view line) const;
    void AddEntry(std::string_view entry);
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // "" outside 0 to GetCount() - 1.
    std::string GetEntry(int index) const;
    // Replaces an entry and marks the cache modified; an index outside the entries changes
    // nothing.
    void SetEntry(int index, std::string_view entry);
    // Writes the cache file, except over one that is there but could not be read.
    void SaveCache();
    // Forgets that logs were read or entries changed, so that the cache file is left as it
    // is when the cache goes: a run that must write nothing.
    void Discard() { m_bProcessed = m_bModified = false; }

    const std::string& GetServerDirectory() const { return m_strServerDirectory; }

private:
    // What became of reading the cache file.
    enum class CacheFile { NotRead, Read, Unreadable };

    void ReadCacheFile();
    // Copies text into storage that never moves and returns the copy.
    std::string_view Store(std::string_view text);
    void PushEntry(std::string_view stored);
    void BuildIndex() const;
    void IndexEntry(std::size_t index) const;
    void IndexDiscoveredLine(std::size_t index) const;
    void UnindexDiscoveredLine(std::size_t index) const;

    Platform& m_platform;
    std::string m_strPrompt;
    bool m_bModified = false;
    std::string m_strCachePath;
    bool m_bProcessed = false;
    std::string m_strServerDirectory;
    std::string m_strLastLog;
    CacheFile m_cacheFile = CacheFile::NotRead;

    // Entry texts live in blocks that are only ever appended to within their capacity, so
    // the views of m_entries stay valid; the cache file read is kept as one block as it is.
    std::deque<std::string> m_blocks;
    std::vector<std::string_view> m_entries;

    // Built on the first search, then kept up to date. For each discovered line (a view of
    // the stored entry texts, which never change), the smallest index of an entry holding
    // it; and the indices of the entries whose flag is empty, where a search stops.
    mutable std::optional<DiscoveredLineIndex> m_discoveredLines;
    mutable std::set<std::size_t> m_emptyFlagEntries;
};

} // namespace pld
