/*
 * Tests start-up of the application object on a test machine whose drives C: and F: are folders of
 * the test. Each test builds a ProcessContext with a command line, an environment lookup and fixed
 * regional settings, calls Startup or FindHomeDirectory and checks the object's public fields.
 * Tests that rewrite an INI between cases call ForgetAll on the profile engine so the next read
 * sees the new text.
 */
#include "app/CAssistantApp.h"

#include <gtest/gtest.h>

#include <map>

#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

// A machine whose drives C: and F: are folders of the test.
class StartupTest : public testing::Test {
protected:
    // root is declared before platform, so it already exists when Drives() maps the drives and
    // makes both folders.
    StartupTest() : platform(Drives()) {}

    DriveTable Drives()
    {
        DriveTable drives;
        drives.Map('C', root.Path() / "c");
        drives.Map('F', root.Path() / "f");
        root.Write("c/.keep", "");
        root.Write("f/.keep", "");
        return drives;
    }

    ProcessContext Context(std::string commandLine = {}) const
    {
        ProcessContext context;
        context.commandLine = std::move(commandLine);
        // The lookup captures this, so changes to environment made after Context() returns are
        // still seen; the context must not outlive the fixture.
        context.environment = [this](std::string_view name) -> std::optional<std::string> {
            const auto it = environment.find(std::string(name));
            if (it == environment.end())
                return std::nullopt;
            return it->second;
        };
        context.regional.dateSeparator = ".";
        context.regional.dateOrder = "1";
        context.regional.shortDatePattern = "dd.MM.yyyy";
        context.regional.timeSeparator = ":";
        context.regional.currencySymbol = "EUR";
        // Each regional value differs from the others, so StartupFillsTheApplicationObject can
        // tell which field each one reached.
        context.osMajorVersion = 6;
        return context;
    }

    // An installation in F:\PLD with the given global preference line.
    void Install(std::string_view preferenceLine = {})
    {
        // The preference line goes after Version, so an empty argument leaves the key out
        // altogether.
        root.Write("f/PLD/SYSTEM/PLD.INI", "[Pellucidor]\r\nVersion=2.8\r\n" + std::string(preferenceLine));
        root.Write("f/PLD/LOGS/.keep", "");
    }

    test::TempDir root;
    test::TestPlatform platform;
    std::map<std::string, std::string> environment;
};

TEST_F(StartupTest, FindsTheHomeDirectoryThroughPldhpath)
{
    Install();
    struct Case {
        const char* pldhpath; // nullptr: not set
        const char* configFile;
        const char* directory;
        const char* home;
    } cases[] = {
        {"F:", "f/pldcfg.ini", "f:\\pld\\", "F:\\PLD\\"}, // no backslash after a colon
        {"F:\\CFG", "f/CFG/pldcfg.ini", "F:\\PLD", "F:\\PLD"},
        {"F:\\CFG\\", "f/CFG/pldcfg.ini", "F:\\pld", "F:\\PLD"},
        {nullptr, "c/pldcfg.ini", "f:\\pld", "F:\\PLD"},
        {"", "c/pldcfg.ini", "f:\\pld", "F:\\PLD"}, // an empty variable counts as unset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pldhpath ? c.pldhpath : "(unset)");
        // Every config file an earlier case may have written is removed, so only this case's file
        // can be found.
        std::filesystem::remove_all(root.Path() / "c" / "pldcfg.ini");
        std::filesystem::remove_all(root.Path() / "f" / "pldcfg.ini");
        std::filesystem::remove_all(root.Path() / "f" / "CFG");
        environment.clear();
        if (c.pldhpath)
            environment["PLDHPATH"] = c.pldhpath;
        // Directory comes in varying case, with or without a trailing backslash; the expected home
        // takes the case of the folder on disk and keeps a trailing backslash only where Directory
        // had one.
        root.Write(c.configFile, std::string("[Pellucidor]\r\nDirectory=") + c.directory + "\r\n");
        platform.ProfileEngine().ForgetAll();

        CAssistantApp app(platform.Get());
        app.FindHomeDirectory(Context());
        EXPECT_EQ(app.m_strHomeDirectory, c.home);
        // In every case the config path is built from the home with a single backslash, even when
        // the home ends in one.
        EXPECT_EQ(app.m_strConfigPath, "F:\\PLD\\SYSTEM\\PLD.INI");
    }
}

TEST_F(StartupTest, NoUsableInstallationLeavesHomeEmpty)
{
    struct Case {
        const char* configFile; // nullptr: no pldcfg.ini
        bool installed;
    } cases[] = {
        {nullptr, true},
        {"[Pellucidor]\r\nOther=1\r\n", true},
        {"[Pellucidor]\r\nDirectory=\r\n", true},
        {"[Pellucidor]\r\nDirectory=F:\\PLD\r\n", false}, // no SYSTEM\PLD.INI under it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configFile ? c.configFile : "(no pldcfg.ini)");
        std::filesystem::remove_all(root.Path() / "f" / "PLD");
        std::filesystem::remove_all(root.Path() / "c" / "pldcfg.ini");
        // When installed, the INI asks for Ask, so getting BackupOverwrite below shows that the
        // file was not read.
        if (c.installed)
            Install("AppDefDuplicateGlobal=Ask\r\n");
        if (c.configFile)
            root.Write("c/pldcfg.ini", c.configFile);
        platform.ProfileEngine().ForgetAll();

        CAssistantApp app(platform.Get());
        // Startup still succeeds when no installation is found; only the fields stay empty.
        ASSERT_TRUE(app.Startup(Context()));
        EXPECT_EQ(app.m_strHomeDirectory, "");
        EXPECT_EQ(app.m_strConfigPath, "");
        EXPECT_EQ(app.m_strCurrentServer, "");
        EXPECT_EQ(app.m_strShortCurrentServer, "");
        EXPECT_EQ(app.m_nGlobalDuplicatePreference, kDuplicateBackupOverwrite);
    }
}

TEST_F(StartupTest, StartupFillsTheApplicationObject)
{
    Install();
    root.Write("c/pldcfg.ini", "[Pellucidor]\r\nDirectory=f:\\pld\r\n");

    CAssistantApp app(platform.Get());
    ASSERT_TRUE(app.Startup(Context("/L:Setup /L:MGR")));
    EXPECT_EQ(app.m_strHomeDirectory, "F:\\PLD");
    // The current server starts as the home directory.
    EXPECT_EQ(app.m_strCurrentServer, "F:\\PLD");
    // No short names here: the path itself stands in for the short form.
    EXPECT_EQ(app.m_strShortCurrentServer, "F:\\PLD");
    EXPECT_EQ(app.m_bSetupLaunch, 1);
    EXPECT_EQ(app.m_bManagerLaunch, 1);
    EXPECT_EQ(app.m_strTimeSeparator, ":");
    EXPECT_EQ(app.m_strCurrencySymbol, "EUR");
    EXPECT_EQ(app.m_nOSMajorVersion, 6);
    // The date format takes the regional separator, order and pattern exactly as given.
    EXPECT_EQ(app.m_DateFormat.GetSeparator(), ".");
    EXPECT_EQ(app.m_DateFormat.GetOrder(), 1);
    EXPECT_EQ(app.m_DateFormat.GetShortDatePattern(), "dd.MM.yyyy");
    // The library is loaded from beside the test program, and loading it shows no message.
    EXPECT_NE(app.GetAdministrationLibrary(), nullptr);
    EXPECT_TRUE(platform.Prompts().Messages().empty());
}

TEST_F(StartupTest, CommandLineSwitchesAreCaseSensitiveSubstrings)
{
    struct Case {
        const char* commandLine;
        int setup;
        int manager;
        bool debug;
    } cases[] = {
        {"", 0, 0, false},
        {"/l:setup /l:mgr", 0, 0, false},
        {"/L:Setup", 1, 0, false},
        {"x/L:MGRy", 0, 1, false},
        {"/D", 0, 0, true},
        {"C:\\TOOLS/d", 0, 0, true}, // inside another word still counts
        {"/L:Setup/DEBUG", 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        // No installation is written in this test, which Startup accepts, so only the switches
        // change from case to case.
        CAssistantApp app(platform.Get());
        ASSERT_TRUE(app.Startup(Context(c.commandLine)));
        EXPECT_EQ(app.m_bSetupLaunch, c.setup);
        EXPECT_EQ(app.m_bManagerLaunch, c.manager);
        EXPECT_EQ(app.WantsDebugWindow(), c.debug);
    }
}

TEST_F(StartupTest, ReadsTheGlobalDuplicatePreference)
{
    // Directory points at F:\PLD, and each case then rewrites PLD.INI with its one line.
    root.Write("c/pldcfg.ini", "[Pellucidor]\r\nDirectory=F:\\PLD\r\n");
    struct Case {
        const char* line;
        int expected;
    } cases[] = {
        {"", kDuplicateBackupOverwrite}, // missing key
        {"AppDefDuplicateGlobal=\r\n", kDuplicateBackupOverwrite},
        {"AppDefDuplicateGlobal=   ask\r\n", kDuplicateAsk},
        {"AppDefDuplicateGlobal=\"  ask\"\r\n", kDuplicateAsk},
        {"AppDefDuplicateGlobal=OVERWRITE\r\n", kDuplicateOverwrite},
        {"AppDefDuplicateGlobal=No overwrite\r\n", kDuplicateNoOverwrite},
        {"AppDefDuplicateGlobal=backup-overwrite\r\n", kDuplicateBackupOverwrite},
        {"AppDefDuplicateGlobal=Overwrite always\r\n", kDuplicateNone}, // only begins with a word
        {"AppDefDuplicateGlobal=Never\r\n", kDuplicateNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Install replaces the whole INI and ForgetAll drops earlier reads, so each case sees only
        // its own line.
        Install(c.line);
        platform.ProfileEngine().ForgetAll();
        CAssistantApp app(platform.Get());
        ASSERT_TRUE(app.Startup(Context()));
        // The cases show that leading spaces, quotes and case are ignored, that a missing or empty
        // value gives BackupOverwrite, and that an unknown value gives None.
        EXPECT_EQ(app.m_nGlobalDuplicatePreference, c.expected);
    }
}

TEST_F(StartupTest, WritesTheGlobalDuplicatePreferenceAsItsWord)
{
    Install("AppDefDuplicateGlobal=Ask\r\n");
    root.Write("c/pldcfg.ini", "[Pellucidor]\r\nDirectory=F:\\PLD\r\n");
    CAssistantApp app(platform.Get());
    ASSERT_TRUE(app.Startup(Context()));

    // 9 is not one of the named preferences; whatever word DuplicatePreferenceWord gives it, the
    // file must hold that same word.
    for (const int preference : {1, 2, 3, 4, 9}) {
        SCOPED_TRACE(preference);
        app.m_nGlobalDuplicatePreference = preference;
        app.WriteGlobalDuplicatePreference();
        // The key is replaced in place and the rest of the file stays byte for byte.
        EXPECT_EQ(root.Read("f/PLD/SYSTEM/PLD.INI"),
                  "[Pellucidor]\r\nVersion=2.8\r\nAppDefDuplicateGlobal=" + std::string(DuplicatePreferenceWord(preference)) +
                      "\r\n");
    }
}

TEST_F(StartupTest, WithoutAnInstallationThePreferenceIsNotWrittenAnywhere)
{
    CAssistantApp app(platform.Get());
    ASSERT_TRUE(app.Startup(Context()));
    app.m_nGlobalDuplicatePreference = kDuplicateAsk;
    // Counts are reset after Startup, so only the file operations of the write are counted.
    platform.Files().ResetCounts();
    app.WriteGlobalDuplicatePreference();
    // Without a home there is no INI path, so no file is replaced at all.
    EXPECT_EQ(platform.Files().Calls(test::FaultyFileSystem::Op::ReplaceFile), 0);
}

} // namespace
} // namespace pld
