/*
 * Tests appending an application's definition lines from the server PLD.INI to OLDDEFS.BAK in the
 * same folder. The fixture maps drive F to a temporary folder and writes an INI holding one
 * application and its F line. Each test reads that INI through DefinitionsLayout and appends entry
 * 1. One test checks the backup's layout after two appends. The other lays down a link, FIFO or
 * folder at the backup path and checks that Append reports failure and changes neither the path
 * nor what a link points at.
 */
#include "distribute/DefinitionsBackup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "model/DefinitionsLayout.h"
#include "support/ChildProcess.h"
#include "support/System.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

namespace fs = std::filesystem;

class DefinitionsBackupTest : public ::testing::Test {
protected:
    // m_dir is declared before m_platform, so it is built first and its Path exists when the drive
    // mapping is made.
    DefinitionsBackupTest() : m_platform(test::DriveMappedTo('F', m_dir.Path()))
    {
        m_dir.Write("SRV/SYSTEM/PLD.INI", "[Pellucidor]\r\nVersion=2.8\r\nApplication1=P;W3X;Editor;EDIT\r\n"
                                          "Application1F=B;;;A;;;A;;;;\r\n");
    }

    static constexpr const char* kServerIni = "F:\\SRV\\SYSTEM\\PLD.INI";
    test::TempDir m_dir;
    test::TestPlatform m_platform;
};

TEST_F(DefinitionsBackupTest, BlocksFollowOneDateLineInTheFileBesidePldIni)
{
    const DefinitionsLayout layout(m_platform.Ini(), kServerIni);
    DefinitionsBackup backup(m_platform.Get(), kServerIni);
    // Both appends succeed; the expected text has the tab-led date line once, followed by two
    // identical copies of the Application1 and Application1F lines.
    EXPECT_TRUE(backup.Append(layout, 1));
    EXPECT_TRUE(backup.Append(layout, 1));
    const std::string block = "Application1=P;W3X;Editor;EDIT\r\nApplication1F=B;;;A;;;A;;;;\r\n";
    EXPECT_EQ(m_dir.Read("SRV/SYSTEM/OLDDEFS.BAK"), "\t1998/07/04 - 10:30:15\r\n" + block + block);
}

TEST_F(DefinitionsBackupTest, ABackupHeldByALinkOrNoRegularFileIsLeftAloneAndTheFailureIsTold)
{
    m_dir.Write("OUTSIDE/SECRET", "secret");
    const fs::path outside = m_dir.Path() / "OUTSIDE";
    const fs::path file = m_dir.Path() / "SRV" / "SYSTEM" / "OLDDEFS.BAK";
    struct Case {
        const char* what;
        std::function<bool()> make; // false: the system cannot lay it down
    };
    const Case cases[] = {
        {"a link to a file elsewhere", [&] { return test::MakeSymlink(outside / "SECRET", file); }},
        {"a link leading nowhere", [&] { return test::MakeSymlink(outside / "NEW", file); }},
        {"a FIFO", [&] { return test::MakeFifo(file); }},
        {"a folder", [&] { return fs::create_directory(file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Where the system cannot create this kind of entry, the case is skipped rather than
        // counted as a failure.
        if (!c.make()) {
            test::SkipCase(c.what);
            continue;
        }
        // symlink_status describes a link itself rather than its target, so the later comparison
        // notices a link being replaced.
        const fs::file_type type = fs::symlink_status(file).type();
        // In a child, so that an open that waits on the FIFO fails the test instead of hanging it.
        const std::optional<std::string> appended = test::RunInChild([&] {
            const DefinitionsLayout layout(m_platform.Ini(), kServerIni);
            return DefinitionsBackup(m_platform.Get(), kServerIni).Append(layout, 1) ? "appended" : "not appended";
        }, {.timeLimit = std::chrono::seconds(20)});
        EXPECT_EQ(appended, "not appended");
        EXPECT_EQ(fs::symlink_status(file).type(), type);
        EXPECT_EQ(m_dir.Read("OUTSIDE/SECRET"), "secret");
        // A dangling link must not lead Append to create the file it names.
        EXPECT_FALSE(fs::exists(outside / "NEW"));
        // Cleared so the next case can lay its own entry at the same path; the folder case's
        // directory is empty, so remove succeeds.
        fs::remove(file);
    }
}

} // namespace
} // namespace pld
