/*
 * Checks that ServerFiles lists, searches and reports on files named by drive-letter path texts,
 * which a drive table maps from F: to a temporary folder. The fixture builds a logs folder with
 * mixed-case names and a folder named like a file, an empty folder, a server with no logs folder
 * and one whose LOGS is a file. Most checks run a table of path texts, each traced by its text.
 */
#include "platform/ServerFiles.h"

#include "support/System.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>


#include <string>
#include <vector>

namespace pld {
namespace {

// Each test gets a fresh temporary tree, and F: is mapped to its srv folder.
class ServerFilesTest : public testing::Test {
protected:
    ServerFilesTest()
    {
        // The names mix upper and lower case, and some have other or no extensions, so both
        // matching and ordering ignore case.
        for (const char* name : {"0702.DEF", "0701.def", "B.DEF", "a.def", "0703.DEFX", "notes.txt", "README"})
            m_temp.Write(std::string("srv/PLD/LOGS/") + name, "");
        // A folder with a .def name shows that lists leave folders out, while a search still finds
        // them.
        std::filesystem::create_directories(Root() / "srv/PLD/LOGS/folder.def");
        std::filesystem::create_directories(Root() / "srv/EMPTY/LOGS");
        // This server exists but has no LOGS folder.
        m_temp.Write("srv/NOLOGS/SYSTEM/PLD.INI", "");
        // Here LOGS is a file, so nothing can be searched inside it.
        m_temp.Write("srv/FILELOGS/LOGS", "not a folder");
    }

    // Static so the member initialisers below can call it while the fixture is still being built.
    static DriveTable Drives(const std::filesystem::path& root)
    {
        DriveTable drives;
        drives.Map('F', root / "srv");
        return drives;
    }

    const std::filesystem::path& Root() const { return m_temp.Path(); }

    test::TempDir m_temp;
    HostFileSystem m_files;
    // The members are built in declaration order, so m_temp and m_files must come before the
    // resolver, and the resolver before m_server.
    PathResolver m_resolver{Drives(m_temp.Path()), m_files};
    ServerFiles m_server{m_resolver, m_files};
};

TEST_F(ServerFilesTest, ListsMatchingFilesInNameOrderIgnoringCase)
{
    struct Case {
        const char* search;
        std::vector<std::string> names;
    };
    // Names come back as spelled on disk, sorted ignoring case; *.DEF does not match 0703.DEFX,
    // "*." matches only names without an extension, and an unmapped drive gives an empty list.
    const Case cases[] = {
        {"F:\\PLD\\LOGS\\*.DEF", {"0701.def", "0702.DEF", "a.def", "B.DEF"}},
        {"f:/pld/logs/*.def", {"0701.def", "0702.DEF", "a.def", "B.DEF"}},
        {"F:\\PLD\\LOGS\\*.*", {"0701.def", "0702.DEF", "0703.DEFX", "a.def", "B.DEF", "notes.txt", "README"}},
        {"F:\\PLD\\LOGS\\07??.DEF", {"0701.def", "0702.DEF"}},
        {"F:\\PLD\\LOGS\\*.", {"README"}},
        {"F:\\PLD\\LOGS\\readme", {"README"}},
        {"F:\\PLD\\LOGS\\*.XYZ", {}},
        {"F:\\EMPTY\\LOGS\\*.*", {}},
        {"F:\\NOLOGS\\LOGS\\*.DEF", {}},
        {"Q:\\PLD\\LOGS\\*.DEF", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(m_server.ListFiles(c.search), c.names);
    }
}

TEST_F(ServerFilesTest, ListsTheDriveAndTheCurrentDirectoryWithoutAFolderPart)
{
    m_temp.Write("srv/TOP.DEF", "");
    // With no folder part after the drive, F: lists the top of the mapped folder.
    EXPECT_EQ(m_server.ListFiles("F:*.DEF"), std::vector<std::string>{"TOP.DEF"});

    const std::filesystem::path previous = std::filesystem::current_path();
    // A text with no drive is taken relative to the process's current folder, which is set back
    // before the check so later tests see the folder they started with.
    std::filesystem::current_path(Root() / "srv/PLD/LOGS");
    const std::vector<std::string> names = m_server.ListFiles("0*.DEF");
    std::filesystem::current_path(previous);
    EXPECT_EQ(names, (std::vector<std::string>{"0701.def", "0702.DEF"}));
}

TEST_F(ServerFilesTest, SearchFindsAnythingInAnExistingFolder)
{
    struct Case {
        const char* search;
        bool found;
    };
    // A search finds something only in a folder that exists; a text ending in a backslash, with no
    // pattern, finds nothing.
    const Case cases[] = {
        {"F:\\PLD\\LOGS\\*.*", true},
        {"F:\\pld\\logs\\*.*", true},
        // An empty folder still holds its own entries.
        {"F:\\EMPTY\\LOGS\\*.*", true},
        {"F:\\EMPTY\\LOGS\\*", true},
        {"F:\\EMPTY\\LOGS\\*.DEF", false},
        {"F:\\PLD\\LOGS\\*.DEF", true},
        {"F:\\PLD\\LOGS\\*.XYZ", false},
        // Folders are found as well as files.
        {"F:\\PLD\\LOGS\\FOLDER.DEF", true},
        {"F:\\NOLOGS\\LOGS\\*.*", false},
        {"F:\\FILELOGS\\LOGS\\*.*", false},
        {"F:\\PLD\\LOGS\\", false},
        {"Q:\\PLD\\LOGS\\*.*", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(m_server.SearchFindsAnything(c.search), c.found);
    }
}

TEST_F(ServerFilesTest, ReportsStatusThroughTheTextForm)
{
    const std::filesystem::path file = m_temp.Write("srv/PLD/SYSTEM/pld.ini", "[Pellucidor]\r\n");
    // 1998-07-04 12:00:00.5 UTC
    test::SetLastWriteTime(file, 899553600'500000000);

    EXPECT_TRUE(m_server.Exists("F:\\PLD\\SYSTEM\\PLD.INI"));
    EXPECT_FALSE(m_server.IsDirectory("F:\\PLD\\SYSTEM\\PLD.INI"));
    // The file holds 12 bytes of section name and 2 of CR LF, 14 in all.
    EXPECT_EQ(m_server.Size("F:\\PLD\\SYSTEM\\PLD.INI"), 14u);
    // The half second set above comes back unchanged through a lower-case, forward-slash spelling.
    EXPECT_EQ(m_server.LastWriteTime("f:/pld/system/pld.ini"), 899553600'500000000);

    EXPECT_TRUE(m_server.Exists("F:\\PLD\\SYSTEM"));
    // A trailing backslash still names the folder.
    EXPECT_TRUE(m_server.IsDirectory("F:\\pld\\system\\"));

    // The last text goes through a file as if it were a folder; none of the queries fails, each
    // just reports nothing.
    for (const char* missing : {"F:\\PLD\\SYSTEM\\NONE.INI", "Q:\\PLD\\SYSTEM\\PLD.INI", "F:\\PLD\\SYSTEM\\PLD.INI\\X"}) {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(m_server.Exists(missing));
        EXPECT_FALSE(m_server.IsDirectory(missing));
        EXPECT_EQ(m_server.Size(missing), std::nullopt);
        EXPECT_EQ(m_server.LastWriteTime(missing), std::nullopt);
    }
}

} // namespace
} // namespace pld
