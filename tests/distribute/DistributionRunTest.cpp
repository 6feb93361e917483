/*
 * Runs Distribute over groups of servers that the fixture lays down on drive F:, and checks what
 * each server reports and receives: result lines, log lines, status texts, progress, each
 * ServerOutcome and the files written. The cases cover servers refused for their version or
 * absence, the source server and folders reached under several spellings, and the group's
 * duplicate preference against the global one. They also cover records changed on one server
 * carrying to the next, a plan that must match the write that follows it without touching disk, an
 * empty group, and a stop raised mid-run. Most tests select records through the fixture's
 * AddProgram before calling Run or Distribute, because the run works on the list it is given.
 */
#include "distribute/DistributionRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <utility>

#include "DistributionFixture.h"
#include "support/System.h"
#include "support/SiteSnapshot.h"
#include "support/RecordingSessionSink.h"
#include "support/SiteBuilder.h"

namespace pld {
namespace {

using test::SiteBuilder;
using test::SiteServer;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Progress = test::ProgressRecordingSink::Progress;

class DistributionRunTest : public test::DistributionFixture {
protected:
    // Lays down a server with this version and location text in the form "name;code"; an empty
    // location leaves the server without a location name, so its heading shows the placeholder.
    std::string AddServer(std::string_view name, std::string_view version, std::string_view location = {})
    {
        SiteServer server;
        server.version = version;
        server.location = location;
        return site.AddServer(name, server);
    }
};

TEST_F(DistributionRunTest, ServersBelowVersion27AreListedWithAnErrorAndLeftAlone)
{
    const std::string first = AddServer("FIRST", "2.8", "Head office;HQ");
    const std::string old = AddServer("OLD", "2.6");
    const std::string tenth = AddServer("TENTH", "2.10"); // below 2.7 as text
    const std::string last = AddServer("LAST", "2.9");
    // Kept to show that the refused servers' INI files come out byte for byte as they went in.
    const std::string oldIni = site.Read("OLD/SYSTEM/PLD.INI");
    const std::string tenthIni = site.Read("TENTH/SYSTEM/PLD.INI");
    AddProgram("Editor", "EDIT", {first, last}, 2);

    // F:\NOWHERE has no folder, so its version reads as empty and it is refused like the old ones,
    // with an empty version in the message; after each refusal the run goes on to the next server.
    Run({first, old, "F:\\NOWHERE", tenth, last});

    // Every server gets its heading first; only the two writable servers get the program line,
    // with the licence count AddProgram gave them.
    EXPECT_THAT(sink.ResultLines(),
                ElementsAre("V;Head office (F:\\FIRST)", "P;Editor - 2 licenses",
                            "V;<no location name defined> (F:\\OLD)", "E;Cannot process version 2.6 Pellucidor servers.",
                            "V;<no location name defined> (F:\\NOWHERE)",
                            "E;Cannot process version  Pellucidor servers.",
                            "V;<no location name defined> (F:\\TENTH)",
                            "E;Cannot process version 2.10 Pellucidor servers.",
                            "V;<no location name defined> (F:\\LAST)", "P;Editor - 2 licenses"));
    EXPECT_EQ(site.Read("OLD/SYSTEM/PLD.INI"), oldIni);
    EXPECT_EQ(site.Read("TENTH/SYSTEM/PLD.INI"), tenthIni);
    EXPECT_FALSE(site.Exists("OLD/EDIT.LIC"));
    EXPECT_FALSE(site.Exists("NOWHERE"));
    EXPECT_EQ(DefinitionLine(first, 1), SiteBuilder::ProgramLine("Editor", "EDIT"));
    EXPECT_EQ(DefinitionLine(last, 1), SiteBuilder::ProgramLine("Editor", "EDIT"));

    // A refused server's heading is logged before its error, and the next server's heading after
    // it, so a reader of the log can tell which server failed.
    const std::vector<std::string>& log = sink.LogLines();
    const auto at = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
    EXPECT_LT(at("Definitions distributed to F:\\OLD..."), at("E;Cannot process version 2.6 Pellucidor servers."));
    EXPECT_LT(at("E;Cannot process version 2.6 Pellucidor servers."), at("Definitions distributed to F:\\NOWHERE..."));
    // There is one status text per server in the group, five here, whether or not the server was
    // written.
    EXPECT_EQ(sink.StatusTexts().front(), "Distributing definitions to F:\\FIRST...");
    EXPECT_EQ(sink.StatusTexts().size(), 5u);
    // Progress is reported before each server with the count done so far, then once more at the
    // end with all done and no server name: six reports for five servers.
    EXPECT_THAT(sink.ProgressReports(),
                ElementsAre(Progress{0, 5, first}, Progress{1, 5, old}, Progress{2, 5, "F:\\NOWHERE"},
                            Progress{3, 5, tenth}, Progress{4, 5, last}, Progress{5, 5, ""}));
}

TEST_F(DistributionRunTest, LocationNamesNeedTextBeforeTheirSeparator)
{
    // The text before ';' in a server's location is its heading name; without a separator, or with
    // nothing before it, the placeholder is shown.
    const struct {
        const char* server;
        const char* location;
        const char* line;
    } cases[] = {
        {"NAMED", "Main office;M1", "V;Main office (F:\\NAMED)"},
        {"NOSEP", "Main office", "V;<no location name defined> (F:\\NOSEP)"},
        {"NOCODE", ";M1", "V;<no location name defined> (F:\\NOCODE)"},
        {"NONE", "", "V;<no location name defined> (F:\\NONE)"},
    };
    std::vector<std::string> servers;
    for (const auto& c : cases)
        servers.push_back(AddServer(c.server, "2.9", c.location));

    Run(servers);

    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.push_back(c.line);
    EXPECT_EQ(sink.ResultLines(), expected);
    // Four servers plus the closing report.
    EXPECT_THAT(sink.ProgressReports(), ::testing::SizeIs(5));
}

TEST_F(DistributionRunTest, TheSourceServerInAnySpellingGetsNothingButItsHeading)
{
    SiteServer source;
    source.location = "Source;S1";
    source.definitions = {{"Editor", "EDIT", {}, {}}};
    const std::string sourcePath = site.AddServer("SRC", source);
    // Reaches the source folder through a link named LINK; where links cannot be made, the test is
    // skipped.
    PLD_SYMLINK_OR_SKIP(site.Root() / "SRC", site.Root() / "LINK");
    const std::string target = AddServer("T", "2.9");
    // The list is read from the source server itself and record 1 is selected, so the source and
    // the definition's origin are the same folder.
    list.LoadFromServer(JoinPath(sourcePath, "SYSTEM\\PLD.INI"));
    list.GetAt(1)->m_bSelected = 1;
    // With an existing server as the source, the run issues identifiers from this path and refuses
    // every group entry that leads to it.
    list.SetSourceKind(CAppDefList::kExistingServer);
    list.SetSourcePath(sourcePath);
    CServerGroup group;
    // Four spellings of the source: lower case, the path as returned, the host path under the site
    // root, and a link with other case and a trailing separator. The target comes last.
    group.m_astrServers = {"f:\\src", sourcePath, (site.Root() / "SRC").string(), "F:\\Link\\", target};
    // Kept to prove that the source's definitions gain one identifier line and nothing else.
    const std::string definitionsBefore = site.Read("SRC/SYSTEM/PLDAPPS.INI");

    // The plan runs first, and both modes must refuse the same four entries. The source is
    // compared after both passes with a single line removed, so the plan must not issue an
    // identifier.
    for (const WriteMode mode : {WriteMode::PlanOnly, WriteMode::Write}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // Only this pass's lines are compared, because the sink keeps the lines of every pass.
        const size_t linesBefore = sink.ResultLines().size();
        const std::vector<ServerOutcome> outcomes = Distribute(list, Context(), group, {mode});

        ASSERT_EQ(outcomes.size(), 5u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(outcomes[i].status, ServerStatus::SourceServer) << outcomes[i].path;
        EXPECT_EQ(outcomes[4].status, mode == WriteMode::Write ? ServerStatus::Written : ServerStatus::Planned);
        // Each entry's heading carries the location name of the folder it leads to. The program
        // line follows the target's heading only in a write.
        std::vector<std::string> headings;
        for (const std::string& server : group.m_astrServers)
            headings.push_back("V;" + std::string(server == target ? "<no location name defined>" : "Source") + " (" +
                               server + ")");
        if (mode == WriteMode::Write)
            headings.push_back("P;Editor - 0 licenses");
        EXPECT_EQ(std::vector<std::string>(sink.ResultLines().begin() + static_cast<std::ptrdiff_t>(linesBefore),
                                           sink.ResultLines().end()),
                  headings);
    }
    // The target got the definition; the source only the identifier it issued.
    EXPECT_EQ(DefinitionLine(target, 1), SiteBuilder::ProgramLine("Editor", "EDIT"));
    // Removing the one identifier line must give back the file as it was, so nothing else on the
    // source changed.
    std::string sourceDefinitions = site.Read("SRC/SYSTEM/PLDAPPS.INI");
    const std::string identifier = "1E=S1 (F:\\SRC) - 00001\r\n";
    const size_t at = sourceDefinitions.find(identifier);
    ASSERT_NE(at, std::string::npos) << sourceDefinitions;
    EXPECT_EQ(sourceDefinitions.erase(at, identifier.size()), definitionsBefore);
    // No backup of the old definitions is made on the source.
    EXPECT_FALSE(site.Exists("SRC/SYSTEM/OLDDEFS.BAK"));
}

TEST_F(DistributionRunTest, AFolderReachedTwiceIsWrittenOnce)
{
    const std::string a = AddServer("A", "2.9", "Alpha;A1");
    const std::string b = AddServer("B", "2.8");
    const std::string hostA = (site.Root() / "A").string();
    CServerGroup group;
    // A is reached again through lower case and through the host path, and B with other case and a
    // trailing separator. F:\GONE, which cannot be reached, is listed twice.
    group.m_astrServers = {a, "f:\\a", hostA, b, "F:\\GONE", "F:\\GONE", "F:\\b\\"};
    // The refusal names the entry first listed for that folder, spelt as in the group.
    const auto sameAs = [](const std::string& earlier) {
        return "P;This is the same server as " + earlier + ", listed before; it is not written twice.";
    };
    AddProgram("Editor", "EDIT", group.m_astrServers, 2);

    for (const WriteMode mode : {WriteMode::PlanOnly, WriteMode::Write}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const size_t linesBefore = sink.ResultLines().size();
        // Plan and write must give the same statuses; only the status of the servers that were
        // done differs.
        const std::vector<ServerOutcome> outcomes = Distribute(list, Context(), group, {mode});

        const ServerStatus done = mode == WriteMode::Write ? ServerStatus::Written : ServerStatus::Planned;
        std::vector<std::pair<ServerStatus, std::string>> statuses;
        for (const ServerOutcome& outcome : outcomes)
            statuses.emplace_back(outcome.status, outcome.sameAs);
        // Out of reach, F:\GONE is the same as nothing, and is refused twice.
        EXPECT_THAT(statuses, ElementsAre(std::pair(done, ""), std::pair(ServerStatus::SameServer, a),
                                          std::pair(ServerStatus::SameServer, a), std::pair(done, ""),
                                          std::pair(ServerStatus::Unreachable, ""),
                                          std::pair(ServerStatus::Unreachable, ""),
                                          std::pair(ServerStatus::SameServer, b)));
        // Only the write's lines are checked here.
        if (mode == WriteMode::PlanOnly)
            continue;
        EXPECT_THAT(std::vector<std::string>(sink.ResultLines().begin() + static_cast<std::ptrdiff_t>(linesBefore),
                                             sink.ResultLines().end()),
                    ElementsAre("V;Alpha (F:\\A)", "P;Editor - 2 licenses", "V;Alpha (f:\\a)", sameAs(a),
                                "V;Alpha (" + hostA + ")", sameAs(a), "V;<no location name defined> (F:\\B)",
                                "P;Editor - 2 licenses", "V;<no location name defined> (F:\\GONE)",
                                "E;Cannot process version  Pellucidor servers.",
                                "V;<no location name defined> (F:\\GONE)",
                                "E;Cannot process version  Pellucidor servers.",
                                "V;<no location name defined> (F:\\b\\)", sameAs(b)));
    }
    // After both passes each folder holds a single definition, so neither the plan nor the
    // duplicate entries added a second one.
    for (const std::string& server : {a, b}) {
        EXPECT_EQ(DefinitionLine(server, 1), SiteBuilder::ProgramLine("Editor", "EDIT"));
        EXPECT_EQ(DefinitionLine(server, 2), "") << server;
    }
    // The server's application count is 1, not one per entry that reaches it.
    EXPECT_EQ(Value("A/SYSTEM/PLD.INI", "Pellucidor", "Applications"), "1");
    EXPECT_FALSE(site.Exists("A/SYSTEM/OLDDEFS.BAK"));
}

TEST_F(DistributionRunTest, TheGroupsPreferenceWinsOverTheProgramsUnlessItHasNone)
{
    SiteServer server;
    server.definitions = {{"Editor", "EDIT", {}, {}}};
    const std::string a = site.AddServer("A", server);
    const std::string b = site.AddServer("B", server);
    AddProgram("Editor", "NEWEDIT");

    Run({a}, 2, 1); // the group says "No overwrite"
    EXPECT_EQ(DefinitionLine(a, 1), SiteBuilder::ProgramLine("Editor", "EDIT"));
    // The run leaves the preference it used in the list's duplicate mode: the group's 2 here.
    EXPECT_EQ(list.m_nDuplicateMode, 2);

    Run({b}, 0, 1); // no preference of its own: the program's "Overwrite"
    EXPECT_EQ(DefinitionLine(b, 1), SiteBuilder::ProgramLine("Editor", "NEWEDIT"));
    // With the group at 0, the global preference passed to the context (1) is used and left in the
    // list.
    EXPECT_EQ(list.m_nDuplicateMode, 1);
}

TEST_F(DistributionRunTest, ChangesToTheRecordsCarryOverToTheFollowingServers)
{
    SiteServer taken;
    taken.definitions = {{"Something else", "EDIT", {}, {}}};
    // FIRST already holds EDIT under another name, so the distributed program cannot keep its code
    // there.
    const std::string first = site.AddServer("FIRST", taken);
    const std::string second = site.AddServer("SECOND", SiteServer{});
    CAppDef& editor = AddProgram("Editor", "EDIT");

    Run({first, second});

    // The run renames the record itself, to EDIT1, so SECOND receives the renamed code although
    // its own EDIT is free.
    EXPECT_EQ(editor.m_strCode, "EDIT1");
    EXPECT_EQ(DefinitionLine(second, 1), SiteBuilder::ProgramLine("Editor", "EDIT1"));
    // One identifier, stamped once, on both servers.
    EXPECT_EQ(DefinitionLine(first, 2, "E"), "O1 (F:\\ORIGIN) - 00001");
    EXPECT_EQ(DefinitionLine(second, 1, "E"), "O1 (F:\\ORIGIN) - 00001");
    // The identifier carries the origin's location code O1 and its path; the origin's counter
    // moved only once for both servers.
    EXPECT_EQ(Value("ORIGIN/SYSTEM/PLD.INI", "Pellucidor", "EnterpriseApps"), "1");
}

TEST_F(DistributionRunTest, APlanDecidesWhatTheWriteThenDoesAndWritesNothing)
{
    SiteServer taken;
    taken.definitions = {{"Something else", "EDIT", {}, {}}, {"Calc", "CALC", {}, {}}};
    const std::string first = site.AddServer("FIRST", taken);
    const std::string old = AddServer("OLD", "2.6");
    const std::string second = site.AddServer("SECOND", SiteServer{});
    CServerGroup group;
    group.m_nDuplicate = 2; // "No overwrite"
    group.m_astrServers = {first, old, "F:\\NOWHERE", second};
    // Rebuilt before each pass, because a run changes the records (Editor's code becomes EDIT1)
    // and the write must start from the same selection as the plan.
    const auto select = [&] {
        list.ResetToBlankSlot();
        AddProgram("Editor", "EDIT", {first, second}, 3);
        AddProgram("Calc", "CALC");
    };
    // What each server gets: status, then fate, number, code, changed code and licences.
    const auto summary = [](const std::vector<ServerOutcome>& outcomes) {
        std::vector<std::string> lines;
        for (const ServerOutcome& server : outcomes) {
            lines.push_back(server.path + " " + std::to_string(static_cast<int>(server.status)));
            for (const PlannedDefinition& d : server.write.definitions)
                lines.push_back(Format("  %s %d %d %s %d %u", d.record->m_strName, static_cast<int>(d.fate), d.number,
                                       d.code, static_cast<int>(d.codeChanged), d.licenses));
        }
        return lines;
    };
    select();
    const auto before = test::SiteSnapshot(site.Root());

    const std::vector<ServerOutcome> plan = Distribute(list, Context(), group, {WriteMode::PlanOnly});

    // A plan leaves every file of the site as it was.
    EXPECT_EQ(test::SiteSnapshot(site.Root()), before);
    const std::string plannedStatus = std::to_string(static_cast<int>(ServerStatus::Planned));
    const std::string kept = std::to_string(static_cast<int>(DefinitionFate::KeptNoOverwrite));
    // The code moves on the first server, and the record keeps it for the next, as in a run.
    EXPECT_THAT(summary(plan), ElementsAre("F:\\FIRST " + plannedStatus, "  Editor 0 3 EDIT1 1 3", "  Calc " + kept + " 0 CALC 0 0",
                                           "F:\\OLD " + std::to_string(static_cast<int>(ServerStatus::VersionRefused)),
                                           "F:\\NOWHERE " + std::to_string(static_cast<int>(ServerStatus::Unreachable)),
                                           "F:\\SECOND " + plannedStatus, "  Editor 0 1 EDIT1 0 3", "  Calc 0 2 CALC 0 0"));
    // A refused server's plan carries the message that the write would show.
    EXPECT_EQ(plan[1].write.errors, std::vector<std::string>{"Cannot process version 2.6 Pellucidor servers."});
    const std::vector<std::string> planned = summary(plan); // before its records go

    // Resets the list, so the plan's record pointers are not used after this point.
    select();
    std::vector<std::string> written = summary(Distribute(list, Context(), group));
    const std::string writtenStatus = " " + std::to_string(static_cast<int>(ServerStatus::Written));
    // The write's server lines end in the Written status. Swapping in the Planned status lets the
    // whole summary be compared, including the definition lines, which start with spaces.
    for (std::string& line : written) {
        if (!line.starts_with(" ") && line.ends_with(writtenStatus))
            line.replace(line.size() - writtenStatus.size(), writtenStatus.size(), " " + plannedStatus);
    }
    EXPECT_EQ(written, planned);
    EXPECT_EQ(DefinitionLine(first, 3), SiteBuilder::ProgramLine("Editor", "EDIT1"));
}

TEST_F(DistributionRunTest, AnEmptyGroupDoesNothing)
{
    // 4 differs from both preferences passed to Run, so any assignment by the run would show.
    list.m_nDuplicateMode = 4;
    Run({}, 2, 1);
    EXPECT_EQ(list.m_nDuplicateMode, 4);
    // No heading and no progress, not even the closing report that a run over servers gives.
    EXPECT_THAT(sink.ResultLines(), IsEmpty());
    EXPECT_THAT(sink.ProgressReports(), IsEmpty());
}

TEST_F(DistributionRunTest, AStopFinishesTheServerUnderWayAndReachesNoOther)
{
    const std::string first = AddServer("FIRST", "2.9", "Head office;HQ");
    const std::string second = AddServer("SECOND", "2.8");
    const std::string third = AddServer("THIRD", "2.7");
    AddProgram("Editor", "EDIT", {first, second, third}, 2);
    // Snapshot of SECOND, to show that a stopped run touches no file of a server it did not reach.
    const auto untouched = test::SiteSnapshot(site.Root() / "SECOND");

    // Stopped while the first server's results come in, as Ctrl+C or Stop would.
    std::atomic<bool> stop = false;
    // Raises the stop flag on the first result line, FIRST's heading, so the stop falls while
    // FIRST is being written.
    struct StoppingSink : test::RecordingSessionSink {
        explicit StoppingSink(std::atomic<bool>& flag) : stop(flag) {}
        void AddResultLine(std::string_view text) override
        {
            test::RecordingSessionSink::AddResultLine(text);
            stop = true;
        }
        std::atomic<bool>& stop;
    } stopping(stop);
    CServerGroup group;
    group.m_astrServers = {first, second, third};
    // FIRST still completes although the flag rises at its heading, so the run only consults the
    // flag before it starts a server.
    const std::vector<ServerOutcome> outcomes =
        Distribute(list, {platform.Get(), stopping, library.get(), 1}, group, {WriteMode::Write, 1, &stop});

    const std::string notReached = "The distribution was stopped before it reached ";
    // Each server not reached gets a heading with "Not reached" in place of its location name, and
    // an error naming it.
    EXPECT_THAT(stopping.ResultLines(),
                ElementsAre("V;Head office (F:\\FIRST)", "P;Editor - 2 licenses", "V;Not reached (F:\\SECOND)",
                            "E;" + notReached + "F:\\SECOND: nothing was written to it.", "V;Not reached (F:\\THIRD)",
                            "E;" + notReached + "F:\\THIRD: nothing was written to it."));
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].status, ServerStatus::Written);
    EXPECT_EQ(outcomes[1].status, ServerStatus::NotReached);
    EXPECT_EQ(outcomes[2].status, ServerStatus::NotReached);
    // FIRST was written in full, definitions included.
    EXPECT_EQ(DefinitionLine(first, 1), SiteBuilder::ProgramLine("Editor", "EDIT"));
    EXPECT_EQ(test::SiteSnapshot(site.Root() / "SECOND"), untouched);
    EXPECT_FALSE(site.Exists("THIRD/EDIT.LIC"));
}

} // namespace
} // namespace pld
