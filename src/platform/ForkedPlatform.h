#pragma once

#include <memory>

#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/ProfileFiles.h"
#include "platform/ServerFiles.h"

namespace pld {

class Clock;
class Prompts;
class RandomSource;

// A platform for work on another thread. The file system, the resolver, the server files and
// the profile engine serve one thread at a time, so it has its own: a fork of the file system
// (FileSystem::Fork) with a resolver of the same drives and network names over it; the prompts,
// the clock and the random source are the ones it is given.
class ForkedPlatform {
public:
    // Nothing when the platform's file system cannot be forked.
    static std::unique_ptr<ForkedPlatform> Fork(const Platform& platform, Prompts& prompts, Clock& clock,
                                                RandomSource& random);

    ForkedPlatform(const ForkedPlatform&) = delete;
    ForkedPlatform& operator=(const ForkedPlatform&) = delete;

    Platform& Get() { return m_platform; }

private:
    ForkedPlatform(std::unique_ptr<FileSystem> files, const PathResolver& paths, Prompts& prompts, Clock& clock,
                   RandomSource& random);

    std::unique_ptr<FileSystem> m_files;
    PathResolver m_paths;
    ServerFiles m_serverFiles;
    ProfileFiles m_profileFiles;
    Profile m_profile;
    Platform m_platform;
};

} // namespace pld
