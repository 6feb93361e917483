/*
 * Holds a cache of parsed INI documents, keyed by host path text, and answers reads and writes in
 * the shape of the Windows profile functions. Open checks the file's status and reloads the
 * document when it changed. Reads cut and unquote the results as a Windows buffer would. Write
 * applies an Operation to the cached document and stores it at once; inside a Batch, it queues the
 * operation as pending instead. When the outermost Batch ends, it either commits each changed file
 * once or restores the documents from before the batch. A file that could not be read is never
 * written.
 */
#include "platform/ProfileFiles.h"

#include "platform/HostPath.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

namespace pld {

namespace {

// PROFILE_CopyEntry: one pair of equal enclosing quotes goes.
std::string_view Unquote(std::string_view value)
{
    // Both ends must hold the same quote: 'abc' becomes abc, while "abc' and a lone quote stay as
    // they are.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// What a buffer of `size` characters holds of a string: at most size-1 characters.
std::string Fit(std::string_view text, std::size_t size)
{
    // A size of 0 gives ""; a size of 5 keeps at most 4 characters.
    return std::string(text.substr(0, size == 0 ? 0 : size - 1));
}

// Windows drops trailing spaces of a default value, but keeps the first character.
std::string_view StripTrailingSpaces(std::string_view text)
{
    std::size_t size = text.size();
    // The loop stops at one character, so "  " becomes " " and not "".
    while (size > 1 && text[size - 1] == ' ')
        --size;
    return text.substr(0, size);
}

// A list of NUL-terminated names in a buffer of `size` characters, as the key-name,
// section-name and section functions fill it: whole when it fits with its final NUL and
// one spare character, otherwise cut after size-2 characters with size-2 returned.
ProfileList FitList(std::vector<std::string> names, std::size_t size)
{
    ProfileList list;
    std::size_t total = 0;
    for (const std::string& name : names)
        total += name.size() + 1;
    // Total counts each name plus its NUL. With {"AB","C"}, total is 5: a size of 7 returns both
    // names with 5 returned, while a size of 5 marks the list truncated.
    list.truncated = total >= size && total > 0;
    if (total + 2 <= size) {
        list.items = std::move(names);
        list.returned = total;
        return list;
    }
    // A buffer of one character has no room for any name.
    if (size < 2)
        return list;
    list.returned = size - 2;
    std::size_t room = size - 2;
    for (std::string& name : names) {
        if (room == 0)
            break;
        // With size 5, room is 3: "AB" takes 2, its NUL takes 1, and the loop stops, giving {"AB"}
        // with 3 returned.
        const std::size_t take = std::min(name.size(), room);
        name.resize(take);
        list.items.push_back(std::move(name));
        room -= take;
        if (room == 0)
            break;
        // Each name that is kept uses one more character for its NUL.
        --room;
    }
    return list;
}

// RtlUnicodeStringToInteger with base 0, as GetPrivateProfileIntA applies it.
std::uint32_t ToInteger(std::string_view text)
{
    std::size_t pos = 0;
    // Every character up to and including the blank counts as leading space, control characters
    // included.
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= ' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    unsigned base = 10;
    // A prefix needs a leading 0 followed by a lowercase x, o or b. "0x1A" gives 26 and "0b101"
    // gives 5, while "012" stays decimal 12.
    if (pos + 1 < text.size() && text[pos] == '0') {
        const char prefix = text[pos + 1];
        base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 10;
        if (base != 10)
            pos += 2;
    }
    std::uint32_t total = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        const unsigned digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'z'                  ? c - 'a' + 10
            : c >= 'A' && c <= 'Z'                  ? c - 'A' + 10
                                                    : 99;
        // Letters map to values from 10 upward, so reading stops at the first character that is
        // not a digit of the base. "12ab" gives 12, and "0x1g" gives 1.
        if (digit >= base)
            break;
        // Unsigned arithmetic wraps modulo 2^32 on overflow, with no error.
        total = total * base + digit;
    }
    // Negation is also modulo 2^32, so "-1" gives 0xFFFFFFFF.
    return negative ? 0u - total : total;
}

bool SameStatus(const std::optional<FileStatus>& a, const std::optional<FileStatus>& b)
{
    // Two missing statuses count as the same; one missing and one present never do.
    if (!a || !b)
        return !a && !b;
    return a->size == b->size && a->lastWriteNs == b->lastWriteNs && a->isDirectory == b->isDirectory;
}

} // namespace

std::vector<std::string> SplitProfileEntries(std::string_view buffer)
{
    std::vector<std::string> entries;
    // Stops at the end or at an empty entry, as at a double NUL: "a=1\0b=2\0\0" gives
    // {"a=1","b=2"}. A last entry with no NUL runs to the end.
    while (!buffer.empty() && buffer.front() != '\0') {
        const std::size_t end = buffer.find('\0');
        entries.emplace_back(buffer.substr(0, end));
        buffer.remove_prefix(end == std::string_view::npos ? buffer.size() : end + 1);
    }
    return entries;
}

ProfileFiles::ProfileFiles(FileSystem& fileSystem) : m_fileSystem(fileSystem) {}

ProfileFiles::~ProfileFiles() = default;

ProfileFiles::CachedFile ProfileFiles::Load(const std::filesystem::path& file, std::optional<FileStatus> status)
{
    CachedFile loaded;
    loaded.stamp = status;
    if (status) {
        std::optional<std::string> bytes =
            status->isDirectory || status->size > kMostFileBytes ? std::nullopt : m_fileSystem.ReadFile(file);
        if (bytes)
            loaded.document = IniDocument::Parse(*bytes);
        else
            loaded.readable = false;
    } else if (std::error_code error; std::filesystem::status(file, error).type() != std::filesystem::file_type::not_found) {
        // Something holds the name that cannot be followed (a link in a loop, a folder above
        // that may not be searched): a file that cannot be read, not a missing one.
        loaded.readable = false;
    }
    return loaded;
}

// The cached copy of a file, read again when the file changed on disk: one Status per
// call, none for a file the running batch has checked already.
ProfileFiles::CachedFile& ProfileFiles::Open(const std::filesystem::path& file)
{
    auto it = m_cache.find(HostPathText(file));
    // A file already checked by the running batch is returned without calling Status again.
    if (it != m_cache.end() && it->second.checked)
        return it->second;
    const std::optional<FileStatus> status = m_fileSystem.Status(file);
    if (it == m_cache.end())
        it = m_cache.emplace(HostPathText(file), Load(file, status)).first;
    else if (!it->second.readable || !SameStatus(it->second.stamp, status))
        it->second = Load(file, status);
    CachedFile& cached = it->second;
    // Within a batch each file is recorded once, because later calls return early at the check
    // above; CommitBatch and DiscardBatch walk this list.
    if (m_batchDepth > 0) {
        cached.checked = true;
        m_batchFiles.push_back(HostPathText(file));
    }
    return cached;
}

std::string ProfileFiles::GetString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t size)
{
    if (size == 0)
        return {};
    std::optional<std::string> value = Open(file).document.FindValue(section, key);
    // Trailing spaces are stripped only from the default, never from a stored value.
    std::string text = value ? std::move(*value) : std::string(StripTrailingSpaces(defaultValue));
    // Quoted is 2 when a matching pair encloses the text, so the last character is popped and one
    // is erased from the front. A stored "abc" in quotes reads as abc.
    if (const std::size_t quoted = text.size() - Unquote(text).size()) {
        text.pop_back();
        text.erase(0, quoted / 2);
    }
    if (text.size() >= size)
        text.resize(size - 1);
    return text;
}

ProfileList ProfileFiles::GetKeyNames(const std::filesystem::path& file, std::string_view section,
                                      std::string_view defaultValue, std::size_t size)
{
    if (size == 0)
        return {};
    std::vector<std::string> names = Open(file).document.KeyNames(section);
    // An empty first name is treated like an empty buffer, and the default is copied instead.
    if (size > 2 && !names.empty() && !names.front().empty())
        return FitList(std::move(names), size);
    // Windows copies the default when the buffer's first character is NUL.
    ProfileList list;
    // Truncated is reported only when names existed but the buffer of at most 2 characters could
    // not hold any.
    list.truncated = size <= 2 && !names.empty();
    std::string value = Fit(Unquote(defaultValue), size);
    list.returned = value.size();
    if (!value.empty())
        list.items.push_back(std::move(value));
    return list;
}

ProfileList ProfileFiles::GetSectionNames(const std::filesystem::path& file, std::size_t size)
{
    if (size == 0)
        return {};
    return FitList(Open(file).document.SectionNames(), size);
}

ProfileList ProfileFiles::GetSection(const std::filesystem::path& file, std::string_view section, std::size_t size)
{
    // There is no separate check for size 0 here, because FitList returns an empty list for any
    // size below 2.
    return FitList(Open(file).document.SectionEntries(section), size);
}

std::uint32_t ProfileFiles::GetInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                                   std::int32_t defaultValue)
{
    // A 30-character buffer keeps at most 29 characters. Only an empty or missing value falls back
    // to the default; "0" reads as 0.
    const std::string text = GetString(file, section, key, {}, 30);
    return text.empty() ? static_cast<std::uint32_t>(defaultValue) : ToInteger(text);
}

bool ProfileFiles::IsReadable(const std::filesystem::path& file) { return Open(file).readable; }

std::size_t ProfileFiles::StoredSize(const std::filesystem::path& file)
{
    const CachedFile& cached = Open(file);
    // The size is that of the serialized cached document, not the bytes on disk; an unreadable
    // file gives 0.
    return cached.readable ? cached.document.Serialize().size() : 0;
}

bool ProfileFiles::WriteString(const std::filesystem::path& file, std::string_view section,
                               std::optional<std::string_view> key, std::optional<std::string_view> value)
{
    // As with WritePrivateProfileString, a missing key deletes the section and a missing value
    // deletes the key.
    if (!key)
        return DeleteSection(file, section);
    if (!value)
        return DeleteKey(file, section, *key);
    return Write(file, {Operation::Kind::Set, std::string(section), std::string(*key), std::string(*value), {}});
}

bool ProfileFiles::DeleteKey(const std::filesystem::path& file, std::string_view section, std::string_view key)
{
    return Write(file, {Operation::Kind::DeleteKey, std::string(section), std::string(key), {}, {}});
}

bool ProfileFiles::DeleteSection(const std::filesystem::path& file, std::string_view section)
{
    return Write(file, {Operation::Kind::DeleteSection, std::string(section), {}, {}, {}});
}

bool ProfileFiles::WriteSection(const std::filesystem::path& file, std::string_view section,
                                std::span<const std::string> entries)
{
    return Write(file, {Operation::Kind::ReplaceSection, std::string(section), {}, {}, {entries.begin(), entries.end()}});
}

// The next Open reads the file again.
void ProfileFiles::Forget(const std::filesystem::path& file) { m_cache.erase(HostPathText(file)); }

void ProfileFiles::ForgetAll() { m_cache.clear(); }

IniDocument::Change ProfileFiles::Apply(IniDocument& document, const Operation& operation)
{
    switch (operation.kind) {
    case Operation::Kind::Set: return document.SetValue(operation.section, operation.key, operation.value);
    case Operation::Kind::DeleteKey: return document.DeleteKey(operation.section, operation.key);
    case Operation::Kind::DeleteSection: return document.DeleteSection(operation.section);
    case Operation::Kind::ReplaceSection: return document.ReplaceSection(operation.section, operation.entries);
    }
    return IniDocument::Change::Refused;
}

bool ProfileFiles::Write(const std::filesystem::path& file, Operation operation)
{
    CachedFile& cached = Open(file);
    if (!cached.readable)
        return false; // never overwrite a file whose content we do not know
    // The first change to a file in a batch saves the document as it was, so DiscardBatch can
    // restore it.
    if (m_batchDepth > 0 && cached.pending.empty())
        cached.unchanged = cached.document;
    switch (Apply(cached.document, operation)) {
    case IniDocument::Change::Refused: return false;
    // A write that changes nothing neither touches the disk nor queues an operation.
    case IniDocument::Change::Unchanged: return true;
    case IniDocument::Change::Changed: break;
    }
    if (m_batchDepth > 0) {
        cached.pending.push_back(std::move(operation));
        return true;
    }
    return Store(file, cached);
}

bool ProfileFiles::Store(const std::filesystem::path& file, CachedFile& cached)
{
    const std::string text = cached.document.Serialize();
    // On failure, the cache entry is dropped so the next Open reads what the disk really holds.
    if (text.size() > kMostFileBytes || !m_fileSystem.ReplaceFile(file, text)) {
        m_cache.erase(HostPathText(file)); // the copy holds what the file does not
        return false;
    }
    // The stamp is refreshed so this program's own write is not later mistaken for a change made
    // from outside.
    cached.stamp = m_fileSystem.Status(file);
    return true;
}

bool ProfileFiles::CommitBatch()
{
    bool ok = true;
    // The list is taken and the member left empty, so a new batch starts clean.
    const std::vector<std::string> files = std::exchange(m_batchFiles, {});
    for (const std::string& name : files) {
        const auto it = m_cache.find(name);
        // Entries that were dropped from the cache, or are no longer marked checked, are skipped.
        if (it == m_cache.end() || !it->second.checked)
            continue;
        CachedFile& cached = it->second;
        cached.checked = false;
        cached.unchanged.reset();
        if (cached.pending.empty())
            continue;
        const std::vector<Operation> operations = std::exchange(cached.pending, {});
        const std::filesystem::path file = HostPath(name);
        const std::optional<FileStatus> status = m_fileSystem.Status(file);
        // When the stamp still matches the disk, the cached document already holds every queued
        // change and is stored as it is.
        if (!SameStatus(cached.stamp, status)) {
            // Changed on disk since the batch read it: do the batch's writes again on the
            // new content, as one Windows write after the other would have done.
            cached = Load(file, status);
            // The file can no longer be read, so its queued writes are given up and the commit
            // reports failure.
            if (!cached.readable) {
                m_cache.erase(it);
                ok = false;
                continue;
            }
            bool changed = false;
            for (const Operation& operation : operations)
                changed = Apply(cached.document, operation) == IniDocument::Change::Changed || changed;
            if (!changed)
                continue;
        }
        // Store is called first so that it runs even after an earlier file failed.
        ok = Store(file, cached) && ok;
    }
    return ok;
}

void ProfileFiles::DiscardBatch()
{
    // Nothing was written to disk, so only the cached state is reset.
    for (const std::string& name : std::exchange(m_batchFiles, {})) {
        const auto it = m_cache.find(name);
        if (it == m_cache.end())
            continue;
        CachedFile& cached = it->second;
        cached.checked = false;
        cached.pending.clear();
        // The file never got the batch's writes.
        if (cached.unchanged)
            cached.document = *std::exchange(cached.unchanged, std::nullopt);
    }
}

// The batch that raises the depth from 0 is the outermost. The count of uncaught exceptions is
// recorded so the destructor can tell whether it runs during unwinding.
ProfileFiles::Batch::Batch(ProfileFiles& files)
    : m_files(files), m_outermost(files.m_batchDepth++ == 0), m_exceptions(std::uncaught_exceptions())
{
}

ProfileFiles::Batch::~Batch()
{
    if (!m_finished)
        Finish(std::uncaught_exceptions() <= m_exceptions);
}

bool ProfileFiles::Batch::Commit() { return Finish(true); }

void ProfileFiles::Batch::Discard() { Finish(false); }

bool ProfileFiles::Batch::Finish(bool commit)
{
    // Finish runs at most once; later calls return the first result.
    if (m_finished)
        return m_result;
    m_finished = true;
    --m_files.m_batchDepth;
    // Inner batches only lower the depth; the outermost one commits or discards everything the
    // scope touched.
    if (m_outermost) {
        if (commit)
            m_result = m_files.CommitBatch();
        else
            m_files.DiscardBatch();
    }
    return m_result;
}

} // namespace pld
