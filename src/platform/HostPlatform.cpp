/*
 * Builds the platform for this machine: the host file system, optionally slowed, along with the
 * drive table, network mounts, resolver, server files and profile over it.
 */
#include "platform/HostPlatform.h"

#include "platform/NetworkMounts.h"

namespace pld {

// A zero or negative delay leaves m_slowed null and uses the host file system directly.
HostPlatform::HostPlatform(Prompts& prompts, LatencyFileSystem::Delay delay)
    : m_slowed(delay > LatencyFileSystem::Delay::zero() ? std::make_unique<LatencyFileSystem>(m_host, delay) : nullptr),
      m_files(m_slowed ? static_cast<FileSystem&>(*m_slowed) : m_host),
      m_drives(DriveTable::FromHost()),
      m_paths(m_drives, m_files, ReadNetworkMounts(m_files)),
      m_serverFiles(m_paths, m_files),
      m_profileFiles(m_files),
      m_profile(m_profileFiles, m_paths),
      m_platform{m_files, m_paths, m_serverFiles, m_profile, prompts, m_clock, m_random}
{
}

} // namespace pld
