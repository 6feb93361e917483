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
#include "support/FakeClock.h"
#include "support/FaultyFileSystem.h"
#include "support/RecordingPrompts.h"

#include <atomic>

namespace pld::test {

// A drive table in which one letter stands for a host folder, with an optional network name.
DriveTable DriveMappedTo(char letter, const std::filesystem::path& host, std::string_view networkName = {});

// The platform as a test sees it: the real file system behind a layer that can fail on
// purpose, a drive table of the test's choosing, recorded prompts, a clock that stands
// still and a seeded random source. With a latency, every file operation costs that delay
// as over a slow network (LatencyFileSystem), added up in Waited() instead of waited.
class TestPlatform {
public:
    explicit TestPlatform(DriveTable drives = {}, LatencyFileSystem::Delay latency = {});
    TestPlatform(const TestPlatform&) = delete;
    TestPlatform& operator=(const TestPlatform&) = delete;

    Platform& Get() { return m_platform; }

    FaultyFileSystem& Files() { return m_files; }
    ProfileFiles& ProfileEngine() { return m_profileFiles; }
    Profile& Ini() { return m_profile; }
    RecordingPrompts& Prompts() { return m_prompts; }
    FakeClock& Clock() { return m_clock; }
    RandomSource& Random() { return m_random; }
    const PathResolver& Paths() const { return m_paths; }
    LatencyFileSystem::Delay Waited() const { return LatencyFileSystem::Delay(m_waited.load()); }

private:
    HostFileSystem m_host;
    // Added to by the forks of the file system too, on their threads.
    std::atomic<LatencyFileSystem::Delay::rep> m_waited{0};
    LatencyFileSystem m_slowed;
    FaultyFileSystem m_files;
    DriveTable m_drives;
    PathResolver m_paths;
    ServerFiles m_serverFiles;
    ProfileFiles m_profileFiles;
    Profile m_profile;
    RecordingPrompts m_prompts;
    FakeClock m_clock;
    RandomSource m_random;
    Platform m_platform;
};

} // namespace pld::test
