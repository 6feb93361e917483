/*
 * Builds the test platform from layers wired by reference. The host file system sits under a
 * latency layer that adds each delay to an atomic counter instead of waiting, then a
 * fault-injecting layer, and path resolution, server files and the profile sit over them.
 */
#include "support/TestPlatform.h"

namespace pld::test {

DriveTable DriveMappedTo(char letter, const std::filesystem::path& host, std::string_view networkName)
{
    DriveTable drives;
    drives.Map(letter, host, networkName);
    return drives;
}

// Members are built in declaration order, which this list follows. Each later layer holds
// references to earlier ones, so the header's member order must not change.
TestPlatform::TestPlatform(DriveTable drives, LatencyFileSystem::Delay latency)
    : m_slowed(m_host, latency, [this](LatencyFileSystem::Delay delay) { m_waited += delay.count(); }),
      m_files(m_slowed),
      m_drives(std::move(drives)),
      m_paths(m_drives, m_files),
      m_serverFiles(m_paths, m_files),
      m_profileFiles(m_files),
      m_profile(m_profileFiles, m_paths),
      m_platform{m_files, m_paths, m_serverFiles, m_profile, m_prompts, m_clock, m_random}
{
}

} // namespace pld::test
