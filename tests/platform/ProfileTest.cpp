/*
 * Checks that a Profile::ResolveOnce scope keeps each file text tied to the file it first resolved
 * to, even across a nested scope, and that a look-up after the scope prefers the exact spelling.
 */
#include "platform/Profile.h"

#include "platform/DriveTable.h"
#include "platform/FileSystem.h"
#include "platform/PathResolver.h"
#include "platform/ProfileFiles.h"
#include "support/System.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace pld {
namespace {

TEST(ProfileTest, InsideResolveOnceAFileTextKeepsTheFileItFirstNamed)
{
    // The test needs pld.ini and PLD.INI side by side in one folder.
    PLD_SKIP_ON_WINDOWS("a Windows folder holds no names that differ in case alone");
    test::TempDir dir;
    dir.Write("srv/SYSTEM/pld.ini", "[Pellucidor]\r\nVersion=lower\r\n");
    HostFileSystem files;
    DriveTable drives;
    drives.Map('F', dir.Path() / "srv");
    const PathResolver paths(drives, files);
    ProfileFiles engine(files);
    Profile profile(engine, paths);
    const std::string ini = "F:\\SYSTEM\\PLD.INI";
    const auto version = [&] { return profile.GetString(ini, "Pellucidor", "Version"); };

    {
        // The first read resolves the text through pld.ini, the only file present, matched
        // ignoring case.
        const Profile::ResolveOnce outer(profile);
        EXPECT_EQ(version(), "lower");
        { const Profile::ResolveOnce inner(profile); }
        // A file spelled exactly as the text now, which a new look-up would prefer.
        dir.Write("srv/SYSTEM/PLD.INI", "[Pellucidor]\r\nVersion=exact\r\n");
        // Ending the inner scope leaves what outer keeps, so the read still comes from pld.ini.
        EXPECT_EQ(version(), "lower");
    }
    EXPECT_EQ(version(), "exact");
}

} // namespace
} // namespace pld
