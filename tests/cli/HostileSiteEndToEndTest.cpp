// The real pldadd-cli over sites made to harm it or the machine: every command ends in time,
// says what went wrong, exits with its documented status, prints no control byte a terminal
// would act on, and writes nothing but the servers it distributes to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CliRunner.h"
#include "OutputControls.h"
#include "support/SiteSnapshot.h"
#include "model/DefinitionsLayout.h"
#include "platform/DbaseTableWriter.h"
#include "platform/Profile.h"
#include "support/PeWriter.h"
#include "support/SiteBuilder.h"
#include "support/SiteLicenses.h"
#include "support/System.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::SiteBuilder;
using test::SiteServer;

// Every command is run on every site, in this order: what only reads first, then the dry
// runs, then the distributions that write.
enum class Command {
    ListServer,
    ListPredefined,
    ListAutodisc,
    ListFile,
    Groups,
    PlanServer,
    PlanGroup,
    WriteServer,
    WriteAutodisc,
    WritePredefined,
    WriteFile,
};

// What a command may change on the site: nothing, the source server's auto-discovery cache,
// the servers of the run (the source, which draws identifiers, and the targets) and the home
// installation's session files, those and the home installation's PLD.INI when it is the
// current server (for a program file).
enum class Writes { Nothing, AutodiscCache, Servers, ServersAndHome };

struct CommandLine {
    Command command;
    const char* what;
    std::vector<std::string> args; // "<program>" stands for the program file's path
    Writes writes; // every command succeeds on the sound site
};

const std::vector<CommandLine>& Commands()
{
    static const std::vector<CommandLine> commands = {
        {Command::ListServer, "list --server", {"list", "--server", "F:\\SRC"}, Writes::Nothing},
        {Command::ListPredefined, "list --predefined", {"list", "--predefined", "F:\\SRC"}, Writes::Nothing},
        {Command::ListAutodisc, "list --autodisc --refresh", {"list", "--autodisc", "F:\\SRC", "--refresh"},
         Writes::AutodiscCache},
        {Command::ListFile, "list --file", {"list", "--file", "<program>"}, Writes::Nothing},
        {Command::Groups, "groups", {"groups", "--server", "F:\\SRC"}, Writes::Nothing},
        {Command::PlanServer, "distribute --server --dry-run",
         {"distribute", "--server", "F:\\SRC", "--to", "F:\\T", "--to", "F:\\T8", "--licenses", "2", "--dry-run"},
         Writes::Nothing},
        {Command::PlanGroup, "distribute --group --dry-run --json",
         {"distribute", "--server", "F:\\SRC", "--group", "Hostile", "--dry-run", "--json"}, Writes::Nothing},
        {Command::WriteServer, "distribute --server",
         {"distribute", "--server", "F:\\SRC", "--to", "F:\\T", "--to", "F:\\T8", "--licenses", "2", "--duplicate",
          "Backup-overwrite"},
         Writes::Servers},
        {Command::WriteAutodisc, "distribute --autodisc",
         {"distribute", "--autodisc", "F:\\SRC", "--to", "F:\\T", "--licenses", "1"}, Writes::Servers},
        {Command::WritePredefined, "distribute --predefined",
         {"distribute", "--predefined", "F:\\SRC", "--to", "F:\\T8", "--licenses", "1"}, Writes::Servers},
        {Command::WriteFile, "distribute --file", {"distribute", "--file", "<program>", "--to", "F:\\T", "--licenses", "3"},
         Writes::ServersAndHome},
    };
    return commands;
}

// The columns of a predefined applications table, and a row of one.
DbaseTableWriter Prodlist()
{
    return DbaseTableWriter({{"PLATFORM", 'N', 1}, {"PROD_NAME", 'C', 40}, {"MODEL", 'C', 20}, {"MANU_NAME", 'C', 30},
                             {"FILENAME", 'C', 12}, {"EARLYTERM", 'L', 1}, {"MINSIZE", 'N', 10}, {"MAXSIZE", 'N', 10},
                             {"MINDATE", 'D', 8}, {"MAXDATE", 'D', 8}, {"WNDTITLE", 'C', 40}, {"WNDCLASS", 'C', 20},
                             {"VIPRODNAME", 'C', 40}, {"VIMANUNAME", 'C', 40}, {"VIVERSION", 'C', 20}});
}
std::map<std::string, std::string> ProdlistRow(std::string product, std::string file)
{
    return {{"PLATFORM", "2"}, {"PROD_NAME", std::move(product)}, {"MODEL", "2"}, {"MANU_NAME", "Acme"},
            {"FILENAME", std::move(file)}};
}

// A log line reporting a discovered program file.
std::string LogLine(std::string_view file, std::string_view product)
{
    return "19980304;09:15:00;JSMITH;WS042;1;C:\\APPS;" + std::string(file) + ";19970301;102400;(no title);(no class);" +
           std::string(product) + ";Acme Corp;1.0;0409\r\n";
}

// A program file whose version resource names the product.
std::string ProgramFile(std::u16string product)
{
    return test::BuildPeImage(test::EncodeVersionNode(
                                  test::VersionInfoNode({{"040904e4", {{"ProductName", product}, {"ProductVersion", u"1.0"}}}},
                                                        {{0x0409, 1252}})))
        .bytes;
}

// A site of a home installation F:\HOME, a source server F:\SRC (definitions, a licence file,
// a predefined applications table, a log, a program file and the group "Hostile" of the
// targets), the targets F:\T (2.9) and F:\T8 (2.8), and a folder F:\OUTSIDE that is no
// server; beside the site's folder lies a folder OUTSIDE too. A hostile case spoils it; a
// change to the source server lays it down again from `source`.
class HostileSite {
public:
    HostileSite() : site(world.Path())
    {
        site.AddHome("HOME");
        LayDownSource();
        SiteServer target;
        target.definitions = {{"Calc", "CALC", {}, {}}};
        target.files = {{"CALC.LIC", test::OneLicenseFile("Target licence")}};
        site.AddServer("T", target);
        SiteServer old;
        old.version = "2.8";
        old.definitions = {{"Editor", "OLDED", {}, {}}};
        site.AddServer("T8", old);
        for (const fs::path& outside : {world.Path() / "OUTSIDE", site.Root() / "OUTSIDE"}) {
            fs::create_directories(outside / "SYSTEM");
            Put(outside / "EVIL.LIC", "kept as it is");
            Put(outside / "EVIL.QUE", "kept as it is");
            Put(outside / "SYSTEM" / "NOTES.TXT", "no server");
        }
    }

    // The source server as the sound site holds it.
    static SiteServer SoundSource()
    {
        SiteServer source;
        source.location = "Source;S1";
        source.definitions = {{"Editor", "EDIT", {}, {}}, {"Calc", "CALC", {}, {}}, {"Office", "OFFICE", {"EDIT", "CALC"}, {}}};
        source.extraPldIniLines = {"[Server Groups]", "Groups=1", "[ServerGroup1]", "Name=Hostile", "Count=2",
                                   "Server1=F:\\T", "Server2=F:\\T8"};
        source.files = {{"EDIT.LIC", test::OneLicenseFile("Site licence 42")},
                        {"SYSTEM/PRODLIST.DBF",
                         Prodlist().AddRow(ProdlistRow("Writer", "WRITE.EXE")).AddRow(ProdlistRow("Paint", "PAINT.EXE")).Bytes()},
                        {"LOGS/19980304.DEF", LogLine("DRAW.EXE", "Acme Draw") + LogLine("MAIL.EXE", "Acme Mail")},
                        {"PROG/TOOL.EXE", ProgramFile(u"Acme Tool")}};
        return source;
    }
    // Lays the source server down again after a change to `source`.
    void LayDownSource() { site.AddServer("SRC", source); }

    // The text "<outside>" stands for the host path of the folder OUTSIDE beside the site.
    std::string Expand(std::string text) const
    {
        const std::string word = "<outside>";
        const std::string outside = (world.Path() / "OUTSIDE").string();
        for (size_t at; (at = text.find(word)) != std::string::npos;)
            text.replace(at, word.size(), outside);
        return text;
    }
    fs::path OnSite(std::string_view relative) const { return site.Root() / relative; }
    static void Put(const fs::path& file, std::string_view bytes)
    {
        fs::create_directories(file.parent_path());
        fs::remove(file);
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    test::TempDir world;
    SiteBuilder site;
    SiteServer source = SoundSource();
    // The program file of --file, below the site.
    std::string program = "SRC/PROG/TOOL.EXE";
};

using Change = std::function<void(HostileSite&)>;

// --- The ways a case spoils the site.

// The source server holds one more definition (a suite when members are given).
Change SourceDefinition(std::string name, std::string code, std::vector<std::string> members = {})
{
    return [=](HostileSite& h) {
        h.source.definitions.push_back({h.Expand(name), h.Expand(code), members, {}});
        h.LayDownSource();
    };
}
// The source server's PLD.INI with further lines in its Pellucidor section.
Change SourceSettings(std::vector<std::string> lines)
{
    return [=](HostileSite& h) {
        h.source.extraPldIniLines.insert(h.source.extraPldIniLines.begin(), lines.begin(), lines.end());
        h.LayDownSource();
    };
}
// The source server's group "Hostile" as these lines of PLD.INI have it.
Change SourceGroups(std::vector<std::string> lines)
{
    return [=](HostileSite& h) {
        h.source.extraPldIniLines.clear();
        for (const std::string& line : lines)
            h.source.extraPldIniLines.push_back(h.Expand(line));
        h.LayDownSource();
    };
}
// A file of the site with these bytes (or text added to it).
Change File(std::string relative, std::string bytes)
{
    return [=](HostileSite& h) { HostileSite::Put(h.OnSite(relative), h.Expand(bytes)); };
}
Change AppendTo(std::string relative, std::string text)
{
    return [=](HostileSite& h) { HostileSite::Put(h.OnSite(relative), h.site.Read(relative) + h.Expand(text)); };
}
// A file of the site replaced by a symbolic link, a FIFO or a folder.
Change Link(std::string relative, std::string target)
{
    return [=](HostileSite& h) {
        fs::remove_all(h.OnSite(relative));
        fs::create_directories(h.OnSite(relative).parent_path());
        if (!test::MakeSymlink(h.Expand(target), h.OnSite(relative)))
            GTEST_SKIP() << "this system cannot lay down the symbolic link " << relative;
    };
}
Change Fifo(std::string relative)
{
    return [=](HostileSite& h) {
        fs::remove(h.OnSite(relative));
        fs::create_directories(h.OnSite(relative).parent_path());
        if (!test::MakeFifo(h.OnSite(relative)))
            GTEST_SKIP() << "this system cannot lay down the FIFO " << relative;
    };
}
Change Folder(std::string relative)
{
    return [=](HostileSite& h) {
        fs::remove_all(h.OnSite(relative));
        fs::create_directories(h.OnSite(relative) / "INSIDE");
    };
}
// The program file of --file: these bytes under this name in F:\SRC\PROG.
Change Program(std::string name, std::string bytes)
{
    return [=](HostileSite& h) {
        h.program = "SRC/PROG/" + name;
        HostileSite::Put(h.OnSite(h.program), bytes);
    };
}
Change All(std::vector<Change> changes)
{
    return [=](HostileSite& h) {
        for (const Change& change : changes)
            change(h);
    };
}

// The sound site's predefined applications table, spoiled.
Change Table(std::function<std::string(std::string)> spoil)
{
    return [=](HostileSite& h) {
        const std::string table = Prodlist().AddRow(ProdlistRow("Writer", "WRITE.EXE")).Bytes();
        HostileSite::Put(h.OnSite("SRC/SYSTEM/PRODLIST.DBF"), spoil(table));
    };
}
// The bytes with some of them overwritten from the offset on.
std::string Patched(std::string bytes, size_t offset, std::string with)
{
    bytes.replace(offset, with.size(), with);
    return bytes;
}

// A command whose status differs from the sound site's, and a text its output or messages
// then hold.
struct Outcome {
    Command command;
    int status;
    std::string says = {};
};

struct HostileCase {
    const char* name;
    Change change;
    std::vector<Outcome> outcomes = {};
};

// Named in the test's name and messages by its name rather than its bytes.
void PrintTo(const HostileCase& hostileCase, std::ostream* out)
{
    *out << hostileCase.name;
}

const std::string kMegabyte(1 << 20, 'A');
// The bytes of a literal, NULs included.
template <size_t N>
std::string Bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}
const std::string kBinary = Bytes("\x00\x01\xFF\xFE\x1B[2J\x1B]0;owned\x07\x9B\r\n\x00\x00");

// clang-format off
const HostileCase kCases[] = {
    {"SoundSite", [](HostileSite&) {}},
    // Codes name the licence and queue files of a definition on every server it reaches.
    {"CodesNameFilesOutsideTheServer",
     All({SourceDefinition("Climb", "..\\..\\OUTSIDE\\EVIL"), SourceDefinition("Slashes", "../../OUTSIDE/EVIL"),
          SourceDefinition("Dots", ".."), SourceDefinition("Host", "<outside>/EVIL"),
          SourceDefinition("Drive", "F:\\OUTSIDE\\EVIL"), SourceDefinition("Relative drive", "C:EVIL"),
          SourceDefinition("Network", "\\\\SERVER\\SHARE\\EVIL"), SourceDefinition("Console", "CON"),
          SourceDefinition("Null", "NUL"), SourceDefinition("Stream", "EDIT:DATA"),
          SourceDefinition("Bundle", "BUNDLE", {"..\\..\\OUTSIDE\\EVIL", "<outside>/EVIL", "EDIT"})}),
     {{Command::PlanServer, 2, "its code would name a file outside the server directory"}, {Command::PlanGroup, 2, "would name a file outside"}, {Command::WriteServer, 2, "its code would name a file outside the server directory"}}},
    {"NamesAndLocationsHoldTerminalControls",
     All({SourceDefinition("Evil\x1B]0;owned\x07\x1B[2J\x9B" "31m\xC2\x9B", "EVIL\x1B[8m"),
          File("T/SYSTEM/PLD.INI", "[Pellucidor]\r\nVersion=2.9\r\nLocation=\x1B]0;owned\x07;T\x1B[1A\r\n"
                                   "Applications=1\r\n")}),
     {{Command::PlanServer, 2, "its code would name a file outside the server directory"}, {Command::PlanGroup, 2, "would name a file outside"}, {Command::WriteServer, 2, "its code would name a file outside the server directory"}}},
    {"DefinitionsHoldMegabytesNulAndBinaryBytes",
     All({SourceDefinition("Huge " + kMegabyte, "HUGE" + kMegabyte),
          AppendTo("SRC/SYSTEM/PLDAPPS.INI", kBinary + Bytes("5=P;W3X;Bin\0ary;B\0N;30;10;5;E;;Q;;;;\r\n5F=\xFF\0\r\n"))}),
     {{Command::PlanServer, 2, "it has no code"}, {Command::PlanGroup, 2, "it has no code"}, {Command::WriteServer, 2, "it has no code"}}},
    {"DefinitionsFileIsGarbage", File("SRC/SYSTEM/PLDAPPS.INI", kBinary + kBinary + "\r\n[Applications\r\n1=;;;;\r\n"),
     {{Command::PlanServer, 1, "F:\\SRC holds no definitions to distribute"}, {Command::PlanGroup, 1, "F:\\SRC holds no definitions to distribute"}, {Command::WriteServer, 1, "F:\\SRC holds no definitions to distribute"}}},
    {"NumbersAreAbsurd",
     All({SourceSettings({"Applications=18446744073709551616", "EnterpriseApps=18446744073709551615"}),
          AppendTo("SRC/SYSTEM/PLDAPPS.INI", "4=P;W3X;Big;BIG;99999999999999999999;-1;18446744073709551616;E;;Q;;;;\r\n"
                                             "4C=-1;1e309;H\r\n4F=B;;;A;-5;99999999999999999999;A;;;;\r\n"
                                             "4W=;-2147483649;;;;;;0000\r\n"),
          AppendTo("T/SYSTEM/PLD.INI", "Applications=999999999\r\nEnterpriseApps=-1\r\n"),
          File("T8/SYSTEM/PLD.INI", "[Pellucidor]\r\nVersion=2.8\r\nApplications=-5\r\n"
                                    "Application2147483648=P;W3X;Far;FAR;30;10;5;E;;Q;;;;\r\n"),
          AppendTo("HOME/SYSTEM/PLD.INI", "Applications=2147483648\r\nEnterpriseApps=99999999999999999999\r\n")})},
    {"TargetVersionsAreAbsurd",
     All({File("T/SYSTEM/PLD.INI", "[Pellucidor]\r\nVersion=99999999999999999999.9\r\n"),
          File("T8/SYSTEM/PLD.INI", "[Pellucidor]\r\nVersion=-2.8\x1B[2J\r\n")}),
     {{Command::PlanServer, 2, "error: Cannot process version -2.8\\x1B[2J Pellucidor servers."}, {Command::PlanGroup, 2, "Cannot process version -2.8\\u001b[2J"}, {Command::WriteServer, 2, "error: Cannot process version -2.8\\x1B[2J Pellucidor servers."}, {Command::WritePredefined, 2, "error: Cannot process version -2.8\\x1B[2J Pellucidor servers."}}},
    {"ServerFilesHoldMegabyteLinesNulAndBinaryBytes",
     All({AppendTo("SRC/SYSTEM/PLD.INI", "Junk=" + kMegabyte + "\r\n" + kMegabyte + "\r\n" + kBinary),
          AppendTo("T/SYSTEM/PLD.INI", kBinary + kMegabyte),
          File("T8/SYSTEM/PLD.INI", Bytes("[Pellucidor]\r\nVersion=2.8\0\r\nApplications=1\r\n\0\0\0")),
          AppendTo("T8/SYSTEM/PLD.INI", "[" + kMegabyte + "]\r\n")})},
    // Licence and queue files that are no licence files.
    {"SourceLicenceFilesAreNoLicenceFiles",
     All({SourceDefinition("Garbage", "GARBAGE"), SourceDefinition("Greedy", "GREEDY"),
          SourceDefinition("Endless", "ENDLESS"), SourceDefinition("Piped", "PIPED"), SourceDefinition("Folder", "FOLDER"),
          File("SRC/GARBAGE.LIC", kBinary),
          File("SRC/GREEDY.LIC", Bytes("\x01\x00\xFF\xFF\xFF\xFF") + std::string(600, 'x')),
          Link("SRC/ENDLESS.LIC", "/dev/zero"), Fifo("SRC/PIPED.LIC"), Folder("SRC/FOLDER.LIC"),
          Link("SRC/EDIT.LIC", "<outside>/EVIL.LIC")})},
    {"TargetLicenceAndQueueFilesAreNoFiles",
     All({Link("T/EDIT.LIC", "<outside>/EVIL.LIC"), Folder("T/EDIT.QUE"), Link("T/CALC.LIC", "CALC.LIC"),
          Fifo("T8/EDIT.LIC"), Link("T8/EDIT.QUE", "/dev/zero"), Link("T8/OFFICE.LIC", "../OUTSIDE/EVIL.LIC")}),
     {{Command::WriteServer, 2, "The licence or queue file of Editor on F:\\T could not be written"}}},
    {"DefinitionFilesLinkInLoops",
     All({Link("T/SYSTEM/PLDAPPS.INI", "PLDAPPS.INI"), Link("T8/SYSTEM/OLDDEFS.BAK", "OLDDEFS.BAK")}),
     {{Command::PlanServer, 2, "error: Cannot read F:\\T\\SYSTEM\\PLDAPPS.INI"}, {Command::PlanGroup, 2, "Cannot read F:\\\\T\\\\SYSTEM\\\\PLDAPPS.INI"}, {Command::WriteServer, 2, "error: Cannot read F:\\T\\SYSTEM\\PLDAPPS.INI"}, {Command::WriteAutodisc, 2, "error: Cannot read F:\\T\\SYSTEM\\PLDAPPS.INI"}, {Command::WriteFile, 2, "error: Cannot read F:\\T\\SYSTEM\\PLDAPPS.INI"}}},
    // Auto-discovery logs and their cache.
    {"LogsHoldNamesToEscapeMegabyteLinesControlsLinksAndSpecialFiles",
     All({File("SRC/LOGS/19980305.DEF",
               LogLine("..\\..\\OUTSIDE\\EVIL.EXE", "Climb") + LogLine("<outside>/EVIL.EXE", "Host") +
                   LogLine("\\\\SERVER\\SHARE\\EVIL.EXE", "Network") + LogLine("C:EVIL.EXE", "Drive") +
                   LogLine("CON.EXE", "Console") + LogLine(".EXE", "Nameless") + LogLine("../..", "Dots")),
          File("SRC/LOGS/19980306.DEF", kMegabyte + "\r\n" + kBinary + LogLine("EVIL\x1B[2J.EXE", "\x1B]0;owned\x07" "Evil") +
                                            Bytes("1;2;3;4;5;\0;\0\r\n;;;;;;;;;;;;;;;;;;;;;;;;;;\r\n") +
                                            LogLine("LATE.EXE", "Acme Late")),
          Link("SRC/LOGS/LOOP.DEF", "LOOP.DEF"), Link("SRC/LOGS/ZERO.DEF", "/dev/zero"), Fifo("SRC/LOGS/FIFO.DEF"),
          Folder("SRC/LOGS/FOLDER.DEF"), Link("SRC/LOGS/UP.DEF", ".."), Link("SRC/LOGS/OUT.DEF", "<outside>/EVIL.LIC"),
          File("SRC/LOGS/\x1B[2J.DEF", LogLine("HIDDEN.EXE", "Acme Hidden"))}),
     {{Command::WriteAutodisc, 2, "No licence or queue file for Network[\\\\SERVER\\SHARE\\EVIL.EXE]: "
                                  "its code would name a file outside the server directory"}}},
    {"LogsFolderIsAnEndlessDevice", Link("SRC/LOGS", "/dev/zero"),
     {{Command::WriteAutodisc, 1, "pldadd-cli distribute: F:\\SRC holds no definitions to distribute"}}},
    {"AutodiscCacheIsGarbage",
     File("SRC/SYSTEM/AUTODISC.DAT", "..\\..\\..\\OUTSIDE\\EVIL.LIC\r\n" + kBinary + "-1;x\r\n99999999999999999999;y\r\n" +
                                     kMegabyte + "\r\n2;C:\\;../../EVIL.EXE;;;;;;;;\r\n")},
    {"AutodiscCacheIsAFifo", Fifo("SRC/SYSTEM/AUTODISC.DAT"),
     {{Command::WriteAutodisc, 1, "pldadd-cli distribute: F:\\SRC holds no definitions to distribute"}}},
    // Predefined applications tables with broken headers.
    {"TableIsCutInItsHeader", Table([](std::string table) { return table.substr(0, 10); }),
     {{Command::ListPredefined, 1, "pldadd-cli: warning: Could not open the pre-defined database."}, {Command::WritePredefined, 1, "pldadd-cli: warning: Could not open the pre-defined database."}}},
    {"TableClaimsMillionsOfRecords", Table([](std::string table) { return Patched(table, 4, "\xFF\xFF\xFF\x7F"); })},
    {"TableHeaderLengthIsBeyondTheFile", Table([](std::string table) { return Patched(table, 8, "\xFF\xFF"); }),
     {{Command::ListPredefined, 1, "pldadd-cli: warning: Could not open the pre-defined database."}, {Command::WritePredefined, 1, "pldadd-cli: warning: Could not open the pre-defined database."}}},
    {"TableRecordLengthIsZero", Table([](std::string table) { return Patched(table, 10, std::string(2, '\0')); }),
     {{Command::ListPredefined, 1, "pldadd-cli: warning: Could not open the pre-defined database."}, {Command::WritePredefined, 1, "pldadd-cli: warning: Could not open the pre-defined database."}}},
    {"TableFieldsAreUnterminatedAndOverlong",
     Table([](std::string table) { return Patched(Patched(table, 512, " "), 48, "\xFF"); }),
     {{Command::ListPredefined, 1, "pldadd-cli: warning: Could not open the pre-defined database."}, {Command::WritePredefined, 1, "pldadd-cli: warning: Could not open the pre-defined database."}}},
    {"TableRowsNameFilesToEscape",
     File("SRC/SYSTEM/PRODLIST.DBF", Prodlist()
                                         .AddRow(ProdlistRow("Climb", "..\\..\\EV.EXE"))
                                         .AddRow(ProdlistRow("Host", "/tmp/EV.EXE"))
                                         .AddRow(ProdlistRow("Network", "\\\\S\\S\\EV.EX"))
                                         .AddRow(ProdlistRow("\x1B]0;owned\x07" "Evil\x1B[2J", "CON"))
                                         .Bytes()),
     {{Command::WritePredefined, 2, "No licence or queue file for Host 2 by Acme: its code would name a file outside"}}},
    // Server groups whose servers lie outside the site or are absurd.
    {"GroupServersLieOutsideTheSite",
     SourceGroups({"[Server Groups]", "Groups=1", "[ServerGroup1]", "Name=Hostile", "Count=8", "Server1=F:\\..\\..\\OUTSIDE",
                   "Server2=<outside>", "Server3=..\\OUTSIDE", "Server4=\\\\SERVER\\SHARE\\PLD", "Server5=F:\\T\\..\\..\\OUTSIDE",
                   "Server6=CON", "Server7=/dev/zero", "Server8=F:\\T"}),
     {{Command::PlanGroup, 2, "Cannot process version  Pellucidor servers."}}},
    {"GroupCountsAreAbsurd",
     SourceGroups({"[Server Groups]", "Groups=999999999", "[ServerGroup1]", "Name=Hostile", "Count=18446744073709551616",
                   "Server1=F:\\T", "[ServerGroup999999999]", "Name=Far", "Count=-1", "Server-1=F:\\T8",
                   "[ServerGroup2]", "Name=Negative", "Count=-2147483648"})},
    {"GroupEntriesHoldMegabytesAndControls",
     SourceGroups({"[Server Groups]", "Groups=2", "[ServerGroup1]", "Name=Hostile", "Count=3", "Server1=" + kMegabyte,
                   "Server2=F:\\T\x1B]0;owned\x07", "Server3=F:\\T8", "[ServerGroup2]", "Name=\x1B[2J" + kMegabyte,
                   "Count=1", "Server1=F:\\T"}),
     {{Command::PlanGroup, 1, "pldadd-cli distribute: the server group \"Hostile\" has no servers"}}},
    // Program files that are no programs.
    {"ProgramIsGarbage", Program("TOOL.EXE", "MZ" + kBinary + kBinary)},
    {"ProgramImageIsCut", Program("TOOL.EXE", ProgramFile(u"Acme Tool").substr(0, 300))},
    {"ProgramResourceTreeIsSpoiled", [](HostileSite& h) {
         test::PeImage image = test::BuildPeImage(test::EncodeVersionNode(test::VersionInfoNode(
             {{"040904e4", {{"ProductName", u"Acme Tool"}}}}, {{0x0409, 1252}})));
         test::PutLe32(image.bytes, image.resourceDirectoryEntry + 4, 0xFFFFFFFF);
         test::PutLe32(image.bytes, image.versionDataEntry, 0xFFFFFFF0);
         test::PutLe32(image.bytes, image.versionDataEntry + 4, 0x7FFFFFFF);
         test::PutLe16(image.bytes, image.versionData, 0xFFFF);
         Program("TOOL.EXE", image.bytes)(h);
     }},
    {"ProgramIsAFifo", [](HostileSite& h) { h.program = "SRC/PROG/FIFO.EXE"; Fifo(h.program)(h); }},
    {"ProgramIsEndless", [](HostileSite& h) { h.program = "SRC/PROG/ZERO.EXE"; Link(h.program, "/dev/zero")(h); }},
    {"ProgramIsAFolderNamedWithControls", [](HostileSite& h) { h.program = "SRC/PROG/\x1B[2JDIR.EXE"; Folder(h.program)(h); },
     {{Command::ListFile, 1, "pldadd-cli: no program file F:\\SRC\\PROG\\\\x1B[2JDIR.EXE"}, {Command::WriteFile, 1, "pldadd-cli: no program file F:\\SRC\\PROG\\\\x1B[2JDIR.EXE"}}},
    {"ProgramNameHoldsControls", Program("\x1B]0;owned\x07\x1B[2J.EXE", ProgramFile(u"Evil\x1b[2J")),
     {{Command::WriteFile, 2, "No licence or queue file for \\x1B]0;owned\\x07\\x1B[2J.EXE: its code would name a file outside"}}},
    // The home installation's settings.
    {"HomeSettingsAreGarbage", File("pldcfg.ini", "[Pellucidor]\r\nDirectory=" + kBinary + kMegabyte + "\r\n")},
};
// clang-format on

// --- The run of every command on a case's site and the checks after each.

using Snapshot = std::map<std::string, std::string>;

// The paths that differ between two snapshots.
std::vector<std::string> Changed(const Snapshot& before, const Snapshot& after)
{
    std::vector<std::string> paths;
    for (const auto& [path, content] : after) {
        const auto was = before.find(path);
        if (was == before.end() || was->second != content)
            paths.push_back(path);
    }
    for (const auto& [path, content] : before) {
        if (!after.contains(path))
            paths.push_back(path);
    }
    return paths;
}

// What a run printed, cut short for the failure messages: some sites hold megabytes.
std::string Printed(const CliRun& run)
{
    const auto clipped = [](const std::string& text) { return text.size() > 2000 ? text.substr(0, 2000) + "..." : text; };
    return "output:\n" + clipped(run.out) + "\nmessages:\n" + clipped(run.err);
}

class HostileSiteEndToEndTest : public testing::TestWithParam<HostileCase> {
protected:
    // The real pldadd-cli, killed when it has not ended within 20 seconds (status -1).
    CliRun Cli(const std::vector<std::string>& args) const
    {
        return test::FinishCliWithin(output, test::StartCli(hostile.site, output, args), std::chrono::seconds(20));
    }

    // Whether a change below the site is one the command may make: below the servers written
    // to, and the home installation's session files.
    static bool MayChange(Writes writes, const std::string& path)
    {
        switch (writes) {
        case Writes::Nothing: return false;
        case Writes::AutodiscCache: return path == "SRC/SYSTEM/AUTODISC.DAT";
        case Writes::ServersAndHome:
            if (path == "HOME/SYSTEM/PLD.INI")
                return true;
            [[fallthrough]];
        case Writes::Servers:
            for (const char* server : {"SRC/", "T/", "T8/"}) {
                if (path.starts_with(server))
                    return true;
            }
            return path == "HOME/SYSTEM/SESSIONS.DAT" || path == "HOME/SYSTEM/SESSION.TXT";
        }
        return false;
    }

    // A changed file is whole: no temporary left, licence and queue files of their shape, the
    // server's Applications counts the definitions it holds.
    void ExpectWellFormed(const std::string& path) const
    {
        const fs::path file = hostile.site.Root() / path;
        EXPECT_EQ(path.find(".~"), std::string::npos) << "a temporary file is left: " << path;
        if (!fs::is_regular_file(fs::symlink_status(file)))
            return;
        const std::string bytes = hostile.site.Read(path);
        if (path.ends_with(".QUE")) {
            EXPECT_EQ(bytes, std::string(100 * 128, '\0')) << path;
        }
        if (path.ends_with(".LIC")) {
            ASSERT_GE(bytes.size(), 6u) << path;
            const unsigned count = static_cast<unsigned char>(bytes[2]) | static_cast<unsigned char>(bytes[3]) << 8;
            EXPECT_EQ(bytes.size(), (count + 1) * 512u) << path;
        }
        // The definitions files of a target: Applications covers every definition it holds.
        if (!path.starts_with("T") || !path.ends_with(".INI"))
            return;
        const std::string serverIni = "F:\\" + path.substr(0, path.find('/')) + "\\SYSTEM\\PLD.INI";
        test::TestPlatform reader(hostile.site.Drives());
        const DefinitionsLayout layout(reader.Ini(), serverIni);
        int held = 0;
        while (held < 101 && !layout.ReadLine(held + 1).empty())
            ++held;
        const std::string applications = reader.Ini().GetString(serverIni, "Pellucidor", "Applications");
        if (held > 0) {
            EXPECT_GE(std::strtoll(applications.c_str(), nullptr, 10), held) << serverIni << ": Applications=" << applications;
        }
    }

    HostileSite hostile;
    test::TempDir output;
};

TEST_P(HostileSiteEndToEndTest, EveryCommandEndsReportsAndWritesOnlyTheServers)
{
    const HostileCase& hostileCase = GetParam();
    hostileCase.change(hostile);
    if (HasFatalFailure() || IsSkipped())
        return;
    const fs::path& world = hostile.world.Path();
    const fs::path siteFolder = fs::relative(hostile.site.Root(), world);

    Snapshot before = test::SiteSnapshot(world);
    for (const CommandLine& line : Commands()) {
        SCOPED_TRACE(line.what);
        Outcome expected{line.command, 0};
        for (const Outcome& outcome : hostileCase.outcomes) {
            if (outcome.command == line.command)
                expected = outcome;
        }
        std::vector<std::string> args = line.args;
        std::replace(args.begin(), args.end(), std::string("<program>"),
                     "F:\\" + fs::path(hostile.program).generic_string());
        for (std::string& arg : args) {
            if (arg.starts_with("F:\\"))
                std::replace(arg.begin(), arg.end(), '/', '\\');
        }

        const auto worldWritten = fs::last_write_time(world);
        const auto outsideWritten = fs::last_write_time(world / "OUTSIDE");
        const CliRun run = Cli(args);
        Snapshot after = test::SiteSnapshot(world);

        ASSERT_NE(run.status, -1) << "did not end in time";
        EXPECT_EQ(run.status, expected.status) << Printed(run);
        if (!expected.says.empty()) {
            EXPECT_NE((run.out + run.err).find(expected.says), std::string::npos) << Printed(run);
        }
        if (run.status == 1) {
            EXPECT_TRUE(run.err.starts_with("pldadd-cli")) << "says why: " << Printed(run);
        }
        if (run.status == 2 && line.command >= Command::PlanServer) {
            EXPECT_TRUE(run.out.find("error: ") != std::string::npos ||
                        run.out.find("\"errors\": [\"") != std::string::npos || !run.err.empty())
                << "says which server failed: " << Printed(run);
        }
        EXPECT_EQ(test::FirstControl(run.out).substr(0, 2000), "");
        EXPECT_EQ(test::FirstControl(run.err).substr(0, 2000), "");

        EXPECT_EQ(fs::last_write_time(world), worldWritten) << "something was made beside the site";
        EXPECT_EQ(fs::last_write_time(world / "OUTSIDE"), outsideWritten) << "something was made outside the site";
        for (const std::string& path : Changed(before, after)) {
            const std::string onSite = path.starts_with(siteFolder.string() + "/") ? path.substr(siteFolder.string().size() + 1) : "";
            EXPECT_TRUE(!onSite.empty() && MayChange(line.writes, onSite)) << "written: " << path;
            if (!onSite.empty())
                ExpectWellFormed(onSite);
        }
        before = std::move(after);
    }
}

INSTANTIATE_TEST_SUITE_P(Sites, HostileSiteEndToEndTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HostileCase>& tried) { return std::string(tried.param.name); });

} // namespace
} // namespace pld
