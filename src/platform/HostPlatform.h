#pragma once

#include "platform/Clock.h"
#include "platform/DriveTable.h"
#include "platform/FileSystem.h"
#include "platform/LatencyFileSystem.h"
#include "platform/PathResolver.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/ProfileFiles.h"
#include "platform/ServerFiles.h"

#include <memory>

namespace pld {

// The real platform of this machine, with the prompts of the front end that runs. A delay
// above zero puts every file operation behind it (LatencyFileSystem), as if the files were
// reached across a slow network.
class HostPlatform {
public:
    explicit HostPlatform(Prompts& prompts, LatencyFileSystem::Delay delay = {});
    HostPlatform(const HostPlatform&) = delete;
    HostPlatform& operator=(const HostPlatform&) = delete;

    Platform& Get() { return m_platform; }

private:
    HostFileSystem m_host;
    std::unique_ptr<LatencyFileSystem> m_slowed; // only with a delay
    FileSystem& m_files;
    DriveTable m_drives;
    PathResolver m_paths;
    ServerFiles m_serverFiles;
    ProfileFiles m_profileFiles;
    Profile m_profile;
    SystemClock m_clock;
    RandomSource m_random;
    Platform m_platform;
};

} // namespace pld
