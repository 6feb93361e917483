/*
 * Passes every call on to another file system unchanged, first sleeping the per-operation delay
 * times a count fixed for each kind of call. The inner file system is either borrowed or owned
 * through m_owned, and m_inner refers to it in both cases. Waits go through the sleeper, so tests
 * can count them instead.
 */
#include "platform/LatencyFileSystem.h"

#include <thread>
#include <utility>

namespace pld {

LatencyFileSystem::LatencyFileSystem(FileSystem& inner, Delay delay, Sleeper sleep)
    : m_inner(inner), m_delay(delay), m_sleep(std::move(sleep))
{
    // An empty sleeper, the default argument, becomes a real sleep on the calling thread, so Wait
    // never calls an empty function.
    if (!m_sleep)
        m_sleep = [](Delay duration) { std::this_thread::sleep_for(duration); };
}

LatencyFileSystem::LatencyFileSystem(std::unique_ptr<FileSystem> inner, Delay delay, Sleeper sleep)
    : LatencyFileSystem(*inner, delay, std::move(sleep))
{
    // m_inner was bound to *inner by the delegated constructor; moving the pointer here keeps that
    // object alive for as long as this one.
    m_owned = std::move(inner);
}

void LatencyFileSystem::Wait(int operations)
{
    // For example, a 200µs delay and ReplaceFileWith's 4 operations give one 800µs sleep.
    if (operations > 0 && m_delay > Delay::zero())
        m_sleep(m_delay * operations);
}

std::optional<FileStatus> LatencyFileSystem::Status(const std::filesystem::path& path)
{
    Wait(1);
    return m_inner.Status(path);
}

std::optional<std::string> LatencyFileSystem::ReadFile(const std::filesystem::path& path)
{
    Wait(1);
    return m_inner.ReadFile(path);
}

bool LatencyFileSystem::ReplaceFileWith(const std::filesystem::path& path, const FileContentWriter& write)
{
    Wait(kReplaceOperations);
    return m_inner.ReplaceFileWith(path, write);
}

bool LatencyFileSystem::AppendToFile(const std::filesystem::path& path, std::string_view data)
{
    Wait(1);
    return m_inner.AppendToFile(path, data);
}

bool LatencyFileSystem::RemoveFile(const std::filesystem::path& path)
{
    Wait(1);
    return m_inner.RemoveFile(path);
}

bool LatencyFileSystem::CreateDirectory(const std::filesystem::path& path)
{
    Wait(1);
    return m_inner.CreateDirectory(path);
}

std::optional<std::vector<DirectoryEntry>> LatencyFileSystem::ListDirectory(const std::filesystem::path& path)
{
    Wait(1);
    return m_inner.ListDirectory(path);
}

std::optional<std::string> LatencyFileSystem::FindEntry(const std::filesystem::path& folder, std::string_view name)
{
    std::optional<std::string> entry = m_inner.FindEntry(folder, name);
    // The lookup runs before the wait because its cost depends on the result: an exact spelling
    // costs 1, and any other result costs 2, not found included.
    Wait(entry == name ? 1 : 2);
    return entry;
}

void LatencyFileSystem::BeginDeferredSync()
{
    ++m_syncDepth;
    m_inner.BeginDeferredSync();
}

bool LatencyFileSystem::EndDeferredSync()
{
    // Only the outermost end waits: a depth going from 2 to 1 waits nothing, and 1 to 0 waits
    // once. An end at depth 0 waits nothing but is still passed on.
    if (m_syncDepth > 0 && --m_syncDepth == 0)
        Wait(1);
    return m_inner.EndDeferredSync();
}

std::unique_ptr<FileSystem> LatencyFileSystem::Fork()
{
    std::unique_ptr<FileSystem> inner = m_inner.Fork();
    if (!inner)
        return nullptr;
    return std::make_unique<LatencyFileSystem>(std::move(inner), m_delay, m_sleep);
}

void LatencyFileSystem::NoteOperationsBeside(int count)
{
    Wait(count);
    m_inner.NoteOperationsBeside(count);
}

} // namespace pld
