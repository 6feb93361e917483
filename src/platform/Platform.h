#pragma once

namespace pld {

class Clock;
class FileSystem;
class PathResolver;
class Profile;
class Prompts;
class RandomSource;
class ServerFiles;

// The stand-ins for the platform that the core calls, handed down from the front end
// (or from a test) so that every one of them can be replaced.
struct Platform {
    FileSystem& files;
    PathResolver& paths;
    ServerFiles& serverFiles;
    Profile& profile;
    Prompts& prompts;
    Clock& clock;
    RandomSource& random;
};

} // namespace pld
