/*
 * Checks WriteServerEvent, which adds a distribution event to a server's LOGS folder through the
 * administration library. Each test uses MakeServer to build a fake server under drive F:, which
 * is mapped to a temporary directory. It then calls WriteServerEvent and compares the log files
 * byte for byte with what EventLog builds. The Version and Location keys in the server's PLD.INI
 * decide the log's name, the form of its date and its record size. Path-like location codes, a
 * missing LOGS folder and a symbolic link in the log's place must all make the call fail and write
 * nothing.
 */
#include "distribute/ServerEvent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AdministrationLibrary.h"
#include "support/System.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An event log as the administration library lays it down: its header with the location
// name, then one record of the given size per event.
std::string EventLog(std::string_view location, std::string_view event, size_t recordSize)
{
    // The header is the tag followed by the location name, padded with NULs to 256 bytes. The
    // event text is then padded with NULs to recordSize, so "HQ" with a 280-byte record gives 8 +
    // 256 + 280 bytes. Names and events must fit their fields, as they do in every call here.
    return "PLDEVLOG" + std::string(location) + std::string(256 - location.size(), '\0') + std::string(event) +
           std::string(recordSize - event.size(), '\0');
}

class ServerEventTest : public ::testing::Test {
protected:

    // m_dir is declared before m_platform, so it is built first and its path already exists when
    // drive F is mapped to it.
    ServerEventTest() : m_platform(test::DriveMappedTo('F', m_dir.Path()))
    {
        // Loading may give null, so every test asserts the library before it uses it.
        m_library = AdministrationLibrary::LoadForRun(m_platform.Prompts());
    }

    // A server F:\<name> with a LOGS folder and these keys in its PLD.INI.
    std::string MakeServer(std::string_view name, std::string_view keys)
    {
        // Keys are written as they are after the section header, so each caller supplies its own
        // CRLF line ends.
        m_dir.Write(std::string(name) + "/SYSTEM/PLD.INI", "[Pellucidor]\r\n" + std::string(keys));
        fs::create_directories(m_dir.Path() / name / "LOGS");
        return "F:\\" + std::string(name);
    }

    std::vector<std::string> Logs(std::string_view name) const
    {
        std::vector<std::string> logs;
        // Directory order is unspecified, so tests only match this list against zero or one
        // expected name.
        for (const auto& entry : fs::directory_iterator(m_dir.Path() / name / "LOGS"))
            logs.push_back(entry.path().filename().string());
        return logs;
    }

    test::TempDir m_dir;
    test::TestPlatform m_platform;
    std::unique_ptr<AdministrationLibrary> m_library;
};

TEST_F(ServerEventTest, LogNameDateAndRecordSizeFollowTheServerGeneration)
{
    ASSERT_NE(m_library, nullptr);
    struct Case {
        std::string keys;
        std::string log;
        std::string location;
        std::string date;
        size_t recordSize;
    };
    // Servers at 2.8 and 2.9 get a four-digit-year name and date and 280-byte records. The others
    // get two-digit years, 250-byte records, and a name made of the date plus the code after the
    // first semicolon, if any. So NY;02;extra gives 02, Paris gives no code, and a server with no
    // Version falls in the older group.
    const Case cases[] = {
        {"Version=2.8\r\nLocation=HQ;01\r\n", "19980704.LOG", "HQ", "1998/07/04", 280},
        {"Version=2.9\r\n", "19980704.LOG", "", "1998/07/04", 280},
        {"Version=2.5\r\nLocation=NY;01\r\n", "98070401.LOG", "NY", "98/07/04", 250},
        // Compared as text, 10.0 comes before 2.8.
        {"Version=10.0\r\nLocation=NY;02;extra\r\n", "98070402.LOG", "NY", "98/07/04", 250},
        {"Version=2.7\r\nLocation=Paris\r\n", "980704.LOG", "Paris", "98/07/04", 250},
        {"Location=;03\r\n", "98070403.LOG", "", "98/07/04", 250},
    };
    // Each case gets a server of its own, so no log from an earlier case can be counted.
    int server = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string name = "S" + std::to_string(++server);
        EXPECT_TRUE(WriteServerEvent(m_platform.Get(), *m_library, MakeServer(name, c.keys)));
        EXPECT_THAT(Logs(name), ElementsAre(c.log));
        // Every field between the time and the utility name is empty, and the time comes from the
        // test clock's default.
        EXPECT_EQ(m_dir.Read(name + "/LOGS/" + c.log),
                  EventLog(c.location, c.date + ";10:30:15;;;;;PLDADD Utility;Application Definitions Distributed;",
                           c.recordSize));
    }
}

// The library writes the log on the host's files itself: the file system hears of it.
TEST_F(ServerEventTest, TheLibrarysWorkOnTheLogIsToldToTheFileSystem)
{
    ASSERT_NE(m_library, nullptr);
    const std::string server = MakeServer("S", "Version=2.9\r\n");
    // Counting starts after MakeServer, so only the library's own work on the log is measured.
    m_platform.Files().ResetCounts();
    EXPECT_TRUE(WriteServerEvent(m_platform.Get(), *m_library, server));
    EXPECT_EQ(m_platform.Files().OperationsBeside(), 4); // open, lock, write, close
}

TEST_F(ServerEventTest, EventsOfADayGoToOneLogAndTheNextDayStartsAnother)
{
    ASSERT_NE(m_library, nullptr);
    const std::string server = MakeServer("S", "Version=2.8\r\nLocation=HQ;01\r\n");
    m_platform.Clock().Set({2001, 1, 2, 3, 4, 5, 0});
    EXPECT_TRUE(WriteServerEvent(m_platform.Get(), *m_library, server));
    EXPECT_TRUE(WriteServerEvent(m_platform.Get(), *m_library, server));
    // Moving the clock to the next midnight switches to a new log name, which gets its own header.
    m_platform.Clock().Set({2001, 1, 3, 0, 0, 0, 0});
    EXPECT_TRUE(WriteServerEvent(m_platform.Get(), *m_library, server));

    const std::string event = "2001/01/02;03:04:05;;;;;PLDADD Utility;Application Definitions Distributed;";
    // The second event of the day is a bare padded record appended after the first; only a new
    // file gets a header.
    EXPECT_EQ(m_dir.Read("S/LOGS/20010102.LOG"), EventLog("HQ", event, 280) + std::string(event) +
                                                      std::string(280 - event.size(), '\0'));
    EXPECT_EQ(m_dir.Read("S/LOGS/20010103.LOG"),
              EventLog("HQ", "2001/01/03;00:00:00;;;;;PLDADD Utility;Application Definitions Distributed;", 280));
}

TEST_F(ServerEventTest, LocationCodeThatWouldLeaveLogsWritesNoEvent)
{
    ASSERT_NE(m_library, nullptr);
    int server = 0;
    // Placed in an older server's log name, each of these codes would climb out of LOGS, name a
    // subfolder or drive, or carry a control character.
    for (const std::string code : {"..\\..\\EVIL", "../EVIL", "X\\Y", "C:", "A\tB", ".."}) {
        SCOPED_TRACE(code);
        const std::string name = "S" + std::to_string(++server);
        EXPECT_FALSE(WriteServerEvent(m_platform.Get(), *m_library,
                                      MakeServer(name, "Version=2.5\r\nLocation=NY;" + code + "\r\n")));
        EXPECT_THAT(Logs(name), IsEmpty());
    }
    // Newer servers do not put the code in the log name.
    EXPECT_TRUE(WriteServerEvent(m_platform.Get(), *m_library,
                                 MakeServer("NEW", "Version=2.8\r\nLocation=NY;..\\..\\EVIL\r\n")));
    EXPECT_THAT(Logs("NEW"), ElementsAre("19980704.LOG"));
    // Nothing landed beside or above the servers.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path()), fs::directory_iterator()), server + 1);
}

TEST_F(ServerEventTest, ServerWithoutALogsFolderReportsFailure)
{
    ASSERT_NE(m_library, nullptr);
    // PLD.INI is written directly, so this server has SYSTEM but no LOGS folder.
    m_dir.Write("S/SYSTEM/PLD.INI", "[Pellucidor]\r\nVersion=2.8\r\n");
    EXPECT_FALSE(WriteServerEvent(m_platform.Get(), *m_library, "F:\\S"));
    EXPECT_FALSE(WriteServerEvent(m_platform.Get(), *m_library, "F:\\UNREACHABLE"));
    // A failing call must not create LOGS on its own.
    EXPECT_FALSE(fs::exists(m_dir.Path() / "S" / "LOGS"));
}

TEST_F(ServerEventTest, ALogHeldByALinkIsLeftAloneAndTheEventFails)
{
    ASSERT_NE(m_library, nullptr);
    const std::string server = MakeServer("S", "Version=2.8\r\n");
    const fs::path outside = m_dir.Path() / "OUTSIDE.LOG";
    // Skips the test where the platform cannot make symbolic links.
    PLD_SYMLINK_OR_SKIP(outside, m_dir.Path() / "S" / "LOGS" / "19980704.LOG");
    EXPECT_FALSE(WriteServerEvent(m_platform.Get(), *m_library, server));
    // The link is neither followed to create its target nor replaced by a file.
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_TRUE(fs::is_symlink(m_dir.Path() / "S" / "LOGS" / "19980704.LOG"));
}

} // namespace
} // namespace pld
