/*
 * Tests the main window that runs the wizard, distributes the selected definitions to the servers
 * of the chosen group on a worker thread, shows the session in a tree, writes a log and a report,
 * and can print the report. Each CMainDlg gets an app and a wizard function it calls on every
 * start. The function returns whether to go on, and Prepare sets the state a finished wizard
 * leaves. Site builds a site on drive F:, and DesktopApp remakes its app with QtPrompts so worker
 * questions appear as message boxes on the GUI thread. OpenAndSettle and PressAndSettle wait for
 * the window's Idle signal. Timers on the GUI thread watch and answer a run while it is under way.
 */
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PlainPage.h"
#include "QtTestMain.h"
#include "Screenshot.h"
#include "TestApp.h"
#include "app/CAssistantApp.h"
#include "app/CServerGroup.h"
#include "model/CAppDef.h"
#include "model/CAppDefList.h"
#include "platform/Text.h"
#include "support/SiteBuilder.h"
#include "support/TestPlatform.h"
#include "ui/PropertyPage.h"
#include "ui/QtPrompts.h"
#include "wizard/CAboutDlg.h"
#include "wizard/CDebugDlg.h"
#include "wizard/CMainDlg.h"
#include "wizard/CWizSheet.h"
#include "wizard/SessionTree.h"

namespace pld {
namespace {

// A wizard of two plain pages that the user cancels as soon as it shows.
bool CancelledWizard(CAssistantApp& app, QWidget* parent)
{
    // exec() runs the sheet modally. The zero timer fires inside that event loop and sends Escape,
    // which cancels, so exec() returns Rejected and the function returns false.
    CWizSheet sheet(app, parent);
    sheet.AddPage(new test::PlainPage(app.GetPlatform().prompts));
    sheet.AddPage(new test::PlainPage(app.GetPlatform().prompts));
    QTimer::singleShot(0, &sheet, [&sheet] { QTest::keyClick(&sheet, Qt::Key_Escape); });
    return sheet.exec() == QDialog::Accepted;
}

// An application object over a site reached as drive F:, with its home installation F:\HOME
// and a clock that stands still.
struct Site {
    Site()
    {
        home = site.AddHome("HOME");
        // The platform is built over the site's drives, so F: paths reach the site's directories.
        platform = std::make_unique<test::TestPlatform>(site.Drives());
        app = std::make_unique<CAssistantApp>(platform->Get());
        app->m_DateFormat.Init(test::TestApp::UsWindowsSettings());
        // Home, current server and short current server all name the home installation.
        app->m_strHomeDirectory = app->m_strCurrentServer = app->m_strShortCurrentServer = home;
        app->m_nSourceMethod = 1;
        app->m_nGlobalDuplicatePreference = kDuplicateBackupOverwrite;
    }

    // Declaration order is construction order: the site comes first, so its drives exist when the
    // platform is made from them, and the app comes last. Destruction runs in reverse.
    test::SiteBuilder site;
    std::string home;
    std::unique_ptr<test::TestPlatform> platform;
    std::unique_ptr<CAssistantApp> app;
};

// The site's application object with the prompts of the desktop program, which hand the
// worker's questions to this thread as message boxes.
struct DesktopApp {
    // Every platform part is taken from the site except prompts, which is this struct's own
    // QtPrompts. prompts is declared first, so it exists before platform refers to it.
    explicit DesktopApp(Site& site)
        : platform{site.platform->Get().files, site.platform->Get().paths,   site.platform->Get().serverFiles,
                   site.platform->Get().profile, prompts, site.platform->Get().clock,
                   site.platform->Get().random},
          app(platform)
    {
        app.m_DateFormat.Init(test::TestApp::UsWindowsSettings());
        app.m_strHomeDirectory = app.m_strCurrentServer = app.m_strShortCurrentServer = site.home;
        app.m_nSourceMethod = 1;
        app.m_nGlobalDuplicatePreference = kDuplicateBackupOverwrite;
        // The site's own application object is dropped, so only this one works on the site.
        site.app.reset();
    }

    QtPrompts prompts;
    Platform platform;
    CAssistantApp app;
};

// What the wizard leaves after Finish: the named programs selected, two licences each on every
// server of the group, which becomes the selected one.
void Prepare(CAssistantApp& app, const std::vector<std::string>& names, const std::string& groupText)
{
    // A fresh definition list means earlier runs leave no definitions behind.
    app.m_pAppDefs = std::make_unique<CAppDefList>(app.GetPlatform(), app.m_DateFormat);
    app.m_pAppDefs->ResetToBlankSlot();
    // From the uses here, the text is the group name followed by its server paths,
    // comma-separated. "Empty" alone has no servers.
    CServerGroup* group = app.m_ServerGroups.Add(groupText);
    for (const std::string& name : names) {
        std::unique_ptr<CAppDef> record = app.m_pAppDefs->NewRecord();
        record->m_strName = name;
        // The code is the first five letters upper-cased: "Quill" gives QUILL and "Ledger Books"
        // gives LEDGE. Shorter names are taken whole.
        record->m_strCode = ToUpperAscii(name.substr(0, 5));
        record->m_bSelected = 1;
        record->m_astrLicenseServers = group->m_astrServers;
        // One count of 2 per server of the group, shown as "Quill - 2 licenses".
        record->m_anLicenseCounts.assign(group->m_astrServers.size(), 2);
        app.m_pAppDefs->Add(std::move(record));
    }
    app.m_ServerGroups.m_pSelectedGroup = group;
}

// Shows the window, which starts its first run, and waits until that run is over.
void OpenAndSettle(CMainDlg& window)
{
    // The spy exists before show(), so the Idle of the first run cannot be missed. The long
    // timeout covers runs over many servers.
    QSignalSpy idle(&window, &CMainDlg::Idle);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(idle.count() == 1, 60000);
    QCOMPARE(window.RunStep(), 0);
}

// Presses a key as the user does: it goes to the window that has the keyboard, which must be
// this one (nobody else gives it back to the window after its wizard without a window manager).
void PressOnWindow(CMainDlg& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The test first waits for any window to take the keyboard, then requires it to be this one.
    QTRY_VERIFY(QGuiApplication::focusWindow() != nullptr);
    QCOMPARE(QGuiApplication::focusWindow(), window.windowHandle());
    QTest::keyClick(QGuiApplication::focusWindow(), key, modifiers);
}

// Presses a key on the window and waits until the run it starts is over.
void PressAndSettle(CMainDlg& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The spy starts before the key, so it counts only the Idle of the run the key starts, which
    // must happen exactly once.
    QSignalSpy idle(&window, &CMainDlg::Idle);
    PressOnWindow(window, key, modifiers);
    QTRY_VERIFY_WITH_TIMEOUT(idle.count() == 1, 60000);
}

// Column 0 text of the direct children only.
QStringList Texts(const QTreeWidgetItem& parent)
{
    QStringList texts;
    for (int i = 0; i < parent.childCount(); ++i)
        texts << parent.child(i)->text(0);
    return texts;
}

class MainDlgTest : public QObject {
    Q_OBJECT

private slots:
    // In each case here the top is the larger of the given top and the screen's top plus 10. Top 0
    // gives 10, 32 stays 32, and on a screen starting at 1024 the result is 1034.
    void TheWindowKeepsTenPixelsFromTheScreenTop()
    {
        const QRect screen(0, 0, 1280, 1024);
        QCOMPARE(MainWindowTop(QRect(0, 0, 1280, 1000), screen), 10);
        QCOMPARE(MainWindowTop(QRect(0, 10, 1280, 1000), screen), 10);
        QCOMPARE(MainWindowTop(QRect(0, 32, 1280, 990), screen), 32);
        // A second screen below the first.
        QCOMPARE(MainWindowTop(QRect(0, 1024, 1280, 1000), QRect(0, 1024, 1280, 1024)), 1034);
    }

    void CancelRightAfterStartLeavesTheWindowIdle()
    {
        test::TestApp app;
        int runs = 0;
        CMainDlg* opened = nullptr;
        bool buttonsOffDuringWizard = false;
        // The wizard function runs during the window's run. opened is set before OpenAndSettle
        // shows the window, so it is valid inside the lambda.
        CMainDlg window(app.Get(), [&](CAssistantApp& a, QWidget* parent) {
            ++runs;
            // While the wizard is open, all four buttons are off and the status line reports
            // gathering.
            buttonsOffDuringWizard = !opened->StartButton()->isEnabled() && !opened->ExitButton()->isEnabled() &&
                                     !opened->PrintButton()->isEnabled() && !opened->StopButton()->isEnabled() &&
                                     opened->StatusLine()->text() == "Gathering distribution information...";
            // Start, Escape and closing do nothing while the wizard is open.
            opened->OnStart();
            QTest::keyClick(opened, Qt::Key_Escape);
            opened->close();
            return CancelledWizard(a, parent);
        });
        opened = &window;
        QCOMPARE(window.windowTitle(), QString("Application Assistant"));
        OpenAndSettle(window);
        QCOMPARE(runs, 1);
        QVERIFY(buttonsOffDuringWizard);
        QVERIFY(window.isVisible());
        QCOMPARE(window.StatusLine()->text(), QString("Ready"));
        QVERIFY(window.StartButton()->isEnabled() && window.ExitButton()->isEnabled());
        QVERIFY(!window.PrintButton()->isEnabled() && !window.StopButton()->isEnabled());
        QVERIFY(window.SessionFrame()->isHidden());
        QVERIFY(window.StartButton()->isDefault());
        test::SaveScreenshot(window, "MainWindowIdle");

        // Enter presses Start, which runs the wizard again, once.
        PressAndSettle(window, Qt::Key_Return);
        // The short wait leaves time for any second start from the same Return to show up in runs.
        QTest::qWait(20);
        QCOMPARE(runs, 2);
        // Alt+S is Start too.
        PressAndSettle(window, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(runs, 3);
        QVERIFY(window.isVisible());

        // Idle, Escape is Exit.
        PressOnWindow(window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        // Escape closes the window as a rejected dialog.
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(app.Prompts().Messages().empty());
    }

    // The group "Empty" has no servers, so nothing is distributed, the tree stays hidden, Print
    // stays off and no log file is written.
    void AnEmptyGroupRecordsNothing()
    {
        Site site;
        CMainDlg window(*site.app, [&](CAssistantApp&, QWidget*) {
            Prepare(*site.app, {"Quill"}, "Empty");
            return true;
        });
        OpenAndSettle(window);
        QVERIFY(window.SessionFrame()->isHidden());
        QVERIFY(!window.PrintButton()->isEnabled());
        QVERIFY(window.Session().ResultLines().empty());
        QVERIFY(!site.site.Exists("HOME/SYSTEM/SESSIONS.DAT"));
    }

    void ADistributionOfOnlyErrorsStillShowsTheTreeAndPrints()
    {
        Site site;
        test::SiteServer old;
        old.version = "2.6";
        site.site.AddServer("OLDB", old);
        site.site.AddServer("OLDA", old);
        std::vector<std::filesystem::path> printed;
        CMainDlg window(
            *site.app,
            [&](CAssistantApp&, QWidget*) {
                // OLDB comes before OLDA in the group, so the run reaches OLDB first.
                Prepare(*site.app, {"Quill"}, "Old,F:\\OLDB,F:\\OLDA");
                return true;
            },
            [&](const std::filesystem::path& file) { printed.push_back(file); });
        OpenAndSettle(window);
        QVERIFY(window.SessionFrame()->isVisible() && window.SessionTree()->isVisible());
        QVERIFY(window.PrintButton()->isEnabled());
        QCOMPARE(window.StatusLine()->text(), QString("Ready"));
        QVERIFY(window.ProgressBar()->isHidden());
        QTreeWidget& tree = *window.SessionTree();
        QCOMPARE(tree.topLevelItemCount(), 1);
        const QTreeWidgetItem& root = *tree.topLevelItem(0);
        QCOMPARE(root.text(0), QString("Servers included in this session"));
        QVERIFY(root.isExpanded());
        // Headings sorted; each error opens its server.
        QCOMPARE(Texts(root), QStringList({"<no location name defined> (F:\\OLDA)", "<no location name defined> (F:\\OLDB)"}));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(Texts(*root.child(i)), QStringList{"Cannot process version 2.6 Pellucidor servers."});
            QVERIFY(root.child(i)->isExpanded());
        }
        // The log of the session is in SESSIONS.DAT, with its date line.
        const std::string log = site.site.Read("HOME/SYSTEM/SESSIONS.DAT");
        // The log begins with its date line, which starts with a tab.
        QVERIFY(log.starts_with("\t"));
        QVERIFY(log.find("Definitions distributed to F:\\OLDB...\r\n") != std::string::npos);

        // After the distribution the keyboard is back on the window.
        PressOnWindow(window, Qt::Key_P, Qt::AltModifier);
        QTRY_COMPARE(printed.size(), size_t(1)); // a mnemonic clicks after a short animation
        QCOMPARE(printed[0], site.site.Root() / "HOME" / "SYSTEM" / "SESSION.TXT");
        const std::string report = site.site.Read("HOME/SYSTEM/SESSION.TXT");
        QVERIFY(report.starts_with("PLDADD session processed "));
        // Errors are listed under their server, in the run's order.
        QVERIFY(report.ends_with("\r\n\r\n<no location name defined> (F:\\OLDB)\r\n"
                                 "  error: Cannot process version 2.6 Pellucidor servers.\r\n"
                                 "\r\n<no location name defined> (F:\\OLDA)\r\n"
                                 "  error: Cannot process version 2.6 Pellucidor servers.\r\n"));
    }

    // Each line is a kind and a text split by ";". A V line starts a server heading, and P and S
    // lines go under the current heading. A line before any V becomes a heading of its own, an X
    // line is not shown, and an empty line ends the input, so "after the end" never appears.
    // Headings sort without regard to case: A, b, then "before any server". b keeps the run's
    // order (zeta, Alpha), while A, the last server, is sorted (alpha, zeta).
    void TheTreeKeepsTheRunsOrderBelowEarlierServers()
    {
        QTreeWidget tree;
        FillSessionTree(tree, {"P;before any server", "V;b (F:\\B)", "P;zeta - 1 licenses", "S;Alpha - 1 licenses",
                               "V;A (F:\\A)", "P;zeta - 1 licenses", "X;not shown", "P;alpha - 1 licenses", "",
                               "V;after the end"});
        const QTreeWidgetItem& root = *tree.topLevelItem(0);
        QCOMPARE(Texts(root), QStringList({"A (F:\\A)", "b (F:\\B)", "before any server"}));
        QCOMPARE(Texts(*root.child(1)), QStringList({"zeta - 1 licenses", "Alpha - 1 licenses"}));
        QCOMPARE(Texts(*root.child(0)), QStringList({"alpha - 1 licenses", "zeta - 1 licenses"}));
        QVERIFY(!root.child(0)->isExpanded());
    }

    void TheWindowStaysAliveDuringADistributionToTwoHundredServers()
    {
        Site site;
        // The group text grows to "Many,<path>,<path>...", one path per server that AddServer
        // returns.
        std::string group = "Many";
        for (int i = 1; i <= 200; ++i) {
            test::SiteServer server;
            if (i == 100) {
                // This one asks whether to replace its own definition of the same name.
                server.duplicateLocal = "Ask";
                server.definitions.push_back({"Quill", "QUILX", {}, {}});
            }
            // Names run S001 to S200, zero-padded to three digits so they sort in server order.
            const std::string name = QString("S%1").arg(i, 3, 10, QChar('0')).toStdString();
            group += "," + site.site.AddServer(name, server);
        }
        // The desktop prompts turn the S100 question into a message box on this thread.
        DesktopApp desktop(site);
        CAssistantApp& app = desktop.app;

        int ticksDuringRun = 0;
        // The wait cursor throughout the run, the usual pointer over its question.
        bool cursorAsExpected = true;
        std::vector<std::string> questions;
        int progressAtQuestion = -1;
        std::vector<int> progress;
        CMainDlg window(app, [&](CAssistantApp& a, QWidget*) {
            Prepare(a, {"Quill", "Ledger"}, group);
            return true;
        });
        // Every value the bar takes is kept, to check it only rises.
        connect(window.ProgressBar(), &QProgressBar::valueChanged, this, [&](int value) { progress.push_back(value); });
        // Events of the window's thread while the run goes on: timer ticks, and the question.
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            // The worker runs while the bar shows.
            if (window.RunStep() != 4 || window.ProgressBar()->isHidden())
                return;
            ++ticksDuringRun;
            const QCursor* cursor = QApplication::overrideCursor();
            const bool asking = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
            // The override cursor must be the wait cursor, except the arrow while the question box
            // is up.
            cursorAsExpected = cursorAsExpected && cursor &&
                               cursor->shape() == (asking ? Qt::ArrowCursor : Qt::WaitCursor);
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                questions.push_back(box->text().toStdString());
                progressAtQuestion = window.ProgressBar()->value();
                // No keeps the server's own Quill.
                box->button(QMessageBox::No)->click();
            }
        });
        // A one-millisecond ticker fires as often as the GUI thread is free, which shows that the
        // window keeps handling events.
        ticker.start(1);
        OpenAndSettle(window);
        ticker.stop();

        QVERIFY(ticksDuringRun > 0);
        QVERIFY(cursorAsExpected);
        // The override cursor is removed once the run is over.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // The question came up in this thread while the run waited, a third of the way on.
        QCOMPARE(questions.size(), size_t(1));
        QVERIFY(questions[0].find("\"Quill\" already exists at \"F:\\S100\"") != std::string::npos);
        // 99 is the number of servers done before S100, the one that asks.
        QCOMPARE(progressAtQuestion, 99);
        // The bar went up server by server to the group's total.
        QVERIFY(progress.size() >= 200);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QCOMPARE(progress.back(), 200);
        QCOMPARE(window.ProgressBar()->maximum(), 200);

        // One heading per server of the group.
        QCOMPARE(window.SessionTree()->topLevelItem(0)->childCount(), 200);
        // Answered no: the server keeps its own Quill; the others got both programs.
        QVERIFY(site.site.Read("S100/SYSTEM/PLDAPPS.INI").find("QUILX") != std::string::npos);
        QVERIFY(site.site.Read("S100/SYSTEM/PLDAPPS.INI").find("Ledger;") != std::string::npos);
        QVERIFY(site.site.Read("S001/SYSTEM/PLDAPPS.INI").find("Quill;") != std::string::npos);
        QVERIFY(site.site.Read("S200/SYSTEM/PLDAPPS.INI").find("Ledger;") != std::string::npos);
        test::SaveScreenshot(window, "MainWindowManyServers");
    }

    void StopFinishesTheServerUnderWayAndListsTheOthersAsNotReached()
    {
        Site site;
        std::string group = "Five";
        // The text before ";" becomes the heading: "North;01" shows as North.
        const char* locations[] = {"North;01", "South;02", "East;03", "West;04", "Archive;05"};
        for (int i = 1; i <= 5; ++i) {
            test::SiteServer server;
            server.location = locations[i - 1];
            if (i == 2) {
                // It asks whether to replace its own definition of the same name.
                server.duplicateLocal = "Ask";
                server.definitions.push_back({"Quill", "QUILX", {}, {}});
            }
            group += "," + site.site.AddServer("S" + std::to_string(i), server);
        }
        // S3's file before the run, to show later that the stopped run left it byte for byte.
        const std::string untouched = site.site.Read("S3/SYSTEM/PLDAPPS.INI");
        DesktopApp desktop(site);
        CMainDlg window(desktop.app, [&](CAssistantApp& a, QWidget*) {
            Prepare(a, {"Quill", "Ledger"}, group);
            return true;
        });
        QVERIFY(!window.StopButton()->isEnabled());
        // The "&" gives Stop the mnemonic Alt+T.
        QCOMPARE(window.StopButton()->text(), QString("S&top"));

        // At the question of the second server: the buttons of a run, then the answer, and Stop
        // before the run goes on.
        bool runningButtons = false;
        bool stoppingShown = false;
        QTimer ticker;
        // The ticker waits for S2's question during step 4, then stops itself so it acts only
        // once. It records the buttons, answers Yes, and presses Stop before the run goes on.
        connect(&ticker, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || window.RunStep() != 4)
                return;
            ticker.stop();
            runningButtons = window.StopButton()->isEnabled() && !window.StartButton()->isEnabled() &&
                             !window.ExitButton()->isEnabled() && !window.PrintButton()->isEnabled() &&
                             window.StatusLine()->text() == "Distributing definitions to F:\\S2...";
            test::SaveScreenshot(window, "MainWindowRunning");
            box->button(QMessageBox::Yes)->click();
            QTest::mouseClick(window.StopButton(), Qt::LeftButton);
            // Once pressed, Stop turns off and the status line says the run is stopping.
            stoppingShown = !window.StopButton()->isEnabled() &&
                            window.StatusLine()->text() == "Stopping after the servers under way...";
        });
        ticker.start(1);
        OpenAndSettle(window);
        QVERIFY(runningButtons);
        QVERIFY(stoppingShown);

        // Idle again: Stop is off, the rest as after any run.
        QVERIFY(!window.StopButton()->isEnabled());
        QVERIFY(window.StartButton()->isEnabled() && window.ExitButton()->isEnabled() &&
                window.PrintButton()->isEnabled());
        QCOMPARE(window.StatusLine()->text(), QString("Ready"));
        const QTreeWidgetItem& root = *window.SessionTree()->topLevelItem(0);
        // Headings sort by text, so the three "Not reached" servers stand between North and South,
        // and South is child 4.
        QCOMPARE(Texts(root), QStringList({"North (F:\\S1)", "Not reached (F:\\S3)", "Not reached (F:\\S4)",
                                           "Not reached (F:\\S5)", "South (F:\\S2)"}));
        // The server under way was finished, its answer taken.
        QCOMPARE(Texts(*root.child(4)), QStringList({"Quill - 2 licenses", "Ledger - 2 licenses"}));
        for (int i = 1; i <= 3; ++i) {
            // Children 1 to 3 are S3 to S5, hence i + 2.
            const QString server = QString("F:\\S%1").arg(i + 2);
            QCOMPARE(Texts(*root.child(i)),
                     QStringList{"The distribution was stopped before it reached " + server +
                                 ": nothing was written to it."});
            QVERIFY(root.child(i)->isExpanded());
        }
        // Yes was taken: S2's own QUILX was replaced and Ledger was added.
        QVERIFY(site.site.Read("S2/SYSTEM/PLDAPPS.INI").find("Ledger;") != std::string::npos);
        QVERIFY(site.site.Read("S2/SYSTEM/PLDAPPS.INI").find("QUILX") == std::string::npos);
        QCOMPARE(site.site.Read("S3/SYSTEM/PLDAPPS.INI"), untouched);
        // No lock file is left on a server the run never reached.
        QVERIFY(!site.site.Exists("S3/SYSTEM/PLDADD.LCK"));
        // The session log tells the same.
        const std::string log = site.site.Read("HOME/SYSTEM/SESSIONS.DAT");
        QVERIFY(log.find("Definitions distributed to F:\\S2...\r\n") != std::string::npos);
        QVERIFY(log.find("Definitions distributed to F:\\S3...") == std::string::npos);
        // The log marks this line with the kind E.
        QVERIFY(log.find("E;The distribution was stopped before it reached F:\\S5: nothing was written to it.\r\n") !=
                std::string::npos);
        test::SaveScreenshot(window, "MainWindowStopped");

        // The next run is a whole one again.
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::No)->click();
        });
        answerer.start(1);
        QSignalSpy idle(&window, &CMainDlg::Idle);
        window.OnStart();
        QTRY_VERIFY_WITH_TIMEOUT(idle.count() == 1, 60000);
        answerer.stop();
        // The whole run reaches S5, which the stopped run never touched.
        QVERIFY(site.site.Read("S5/SYSTEM/PLDAPPS.INI").find("Ledger;") != std::string::npos);
    }

    void TheDebugWindowOpensOnceForEitherSwitch()
    {
        // Both command lines open the debug window when the window first runs.
        for (const char* commandLine : {"/D", "x/dy"}) {
            test::TestApp app;
            ProcessContext context;
            context.commandLine = commandLine;
            app.Get().Startup(context); // the administration library does not matter here
            CMainDlg window(app.Get(), [](CAssistantApp&, QWidget*) { return false; });
            OpenAndSettle(window);
            CDebugDlg* debug = window.DebugWindow();
            QVERIFY(debug && debug->isVisible());
            QCOMPARE(debug->windowTitle(), QString("Debug Window"));
            // The debug window opens at the top-left corner of its screen.
            QCOMPARE(debug->pos(), debug->screen()->geometry().topLeft());
            // Opening again reuses the same window.
            window.OpenDebugWindow();
            QCOMPARE(window.DebugWindow(), debug);
            debug->resize(400, 300);
            QApplication::processEvents();
            // The list fills the window after a resize.
            QCOMPARE(debug->List()->geometry(), debug->rect());
            test::SaveScreenshot(*debug, "DebugWindow");
        }
        test::TestApp app;
        ProcessContext context;
        // This switch opens no debug window.
        context.commandLine = "/L:Setup";
        app.Get().Startup(context);
        CMainDlg window(app.Get(), [](CAssistantApp&, QWidget*) { return false; });
        OpenAndSettle(window);
        QVERIFY(window.DebugWindow() == nullptr);
    }

    void TheWindowMenuShowsTheAboutBox()
    {
        test::TestApp app;
        CMainDlg window(app.Get(), [](CAssistantApp&, QWidget*) { return false; });
        OpenAndSettle(window);
        QList<QAction*> menus = window.MenuBar()->actions();
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus[0]->text(), QString("&Help"));
        QAction* about = menus[0]->menu()->actions().value(0);
        QVERIFY(about);
        QCOMPARE(about->text(), QString("&About PLDADD..."));
        QString title;
        QStringList labels;
        // about->trigger() opens the about box modally, so this zero timer fires inside its event
        // loop. It reads the box and closes it with Return, letting trigger() return.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            for (const QLabel* label : box->findChildren<QLabel*>())
                labels << label->text();
            test::SaveScreenshot(*box, "AboutBox");
            QTest::keyClick(box, Qt::Key_Return);
        });
        about->trigger();
        QCOMPARE(title, QString("About Pellucidor Application Assistant"));
        QVERIFY(labels.contains("Pellucidor Application Assistant"));
        QVERIFY(labels.contains("Version 2.81"));
        QVERIFY(window.isVisible());
    }

    void TheSessionTreeShowsEveryKindOfLine()
    {
        Site site;
        test::SiteServer north;
        north.location = "North;01";
        site.site.AddServer("NORTH", north);
        test::SiteServer south;
        south.location = "South;02";
        south.definitions.push_back({"Ledger", "LEDGE", {}, {}});
        site.site.AddServer("SOUTH", south);
        test::SiteServer old;
        old.version = "2.6";
        old.location = "Archive;03";
        site.site.AddServer("ARCHIVE", old);
        CMainDlg window(
            *site.app,
            [&](CAssistantApp&, QWidget*) {
                Prepare(*site.app, {"Quill Writer", "Ledger Books", "Brush Paint"},
                        "Three,F:\\NORTH,F:\\SOUTH,F:\\ARCHIVE,F:\\GONE");
                return true;
            },
            PrintAction{});
        OpenAndSettle(window);
        const QTreeWidgetItem& root = *window.SessionTree()->topLevelItem(0);
        // Locations come from each server's text before ";", and the headings sort by that.
        QCOMPARE(Texts(root), QStringList({"<no location name defined> (F:\\GONE)", "Archive (F:\\ARCHIVE)",
                                           "North (F:\\NORTH)", "South (F:\\SOUTH)"}));
        // Only the last server of the run has its lines sorted; South keeps the run's order.
        QCOMPARE(Texts(*root.child(3)), QStringList({"Quill Writer - 2 licenses", "Ledger Books - 2 licenses",
                                                     "Brush Paint - 2 licenses"}));
        // South (child 3) stays closed, while Archive (child 1), version 2.6, holds an error and
        // opens.
        QVERIFY(!root.child(3)->isExpanded() && root.child(1)->isExpanded());
        // The picture shows a server's programs too.
        window.SessionTree()->expandItem(root.child(2));
        test::SaveScreenshot(window, "MainWindowWithSession");
    }
};

PLD_REGISTER_QT_TEST(MainDlgTest);

} // namespace
} // namespace pld

#include "MainDlgTest.moc"
