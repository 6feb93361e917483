// Names typed on the command line of the real pldadd-cli: which definitions --select sends,
// names outside ASCII, and what a server group may be called.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "platform/ProfileFiles.h"
#include "support/SiteBuilder.h"
#include "support/SiteSnapshot.h"
#include "support/TempDir.h"

namespace pld {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::SiteBuilder;
using test::SiteServer;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kOutsideCodePage = "cannot be kept in the servers' files, which hold Western European "
                                         "(Windows-1252) text only.";
constexpr const char* kControlInName = "A server group name cannot contain control characters, such as a line "
                                       "break or a tab.";

// The values of the "Name=" lines of a file, byte for byte, in file order.
std::vector<std::string> StoredNames(const SiteBuilder& site, std::string_view file)
{
    std::vector<std::string> names;
    const std::string text = site.Read(file);
    for (size_t at = 0; (at = text.find("\r\nName=", at)) != std::string::npos;) {
        at += 7;
        names.push_back(text.substr(at, text.find("\r\n", at) - at));
    }
    return names;
}

// Adds a section of stored server groups to a server's PLD.INI.
void StoreGroups(const SiteBuilder& site, std::string_view server, const std::string& sections)
{
    const std::string ini = std::string(server) + "/SYSTEM/PLD.INI";
    site.Write(ini, site.Read(ini) + sections);
}

std::vector<std::string> Join(std::vector<std::string> first, const std::vector<std::string>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

TEST(TypedNamesEndToEndTest, SelectTakesTheExactNameFirstAndASuiteBringsItsMembers)
{
    SiteBuilder site;
    test::TempDir output;
    site.AddHome("HOME");
    SiteServer source;
    source.version = "2.8";
    source.definitions = {{"Word", "WORD", {}, {}},
                          {"word", "WORD2", {}, {}},
                          {"Calc", "CALC", {}, {}},
                          {"Office", "OFFICE", {"WORD", "CALC"}, {}}};
    site.AddServer("SRC", source);
    struct Case {
        std::vector<std::string> select;
        std::vector<std::string> sent; // in the order of the run
    } cases[] = {
        // A suite goes with the members it names, as the check list checks and locks them.
        {{"--select", "Office"}, {"Word", "Calc", "Office"}},
        {{"--select", "OFFICE"}, {"Word", "Calc", "Office"}},
        {{"--select", "Calc", "--select", "Office"}, {"Word", "Calc", "Office"}},
        {{"--select", "Calc"}, {"Calc"}},
        // The name as typed wins over one before it that differs in letter case only; without
        // one, the first in any case.
        {{"--select", "word"}, {"word"}},
        {{"--select", "Word"}, {"Word"}},
        {{"--select", "WORD"}, {"Word"}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.select));
        const std::string target = site.AddServer("T" + std::to_string(++number), SiteServer{});
        const CliRun run =
            test::RunCli(site, output, Join({"distribute", "--server", "F:\\SRC", "--to", target}, c.select));
        EXPECT_EQ(run.status, 0) << run.err;
        std::string results = "<no location name defined> (" + target + ")\n";
        for (const std::string& name : c.sent)
            results += "  " + name + " - 0 licenses\n";
        EXPECT_EQ(run.out, results);
    }
}

// The servers' files hold Windows-1252; the terminal shows and types UTF-8.
TEST(TypedNamesEndToEndTest, NamesOutsideAsciiAreTypedAsTheyAreShown)
{
    const std::string editor = "\xE9" "diteur Pro"; // as the files hold it
    const std::string summer = "\xC9t\xE9";
    const std::string height = "H\xF6he";
    const auto lay = [&](SiteBuilder& site) {
        site.AddHome("HOME");
        SiteServer source;
        source.definitions = {{editor, "EDPRO", {}, {}}};
        site.AddServer("SRC", source);
        StoreGroups(site, "SRC", "[Server Groups]\r\nGroups=2\r\n[ServerGroup1]\r\nName=" + summer +
                                     "\r\nCount=1\r\nServer1=F:\\T\r\n[ServerGroup2]\r\nName=" + height +
                                     "\r\nCount=1\r\nServer1=F:\\T\r\n");
        site.AddServer("T", SiteServer{});
        site.AddServer("T2", SiteServer{});
    };
    const std::vector<std::string> groups = {"groups", "--server", "F:\\SRC"};
    const std::vector<std::string> distribute = {"distribute", "--server", "F:\\SRC"};
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;               // in what it printed
        std::vector<std::string> names; // of the groups SRC keeps afterwards
        std::string listed;             // by "groups" afterwards
    } cases[] = {
        {Join(distribute, {"--select", "éditeur Pro", "--to", "F:\\T"}), 0, "  éditeur Pro - 0 licenses\n",
         {summer, height}, "Été\n  F:\\T\nHöhe\n  F:\\T\n"},
        {Join(distribute, {"--select", "éDITEUR PRO", "--to", "F:\\T"}), 0, "  éditeur Pro - 0 licenses\n",
         {summer, height}, "Été\n  F:\\T\nHöhe\n  F:\\T\n"},
        {Join(distribute, {"--group", "Été"}), 0, "(F:\\T)\n  éditeur Pro - 0 licenses\n", {summer, height},
         "Été\n  F:\\T\nHöhe\n  F:\\T\n"},
        {Join(groups, {"rename", "Höhe", "Tiefe"}), 0, "", {summer, "Tiefe"}, "Été\n  F:\\T\nTiefe\n  F:\\T\n"},
        {Join(groups, {"remove", "Été"}), 0, "", {height}, "Höhe\n  F:\\T\n"},
        {Join(groups, {"remove", "Höhe", "F:\\T"}), 0, "", {summer, height}, "Été\n  F:\\T\nHöhe\n"},
        // One group of the name, with the server added.
        {Join(groups, {"add", "Été", "F:\\T2"}), 0, "", {summer, height}, "Été\n  F:\\T\n  F:\\T2\nHöhe\n  F:\\T\n"},
        {Join(groups, {"add", "Œuvre €"}), 0, "", {summer, height, "\x8Cuvre \x80"},
         "Été\n  F:\\T\nHöhe\n  F:\\T\nŒuvre €\n"},
        // A byte that begins no UTF-8 character, as a Latin-1 terminal types it, is the code page's.
        {Join(groups, {"add", summer, "F:\\T2"}), 0, "", {summer, height}, "Été\n  F:\\T\n  F:\\T2\nHöhe\n  F:\\T\n"},
        // What the files cannot hold is refused before anything is read.
        {Join(groups, {"add", "Ωmega"}), 2, std::string("\"Ωmega\": The character U+03A9 ") + kOutsideCodePage,
         {summer, height}, "Été\n  F:\\T\nHöhe\n  F:\\T\n"},
        {Join(groups, {"rename", "Été", "Sommer ☀"}), 2, std::string("U+2600 ") + kOutsideCodePage, {summer, height},
         "Été\n  F:\\T\nHöhe\n  F:\\T\n"},
        {Join(distribute, {"--select", "Editor 😀", "--to", "F:\\T"}), 2, std::string("U+1F600 ") + kOutsideCodePage,
         {summer, height}, "Été\n  F:\\T\nHöhe\n  F:\\T\n"},
        {Join(distribute, {"--group", "Été ∑"}), 2, std::string("U+2211 ") + kOutsideCodePage,
         {summer, height}, "Été\n  F:\\T\nHöhe\n  F:\\T\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        SiteBuilder site;
        test::TempDir output;
        lay(site);
        const auto before = test::SiteContents(site.Root(), true);
        const CliRun run = test::RunCli(site, output, c.args);
        EXPECT_EQ(run.status, c.status) << run.err << run.out;
        EXPECT_THAT(run.out + run.err, HasSubstr(c.says));
        EXPECT_EQ(StoredNames(site, "SRC/SYSTEM/PLD.INI"), c.names);
        const CliRun listed = test::RunCli(site, output, groups);
        EXPECT_EQ(listed.out, c.listed);
        if (c.status == 2)
            EXPECT_EQ(test::SiteContents(site.Root(), true), before);
    }
}

TEST(TypedNamesEndToEndTest, GroupNamesWithControlCharactersAreRefusedAndNothingIsSaved)
{
    SiteBuilder site;
    test::TempDir output;
    site.AddHome("HOME");
    StoreGroups(site, "HOME", "[Server Groups]\r\nGroups=1\r\n[ServerGroup1]\r\nName=G\r\nCount=1\r\nServer1=F:\\T\r\n");
    site.AddServer("T", SiteServer{});
    // A server whose folder name holds a line break, which no line of the file can carry.
    site.AddServer("A\nB", SiteServer{});
    const std::string pathBreak = "The server group \"Paths\" has a line break in its name or in a server path, which "
                                  "the configuration file cannot keep.";
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"add", "A\nB", "F:\\T"}, kControlInName},
        {{"add", "Tab\there"}, kControlInName},
        {{"add", "Esc\x1B[2J"}, kControlInName},
        {{"add", "Del\x7F"}, kControlInName},
        // U+0081 is the byte 0x81 of the code page, which has no character of its own.
        {{"add", "C1 \xC2\x81"}, kControlInName},
        {{"rename", "G", "X\nY"}, kControlInName},
        {{"rename", "G", "X\rY"}, kControlInName},
        {{"add", "Paths", "F:\\A\nB"}, pathBreak},
    };
    const auto before = test::SiteContents(site.Root(), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = test::RunCli(site, output, Join({"groups"}, c.args));
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.says));
        // Shown without acting on the terminal.
        EXPECT_THAT(run.err, Not(HasSubstr("\x1B")));
        EXPECT_EQ(test::SiteContents(site.Root(), true), before);
    }
}

TEST(TypedNamesEndToEndTest, AGroupEditTheFileRefusesIsNotReportedDone)
{
    SiteBuilder site;
    test::TempDir output;
    site.AddHome("HOME");
    site.AddServer("T", SiteServer{});
    // Beyond what is read, the file is neither read nor written over.
    const fs::path ini = site.Root() / "HOME" / "SYSTEM" / "PLD.INI";
    fs::resize_file(ini, ProfileFiles::kMostFileBytes + 1);
    const auto before = test::SiteContents(site.Root(), true);

    const CliRun run = test::RunCli(site, output, {"groups", "add", "Sales", "F:\\T"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("the server groups could not be saved to F:\\HOME\\SYSTEM\\PLD.INI"));
    EXPECT_EQ(test::SiteContents(site.Root(), true), before);
}

} // namespace
} // namespace pld
