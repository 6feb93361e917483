/*
 * Exercises the checks made on a server folder before it joins a group. ValidateServer reads
 * SYSTEM\PLD.INI for a [Pellucidor] section with a Version of at least 2, then looks for a LOGS
 * folder. On the first failure it beeps and shows the path, upper-cased and quoted, with the
 * reason. AlternateForm turns a drive path into its network form and back through a DriveTable,
 * AlreadyInList uses it to find a path in either form, and StoredServerPath keeps a picked path
 * upper-cased.
 */
#include "app/ServerValidation.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

using test::PromptEvent;
using test::ShownMessage;

// Drive F: is a folder of the test and the network connection \\SERVER\SHARE.
class ServerValidationTest : public testing::Test {
protected:
    // root is declared before platform, so it is already built when Drives() runs in this
    // initializer; reordering the two members would hand Drives() an unbuilt TempDir.
    ServerValidationTest() : platform(Drives()) {}

    DriveTable Drives()
    {
        DriveTable drives;
        drives.Map('F', root.Path() / "f", "\\\\SERVER\\SHARE");
        // Makes the folder behind F: exist before any case writes a server into it.
        root.Write("f/.keep", "");
        return drives;
    }

    test::TempDir root;
    test::TestPlatform platform;
};

TEST_F(ServerValidationTest, ValidateServerReportsTheFirstFailingCheck)
{
    // Folder is a real LOGS folder and File is a plain file named LOGS; Missing and File both fail
    // the same check.
    enum class Logs { Folder, Missing, File };
    struct Case {
        const char* folder;  // below F:
        const char* ini;     // SYSTEM\PLD.INI, nullptr: none
        Logs logs;
        const char* path;    // as the user gave it
        const char* message; // nullptr: valid
    } cases[] = {
        {"A", "[Pellucidor]\r\nVersion=2.8\r\n", Logs::Folder, "F:\\A", nullptr},
        {"B", "[Pellucidor]\r\nVersion=2\r\n", Logs::Folder, "F:\\B\\", nullptr},
        {"C", "[Pellucidor]\r\nVersion=10.1\r\n", Logs::Folder, "f:\\c", nullptr},
        {"D", "[Pellucidor]\r\nVersion=2.8\r\n", Logs::Folder, "\\\\server\\share\\d", nullptr},
        {"E", "[Pellucidor]\r\nVersion=1.5\r\n", Logs::Folder, "F:\\E",
         "\"F:\\E\"\n\nPellucidor version must be 2.0 or later."},
        {"F", "[Pellucidor]\r\nVersion=V2.8\r\n", Logs::Folder, "F:\\F",
         "\"F:\\F\"\n\nPellucidor version must be 2.0 or later."},
        // The leading integer is compared unsigned, so a negative one is not "below 2".
        {"G", "[Pellucidor]\r\nVersion=-1\r\n", Logs::Folder, "F:\\G", nullptr},
        {"H", "[Pellucidor]\r\nVersion=\r\n", Logs::Folder, "F:\\H", "\"F:\\H\"\n\nNot a valid Pellucidor Installation."},
        {"I", "[Other]\r\nVersion=2.8\r\n", Logs::Folder, "F:\\I", "\"F:\\I\"\n\nNot a valid Pellucidor Installation."},
        {"J", nullptr, Logs::Folder, "f:\\j\\", "\"F:\\J\\\"\n\nNot a valid Pellucidor Installation."},
        {"K", "[Pellucidor]\r\nVersion=2.8\r\n", Logs::Missing, "F:\\K", "\"F:\\K\"\n\nLOGS directory could not be found."},
        {"L", "[Pellucidor]\r\nVersion=2.8\r\n", Logs::File, "F:\\L", "\"F:\\L\"\n\nLOGS directory could not be found."},
        // Only the first failing check is told.
        {"M", "[Pellucidor]\r\nVersion=1\r\n", Logs::Missing, "F:\\M", "\"F:\\M\"\n\nPellucidor version must be 2.0 or later."},
        {"N", nullptr, Logs::Folder, "H:\\N", "\"H:\\N\"\n\nNot a valid Pellucidor Installation."}, // unknown drive
    };
    // All cases share one temporary root and platform, so each writes its own folder and none sees
    // another's files.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string server = std::string("f/") + c.folder;
        // Makes the server folder exist even when the case writes no PLD.INI, as for J.
        root.Write(server + "/.keep", "");
        if (c.ini)
            root.Write(server + "/SYSTEM/PLD.INI", c.ini);
        if (c.logs == Logs::Folder)
            root.Write(server + "/LOGS/.keep", "");
        else if (c.logs == Logs::File)
            root.Write(server + "/LOGS", "not a folder");

        // Baselines for this case, since messages and beeps pile up across the loop.
        const size_t shown = platform.Prompts().Messages().size();
        const int beeps = platform.Prompts().Count(PromptEvent::Beep);
        EXPECT_EQ(ValidateServer(platform.Get(), c.path), c.message == nullptr);
        if (c.message == nullptr) {
            EXPECT_EQ(platform.Prompts().Messages().size(), shown);
            EXPECT_EQ(platform.Prompts().Count(PromptEvent::Beep), beeps);
        } else {
            ASSERT_EQ(platform.Prompts().Messages().size(), shown + 1);
            EXPECT_EQ(platform.Prompts().Messages().back(), ShownMessage(c.message, PromptIcon::Exclamation));
            // A failure beeps exactly once; a valid server neither beeps nor shows anything.
            EXPECT_EQ(platform.Prompts().Count(PromptEvent::Beep), beeps + 1);
        }
    }
    // The beep comes before the message it goes with.
    EXPECT_EQ(platform.Prompts().Events().front(), PromptEvent::Beep);
}

TEST_F(ServerValidationTest, UnreadableServerIsNoInstallation)
{
    root.Write("f/PLD/SYSTEM/PLD.INI", "[Pellucidor]\r\nVersion=2.8\r\n");
    root.Write("f/PLD/LOGS/.keep", "");
    // An otherwise complete installation whose PLD.INI cannot be read is reported as no
    // installation at all, not as a version failure.
    platform.Files().FailPath(test::FaultyFileSystem::Op::ReadFile, "PLD.INI");

    EXPECT_FALSE(ValidateServer(platform.Get(), "F:\\PLD"));
    EXPECT_EQ(platform.Prompts().Texts(), std::vector<std::string>{"\"F:\\PLD\"\n\nNot a valid Pellucidor Installation."});
}

// Conversion goes through the drive table. A drive letter followed by a backslash gives the
// network name plus the rest, upper-cased, and a network name followed by a backslash gives the
// drive. The empty string means no form was found, as for G:, which has no network name, or H:,
// which is not mapped.
TEST(AlternateFormTest, MapsBetweenDriveAndNetworkNames)
{
    test::TempDir root;
    DriveTable drives;
    // E maps to a deeper network path, so \\OTHER\DATA\APPS\PLD turns into E:\PLD with the whole
    // prefix replaced.
    drives.Map('E', root.Path(), "\\\\OTHER\\DATA\\APPS");
    drives.Map('F', root.Path(), "\\\\SERVER\\SHARE");
    drives.Map('G', root.Path()); // not a network connection: no line in the mapping list
    drives.Map('K', root.Path(), "\\\\SERVER\\SHARE"); // the same share again, later in order

    struct Case {
        const char* path;
        const char* alternate;
    } cases[] = {
        {"F:\\PLD", "\\\\SERVER\\SHARE\\PLD"},
        {"\\\\server\\share\\pld", "F:\\PLD"}, // the earlier drive of the two wins
        {"f:\\pld\\sub\\", "\\\\SERVER\\SHARE\\PLD\\SUB\\"},
        {"K:\\PLD", "\\\\SERVER\\SHARE\\PLD"},
        {"\\\\OTHER\\DATA\\APPS\\PLD", "E:\\PLD"},
        {"E:\\", "\\\\OTHER\\DATA\\APPS\\"},
        {"\\\\SERVER\\SHARE\\", "F:\\"},
        {"\\\\SERVER\\SHARE", ""}, // without its backslash the network name is not found
        {"\\\\SERVER\\SHARED\\PLD", ""},
        {"F:", ""},
        {"G:\\PLD", ""},
        {"H:\\PLD", ""},
        // The search is not anchored at the start of the path.
        {"X\\F:\\PLD", "\\\\SERVER\\SHARE\\PLD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AlternateForm(drives, c.path), c.alternate);
    }
    // An empty table finds nothing for any path.
    EXPECT_EQ(AlternateForm(DriveTable(), "F:\\PLD"), "");
}

// The list holds one network path in lower case and one drive path. F:\PLD is found through its
// network form, and the message names that form upper-cased. A path already in the list is named
// as given, and sub-folders of an entry are not found.
TEST_F(ServerValidationTest, AlreadyInListFindsEitherForm)
{
    // A second table from Drives() maps F: the same way as the platform's.
    const DriveTable drives = Drives();
    const std::vector<std::string> servers = {"\\\\server\\share\\pld", "G:\\APPS"};

    struct Case {
        const char* path;
        const char* message; // nullptr: not in the list
    } cases[] = {
        {"F:\\PLD", "F:\\PLD\n is already included in this server group as\n\\\\SERVER\\SHARE\\PLD."},
        {"\\\\SERVER\\SHARE\\PLD", "\\\\SERVER\\SHARE\\PLD\n is already included in this server group."},
        {"g:\\apps", "g:\\apps\n is already included in this server group."},
        {"F:\\OTHER", nullptr},
        {"G:\\APPS\\SUB", nullptr},
        {"F:\\PLD\\SUB", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const size_t shown = platform.Prompts().Messages().size();
        const int beeps = platform.Prompts().Count(PromptEvent::Beep);
        EXPECT_EQ(AlreadyInList(platform.Get(), drives, c.path, servers), c.message != nullptr);
        if (c.message == nullptr) {
            EXPECT_EQ(platform.Prompts().Messages().size(), shown);
            EXPECT_EQ(platform.Prompts().Count(PromptEvent::Beep), beeps);
        } else {
            ASSERT_EQ(platform.Prompts().Messages().size(), shown + 1);
            EXPECT_EQ(platform.Prompts().Messages().back(), ShownMessage(c.message, PromptIcon::Exclamation));
            EXPECT_EQ(platform.Prompts().Count(PromptEvent::Beep), beeps + 1);
        }
    }
}

TEST(StoredServerPathTest, KeepsThePickedPathInUpperCase)
{
    // There are no short names here, so the picked path itself is kept.
    EXPECT_EQ(StoredServerPath("\\\\server\\share\\pld"), "\\\\SERVER\\SHARE\\PLD");
}

} // namespace
} // namespace pld
