/*
 * Wraps another FileSystem. Each operation first asks Fails, which counts the call and decides,
 * under the shared mutex, whether it is to fail. A failing call returns nothing or false without
 * reaching the inner file system; any other call passes straight through. Failure rules and counts
 * live in one Failures object that Fork hands to each fork, so a rule set on the test's instance
 * also covers calls made from other threads.
 */
#include "support/FaultyFileSystem.h"

#include "platform/HostPath.h"

#include <algorithm>

namespace pld::test {

// This instance borrows `inner`, which must outlive it, and starts a fresh Failures.
FaultyFileSystem::FaultyFileSystem(FileSystem& inner) : m_inner(inner), m_failures(std::make_shared<Failures>()) {}

// m_ownInner is declared before m_inner, so it is set first and m_inner can refer to what it owns.
FaultyFileSystem::FaultyFileSystem(std::unique_ptr<FileSystem> inner, std::shared_ptr<Failures> failures)
    : m_ownInner(std::move(inner)), m_inner(*m_ownInner), m_failures(std::move(failures))
{
}

std::unique_ptr<FileSystem> FaultyFileSystem::Fork()
{
    // When the inner file system cannot fork, neither can this one.
    std::unique_ptr<FileSystem> inner = m_inner.Fork();
    if (!inner)
        return nullptr;
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<FileSystem>(new FaultyFileSystem(std::move(inner), m_failures));
}

void FaultyFileSystem::FailNext(Op op, int count)
{
    const std::lock_guard lock(m_failures->mutex);
    // Replaces any count still pending: FailNext(op, 2) with one failure left leaves two.
    m_failures->failNext[Index(op)] = count;
}

void FaultyFileSystem::FailPath(Op op, std::string part)
{
    const std::lock_guard lock(m_failures->mutex);
    // Rules pile up and are never used up; a call fails when any one of them matches.
    m_failures->failPaths.push_back({op, std::move(part)});
}

void FaultyFileSystem::ClearFailures()
{
    const std::lock_guard lock(m_failures->mutex);
    // Counts stay; ResetCounts clears those and leaves the rules.
    m_failures->failNext.fill(0);
    m_failures->failPaths.clear();
}

int FaultyFileSystem::Calls(Op op) const
{
    const std::lock_guard lock(m_failures->mutex);
    return m_failures->calls[Index(op)];
}

int FaultyFileSystem::OperationsBeside() const
{
    const std::lock_guard lock(m_failures->mutex);
    return m_failures->beside;
}

void FaultyFileSystem::ResetCounts()
{
    const std::lock_guard lock(m_failures->mutex);
    m_failures->calls.fill(0);
    m_failures->beside = 0;
}

void FaultyFileSystem::NoteOperationsBeside(int count)
{
    {
        const std::lock_guard lock(m_failures->mutex);
        m_failures->beside += count;
    }
    // Passed on after counting, so the inner file system records the operations too.
    m_inner.NoteOperationsBeside(count);
}

namespace {

// The path's text with "/" between its names on every system, as the tests name parts of paths.
std::string GenericText(const std::filesystem::path& path)
{
    std::string text = HostPathText(path);
    // A no-op where the separator is already "/"; on Windows "a\b" becomes "a/b".
    std::replace(text.begin(), text.end(), static_cast<char>(std::filesystem::path::preferred_separator), '/');
    return text;
}

} // namespace

bool FaultyFileSystem::Fails(Op op, const std::filesystem::path& path)
{
    const std::lock_guard lock(m_failures->mutex);
    // Counted before the decision, so failed calls show up in Calls.
    ++m_failures->calls[Index(op)];
    // A pending count is checked first and uses up one failure per call. Path rules are not used
    // up and are checked only when no count is left.
    if (m_failures->failNext[Index(op)] > 0) {
        --m_failures->failNext[Index(op)];
        return true;
    }
    for (const PathFailure& failure : m_failures->failPaths)
        if (failure.op == op && GenericText(path).find(failure.part) != std::string::npos)
            return true;
    return false;
}

std::optional<FileStatus> FaultyFileSystem::Status(const std::filesystem::path& path)
{
    return Fails(Op::Status, path) ? std::nullopt : m_inner.Status(path);
}

std::optional<std::string> FaultyFileSystem::ReadFile(const std::filesystem::path& path)
{
    return Fails(Op::ReadFile, path) ? std::nullopt : m_inner.ReadFile(path);
}

bool FaultyFileSystem::ReadFileInChunks(const std::filesystem::path& path, std::size_t chunkBytes,
                                        const FileChunkReader& piece)
{
    // Short-circuiting keeps the inner file system from being called once this call fails.
    return !Fails(Op::ReadFile, path) && m_inner.ReadFileInChunks(path, chunkBytes, piece);
}

bool FaultyFileSystem::ReplaceFileWith(const std::filesystem::path& path, const FileContentWriter& write)
{
    return !Fails(Op::ReplaceFile, path) && m_inner.ReplaceFileWith(path, write);
}

bool FaultyFileSystem::AppendToFile(const std::filesystem::path& path, std::string_view data)
{
    return !Fails(Op::AppendToFile, path) && m_inner.AppendToFile(path, data);
}

bool FaultyFileSystem::RemoveFile(const std::filesystem::path& path)
{
    return !Fails(Op::RemoveFile, path) && m_inner.RemoveFile(path);
}

bool FaultyFileSystem::CreateDirectory(const std::filesystem::path& path)
{
    return !Fails(Op::CreateDirectory, path) && m_inner.CreateDirectory(path);
}

std::optional<std::vector<DirectoryEntry>> FaultyFileSystem::ListDirectory(const std::filesystem::path& path)
{
    return Fails(Op::ListDirectory, path) ? std::nullopt : m_inner.ListDirectory(path);
}

std::optional<std::string> FaultyFileSystem::FindEntry(const std::filesystem::path& folder, std::string_view name)
{
    return Fails(Op::FindEntry, folder) ? std::nullopt : m_inner.FindEntry(folder, name);
}

void FaultyFileSystem::BeginDeferredSync()
{
    // The start of a scope is neither counted nor ever made to fail.
    m_inner.BeginDeferredSync();
}

bool FaultyFileSystem::EndDeferredSync()
{
    // Checked with an empty path, so only FailNext(Sync) or a path rule with an empty part can
    // fail it.
    const bool fails = Fails(Op::Sync, {});
    return m_inner.EndDeferredSync() && !fails;
}

} // namespace pld::test
