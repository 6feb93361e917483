/*
 * Tests the wizard's source-selection page against a site of simulated drives. Each test builds a
 * Site, a TestApp over its drives and a Wizard that holds the page followed by a plain page. It
 * then drives the page with clicks, typed text or keys and checks the active page index, the
 * prompts the app recorded and the application's state. A Next that the page accepts shows index
 * 1, and a refused one stays at 0. The Wizard runs an optional set-up callback before it creates
 * the page, so state such as the home directory is already in place when the page first reads it.
 */
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "PlainPage.h"
#include "QtTestMain.h"
#include "Screenshot.h"
#include "ShowActive.h"
#include "TestApp.h"
#include "TypeText.h"
#include "app/CServerGroupList.h"
#include "support/SiteBuilder.h"
#include "wizard/CPgSelectSource.h"
#include "wizard/CWizSheet.h"

namespace pld {
namespace {

using test::SiteBuilder;
using test::SiteServer;

// A home installation F:\HOME with a group "Home group", a server F:\SRC with a group
// "Source group", and the source page in a wizard over them.
struct Site {
    Site()
    {
        // The home installation adds no extra lines to its PLD.INI.
        SiteServer home;
        home.extraPldIniLines = {};
        site.AddHome("HOME", home);
        site.AddServer("SRC", SiteServer{});
        // Appends a server-group section to the home PLD.INI: one group "Home group" listing
        // F:\SRC, and "Home group" recorded as the last selected group.
        site.Write("HOME/SYSTEM/PLD.INI", site.Read("HOME/SYSTEM/PLD.INI") +
                                              "[Server Groups]\r\nGroups=1\r\n[ServerGroup1]\r\nName=Home group\r\n"
                                              "Count=1\r\nServer1=F:\\SRC\r\n[Database Manager]\r\n"
                                              "LastSelectedGroup=Home group\r\n");
        // The source server gets one group with no servers, so loading groups from F:\SRC yields
        // "Source group" rather than the home's groups.
        site.Write("SRC/SYSTEM/PLD.INI", site.Read("SRC/SYSTEM/PLD.INI") +
                                             "[Server Groups]\r\nGroups=1\r\n[ServerGroup1]\r\nName=Source group\r\n"
                                             "Count=0\r\n");
    }
    SiteBuilder site;
};

// Keeps a typed pointer to the page so tests can reach its controls while the sheet shows it.
struct Wizard {
    // `setUp` runs before the page opens, as start-up runs before the wizard.
    template <typename SetUp>
    Wizard(test::TestApp& app, const Site& site, SetUp setUp) : sheet(app.Get())
    {
        setUp(app.Get());
        // Built only after setUp, so the page sees the prepared application state and the site's
        // drives when it opens.
        page = new CPgSelectSource(app.Get(), sheet.State(), site.site.Drives());
        sheet.AddPage(page);
        // A second page gives Next somewhere to go, so an accepted page is visible as active index
        // 1.
        sheet.AddPage(new test::PlainPage(app.Prompts()));
        sheet.show();
    }
    // Without a set-up the application has no home directory or current server, which the first
    // test relies on.
    explicit Wizard(test::TestApp& app, const Site& site) : Wizard(app, site, [](CAssistantApp&) {}) {}

    // Lists the application's group names in order, so a test can tell whether the groups were
    // reloaded or kept.
    std::vector<std::string> GroupNames(const CAssistantApp& app) const
    {
        std::vector<std::string> names;
        for (const auto& group : app.m_ServerGroups.Groups())
            names.push_back(group->m_strName);
        return names;
    }

    CWizSheet sheet;
    CPgSelectSource* page = nullptr;
};

// Set-up that makes the home installation both the home directory and the current server.
void StartedFromHome(CAssistantApp& app)
{
    app.m_strHomeDirectory = "F:\\HOME";
    app.m_strCurrentServer = "F:\\HOME";
}

class SelectSourcePageTest : public QObject {
    Q_OBJECT

private slots:
    // With no home the page opens on method 1 with an empty server box and no groups, so Next must
    // refuse, warn with an exclamation icon and put the focus back in the box.
    void WithoutAHomeInstallationAServerMustBeNamed()
    {
        Site site;
        test::TestApp app(site.site.Drives());
        Wizard wizard(app, site);
        QVERIFY(wizard.page->MethodButton(1)->isChecked());
        QCOMPARE(wizard.page->ServerEdit()->text(), QString());
        QVERIFY(app.Get().m_ServerGroups.Groups().empty());
        wizard.sheet.NextButton()->click();
        QCOMPARE(wizard.sheet.ActiveIndex(), 0);
        QCOMPARE(app.Prompts().Texts(),
                 std::vector<std::string>{"A valid Pellucidor Server entry is required for this source method."});
        QCOMPARE(app.Prompts().Messages()[0].icon, PromptIcon::Exclamation);
        QCOMPARE(wizard.sheet.focusWidget(), wizard.page->ServerEdit());
    }

    // The typed lowercase path comes back upper-cased in the message; the refused text is selected
    // for retyping, and the current server stays the home one.
    void AServerThatIsNoneIsRefusedWithItsTextSelected()
    {
        Site site;
        // PLAIN exists as a folder but holds no installation.
        site.site.Write("PLAIN/readme.txt", "no server");
        test::TestApp app(site.site.Drives());
        Wizard wizard(app, site, StartedFromHome);
        QLineEdit* edit = wizard.page->ServerEdit();
        edit->setText("f:\\plain");
        wizard.sheet.NextButton()->click();
        QCOMPARE(wizard.sheet.ActiveIndex(), 0);
        QCOMPARE(app.Prompts().Texts(),
                 std::vector<std::string>{"\"F:\\PLAIN\"\n\nNot a valid Pellucidor Installation."});
        QCOMPARE(edit->selectedText(), edit->text());
        QCOMPARE(app.Get().m_strCurrentServer, std::string("F:\\HOME"));
    }

    // Started from home, the box shows F:\HOME and the groups are "<Temporary Group>" followed by
    // the home's own group, and the last selected group is the one PLD.INI records.
    void TheHomeInstallationIsOfferedWithItsGroups()
    {
        Site site;
        test::TestApp app(site.site.Drives());
        Wizard wizard(app, site, StartedFromHome);
        QCOMPARE(wizard.page->ServerEdit()->text(), QString("F:\\HOME"));
        QCOMPARE(wizard.GroupNames(app.Get()), (std::vector<std::string>{"<Temporary Group>", "Home group"}));
        QCOMPARE(app.Get().m_strLastSelectedGroup, std::string("Home group"));
        QVERIFY(wizard.page->MethodButton(3)->isEnabled());
    }

    // With m_bSetupLaunch set, method 3 is disabled, so a click on it leaves method 1 checked.
    void SetUpCannotChooseAnExistingServer()
    {
        Site site;
        test::TestApp app(site.site.Drives());
        Wizard wizard(app, site, [](CAssistantApp& a) { a.m_bSetupLaunch = 1; });
        QVERIFY(!wizard.page->MethodButton(3)->isEnabled());
        QTest::mouseClick(wizard.page->MethodButton(3), Qt::LeftButton);
        QVERIFY(wizard.page->MethodButton(1)->isChecked());
    }

    // Only a server other than the current one reloads the groups, which drops unsaved changes.
    void OnlyANewServerReloadsTheGroups()
    {
        struct Case {
            const char* typed;
            int method;
            std::string current;
            std::vector<std::string> groups;
        } cases[] = {
            {"f:\\home", 1, "F:\\HOME", {"<Temporary Group>", "Home group", "Unsaved"}},
            {"F:\\HOME", 3, "F:\\HOME", {"<Temporary Group>", "Home group", "Unsaved"}},
            {"f:\\src", 2, "F:\\SRC", {"<Temporary Group>", "Source group"}},
            // Browsing for programs takes the disabled box's server all the same.
            {"F:\\SRC", 4, "F:\\SRC", {"<Temporary Group>", "Source group"}},
            // An empty box names nothing whose groups could be kept.
            {"", 4, "F:\\HOME", {"<Temporary Group>", "Home group", "Unsaved"}},
        };
        // Each case starts from a fresh site and app, so the "Unsaved" group of one case cannot
        // carry into the next.
        for (const Case& c : cases) {
            Site site;
            test::TestApp app(site.site.Drives());
            Wizard wizard(app, site, StartedFromHome);
            // A group only in memory; it survives only if the groups are not reloaded.
            app.Get().m_ServerGroups.Add("Unsaved");
            QLineEdit* edit = wizard.page->ServerEdit();
            // Clearing first makes the box hold exactly the typed text. For example, "f:\home"
            // with method 1 matches the current F:\HOME, so "Unsaved" stays, while "f:\src" with
            // method 2 makes F:\SRC current and reloads its groups, dropping "Unsaved".
            edit->clear();
            test::TypeText(*edit, c.typed);
            QTest::mouseClick(wizard.page->MethodButton(c.method), Qt::LeftButton);
            // Method 4 disables both the server box and Browse; every other method leaves them
            // enabled.
            QCOMPARE(edit->isEnabled(), c.method != 4);
            QCOMPARE(wizard.page->BrowseButton()->isEnabled(), c.method != 4);
            wizard.sheet.NextButton()->click();
            QCOMPARE(wizard.sheet.ActiveIndex(), 1);
            QVERIFY(app.Prompts().Messages().empty());
            QCOMPARE(app.Get().m_nSourceMethod, c.method);
            QCOMPARE(app.Get().m_strCurrentServer, c.current);
            QCOMPARE(wizard.GroupNames(app.Get()), c.groups);
        }
    }

    // The choose page loads again when the source may have changed.
    void ChangesOfTheSourceAskForAReload()
    {
        struct Case {
            const char* what;
            int methodBefore; // the application's method when the page opens
            int click;        // 0: none
            const char* typed;
            int reload;
        } cases[] = {
            {"nothing changed", 1, 1, "", 0},
            {"another method", 1, 2, "", 1},
            {"back to the same method", 2, 2, "", 0},
            {"a typed server", 1, 0, "X", 1},
            {"typed before the first Next", 0, 0, "X", 0},
        };
        for (const Case& c : cases) {
            Site site;
            test::TestApp app(site.site.Drives());
            // Set before the wizard is built, so the page sees this method when it opens.
            app.Get().m_nSourceMethod = c.methodBefore;
            Wizard wizard(app, site, StartedFromHome);
            // Cleared after the page opens, so only what the case then does can set the flag.
            wizard.sheet.State().m_bReload = 0;
            if (c.click)
                QTest::mouseClick(wizard.page->MethodButton(c.click), Qt::LeftButton);
            test::TypeText(*wizard.page->ServerEdit(), c.typed);
            // For example, "back to the same method" opens on 2 and clicks 2, so the flag stays 0,
            // and typing while the method is still 0 sets nothing.
            QVERIFY2(wizard.sheet.State().m_bReload == c.reload, c.what);
        }
    }

    void BrowseTakesAPickedFolderThatIsAServer()
    {
        Site site;
        // A folder that the chooser can pick but that holds no installation.
        site.site.Write("PLAIN/readme.txt", "no server");
        struct Case {
            const char* folder; // below the site; "" cancels
            QString shown;
            std::vector<std::string> messages;
        } cases[] = {
            {"SRC", "F:\\SRC", {}},
            {"PLAIN", "F:\\HOME", {"\"F:\\PLAIN\"\n\nNot a valid Pellucidor Installation."}},
            {"", "F:\\HOME", {}},
        };
        for (const Case& c : cases) {
            // The site is shared by all cases; only the app and the wizard are fresh for each one.
            test::TestApp app(site.site.Drives());
            Wizard wizard(app, site, StartedFromHome);
            QString title;
            // An empty folder name stands for cancelling; otherwise the chooser gets an absolute
            // path below the site root.
            const QString folder = c.folder[0] ? QString::fromStdString((site.site.Root() / c.folder).string()) : QString();
            // The Browse click blocks in the chooser's modal loop, so this zero-delay timer runs
            // inside that loop and answers the dialog.
            QTimer::singleShot(0, [&title, folder] {
                auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(chooser);
                title = chooser->windowTitle();
                if (folder.isEmpty())
                    return chooser->reject();
                chooser->setDirectory(folder);
                QMetaObject::invokeMethod(chooser, "accept");
            });
            QTest::mouseClick(wizard.page->BrowseButton(), Qt::LeftButton);
            // The title is captured inside the dialog and checked once the click has returned.
            QCOMPARE(title, QString("Select Pellucidor Server"));
            // A picked server replaces the box's text; a non-server is refused with a message and
            // a cancel changes nothing, so in both of these the box keeps F:\HOME.
            QCOMPARE(wizard.page->ServerEdit()->text(), c.shown);
            QCOMPARE(app.Prompts().Texts(), c.messages);
        }
    }

    void TheKeyboardReachesEveryControl()
    {
        Site site;
        test::TestApp app(site.site.Drives());
        Wizard wizard(app, site, StartedFromHome);
        // The sheet must be the active window for Alt shortcuts and focus changes to take effect.
        QVERIFY(test::ShowActive(wizard.sheet));
        CPgSelectSource& page = *wizard.page;
        struct Mnemonic {
            Qt::Key key;
            QWidget* target;
        } mnemonics[] = {
            {Qt::Key_D, page.MethodButton(2)}, {Qt::Key_E, page.MethodButton(3)}, {Qt::Key_P, page.MethodButton(1)},
            {Qt::Key_S, page.ServerEdit()},    {Qt::Key_A, page.MethodButton(4)},
        };
        // Each Alt+letter must move the focus to the control its mnemonic names.
        for (const Mnemonic& m : mnemonics) {
            QTest::keyClick(&wizard.sheet, m.key, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), m.target);
        }
        // A mnemonic clicks its button after the click has been shown.
        QTRY_VERIFY(page.MethodButton(4)->isChecked());
        QVERIFY(!page.ServerEdit()->isEnabled());
        // Space checks the radio button that has the focus.
        page.MethodButton(2)->setFocus();
        QTest::keyClick(page.MethodButton(2), Qt::Key_Space);
        QVERIFY(page.MethodButton(2)->isChecked());
        QVERIFY(page.ServerEdit()->isEnabled());
        // Tab: the checked method, the server, Browse.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page.ServerEdit());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page.BrowseButton());
        // Enter is Next.
        page.ServerEdit()->setFocus();
        QTest::keyClick(page.ServerEdit(), Qt::Key_Return);
        QCOMPARE(wizard.sheet.ActiveIndex(), 1);
        QCOMPARE(app.Get().m_nSourceMethod, 2);
    }

    void Screenshot()
    {
        Site site;
        test::TestApp app(site.site.Drives());
        Wizard wizard(app, site, StartedFromHome);
        // Saves an image of the opened page under the given name.
        test::SaveScreenshot(wizard.sheet, "SelectSourcePage");
    }
};

// Registers the test class with the shared Qt test main.
PLD_REGISTER_QT_TEST(SelectSourcePageTest);

} // namespace
} // namespace pld

#include "SelectSourcePageTest.moc"
