#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

// The system the tests run on, for the tests of what one system alone has (mode bits, FIFOs,
// signals, preloaded libraries on Linux): on the other they skip themselves with the reason,
// which the test report lists. Each system has its file of these in a folder of its name.
namespace pld::test {

bool OnWindows();

// Sets an environment variable of this process, or removes it when there is no value.
void SetEnvironment(const char* name, const std::optional<std::string>& value);

// Whether a folder without write permission keeps this process from making names in it: not
// for root, and not on Windows, where a folder's read-only attribute means nothing of the kind.
bool ReadOnlyFoldersStopWrites();

// What Ctrl+C does to this process now (the handler of SIGINT), to tell whether a command put
// it back; nothing where the system cannot be asked (Windows keeps its console's handlers
// to itself).
std::optional<std::uintptr_t> InterruptHandler();

// Makes a FIFO; false where the system has none (Windows).
bool MakeFifo(const std::filesystem::path& path);
// Makes a symbolic link; false where the tests cannot make one (Windows: the C++ library of the
// mingw build makes none, nor does Wine).
bool MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link);
// An endless device to link to (/dev/zero); empty where the system's devices are no files.
std::filesystem::path EndlessDevice();
// Skips the test where symbolic links cannot be made, else makes one.
#define PLD_SYMLINK_OR_SKIP(target, link)                                                                   \
    do {                                                                                                   \
        if (!::pld::test::MakeSymlink((target), (link)))                                                   \
            GTEST_SKIP() << "Linux only: this system's tests cannot make symbolic links";                  \
    } while (false)

// Says in the test's output that a case of a table is left out, since the system cannot lay
// it down.
void SkipCase(const char* what);

// Gives a file this last write time, in nanoseconds since the Unix epoch, as the system
// records it.
void SetLastWriteTime(const std::filesystem::path& file, std::int64_t nanoseconds);

// A new empty file open for reading and writing by its descriptor (FileDescriptor.h), or -1;
// and where a descriptor's position stands.
int OpenNewFile(const std::filesystem::path& path);
std::int64_t FilePosition(int file);

// Whether two host paths name one file as the system compares names: exactly on Linux, on
// Windows whatever the case of their letters and their separators.
bool SameHostPath(const std::filesystem::path& a, const std::filesystem::path& b);

// The folder of the running test program.
std::filesystem::path ExecutableFolder();
// Whether the shared library at this path is loaded into this process.
bool IsMappedInProcess(const std::filesystem::path& library);
// A library of the system's that every process may load, and a function it exports.
struct SystemLibrary {
    const char* name;
    const char* function;
};
SystemLibrary ASystemLibrary();

// Files may grow no larger than the limit while the object lives; the signal that a larger
// write would raise is ignored, so that the write fails as on a full disk. Windows has no such
// limit of a process: there the object limits nothing, and says so.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Limits() const { return m_saved != nullptr; }

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved; // what the limit replaced, where there is one
};

// A process of this machine that runs until the object goes, for tests of what a live process
// holds.
class LiveProcess {
public:
    LiveProcess();
    ~LiveProcess();
    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;

    long Id() const { return m_id; }

private:
    long m_id = -1;
    void* m_handle = nullptr; // the system's hold on it, where it needs one (Windows)
};

} // namespace pld::test

// Skips the test where it runs on Windows, saying why.
#define PLD_SKIP_ON_WINDOWS(reason)                                                                        \
    do {                                                                                                   \
        if (::pld::test::OnWindows())                                                                      \
            GTEST_SKIP() << "Linux only: " << (reason);                                                    \
    } while (false)
