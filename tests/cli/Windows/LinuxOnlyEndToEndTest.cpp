#include <gtest/gtest.h>

// The end-to-end tests of what Linux alone has, skipped here with the reason.
namespace pld {
namespace {

TEST(StopEndToEndTest, AStopEndsTheWaitForALockAndReportsTheServersNotWrittenAsNotReached)
{
    GTEST_SKIP() << "Linux only: it stops pldadd-cli with SIGINT and SIGTERM; Windows has no signals to send "
                    "another process's console";
}

TEST(CrashEndToEndTest, KilledAtEachSystemCallOfARun)
{
    GTEST_SKIP() << "Linux only: pldadd-cli is killed at chosen system calls by a library the Linux loader "
                    "preloads (LD_PRELOAD), which Windows has no counterpart of";
}

TEST(FileSafetyEndToEndTest, OwnersLinksFifosAndLeftovers)
{
    GTEST_SKIP() << "Linux only: its site holds other users' files, symbolic links and FIFOs, which the "
                    "Windows build's tests cannot lay down; the file system's own tests cover folders, "
                    "device names, read-only files and leftovers on Windows";
}

} // namespace
} // namespace pld
