#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "QtTestMain.h"
#include "DesktopSession.h"
#include "UserScript.h"
#include "UserSteps.h"
#include "app/CAssistantApp.h"
#include "app/DuplicatePreference.h"
#include "app/ProcessContext.h"
#include "cli/CliRunner.h"
#include "model/CAppDefList.h"
#include "platform/DbaseTableWriter.h"
#include "platform/DriveTable.h"
#include "platform/HostPlatform.h"
#include "support/PeWriter.h"
#include "support/SiteBuilder.h"
#include "support/SiteLicenses.h"
#include "support/TempDir.h"
#include "ui/QtPrompts.h"
#include "wizard/CBrowseDlg.h"
#include "wizard/CLicensesDlg.h"
#include "wizard/CMainDlg.h"
#include "wizard/CNameDlg.h"
#include "wizard/CPgChooseApps.h"
#include "wizard/CPgConfigure.h"
#include "wizard/CPgDistribute.h"
#include "wizard/CPgDuplicate.h"
#include "wizard/CPgSelectServer.h"
#include "wizard/CPgSelectSource.h"
#include "wizard/CPgWelcome.h"
#include "wizard/CWizSheet.h"

namespace pld {
namespace {

using namespace test;

std::string LogLine(const std::string& file, const std::string& product)
{
    return "19980304;09:15:00;JSMITH;WS042;1;C:\\APPS;" + file + ";19970301;102400;(no title);(no class);" + product +
           ";Acme Corp;4.0;0409\r\n";
}

// What every source needs, laid down once for all of them:
// - SRC, the source server: its own definitions (a suite among them, the metering product's own
//   one, which is never offered, and two of the same name), a predefined applications table and
//   an auto-discovery log; it keeps the group Targets of the three servers below and itself.
// - V27, V28 and V29, one server of each layout of the definitions, holding definitions of the
//   names that are distributed (local ones to show the duplicate preference, global ones that
//   are replaced whatever it is), codes that clash, a suite that points at a replaced code and
//   a licence in use.
// - APPS\QUILL.EXE, a program with a version resource.
void LayDownSite(test::SiteBuilder& site)
{
    site.AddHome("HOME");

    const DbaseTableWriter prodlist =
        DbaseTableWriter({{"PLATFORM", 'N', 1}, {"PROD_NAME", 'C', 40}, {"MODEL", 'C', 20}, {"MANU_NAME", 'C', 30},
                          {"FILENAME", 'C', 12}, {"EARLYTERM", 'L', 1}, {"MINSIZE", 'N', 10}, {"MAXSIZE", 'N', 10},
                          {"MINDATE", 'D', 8}, {"MAXDATE", 'D', 8}, {"WNDTITLE", 'C', 40}, {"WNDCLASS", 'C', 20},
                          {"VIPRODNAME", 'C', 40}, {"VIMANUNAME", 'C', 40}, {"VIVERSION", 'C', 20}})
            .AddRow({{"PLATFORM", "2"}, {"PROD_NAME", "Writer"}, {"MODEL", "2"}, {"MANU_NAME", "Acme"},
                     {"FILENAME", "WRITE.EXE"}, {"MINSIZE", "1000"}, {"MINDATE", "19970301"}})
            .AddRow({{"PLATFORM", "2"}, {"PROD_NAME", "Sheet"}, {"MODEL", "5"}, {"MANU_NAME", "Acme"},
                     {"FILENAME", "SHEET.EXE"}, {"WNDTITLE", "Sheet"}})
            .AddRow({{"PLATFORM", "1"}, {"PROD_NAME", "Paint"}, {"MODEL", "1"}, {"MANU_NAME", "Brush"},
                     {"FILENAME", "PAINT.EXE"}});
    test::SiteServer source;
    source.location = "Source;S1";
    source.definitions = {{"Editor", "EDIT", {}, {}},
                          {"Calc", "CALC", {}, {}},
                          {"Office", "OFFICE", {"EDIT", "CALC"}, {}},
                          {"Ledger", "LEDGER", {}, {}},
                          {"Pellucidor Agent", "pld", {}, {}},
                          {"Ledger", "LEDGR2", {}, {}}};
    source.files = {{"SYSTEM/PRODLIST.DBF", prodlist.Bytes()},
                    {"LOGS/19980304.DEF", LogLine("CALC.EXE", "Acme Calc") + LogLine("DRAW.EXE", "Acme Draw") +
                                              LogLine("NOTE.EXE", "Acme Note")}};
    site.AddServer("SRC", source);

    test::SiteServer v27;
    v27.version = "2.7";
    v27.location = "North;N1";
    v27.definitions = {{"Editor", "OLDED", {}, {}},
                       {"Writer 2 by Acme", "WRITE", {}, {}},
                       {"Acme Calc[CALC.EXE]", "ACALC", {}, {}},
                       {"Quill", "QUILL", {}, {}}};
    site.AddServer("V27", v27);

    test::SiteServer v28;
    v28.version = "2.8";
    v28.definitions = {{"Sheet Tool", "SHEET", {}, {}},
                       {"Calc", "CALC", {}, "X1 (F:\\ELSEWHERE) - 00007"},
                       {"Acme Draw[DRAW.EXE]", "DRAW", {}, "X1 (F:\\ELSEWHERE) - 00008"}};
    site.AddServer("V28", v28);

    test::SiteServer v29;
    v29.location = "South;S2";
    v29.definitions = {
        {"Editor", "EDIT", {}, {}}, {"Bundle", "BUNDLE", {"EDIT", "QUILL"}, {}}, {"Quill", "QUILL", {}, {}}};
    v29.files = {{"EDIT.LIC", test::OneLicenseFile("JSMITH on WS042")}};
    site.AddServer("V29", v29);

    const std::string version = test::EncodeVersionNode(test::VersionInfoNode(
        {{"040904e4", {{"ProductName", u"Quill"}, {"CompanyName", u"Acme Corp"}, {"ProductVersion", u"3.1"}}}},
        {{0x0409, 0x04e4}}));
    site.Write("APPS/QUILL.EXE", test::BuildPeImage(version).bytes);
}

// A copy of every file and folder. The copies keep their modification times, which the
// auto-discovery cache and a browsed program's date criterion are made from.
void CopySite(const std::filesystem::path& from, const std::filesystem::path& to)
{
    namespace fs = std::filesystem;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        if (entry.is_regular_file())
            fs::last_write_time(to / fs::relative(entry.path(), from), entry.last_write_time());
    }
}

// Takes out what two runs of the same choices write differently only because they run at
// different moments, each on the system's clock, and nothing else:
// - the date and time of the run, "1998/07/04 - 10:30:15" in the header line of SESSIONS.DAT
//   and of OLDDEFS.BAK, "1998/07/04 at 10:30:15" in the first line of SESSION.TXT, and
//   "1998/07/04;10:30:15" or "98/07/04;10:30:15" (servers before 2.8) at the start of each
//   server event;
// - the day in the name of a server's daily event log, LOGS\19980704.LOG or, before 2.8,
//   LOGS\980704 followed by the location code.
std::string WithoutRunTime(const std::string& bytes)
{
    static const std::regex stamp("(\\d{4}|\\d{2})/\\d{2}/\\d{2}( - | at |;)\\d{2}:\\d{2}:\\d{2}");
    return std::regex_replace(bytes, stamp, "<date>$2<time>");
}

std::string PathWithoutRunDay(const std::string& path)
{
    static const std::regex dailyLog("^(.*LOGS/)(\\d{8}|\\d{6})([^/]*\\.LOG)$");
    return std::regex_replace(path, dailyLog, "$1<day>$3");
}

std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every folder (with a "/") and file below root by its path there, with the bytes of each file.
std::map<std::string, std::string> SiteFiles(const std::filesystem::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
        if (entry.is_directory())
            files[relative + "/"];
        else
            files[PathWithoutRunDay(relative)] = WithoutRunTime(ReadBytes(entry.path()));
    }
    return files;
}

// Where two files part, with some bytes of each from a little before.
QString FirstDifference(const std::string& path, const std::string& desktop, const std::string& cli)
{
    size_t at = 0;
    while (at < desktop.size() && at < cli.size() && desktop[at] == cli[at])
        ++at;
    const size_t from = at > 40 ? at - 40 : 0;
    const auto excerpt = [from](const std::string& bytes) {
        const QByteArray part = QByteArray::fromStdString(bytes.substr(from, 120));
        return QString::fromLatin1(part.toPercentEncoding(" ;=:\\/[]()-.,"));
    };
    return QString("%1 differs at byte %2:\n  desktop: %3\n  cli:     %4")
        .arg(QString::fromStdString(path))
        .arg(at)
        .arg(excerpt(desktop), excerpt(cli));
}


// pldadd-cli's results: a server's heading, then its results indented, errors after "error: ".
QStringList ResultsOf(const std::string& printed)
{
    std::map<QString, QStringList> servers;
    QStringList* results = nullptr;
    for (QString line : QString::fromStdString(printed).split('\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith("  ")) {
            results = &servers[line];
        } else if (results) {
            line.remove(0, 2);
            if (line.startsWith("error: "))
                line.remove(0, 7);
            *results << line;
        }
    }
    return SortedResults(servers);
}


// pldadd-cli's commands, each its arguments.
using Commands = std::vector<std::vector<std::string>>;

// The site laid down twice: the original for the desktop program, the copy for pldadd-cli.
struct Sites {
    Sites()
    {
        LayDownSite(desktop);
        // The group of the first three sources, kept by the source server.
        const test::CliRun group = test::RunCli(desktop, output, {"groups", "--server", "F:\\SRC", "add", "Targets",
                                                                  "F:\\V27", "F:\\V28", "F:\\V29", "F:\\SRC"});
        if (group.status != 0)
            problem = "groups add ended with " + std::to_string(group.status) + ":\n" + group.err;
        CopySite(desktop.Root(), cli.Root());
    }

    // The command-line tool's session of the same choices, one command after the other; the
    // first command that fails is returned with what it said. `printed` gets what the last one
    // printed.
    std::optional<std::string> RunCli(const Commands& commands, std::string& printed) const
    {
        for (const std::vector<std::string>& command : commands) {
            const test::CliRun run = test::RunCli(cli, output, command);
            if (run.status != 0)
                return command.front() + " ended with " + std::to_string(run.status) + ":\n" + run.err + run.out;
            printed = run.out;
        }
        return std::nullopt;
    }

    test::SiteBuilder desktop;
    test::SiteBuilder cli;
    test::TempDir output;
    // What went wrong in laying the sites down.
    std::optional<std::string> problem;
};

// The settings that the wizard's Finish saves and that pldadd-cli distribute leaves alone, set
// as an administrator's script sets them: the group chosen last, kept by the server that keeps
// the groups, and the duplicate preference of the home installation.
Commands FinishSettings(const std::string& groupKeeper, const std::string& group, const std::string& preference)
{
    return {{"ini", "set", groupKeeper + "\\SYSTEM\\PLD.INI", "Database Manager", "LastSelectedGroup", group},
            {"ini", "set", "F:\\HOME\\SYSTEM\\PLD.INI", "Pellucidor", "AppDefDuplicateGlobal", preference}};
}


const Counts kTargetCounts = {{"F:\\V27", "2"}, {"F:\\V29", "5"}, {"F:\\SRC", "1"}};
const Counts kOneServerCounts = {{"F:\\V28", "4"}};
const Counts kPairCounts = {{"F:\\V29", "2"}, {"F:\\V27", "2"}};

// Two programs of the predefined applications table, with the mouse: licences on three of the
// four servers, and the server's own definition of the same name replaced.
UserScript DistributePredefinedApplications(User& user, Desktop& desktop)
{
    CWizSheet* sheet = co_await user.Modal<CWizSheet>("the wizard");
    co_await user.Until("the welcome page", Showing<CPgWelcome>(sheet));
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the source page", Showing<CPgSelectSource>(sheet));
    CPgSelectSource* source = Shown<CPgSelectSource>(sheet);
    co_await user.Click(source->MethodButton(1), IndicatorOf(source->MethodButton(1)));
    co_await TypeOver(user, source->ServerEdit(), "F:\\SRC");
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the server group page", Showing<CPgSelectServer>(sheet));
    co_await PickFromDropDown(user, Shown<CPgSelectServer>(sheet)->GroupCombo(), "Targets");
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the choose page", Showing<CPgChooseApps>(sheet));
    QListWidget* list = Shown<CPgChooseApps>(sheet)->AppList();
    co_await user.Until("the predefined applications", [list] { return list->count() == 3 && list->isEnabled(); });
    co_await CheckWithMouse(user, list, "Writer 2 by Acme");
    co_await CheckWithMouse(user, list, "Sheet 5 by Acme");
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the configure page", Showing<CPgConfigure>(sheet));
    co_await user.Click(Shown<CPgConfigure>(sheet)->LicensesButton());
    CLicensesDlg* licenses = co_await user.Modal<CLicensesDlg>("the Licenses dialog");
    PLD_USER_VERIFY(user, licenses->ApplicationCombo()->currentText() == "Sheet 5 by Acme");
    co_await EnterCounts(user, licenses, kTargetCounts, CountEdit::DoubleClick);
    co_await PickFromDropDown(user, licenses->ApplicationCombo(), "Writer 2 by Acme");
    co_await EnterCounts(user, licenses, kTargetCounts, CountEdit::DoubleClick);
    co_await user.Click(licenses->OkButton());
    co_await user.Until("the configure page again", Showing<CPgConfigure>(sheet));
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the duplicate page", Showing<CPgDuplicate>(sheet));
    QRadioButton* replace = Shown<CPgDuplicate>(sheet)->Button(kDuplicateOverwrite);
    co_await user.Click(replace, IndicatorOf(replace));
    co_await user.Until("Replace chosen", [replace] { return replace->isChecked(); });
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the distribute page", Showing<CPgDistribute>(sheet));
    co_await user.Click(sheet->FinishButton());
    co_await PrintAndExit(user, desktop, false);
}

// Two auto-discovered programs, with the keyboard alone: mnemonics, the check list with the
// arrow keys and Space, Tab to Finish. No licences, which the wizard asks about.
UserScript DistributeAutoDiscoveredByKeyboard(User& user, Desktop& desktop)
{
    CWizSheet* sheet = co_await user.Modal<CWizSheet>("the wizard");
    co_await user.Until("the welcome page", Showing<CPgWelcome>(sheet));
    co_await user.Key(Qt::Key_N, Qt::AltModifier);

    co_await user.Until("the source page", Showing<CPgSelectSource>(sheet));
    CPgSelectSource* source = Shown<CPgSelectSource>(sheet);
    co_await user.Key(Qt::Key_D, Qt::AltModifier);
    co_await user.Until("auto-discovered definitions chosen",
                        [source] { return source->MethodButton(2)->isChecked(); });
    co_await user.Key(Qt::Key_S, Qt::AltModifier);
    co_await user.Until("the server box", HasFocus(source->ServerEdit()));
    co_await user.Key(Qt::Key_A, Qt::ControlModifier);
    co_await user.Type("F:\\SRC");
    co_await user.Key(Qt::Key_N, Qt::AltModifier);

    co_await user.Until("the server group page", Showing<CPgSelectServer>(sheet));
    QComboBox* groups = Shown<CPgSelectServer>(sheet)->GroupCombo();
    co_await user.Key(Qt::Key_S, Qt::AltModifier);
    co_await user.Until("the group list", HasFocus(groups));
    co_await user.Key(Qt::Key_Down);
    co_await user.Until("the group Targets", [groups] { return groups->currentText() == "Targets"; });
    co_await user.Key(Qt::Key_N, Qt::AltModifier);

    co_await user.Until("the choose page", Showing<CPgChooseApps>(sheet));
    // Without a cache yet, reading the logs is asked about first.
    co_await user.AnswerByKey(Qt::Key_Return);
    QListWidget* list = Shown<CPgChooseApps>(sheet)->AppList();
    co_await user.Until("the auto-discovered applications", [list] { return list->count() == 3 && list->hasFocus(); });
    co_await CheckWithKeyboard(user, list, "Acme Calc[CALC.EXE]");
    co_await CheckWithKeyboard(user, list, "Acme Draw[DRAW.EXE]");
    co_await user.Key(Qt::Key_N, Qt::AltModifier);

    co_await user.Until("the configure page", Showing<CPgConfigure>(sheet));
    co_await user.Key(Qt::Key_N, Qt::AltModifier);
    co_await user.AnswerByKey(Qt::Key_Y, Qt::AltModifier);

    co_await user.Until("the duplicate page", Showing<CPgDuplicate>(sheet));
    QRadioButton* leave = Shown<CPgDuplicate>(sheet)->Button(kDuplicateNoOverwrite);
    co_await user.Key(Qt::Key_L, Qt::AltModifier);
    co_await user.Until("Leave chosen", [leave] { return leave->isChecked(); });
    co_await user.Key(Qt::Key_N, Qt::AltModifier);

    co_await user.Until("the distribute page", Showing<CPgDistribute>(sheet));
    // Finish has no mnemonic: Tab to it and press Space.
    for (int tabs = 0; QApplication::focusWidget() != sheet->FinishButton(); ++tabs) {
        PLD_USER_VERIFY(user, tabs < 10);
        QWidget* from = QApplication::focusWidget();
        co_await user.Key(Qt::Key_Tab);
        co_await user.Until("the focus to move on", [from] { return QApplication::focusWidget() != from; });
    }
    co_await user.Key(Qt::Key_Space);
    co_await PrintAndExit(user, desktop, true);
}

// A suite of an existing server with its programs, one more program, then all: the mouse and
// the keyboard. The source server, which is in the group, is left out; licences on one server;
// the servers' own definitions of the same names backed up and replaced.
UserScript DistributeFromExistingServer(User& user, Desktop& desktop)
{
    CWizSheet* sheet = co_await user.Modal<CWizSheet>("the wizard");
    co_await user.Until("the welcome page", Showing<CPgWelcome>(sheet));
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the source page", Showing<CPgSelectSource>(sheet));
    CPgSelectSource* source = Shown<CPgSelectSource>(sheet);
    co_await user.Click(source->MethodButton(3), IndicatorOf(source->MethodButton(3)));
    co_await user.Key(Qt::Key_S, Qt::AltModifier);
    co_await user.Until("the server box", HasFocus(source->ServerEdit()));
    co_await user.Key(Qt::Key_A, Qt::ControlModifier);
    co_await user.Type("F:\\SRC");
    co_await user.Key(Qt::Key_Return);

    co_await user.Until("the server group page", Showing<CPgSelectServer>(sheet));
    co_await PickFromDropDown(user, Shown<CPgSelectServer>(sheet)->GroupCombo(), "Targets");
    co_await user.Click(sheet->NextButton());
    co_await user.Answer(QMessageBox::Ok);

    co_await user.Until("the choose page", Showing<CPgChooseApps>(sheet));
    QListWidget* list = Shown<CPgChooseApps>(sheet)->AppList();
    co_await user.Until("the server's definitions", [list] { return list->count() == 5 && list->isEnabled(); });
    co_await CheckWithMouse(user, list, "Office");
    const QList<QListWidgetItem*> members = {list->findItems("Editor", Qt::MatchExactly).value(0),
                                             list->findItems("Calc", Qt::MatchExactly).value(0)};
    for (const QListWidgetItem* member : members)
        PLD_USER_VERIFY(user, member && member->checkState() == Qt::Checked && !(member->flags() & Qt::ItemIsEnabled));
    // Ledger: a click on its name, then Space.
    QListWidgetItem* ledger = list->findItems("Ledger", Qt::MatchExactly).value(0);
    PLD_USER_VERIFY(user, ledger != nullptr);
    co_await user.Click(list->viewport(), list->visualItemRect(ledger).center());
    co_await user.Until("Ledger chosen", [list, ledger] { return list->currentItem() == ledger && list->hasFocus(); });
    co_await user.Key(Qt::Key_Space);
    co_await user.Until("Ledger checked", [ledger] { return ledger->checkState() == Qt::Checked; });
    // Then the rest, the second Ledger, which Next passes over for the first one of the name.
    QPushButton* selectAll = Shown<CPgChooseApps>(sheet)->SelectAllButton();
    co_await user.Click(selectAll);
    co_await user.Until("all checked", [selectAll] { return !selectAll->isEnabled(); });
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the configure page", Showing<CPgConfigure>(sheet));
    CPgConfigure* configure = Shown<CPgConfigure>(sheet);
    PLD_USER_VERIFY(user, !configure->NewSuiteButton()->isEnabled() && !configure->RenameButton()->isEnabled());
    co_await user.Click(configure->LicensesButton());
    CLicensesDlg* licenses = co_await user.Modal<CLicensesDlg>("the Licenses dialog");
    for (const QString& name : QStringList{"Calc", "Editor", "Ledger", "Office"}) {
        if (licenses->ApplicationCombo()->currentText() != name)
            co_await PickFromDropDown(user, licenses->ApplicationCombo(), name);
        co_await EnterCounts(user, licenses, kOneServerCounts, CountEdit::EditButton);
    }
    co_await user.Click(licenses->OkButton());
    co_await user.Until("the configure page again", Showing<CPgConfigure>(sheet));
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the duplicate page", Showing<CPgDuplicate>(sheet));
    QRadioButton* backup = Shown<CPgDuplicate>(sheet)->Button(kDuplicateBackupOverwrite);
    co_await user.Click(backup, IndicatorOf(backup));
    co_await user.Until("Make a backup chosen", [backup] { return backup->isChecked(); });
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the distribute page", Showing<CPgDistribute>(sheet));
    co_await user.Click(sheet->FinishButton());
    co_await PrintAndExit(user, desktop, false);
}

// A program file browsed for, named, renamed, sent to a group made on the way; the wizard
// asks at each server that has a definition of the name, and the user says yes.
UserScript DistributeBrowsedProgram(User& user, Desktop& desktop)
{
    const QString program = desktop.HostPath("APPS/QUILL.EXE");
    const QString v29 = desktop.HostPath("V29");
    const QString v27 = desktop.HostPath("V27");
    CWizSheet* sheet = co_await user.Modal<CWizSheet>("the wizard");
    co_await user.Until("the welcome page", Showing<CPgWelcome>(sheet));
    co_await user.Key(Qt::Key_N, Qt::AltModifier);

    co_await user.Until("the source page", Showing<CPgSelectSource>(sheet));
    QRadioButton* browse = Shown<CPgSelectSource>(sheet)->MethodButton(4);
    co_await user.Click(browse, IndicatorOf(browse));
    co_await user.Until("Browse for Applications chosen", [browse] { return browse->isChecked(); });
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the server group page", Showing<CPgSelectServer>(sheet));
    CPgSelectServer* groups = Shown<CPgSelectServer>(sheet);
    co_await user.Click(groups->NewButton());
    co_await AnswerName(user, "Create New Server Group", "Pair");
    co_await user.Until("the new group", [groups] { return groups->GroupCombo()->currentText() == "Pair"; });
    for (const QString& server : {v29, v27}) {
        const int before = groups->ServerList()->count();
        co_await user.Click(groups->AddButton());
        co_await AnswerFileDialog(user, "Select Pellucidor Server", server);
        co_await user.Until("the server added",
                            [groups, before] { return groups->ServerList()->count() == before + 1; });
    }
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the choose page", Showing<CPgChooseApps>(sheet));
    CPgChooseApps* choose = Shown<CPgChooseApps>(sheet);
    co_await user.Click(choose->RefreshButton());
    co_await AnswerFileDialog(user, CBrowseDlg::kTitle, program);
    co_await AnswerName(user, "Application Name", "Quill Writer");
    co_await user.Until("the program listed", [choose] {
        return choose->AppList()->count() == 1 && choose->AppList()->item(0)->checkState() == Qt::Checked;
    });
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the configure page", Showing<CPgConfigure>(sheet));
    CPgConfigure* configure = Shown<CPgConfigure>(sheet);
    co_await user.Click(configure->RenameButton());
    co_await AnswerName(user, "Edit Application Name", "Quill");
    co_await user.Until("the new name", [configure] {
        return configure->ApplicationList()->count() == 1 && configure->ApplicationList()->item(0)->text() == "Quill";
    });
    co_await user.Click(configure->LicensesButton());
    CLicensesDlg* licenses = co_await user.Modal<CLicensesDlg>("the Licenses dialog");
    co_await EnterCounts(user, licenses, kPairCounts, CountEdit::DoubleClick);
    co_await user.Click(licenses->OkButton());
    co_await user.Until("the configure page again", Showing<CPgConfigure>(sheet));
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the duplicate page", Showing<CPgDuplicate>(sheet));
    QRadioButton* ask = Shown<CPgDuplicate>(sheet)->Button(kDuplicateAsk);
    co_await user.Click(ask, IndicatorOf(ask));
    co_await user.Until("Ask chosen", [ask] { return ask->isChecked(); });
    co_await user.Click(sheet->NextButton());

    co_await user.Until("the distribute page", Showing<CPgDistribute>(sheet));
    co_await user.Click(sheet->FinishButton());
    co_await user.Answer(QMessageBox::Yes);
    co_await user.Answer(QMessageBox::Yes);
    co_await PrintAndExit(user, desktop, false);
}

class WizardEndToEndTest : public QObject {
    Q_OBJECT

private:
    // The user's session in the desktop program over the site, with the texts of the message
    // boxes answered on the way; the commands of the same choices over the copy; then the two
    // sites compared, and the session tree with the results that pldadd-cli printed.
    static void CompareWithCli(UserScript (*script)(User&, Desktop&), const QStringList& messages,
                               const Commands& commands)
    {
        Sites sites;
        QVERIFY2(!sites.problem, sites.problem ? sites.problem->c_str() : "");
        QStringList results;
        {
            Desktop desktop(sites.desktop.Root());
            QVERIFY(desktop.Started());
            User user;
            QVERIFY(desktop.Run(user, script));
            QCOMPARE(user.Messages(), messages);
            QCOMPARE(desktop.Printed(),
                     std::vector<std::filesystem::path>{sites.desktop.Root() / "HOME" / "SYSTEM" / "SESSION.TXT"});
            results = desktop.Results();
        }
        std::string printed;
        const std::optional<std::string> failed = sites.RunCli(commands, printed);
        QVERIFY2(!failed, failed ? failed->c_str() : "");
        CompareSites(sites);
        QVERIFY(!results.isEmpty());
        QCOMPARE(results, ResultsOf(printed));
    }

    // Both sites alike, but for the time of the run; no lock or temporary file left behind.
    static void CompareSites(const Sites& sites)
    {
        const std::map<std::string, std::string> desktop = SiteFiles(sites.desktop.Root());
        const std::map<std::string, std::string> cli = SiteFiles(sites.cli.Root());
        QStringList differences;
        for (const auto& [path, bytes] : desktop) {
            const QString name = QString::fromStdString(path);
            if (!cli.contains(path))
                differences << name + " is missing from pldadd-cli's site";
            else if (bytes != cli.at(path))
                differences << FirstDifference(path, bytes, cli.at(path));
            if (name.endsWith(".LCK") || name.endsWith(".tmp") || name.endsWith(".stale"))
                differences << name + " was left behind";
        }
        for (const auto& file : cli) {
            if (!desktop.contains(file.first))
                differences << QString::fromStdString(file.first) + " is missing from the desktop program's site";
        }
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join("\n")));
    }

    static Commands Then(Commands commands, std::vector<std::string> last)
    {
        commands.push_back(std::move(last));
        return commands;
    }

private slots:
    void ThePredefinedApplicationsTable()
    {
        CompareWithCli(DistributePredefinedApplications, {},
                       Then(FinishSettings("F:\\SRC", "Targets", "Overwrite"),
                            {"distribute", "--predefined", "F:\\SRC", "--group", "Targets", "--select",
                             "Writer 2 by Acme", "--select", "Sheet 5 by Acme", "--licenses", "F:\\V27=2",
                             "--licenses", "F:\\V29=5", "--licenses", "F:\\SRC=1"}));
    }

    void AutoDiscoveredDefinitionsByKeyboardAlone()
    {
        CompareWithCli(DistributeAutoDiscoveredByKeyboard,
                       {"The Auto Discover source method has not been selected before. We will need to process the "
                        "Auto Discover log files. This could take some time. Do you want to continue anyway?",
                        "At least one application has not been assigned licenses. Do you want to continue?"},
                       Then(FinishSettings("F:\\SRC", "Targets", "No overwrite"),
                            {"distribute", "--autodisc", "F:\\SRC", "--group", "Targets", "--select",
                             "Acme Calc[CALC.EXE]", "--select", "Acme Draw[DRAW.EXE]"}));
    }

    void AnExistingServer()
    {
        CompareWithCli(DistributeFromExistingServer,
                       {"The Source Server, \"F:\\SRC\", is included in this server group. Application definitions "
                        "and license files will not be distributed to this server."},
                       Then(FinishSettings("F:\\SRC", "Targets", "Backup-overwrite"),
                            {"distribute", "--server", "F:\\SRC", "--group", "Targets", "--licenses", "F:\\V28=4"}));
    }

    void AProgramFileBrowsedFor()
    {
        Commands commands = {{"groups", "--server", "F:\\HOME", "add", "Pair", "F:\\V29", "F:\\V27"}};
        for (const std::vector<std::string>& setting : FinishSettings("F:\\HOME", "Pair", "Ask"))
            commands.push_back(setting);
        CompareWithCli(DistributeBrowsedProgram,
                       {"\"Quill\" already exists at \"F:\\V29\". Do you want to overwrite the existing definition?",
                        "\"Quill\" already exists at \"F:\\V27\". Do you want to overwrite the existing definition?"},
                       Then(commands, {"distribute", "--file", "F:\\APPS\\QUILL.EXE", "--name", "Quill", "--group",
                                       "Pair", "--licenses", "2", "--answer", "yes"}));
    }
};

PLD_REGISTER_QT_TEST(WizardEndToEndTest);

} // namespace
} // namespace pld

#include "WizardEndToEndTest.moc"
