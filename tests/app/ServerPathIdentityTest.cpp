#include "app/ServerPathIdentity.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/System.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

TEST(PickedServerPathTest, DriveAndNetworkFormsAreUpperCasedAndHostPathsKeptAsGiven)
{
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"f:\\src", "F:\\SRC"},
        {"F:\\Src\\pld\\", "F:\\SRC\\PLD\\"},
        {"f:pld", "F:PLD"},
        {"\\\\server\\share\\pld", "\\\\SERVER\\SHARE\\PLD"},
        {"//server/share/pld", "//SERVER/SHARE/PLD"},
        {"/srv/Pld", "/srv/Pld"},
        {"servers/pld", "servers/pld"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickedServerPath(c.given), c.kept) << c.given;
}

// Drive F: is a folder of the test and the network connection \\SERVER\SHARE; the servers SRC
// and OTHER lie on it, LINK is a symbolic link to SRC, ALIAS a folder whose SYSTEM folder is a
// link to SRC's, and NOTES a file.
class IsSameServerTest : public testing::Test {
protected:
    IsSameServerTest() : platform(Drives())
    {
        root.Write("f/SRC/SYSTEM/PLD.INI", "");
        root.Write("f/OTHER/SYSTEM/PLD.INI", "");
        root.Write("f/NOTES", "");
        std::filesystem::create_directories(root.Path() / "f" / "ALIAS");
        linked = test::MakeSymlink(root.Path() / "f" / "SRC", root.Path() / "f" / "LINK") &&
                 test::MakeSymlink(root.Path() / "f" / "SRC" / "SYSTEM", root.Path() / "f" / "ALIAS" / "SYSTEM");
    }

    DriveTable Drives()
    {
        DriveTable drives;
        drives.Map('F', root.Path() / "f", "\\\\SERVER\\SHARE");
        return drives;
    }

    test::TempDir root;
    test::TestPlatform platform;
    bool linked = false; // where the system's tests can make links
};

// The identity of a folder is what its file system tells of it, like every other question.
TEST_F(IsSameServerTest, AFolderWhoseStatusCannotBeHadIsNoKnownFolder)
{
    const PathResolver& paths = platform.Paths();
    ASSERT_TRUE(paths.IdentifyFolder("F:\\SRC"));
    platform.Files().FailPath(test::FaultyFileSystem::Op::Status, "/f/SRC");
    EXPECT_FALSE(paths.IdentifyFolder("F:\\SRC"));
    EXPECT_TRUE(paths.IdentifyFolder("F:\\OTHER"));
}

TEST_F(IsSameServerTest, PathsAreTheSameServerWhenTheyReachOneFolder)
{
    const std::string host = (root.Path() / "f" / "SRC").string();
    const struct {
        std::string first;
        std::string second;
        bool same;
    } cases[] = {
        {"F:\\SRC", "F:\\SRC", true},
        {"F:\\SRC", "f:\\src", true},
        {"F:\\SRC", "F:\\SRC\\", true},
        {"F:\\SRC", "\\\\server\\share\\Src", true},
        {"F:\\SRC", host, true},
        {"\\\\SERVER\\SHARE\\SRC", host + "/SYSTEM/..", true},
        {"F:\\LINK", "F:\\SRC", true}, // a link reaches the folder it points to
        {"F:\\ALIAS", "F:\\SRC", true},  // one SYSTEM folder: the same definitions, keys and lock
        {"F:\\ALIAS", "F:\\LINK", true},
        {"F:\\ALIAS", "F:\\OTHER", false},
        {"F:\\SRC", "F:\\OTHER", false},
        {"F:\\SRC", "F:\\SRC\\SYSTEM", false},
        // Nothing shows where a path out of reach leads, not even when spelled alike.
        {"F:\\GONE", "F:\\GONE", false},
        {"H:\\SRC", "H:\\SRC", false},
        {"\\\\ELSEWHERE\\SHARE\\SRC", "F:\\SRC", false},
        {"F:\\NOTES", "F:\\NOTES", false}, // a file is no server
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " / " + c.second);
        if (!linked && (c.first == "F:\\LINK" || c.first == "F:\\ALIAS")) {
            test::SkipCase("through a symbolic link");
            continue;
        }
        EXPECT_EQ(IsSameServer(platform.Paths(), c.first, c.second), c.same);
        EXPECT_EQ(IsSameServer(platform.Paths(), c.second, c.first), c.same);
    }
}

} // namespace
} // namespace pld
