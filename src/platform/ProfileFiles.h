#pragma once

#include "platform/FileSystem.h"
#include "platform/IniDocument.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pld {

// A list as the profile functions return it in a buffer of NUL-separated strings.
struct ProfileList {
    // The strings the buffer holds before the returned length; the last one may be cut
    // short by the buffer (Windows cuts the last name rather than dropping it).
    std::vector<std::string> items;
    // What the Windows function returns: the characters written without the final NUL,
    // or size-2 when the list does not fit. Like Windows it is already size-2 when the
    // list fits exactly without its closing NUL, although nothing was lost then.
    std::size_t returned = 0;
    // Some of the list was lost: an item is missing or cut short.
    bool truncated = false;
};

// The private-profile functions over host files: GetPrivateProfileStringA and friends with
// the results Windows gives (shared/ini-semantics.md), on top of IniDocument, which keeps
// every line a write does not change.
//
// - Files are host paths; a missing file reads as empty and is created by the first write
//   that adds something. A file that cannot be read (also one that is no regular file or
//   is larger than kMostFileBytes) reads as empty and refuses every write. Names given to every function are trimmed (Windows trims them in
//   key reads and writes only).
// - Every write replaces the file atomically through FileSystem::ReplaceFile and reports
//   failure; a failed write leaves the file as it was and drops the cached copy. A write
//   that changes nothing (same value, missing key deleted) does not touch the file. A file
//   that would grow beyond kMostFileBytes is not written: it could not be read back.
// - Parsed files are cached: each call checks the file's size and modification time once
//   (FileSystem::Status) and parses again only when they changed. A write checks before and
//   stamps the cache after it. Changes that keep size and modification time (the same
//   nanosecond, or a file system with coarse times) go unnoticed, as with Wine's cache.
// - Inside a Batch, see there. One thread at a time.
class ProfileFiles {
public:
    static constexpr std::size_t kStringSize = 256;    // the program's value buffer
    static constexpr std::size_t kSectionSize = 32764; // the program's section buffer
    // A larger file is not read: it counts as unreadable (and so is never written over).
    // The largest server files hold some hundred kilobytes; parsing takes a multiple.
    static constexpr std::uint64_t kMostFileBytes = std::uint64_t{4} << 20;

    explicit ProfileFiles(FileSystem& fileSystem);
    ~ProfileFiles();
    ProfileFiles(const ProfileFiles&) = delete;
    ProfileFiles& operator=(const ProfileFiles&) = delete;

    // GetPrivateProfileStringA with a section and a key: the value, or the default when the
    // key is missing or its line has no '='. One pair of enclosing quotes is removed (from
    // the default too), then the text is cut to size-1 characters; the default loses
    // trailing spaces. (Wine loses one more character when a quoted value fits the buffer
    // exactly; we do not copy that.)
    std::string GetString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue = {}, std::size_t size = kStringSize);
    // GetPrivateProfileStringA with a NULL key: the names of the section's keys. Like
    // Windows, it gives the default instead when the list is empty or starts with an empty
    // name, or when size is 2 or less.
    ProfileList GetKeyNames(const std::filesystem::path& file, std::string_view section,
                            std::string_view defaultValue = {}, std::size_t size = kStringSize);
    // GetPrivateProfileStringA with a NULL section, and GetPrivateProfileSectionNamesA.
    ProfileList GetSectionNames(const std::filesystem::path& file, std::size_t size = kStringSize);
    // GetPrivateProfileSectionA: "key=value" entries (quotes kept), lines without '=' as
    // they are, comments left out. Sizes below 2 give an empty list.
    ProfileList GetSection(const std::filesystem::path& file, std::string_view section,
                           std::size_t size = kSectionSize);
    // GetPrivateProfileIntA: the value read with a 30-character buffer, converted as
    // Windows does (blanks, sign, "0x"/"0o"/"0b" prefixes, digits, wrapping modulo 2^32);
    // the default for a missing key or an empty value, 0 for text that is no number.
    std::uint32_t GetInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                         std::int32_t defaultValue);

    // False when the file is there but cannot be read (no permission, a folder): reads give
    // defaults for it and writes are refused. A missing file reads as empty and counts as
    // readable.
    bool IsReadable(const std::filesystem::path& file);
    // The bytes the file holds once the writes made so far, those of the running batch
    // included, are stored: what a write is measured against kMostFileBytes by. 0 for a file
    // that cannot be read.
    std::size_t StoredSize(const std::filesystem::path& file);

    // WritePrivateProfileStringA: no key deletes the section, no value deletes the key.
    bool WriteString(const std::filesystem::path& file, std::string_view section,
                     std::optional<std::string_view> key, std::optional<std::string_view> value);
    bool DeleteKey(const std::filesystem::path& file, std::string_view section, std::string_view key);
    bool DeleteSection(const std::filesystem::path& file, std::string_view section);
    // WritePrivateProfileSectionA with a list ("name=value" entries, those without '='
    // dropped); an empty list leaves an empty header. DeleteSection is the NULL list.
    bool WriteSection(const std::filesystem::path& file, std::string_view section,
                      std::span<const std::string> entries);

    // Forgets the cached copy of a file, or of all files.
    void Forget(const std::filesystem::path& file);
    void ForgetAll();

    class Batch;

private:
    struct Operation {
        enum class Kind { Set, DeleteKey, DeleteSection, ReplaceSection } kind;
        std::string section, key, value;
        std::vector<std::string> entries;
    };
    struct CachedFile {
        IniDocument document;
        std::optional<FileStatus> stamp; // nothing: the file did not exist
        bool readable = true;            // false: it exists but could not be read
        bool checked = false;            // checked in the running batch: trusted until it ends
        std::vector<Operation> pending;  // writes of the running batch not yet committed
        // The document as the running batch found it, before its first write: what a
        // discarded batch leaves, as the file still holds it.
        std::optional<IniDocument> unchanged;
    };

    CachedFile& Open(const std::filesystem::path& file);
    CachedFile Load(const std::filesystem::path& file, std::optional<FileStatus> status);
    bool Write(const std::filesystem::path& file, Operation operation);
    bool Store(const std::filesystem::path& file, CachedFile& cached);
    static IniDocument::Change Apply(IniDocument& document, const Operation& operation);
    bool CommitBatch();
    void DiscardBatch();

    FileSystem& m_fileSystem;
    std::unordered_map<std::string, CachedFile> m_cache; // by host path as given
    int m_batchDepth = 0;
    std::vector<std::string> m_batchFiles; // files the running batch has opened, in order
};

// Defers every write to profile files until the scope ends, then writes each changed file
// once (atomically), so that a crash in the middle leaves every file as it was before the
// scope. Inside the scope:
// - reads see the pending writes, and each file is checked on disk once, when the scope
//   first opens it: the scope reads one consistent snapshot of every file;
// - a write returns true when it is accepted (false when refused, as outside); whether the
//   files could be written is known at Commit.
// Commit writes every changed file once and returns true when all of them were written;
// a file that changed on disk since the scope read it is read again and the scope's writes
// are done again on its new content, as Windows' read-modify-write would have done. A file
// that cannot be written keeps its old content and is dropped from the cache.
// Leaving the scope normally commits; leaving it by an exception discards the pending
// writes (the files stay as they were, and so do their cached copies). Discard() drops them
// explicitly: a batch may be used to see what writes would make of a file. A Batch opened
// inside another joins it: only the outermost one writes.
class ProfileFiles::Batch {
public:
    explicit Batch(ProfileFiles& files);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    bool Commit();
    void Discard();

private:
    bool Finish(bool commit);

    ProfileFiles& m_files;
    const bool m_outermost;
    const int m_exceptions;
    bool m_finished = false;
    bool m_result = true;
};

// Splits a Windows section buffer ("a=1\0b=2\0\0") into its entries, up to the empty one.
std::vector<std::string> SplitProfileEntries(std::string_view buffer);

} // namespace pld
