/*
 * Builds a demo metering site once with the command's own site writer and reads it back through
 * the product's readers, then drives the demo command itself. DemoSiteTest lays the site down in
 * SetUpTestSuite under a temporary root, and each test maps drive F to that folder so that paths
 * such as F:\NORTH resolve into it. The first test checks every server's definitions, enterprise
 * identifiers, dated file lines and licence files. The second checks what the home installation
 * serves: predefined products, auto-discovered definitions, server groups and event logs.
 * DemoCommandTest runs the command on fresh folders and checks both its report and its refusals.
 */
#include "DemoCommand.h"

#include "DemoData.h"
#include "DemoSite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "app/CAssistantApp.h"
#include "app/CServerGroupList.h"
#include "app/ServerValidation.h"
#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "model/DefinitionsLayout.h"
#include "model/NextToken.h"
#include "sources/PredefinedList.h"
#include "sources/ServerDefinitionSources.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

// Path of the home installation's configuration file on the mapped drive; the startup test asserts
// that the app resolves m_strConfigPath to exactly this.
constexpr const char* kHomeIni = "F:\\HOME\\SYSTEM\\PLD.INI";

// Every test in the suite shares one date format, built from regional settings with "/" as its
// separator and a date order of "0".
CDateFormat MonthDayYear()
{
    RegionalSettings settings;
    settings.dateSeparator = "/";
    settings.dateOrder = "0";
    CDateFormat format;
    format.Init(settings);
    return format;
}

// Every file below the folder, by its path there, with its bytes.
std::map<std::string, std::string> Files(const test::TempDir& root, const std::filesystem::path& folder)
{
    // Keys are generic paths relative to folder, so two folders with the same layout give equal
    // maps, while the bytes are read through TempDir paths taken relative to its root.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            const std::string relative = std::filesystem::relative(entry.path(), root.Path()).string();
            files[std::filesystem::relative(entry.path(), folder).generic_string()] = root.Read(relative);
        }
    }
    return files;
}

// Reads a little-endian unsigned 16-bit number: the byte at offset is the low byte and the next
// one the high byte, so bytes 0x34 0x12 give 0x1234, or 4660. at() throws std::out_of_range if
// offset + 1 runs past the end.
unsigned int Number16(const std::string& bytes, size_t offset)
{
    return static_cast<unsigned char>(bytes.at(offset)) | static_cast<unsigned int>(static_cast<unsigned char>(bytes.at(offset + 1))) << 8;
}

// A site laid down once in F:\ of a test platform, read back with the product's readers.
class DemoSiteTest : public testing::Test {
protected:
    // The root must exist before Site() is called, so s_root is created first; the TestPlatform
    // used for writing has no drive table because LayDemoSite is given the real folder.
    static void SetUpTestSuite()
    {
        s_root = std::make_unique<test::TempDir>();
        test::TestPlatform host;
        s_site = std::make_unique<DemoSite>(LayDemoSite(host.Get(), Site()));
    }
    // Releases the objects in the reverse of their creation order.
    static void TearDownTestSuite()
    {
        s_site.reset();
        s_root.reset();
    }
    static std::filesystem::path Site() { return s_root->Path() / "demo" / "site"; }
    static DriveTable Drives()
    {
        DriveTable drives;
        drives.Map('F', Site());
        return drives;
    }
    // Paths are taken relative to the site folder, for example "NORTH/SYSTEM/PLD.INI".
    std::string Read(std::string_view path) const { return s_root->Read((std::filesystem::path("demo/site") / path).string()); }

    // Laid down once: every test only reads it.
    inline static std::unique_ptr<test::TempDir> s_root;
    // Set before any fixture is built, because gtest runs SetUpTestSuite before it constructs the
    // first test of the suite, and platform's initialiser reads s_root through Drives().
    inline static std::unique_ptr<DemoSite> s_site;
    test::TestPlatform platform{Drives()};
    CDateFormat dateFormat = MonthDayYear();
};

TEST_F(DemoSiteTest, ServersOfEachVersionReadBackWithTheirDefinitionsAndLicences)
{
    // One row per server, in the order in which the site lays them down; the loop matches cases[s]
    // to servers[s] by index.
    struct Case {
        const char* path;
        const char* version;
        int global;
        int local;
        const char* applicationsFile; // where the version keeps its definitions
        size_t dateLength;            // of a stored date in the F lines
        int recordSize;
    } cases[] = {
        {"F:\\NORTH", "2.7", 5, 2, "NORTH/SYSTEM/PLD.INI", 8, 250},
        {"F:\\SOUTH", "2.8", 5, 3, "SOUTH/SYSTEM/PLD.INI", 10, 280},
        {"F:\\EAST", "2.9", 5, 4, "EAST/SYSTEM/PLDAPPS.INI", 10, 290},
        {"F:\\LEGACY", "2.5", 0, 3, "LEGACY/SYSTEM/PLD.INI", 8, 250},
    };
    ASSERT_EQ(s_site->servers.size(), std::size(cases));
    std::set<std::string> enterpriseIds;
    for (size_t s = 0; s < std::size(cases); ++s) {
        const Case& c = cases[s];
        SCOPED_TRACE(c.path);
        const DemoServer& made = s_site->servers[s];
        EXPECT_EQ(made.path, c.path);
        EXPECT_EQ(made.version, c.version);
        EXPECT_EQ(made.globalDefinitions, c.global);
        EXPECT_EQ(made.localDefinitions, c.local);
        // Only a server that has global definitions is recorded as accepted; in the LEGACY row
        // global is 0, so accepted must be false.
        EXPECT_EQ(made.accepted, c.global > 0);
        EXPECT_TRUE(ValidateServer(platform.Get(), c.path));

        CAppDefList list(platform.Get(), dateFormat);
        // The list is loaded through the server's PLD.INI even where the definitions live in
        // PLDAPPS.INI, as on EAST; the check on applicationsFile below confirms that "1F=" lines
        // exist in the file the version really uses.
        list.LoadFromServer(std::string(c.path) + "\\SYSTEM\\PLD.INI");
        ASSERT_EQ(list.GetCount(), c.global + c.local);
        EXPECT_NE(Read(c.applicationsFile).find("1F="), std::string::npos);

        const DefinitionsLayout layout(platform.Ini(), std::string(c.path) + "\\SYSTEM\\PLD.INI");
        unsigned int licenses = 0;
        int globals = 0;
        int suites = 0;
        int datedPrograms = 0;
        // Definitions are numbered from 1, so GetAt runs from 1 through GetCount.
        for (int i = 1; i <= list.GetCount(); ++i) {
            const CAppDef& d = *list.GetAt(i);
            SCOPED_TRACE(d.m_strName);
            if (!d.m_strEnterpriseId.empty()) {
                ++globals;
                enterpriseIds.insert(d.m_strEnterpriseId);
            }
            // The bool result of the comparison is added as 0 or 1, which counts the suites.
            suites += d.m_strType == "S";
            if (d.m_strType == "P" && !d.m_strDateLow.empty()) {
                // Skips seven ';'-separated fields of the F line, so the next token is the stored
                // date: 8 characters on versions 2.7 and 2.5, 10 on 2.8 and 2.9.
                std::string fileLine = layout.ReadLine(i, "F");
                for (int field = 0; field < 7; ++field)
                    NextToken(fileLine, ";");
                EXPECT_EQ(NextToken(fileLine, ";").size(), c.dateLength) << fileLine;
                ++datedPrograms;
            }
            // c.path + 3 steps past "F:\", so "F:\NORTH" becomes "NORTH" and the licence is read
            // from NORTH/<code>.LIC inside the site folder.
            const std::string lic = Read((std::filesystem::path(c.path + 3) / (d.m_strCode + ".LIC")).string());
            // Six bytes are needed because the checks below read three 16-bit numbers, at offsets
            // 0, 2 and 4.
            ASSERT_GE(lic.size(), 6u);
            EXPECT_EQ(Number16(lic, 0), Number16(lic, 2));
            EXPECT_EQ(static_cast<int>(Number16(lic, 4)), c.recordSize);
            // The file holds one 512-byte block per licence plus one more, so a count of 3 means a
            // file of 2048 bytes.
            EXPECT_EQ(lic.size(), (Number16(lic, 0) + 1) * 512u);
            licenses += Number16(lic, 0);
        }
        EXPECT_EQ(globals, c.global);
        EXPECT_GT(datedPrograms, 0);
        // Servers with global definitions carry exactly one suite, and the server without any
        // carries none.
        EXPECT_EQ(suites, c.global > 0 ? 1 : 0);
        EXPECT_EQ(licenses, made.licenses);
        EXPECT_GT(licenses, 0u);
    }
    // One identifier per global definition, the same on every server, handed out by HOME.
    EXPECT_EQ(enterpriseIds.size(), 5u);
    EXPECT_TRUE(enterpriseIds.count("HQ01 (F:\\HOME) - 00001"));
    // HOME's counter of handed-out enterprise identifiers matches the five distinct identifiers
    // collected above.
    EXPECT_EQ(platform.Ini().GetString(kHomeIni, "Pellucidor", "EnterpriseApps"), "5");
    // The text after << is built only when the check fails, so front() is read only when at least
    // one message exists.
    EXPECT_TRUE(platform.Prompts().Messages().empty()) << platform.Prompts().Messages().front();
}

TEST_F(DemoSiteTest, TheHomeInstallationServesEverySourceAndTheServerGroups)
{
    CAssistantApp app(platform.Get());
    ProcessContext context;
    // Answers only PLDHPATH, with "F:\"; FindHomeDirectory derives F:\HOME from it.
    context.environment = [](std::string_view name) -> std::optional<std::string> {
        return name == "PLDHPATH" ? std::optional<std::string>("F:\\") : std::nullopt;
    };
    app.FindHomeDirectory(context);
    app.ReadGlobalDuplicatePreference();
    EXPECT_EQ(app.m_strHomeDirectory, "F:\\HOME");
    EXPECT_EQ(app.m_strConfigPath, kHomeIni);
    EXPECT_EQ(app.m_nGlobalDuplicatePreference, kDuplicateBackupOverwrite);
    EXPECT_TRUE(ValidateServer(platform.Get(), s_site->home));

    CAppDefList predefined(platform.Get(), dateFormat);
    LoadPredefined(predefined, platform.Get(), dateFormat, kHomeIni, "F:\\HOME");
    ASSERT_GE(predefined.GetCount(), 200);
    // Each predefined product written to the site is read back as one definition, and the code set
    // below confirms that no two of them share a code.
    EXPECT_EQ(static_cast<size_t>(predefined.GetCount()), s_site->predefinedProducts);
    std::set<std::string> codes;
    std::set<std::string> sizeCriteria;
    std::set<std::string> dateCriteria;
    for (int i = 1; i <= predefined.GetCount(); ++i) {
        const CAppDef& d = *predefined.GetAt(i);
        codes.insert(d.m_strCode);
        sizeCriteria.insert(d.m_strSizeOp);
        dateCriteria.insert(d.m_strDateOp);
        EXPECT_FALSE(d.m_strVerVersion.empty()) << d.m_strName;
    }
    EXPECT_EQ(codes.size(), s_site->predefinedProducts);
    EXPECT_EQ(sizeCriteria, (std::set<std::string>{"A", "E", "B"}));
    EXPECT_EQ(dateCriteria, (std::set<std::string>{"A", "E", "B"}));
    EXPECT_NE(predefined.FindByName(s_site->productToDistribute), nullptr);

    // Any question raised while the auto-discovered definitions are loaded is answered Yes, so the
    // load never waits on input.
    platform.Prompts().SetDefaultAnswer(PromptAnswer::Yes);
    ServerDefinitionSources sources(platform.Get(), dateFormat, kHomeIni);
    CAppDefList discovered(platform.Get(), dateFormat);
    sources.LoadAutoDiscovered(discovered, "F:\\HOME", false);
    ASSERT_GE(discovered.GetCount(), 20);
    // There are fewer definitions than discovery lines, because lines for the same product on
    // several workstations merge into one.
    EXPECT_LT(static_cast<size_t>(discovered.GetCount()), s_site->discoveryLines);
    ASSERT_NE(discovered.FindByName("[SETUP.EXE]"), nullptr);
    // Copies of one product on several workstations make one definition with ranges.
    const DemoProduct& installed = DemoProducts()[4];
    // Merged auto-discovered definitions are named as the product name followed by its file name
    // in brackets.
    const CAppDef* merged = discovered.FindByName(installed.name + "[" + installed.fileName + "]");
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->m_strSizeOp, "B");
    EXPECT_EQ(merged->m_strDateOp, "B");
    EXPECT_EQ(merged->m_strVerCompany, installed.maker);

    CServerGroupList groups(platform.Get());
    std::string lastSelected;
    // lastSelected is an output parameter, filled with the group that the home configuration last
    // selected.
    groups.Load(kHomeIni, lastSelected);
    EXPECT_EQ(lastSelected, "Demo");
    const CServerGroup* demo = groups.Find("Demo");
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->m_astrServers, (std::vector<std::string>{"F:\\NORTH", "F:\\SOUTH", "F:\\EAST"}));
    EXPECT_EQ(demo->m_nDuplicate, kDuplicateBackupOverwrite);
    const CServerGroup* all = groups.Find("All");
    ASSERT_NE(all, nullptr);
    // The All group holds all four servers, LEGACY among them, whereas Demo leaves LEGACY out.
    EXPECT_EQ(all->m_astrServers.size(), 4u);

    // The day's event logs in the administration library's format, named and dated as each
    // version wants: the first record follows the 264-byte header.
    const std::pair<const char*, const char*> logs[] = {
        {"HOME/LOGS/19990315.LOG", "1999/03/15"},
        {"EAST/LOGS/19990315.LOG", "1999/03/15"},
        {"NORTH/LOGS/990315NO01.LOG", "99/03/15"},
    };
    // HOME and EAST name and date their logs with four-digit years, NORTH with two; the record at
    // offset 264 starts with the date in that same form.
    for (const auto& [log, date] : logs) {
        SCOPED_TRACE(log);
        const std::string bytes = Read(log);
        EXPECT_EQ(bytes.substr(0, 8), "PLDEVLOG");
        const std::string event = std::string(date) + ";10:00:00;;;;;PLDADD Utility;";
        EXPECT_EQ(bytes.substr(264, event.size()), event);
    }
}

class DemoCommandTest : public testing::Test {
protected:
    // Both streams are cleared first, so each call's output can be checked by itself.
    int Run(std::vector<std::string> args)
    {
        out.str({});
        err.str({});
        return RunDemoCommand(platform.Get(), args, out, err);
    }

    test::TempDir root;
    test::TestPlatform platform;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(DemoCommandTest, TwoSitesAreAlikeAndTheOutputTellsHowToReachThem)
{
    // The second folder is given with a trailing slash, and the result must still match the first
    // byte for byte.
    ASSERT_EQ(Run({root / "first"}), 0) << err.str();
    const std::string first = out.str();
    ASSERT_EQ(Run({root / "second/"}), 0) << err.str();

    EXPECT_EQ(Files(root, root.Path() / "first"), Files(root, root.Path() / "second"));
    // The same report but for the folder's name.
    std::string second = out.str();
    // Replaces every occurrence of the second folder's path with the first's, so the two reports
    // compare equal only if nothing besides the folder name differs.
    for (size_t at; (at = second.find(root / "second")) != std::string::npos;)
        second.replace(at, (root / "second").size(), root / "first");
    EXPECT_EQ(second, first);
    // The report must give a shell line that maps F to the new folder and sets the home path, so
    // the other commands can reach the site.
    EXPECT_NE(first.find("export PLDDRIVES='F:=" + (root / "first") + "' PLDHPATH='F:\\'\n"), std::string::npos) << first;
    for (const char* shown : {"F:\\HOME", "version 2.7, 7 definitions (5 global, 2 local)",
                              "version 2.5, 3 definitions (0 global, 3 local)", "Demo           F:\\NORTH F:\\SOUTH F:\\EAST\n",
                              "pldadd-cli list --predefined 'F:\\HOME'\n", "--to 'F:\\NORTH' --to 'F:\\SOUTH' --licenses 3\n",
                              " --group Demo --licenses 3\n"}) {
        EXPECT_NE(first.find(shown), std::string::npos) << shown << "\n" << first;
    }
    EXPECT_EQ(err.str(), "");
}

TEST_F(DemoCommandTest, RefusesWhatItCannotUse)
{
    root.Write("full/readme.txt", "taken");
    root.Write("plain-file", "not a folder");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{root / "full"}, 1, "exists and is not empty"},
        {{root / "plain-file"}, 1, "is not a folder"},
        {{root / "a;b"}, 1, "cannot be reached as a drive"},
        {{}, 2, "name the folder"},
        {{root / "one", root / "two"}, 2, "name one folder"},
        {{"--quiet", root / "one"}, 2, "unknown option --quiet"},
    };
    // Status 1 marks a folder the command cannot use, and status 2 marks wrong arguments; in every
    // case nothing goes to the output stream.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(Run(c.args), c.status);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
    }
    // After every refusal the root holds only the two files written at the start, so no refused
    // run created anything.
    EXPECT_EQ(Files(root, root.Path()), (std::map<std::string, std::string>{{"full/readme.txt", "taken"}, {"plain-file", "not a folder"}}));

    // Help is printed to the output stream and returns 0, unlike the usage errors above.
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out.str().find("usage: pldadd-cli demo DIR"), std::string::npos);
}

} // namespace
} // namespace pld
