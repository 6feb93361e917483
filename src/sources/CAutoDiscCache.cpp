#include "sources/CAutoDiscCache.h"

#include <algorithm>
#include <optional>

#include "StringTable.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"
#include "platform/ServerFiles.h"
#include "platform/Text.h"
#include "platform/TextLineSplitter.h"

namespace pld {

namespace {

constexpr std::string_view kCacheFile = "SYSTEM\\AUTODISC.DAT";
constexpr std::string_view kLogFolder = "LOGS";
constexpr std::string_view kLogExtension = ".DEF";
constexpr std::string_view kSeparator = ";";
// The fields of a log line before the discovered line.
constexpr int kLogPrefixFields = 5;
constexpr std::size_t kBlockSize = 256 * 1024;
// Logs are read this much at a time: a server's logs can hold millions of lines, of which
// only the few new ones are kept. The cache file is written in pieces of the same size.
constexpr std::size_t kFilePieceBytes = 64 * 1024;

// The flag is what the tokenizer takes first; the rest, the discovered line, is what it
// leaves (nothing when the entry has no separator).
std::string_view FlagOf(std::string_view entry)
{
    return entry.substr(0, entry.find(kSeparator));
}

std::string_view DiscoveredLineOf(std::string_view entry)
{
    const std::size_t at = entry.find(kSeparator);
    return at == std::string_view::npos ? std::string_view() : entry.substr(at + kSeparator.size());
}

// What taking the fields before the discovered line off a log line with NextToken leaves:
// the text after the fifth separator, or nothing when the line has fewer. Done on a view,
// since a refresh goes through millions of log lines.
std::string_view DiscoveredPartOf(std::string_view logLine)
{
    for (int field = 0; field < kLogPrefixFields; ++field) {
        const std::size_t at = logLine.find(kSeparator);
        if (at == std::string_view::npos)
            return {};
        logLine.remove_prefix(at + kSeparator.size());
    }
    return logLine;
}

// The name of a file without folder and without what follows its last dot.
std::string BaseName(std::string_view path)
{
    const std::size_t slash = path.find_last_of("\\/");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name);
}

// A listed log name is joined into a path and later written to the cache file's first
// line: one that no Windows server could hold (a folder separator, a drive colon, a control
// character such as a line break) could lead outside LOGS or break the file, so it is left
// alone.
bool IsPlainFileName(std::string_view name)
{
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20;
    });
}

} // namespace

CAutoDiscCache::CAutoDiscCache(Platform& platform, std::string_view serverDirectory)
    : m_platform(platform),
      m_strCachePath(std::string(serverDirectory) + "\\" + std::string(kCacheFile)),
      m_strServerDirectory(serverDirectory)
{
}

CAutoDiscCache::~CAutoDiscCache()
{
    if (!m_bProcessed && !m_bModified)
        return;
    try {
        SaveCache();
    } catch (...) {
        // Errors on the cache file pass silently, and a destructor cannot report them anyway.
    }
}

void CAutoDiscCache::LoadCache()
{
    if (!m_platform.serverFiles.Exists(m_strCachePath)) {
        m_strPrompt = LoadString(ids::kAutoDiscoverFirstVisit);
        ProcessLogs();
        return;
    }
    WaitCursor wait(m_platform.prompts);
    ReadCacheFile();
}

void CAutoDiscCache::ReadCacheFile()
{
    std::optional<std::string> text = m_platform.files.ReadFile(m_platform.paths.Resolve(m_strCachePath));
    if (!text) {
        // A file that is there but cannot be read is never written over unless an earlier
        // read of it is held: its hidden flags would be lost.
        if (m_cacheFile != CacheFile::Read && m_platform.serverFiles.Exists(m_strCachePath))
            m_cacheFile = CacheFile::Unreadable;
        return;
    }
    m_cacheFile = CacheFile::Read;

    const std::size_t heldBefore = m_entries.size();
    if (heldBefore > 0)
        BuildIndex();
    // A first read keeps the file's text as the entries' storage instead of copying it.
    const std::string* adopted = nullptr;
    if (heldBefore == 0)
        adopted = &m_blocks.emplace_back(std::move(*text));
    const std::string_view content = adopted ? std::string_view(*adopted) : std::string_view(*text);

    bool firstLine = true;
    TextLineSplitter lines(kMostFileBytes);
    lines.Split(content, true, [&](std::string_view line) {
        if (firstLine) {
            firstLine = false;
            m_strLastLog = line;
            return;
        }
        if (line.empty())
            return;
        if (heldBefore > 0) {
            if (m_discoveredLines->Find(DiscoveredLineOf(line)) < heldBefore)
                return;
        }
        PushEntry(adopted ? line : Store(line));
    });
    if (firstLine)
        m_strLastLog.clear();
}

void CAutoDiscCache::ProcessLogs()
{
    // A refresh adds to what the cache file holds: when nothing has been read of it yet (a
    // refresh first thing in a run), it is read now, so that the hidden flags and the
    // programs whose logs have been cleaned up since stay, and only the logs from the one
    // read last on are read again.
    if (m_cacheFile == CacheFile::NotRead && m_platform.serverFiles.Exists(m_strCachePath)) {
        WaitCursor wait(m_platform.prompts);
        ReadCacheFile();
    }
    const std::string prompt = m_strPrompt.empty() ? std::string(LoadString(ids::kAutoDiscoverRefresh)) : m_strPrompt;
    m_strPrompt.clear();
    if (m_platform.prompts.Show(prompt, PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes)
        return;

    m_bProcessed = true;
    WaitCursor wait(m_platform.prompts);
    std::string listDirectory = ShortPathName(m_strServerDirectory);
    if (listDirectory.empty())
        listDirectory = m_strServerDirectory;
    const std::vector<std::string> names = m_platform.serverFiles.ListFiles(
        listDirectory + "\\" + std::string(kLogFolder) + "\\*" + std::string(kLogExtension));

    std::vector<std::string> upperNames;
    for (const std::string& name : names) {
        if (IsPlainFileName(name))
            upperNames.push_back(ToUpperAscii(name));
    }
    auto first = upperNames.begin();
    if (!m_strLastLog.empty()) {
        const std::string lastRead = m_strLastLog + std::string(kLogExtension);
        first = std::find(upperNames.begin(), upperNames.end(), lastRead);
        // When the file read last has been removed since (old logs get cleaned up), the
        // files that sort after it are the newer ones; reading none would never again
        // pick up anything new.
        if (first == upperNames.end()) {
            first = std::find_if(upperNames.begin(), upperNames.end(), [&](const std::string& name) {
                return CompareIgnoreCase(name, lastRead) >= 0;
            });
        }
    }
    struct Log {
        std::string path;
        LogBytes bytes;
    };
    std::vector<Log> logs;
    std::uint64_t total = 0;
    for (auto name = first; name != upperNames.end(); ++name) {
        std::string path = m_strServerDirectory + "\\" + std::string(kLogFolder) + "\\" + *name;
        const std::uint64_t size = m_platform.serverFiles.Size(path).value_or(0);
        logs.push_back({std::move(path), {total, size, 0}});
        total += size;
    }
    for (Log& log : logs) {
        log.bytes.total = total;
        ProcessLogFile(log.path, log.bytes);
        // A log that could not be read, or shrank since it was listed, is done all the same.
        if (total > 0)
            m_platform.prompts.ShowProgress(log.bytes.before + log.bytes.size, total);
    }
}

void CAutoDiscCache::ProcessLogFile(std::string_view path, const LogBytes& bytes)
{
    TextLineSplitter lines(kMostFileBytes);
    std::string entry;
    const auto addLine = [&](std::string_view line) {
        m_platform.prompts.PumpOneMessage();
        // Up to the end of the line, within the size the log was listed with.
        if (bytes.total > 0)
            m_platform.prompts.ShowProgress(bytes.before + std::min(lines.LineEnd(), bytes.size), bytes.total);
        if (line.empty())
            return;
        const std::string_view discovered = DiscoveredPartOf(line);
        if (HasEntry(discovered))
            return;
        entry = "1";
        entry += kSeparator;
        entry += discovered;
        AddEntry(entry);
    };
    // A log that cannot be read (gone since it was listed, no regular file, a line beyond any
    // reason) is passed over and does not count as read; the entries added from it stay.
    // Reading never creates a file.
    const bool read = m_platform.files.ReadFileInChunks(
                          m_platform.paths.Resolve(path), kFilePieceBytes,
                          [&](std::string_view piece) { return lines.Split(piece, false, addLine); }) &&
                      lines.Split({}, true, addLine);
    if (read)
        m_strLastLog = BaseName(path);
}

bool CAutoDiscCache::HasEntry(std::string_view line) const
{
    BuildIndex();
    const std::size_t found = m_discoveredLines->Find(line);
    if (found == DiscoveredLineIndex::npos)
        return false;
    return m_emptyFlagEntries.empty() || found < *m_emptyFlagEntries.begin();
}

void CAutoDiscCache::AddEntry(std::string_view entry)
{
    PushEntry(Store(entry));
}

std::string CAutoDiscCache::GetEntry(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return std::string(m_entries[static_cast<std::size_t>(index)]);
}

void CAutoDiscCache::SetEntry(int index, std::string_view entry)
{
    if (index < 0 || index >= GetCount())
        return;
    const auto i = static_cast<std::size_t>(index);
    const std::string_view stored = Store(entry);
    if (!m_discoveredLines) {
        m_entries[i] = stored;
    } else {
        // The filter only flips flags: then the discovered line keeps its place in the index.
        const bool sameLine = DiscoveredLineOf(m_entries[i]) == DiscoveredLineOf(stored);
        if (!sameLine)
            UnindexDiscoveredLine(i);
        m_emptyFlagEntries.erase(i);
        m_entries[i] = stored;
        if (FlagOf(stored).empty())
            m_emptyFlagEntries.insert(i);
        if (!sameLine)
            IndexDiscoveredLine(i);
    }
    m_bModified = true;
}

void CAutoDiscCache::SaveCache()
{
    if (m_cacheFile == CacheFile::Unreadable)
        return;
    WaitCursor wait(m_platform.prompts);
    // A piece at a time, so that the file's text is never held whole beside the entries.
    m_platform.files.ReplaceFileWith(m_platform.paths.Resolve(m_strCachePath), [this](int file) {
        constexpr std::string_view kLineEnd = "\r\n";
        std::string piece;
        piece.reserve(kFilePieceBytes);
        const auto put = [&](std::string_view line) {
            piece += line;
            piece += kLineEnd;
            if (piece.size() < kFilePieceBytes)
                return true;
            const bool written = WriteAll(file, piece);
            piece.clear();
            return written;
        };
        if (!put(m_strLastLog))
            return false;
        for (const std::string_view entry : m_entries) {
            if (!entry.empty() && !put(entry))
                return false;
        }
        return WriteAll(file, piece);
    });
}

std::string_view CAutoDiscCache::Store(std::string_view text)
{
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < text.size()) {
        m_blocks.emplace_back().reserve(std::max(kBlockSize, text.size()));
    }
    std::string& block = m_blocks.back();
    const std::size_t at = block.size();
    block.append(text); // within the capacity: the block does not move
    return std::string_view(block).substr(at, text.size());
}

void CAutoDiscCache::PushEntry(std::string_view stored)
{
    m_entries.push_back(stored);
    if (m_discoveredLines)
        IndexEntry(m_entries.size() - 1);
}

void CAutoDiscCache::BuildIndex() const
{
    if (m_discoveredLines)
        return;
    m_discoveredLines.emplace();
    m_discoveredLines->Reserve(m_entries.size());
    m_emptyFlagEntries.clear();
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        IndexEntry(i);
}

void CAutoDiscCache::IndexEntry(std::size_t index) const
{
    if (FlagOf(m_entries[index]).empty())
        m_emptyFlagEntries.insert(index);
    IndexDiscoveredLine(index);
}

void CAutoDiscCache::IndexDiscoveredLine(std::size_t index) const
{
    m_discoveredLines->KeepSmallest(DiscoveredLineOf(m_entries[index]), index);
}

void CAutoDiscCache::UnindexDiscoveredLine(std::size_t index) const
{
    const std::string_view line = DiscoveredLineOf(m_entries[index]);
    if (m_discoveredLines->Find(line) != index)
        return;
    // The next entry holding the same line takes over, if there is one.
    for (std::size_t next = index + 1; next < m_entries.size(); ++next) {
        if (DiscoveredLineOf(m_entries[next]) == line) {
            m_discoveredLines->Replace(line, next);
            return;
        }
    }
    m_discoveredLines->Erase(line);
}

} // namespace pld
