/*
 * Builds a Platform for another thread over a fork of the given platform's file system. It
 * rebuilds the resolver, server files and profile on that fork, and shares the prompts, clock and
 * random source passed in.
 */
#include "platform/ForkedPlatform.h"

#include <utility>

namespace pld {

std::unique_ptr<ForkedPlatform> ForkedPlatform::Fork(const Platform& platform, Prompts& prompts, Clock& clock,
                                                     RandomSource& random)
{
    // A file system that cannot be forked returns null, so callers keep their work on one thread.
    std::unique_ptr<FileSystem> files = platform.files.Fork();
    if (!files)
        return nullptr;
    // Built with new because the constructor is private, which make_unique cannot reach.
    return std::unique_ptr<ForkedPlatform>(new ForkedPlatform(std::move(files), platform.paths, prompts, clock, random));
}

// Members are built in declaration order, so m_files is set before the members below that take
// *m_files.
ForkedPlatform::ForkedPlatform(std::unique_ptr<FileSystem> files, const PathResolver& paths, Prompts& prompts,
                               Clock& clock, RandomSource& random)
    : m_files(std::move(files)),
      m_paths(paths, *m_files),
      m_serverFiles(m_paths, *m_files),
      m_profileFiles(*m_files),
      m_profile(m_profileFiles, m_paths),
      m_platform{*m_files, m_paths, m_serverFiles, m_profile, prompts, clock, random}
{
}

} // namespace pld
