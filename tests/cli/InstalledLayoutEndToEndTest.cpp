#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CliRunner.h"
#include "support/SiteBuilder.h"
#include "support/System.h"
#include "support/TempDir.h"

namespace pld {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::SiteServer;

// The package installs the programs beside PLDADM32.DLL in a private folder and puts links to
// them on the PATH: a program started through such a link must still find the library beside
// its real file, and never in the link's folder or the current one.
TEST(InstalledLayoutEndToEndTest, ProgramStartedThroughALinkLoadsTheLibraryBesideItsRealFile)
{
    const fs::path program = test::CliProgramName();
    const fs::path name = program.filename();
    // The link's folder is also the working folder; it holds no library.
    const test::TempDir bin;
    const bool linked = test::MakeSymlink(program, bin.Path() / name);
    // A copy of the program alone shows that the library is looked for beside the real file.
    const test::TempDir lone;
    fs::copy_file(program, lone.Path() / name);

    struct Case {
        const char* what;
        fs::path started;
        int status;
        const char* error; // what standard error must hold
    };
    const Case cases[] = {
        {"through a link", bin.Path() / name, 0, ""},
        {"a copy without the library", lone.Path() / name, 1, "Could not load PLDADM32.DLL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!linked && c.started.parent_path() == bin.Path()) {
            test::SkipCase(c.what);
            continue;
        }
        test::SiteBuilder site;
        site.AddHome("HOME");
        SiteServer source;
        source.definitions = {{"Editor", "EDIT", {}, {}}};
        site.AddServer("SRC", source);
        site.AddServer("T", SiteServer{});
        const test::TempDir output;

        const CliRun run = test::FinishCli(
            output, test::StartCliProgram(c.started.string(), bin.Path().string(), site, output,
                                          {"distribute", "--server", "F:\\SRC", "--to", "F:\\T", "--licenses", "2"}));
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        const bool written = site.Exists("T/SYSTEM/PLDAPPS.INI") &&
                             site.Read("T/SYSTEM/PLDAPPS.INI").find(";Editor;EDIT;") != std::string::npos;
        EXPECT_EQ(written, c.status == 0);
        EXPECT_EQ(site.Exists("T/EDIT.LIC"), c.status == 0);
    }
}

} // namespace
} // namespace pld
