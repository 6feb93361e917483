/*
 * Qt Test cases for the wizard page CPgSelectServer, on which the user picks a server group and
 * edits its server list. Site builds a directory of servers that is also reachable as drive F: and
 * under a UNC name. Wizard seeds the app with a current server and the temporary group, runs an
 * optional set-up, and places the page in front of a plain second page inside a CWizSheet.
 * PickFolder and AnswerNameDialogs post zero-delay timers that answer the modal dialog the next
 * click opens, so each must be called before that click. The tests check the combo box and list
 * contents, the recorded prompts, the sheet's m_bModified flag and the CAssistantApp fields the
 * page writes back; the last test swaps in QtPrompts to capture a real message box.
 */
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "FailingAllocation.h"
#include "PlainPage.h"
#include "QtTestMain.h"
#include "Screenshot.h"
#include "ShowActive.h"
#include "TestApp.h"
#include "app/CServerGroupList.h"
#include "support/SiteBuilder.h"
#include "support/TestPlatform.h"
#include "ui/QtPrompts.h"
#include "wizard/CNameDlg.h"
#include "wizard/CPgSelectServer.h"
#include "wizard/CWizSheet.h"

namespace pld {
namespace {

using test::SiteBuilder;
using test::SiteServer;

// Servers F:\SRC, F:\T1, F:\T2, F:\T3 and F:\FULL (at the definition limit), drive F: being
// the network share \\SERVER\SHARE.
struct Site {
    // Adds four servers with default contents, FULL with 101 application definitions (the limit,
    // per the struct comment) and PLAIN, a folder holding only a readme, which the page must
    // refuse as a server.
    Site()
    {
        for (const char* name : {"SRC", "T1", "T2", "T3"})
            site.AddServer(name, SiteServer{});
        SiteServer full;
        full.applications = 101;
        site.AddServer("FULL", full);
        site.Write("PLAIN/readme.txt", "no server");
    }
    // Maps drive F to the site root with the UNC name \\SERVER\SHARE, so that the page can tell
    // that F:\T1 and \\SERVER\SHARE\T1 are the same folder.
    DriveTable Drives() const { return test::DriveMappedTo('F', site.Root(), "\\\\SERVER\\SHARE"); }
    // Real file-system path of a server folder, used to point the folder chooser at it; the page
    // then reports the pick as F:\NAME.
    QString Host(const char* name) const { return QString::fromStdString((site.Root() / name).string()); }

    SiteBuilder site;
};

// The group page in a wizard, over groups that the test sets up as a load would leave them.
// Ending the program only counts.
struct Wizard {
    // The current server and the temporary group are set before setUp runs, so that a set-up can
    // change them; all of this happens before the page is built, so the page opens on the groups
    // exactly as the test leaves them.
    Wizard(test::TestApp& app, const Site& site, std::function<void(CAssistantApp&)> setUp = {}) : sheet(app.Get())
    {
        CAssistantApp& a = app.Get();
        a.m_strCurrentServer = "F:\\SRC";
        a.m_ServerGroups.Add("<Temporary Group>");
        if (setUp)
            setUp(a);
        // The last argument stands for ending the program; each call only increments programEnds.
        page = new CPgSelectServer(a, sheet.State(), site.Drives(), [this] { ++programEnds; });
        sheet.AddPage(page);
        sheet.AddPage(new test::PlainPage(app.Prompts()));
        sheet.show();
    }

    // Texts of the page's server list rows, in display order.
    QStringList Entries() const
    {
        QStringList entries;
        for (int i = 0; i < page->ServerList()->count(); ++i)
            entries << page->ServerList()->item(i)->text();
        return entries;
    }
    // Texts of the group combo box entries, in display order.
    QStringList GroupEntries() const
    {
        QStringList entries;
        for (int i = 0; i < page->GroupCombo()->count(); ++i)
            entries << page->GroupCombo()->itemText(i);
        return entries;
    }

    CWizSheet sheet;
    CPgSelectServer* page = nullptr;
    int programEnds = 0;
};

// Each string passed to Add is a group name followed by comma-separated servers: Sales gets two
// servers, North one and South none.
void ThreeGroups(CAssistantApp& app)
{
    app.m_ServerGroups.Add("Sales,F:\\T1,F:\\T2");
    app.m_ServerGroups.Add("North,F:\\T3");
    app.m_ServerGroups.Add("South");
}

// Answers the folder chooser that the next call opens ("" cancels).
void PickFolder(const QString& folder)
{
    // With zero delay the timer fires once the event loop runs, which happens inside the chooser's
    // modal loop opened by the following click; a failed QVERIFY only leaves the lambda.
    QTimer::singleShot(0, [folder] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(chooser);
        QCOMPARE(chooser->windowTitle(), QString("Select Pellucidor Server"));
        // An empty folder cancels the chooser, as in the Add case that expects no change and no
        // message.
        if (folder.isEmpty())
            return chooser->reject();
        chooser->setDirectory(folder);
        QMetaObject::invokeMethod(chooser, "accept");
    });
}

struct NameDialogSeen {
    QString caption;
    QString prompt;
    QString text;
};

// Types each answer into the name dialogs that open one after the other and presses OK; a
// null answer presses Cancel. What each dialog showed goes to `seen`.
void AnswerNameDialogs(QStringList answers, std::vector<NameDialogSeen>& seen)
{
    // Before answering, the lambda queues the remaining answers, so that a timer is already
    // waiting when the page reopens the dialog after refusing a name; seen is captured by
    // reference and must outlive every dialog.
    QTimer::singleShot(0, [answers, &seen]() mutable {
        auto* dialog = qobject_cast<CNameDlg*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seen.push_back({dialog->windowTitle(), dialog->PromptLabel()->text(), dialog->NameEdit()->text()});
        const QString answer = answers.takeFirst();
        if (!answers.isEmpty())
            AnswerNameDialogs(answers, seen);
        // A null QString presses Cancel, whereas "" is a real, empty answer that is typed in and
        // confirmed with OK.
        if (answer.isNull())
            return dialog->CancelButton()->click();
        dialog->NameEdit()->setText(answer);
        dialog->OkButton()->click();
    });
}

class SelectServerPageTest : public QObject {
    Q_OBJECT

private slots:
    void OpeningShowsTheGroupChosenLast()
    {
        // method goes to m_nSourceMethod and last to m_strLastSelectedGroup; selected is the
        // expected combo index, with -1 meaning no group; servers is the list the page should
        // show.
        struct Case {
            const char* what;
            int method;
            std::string last;
            int selected;
            QStringList servers;
        } cases[] = {
            {"none chosen before", 1, "", 0, {}},
            {"by name", 1, "North", 2, {"F:\\T3"}},
            {"by the start of a name, any case", 1, "sal", 1, {"F:\\T1", "F:\\T2"}},
            {"a name no group has", 1, "West", -1, {}},
            {"the source server leaves the temporary group once", 3, "", 0, {"F:\\T1", "F:\\SRC"}},
        };
        for (const Case& c : cases) {
            Site site;
            test::TestApp app(site.Drives());
            // Each case uses a fresh site, app and wizard, so no case sees another's groups or
            // prompts.
            Wizard wizard(app, site, [&c](CAssistantApp& a) {
                a.m_nSourceMethod = c.method;
                a.m_strLastSelectedGroup = c.last;
                if (c.method == 3)
                    a.m_ServerGroups.Groups().front()->m_astrServers = {"f:\\src", "F:\\T1", "F:\\SRC"};
                ThreeGroups(a);
                // Added after the named groups; the expected entries show that it never reaches
                // the combo box.
                a.m_ServerGroups.Add(""); // a nameless group of a damaged file is not offered
            });
            QCOMPARE(wizard.GroupEntries(), (QStringList{"<Temporary Group>", "Sales", "North", "South"}));
            QVERIFY2(wizard.page->GroupCombo()->currentIndex() == c.selected, c.what);
            QCOMPARE(wizard.Entries(), c.servers);
            // Rename and Delete are enabled only for a real group, that is, for neither the
            // temporary group at index 0 nor no selection at -1.
            QCOMPARE(wizard.page->RenameButton()->isEnabled(), c.selected > 0);
            QCOMPARE(wizard.page->DeleteButton()->isEnabled(), c.selected > 0);
            if (c.method == 3)
                QCOMPARE(app.Get().m_ServerGroups.Groups().front()->m_astrServers,
                         (std::vector<std::string>{"F:\\T1", "F:\\SRC"}));
        }
        // Alone, the temporary group offers the current server.
        Site site;
        test::TestApp app(site.Drives());
        // The lower-case current server comes back upper-cased, and opening the page leaves the
        // modified flag at 0.
        Wizard wizard(app, site, [](CAssistantApp& a) { a.m_strCurrentServer = "f:\\src"; });
        QCOMPARE(wizard.Entries(), QStringList{"F:\\SRC"});
        QCOMPARE(wizard.sheet.State().m_bModified, 0);
    }

    // A single wizard runs all five cases in order, so each case starts from the list and the flag
    // the previous one left.
    void AddTakesEachServerOnce()
    {
        Site site;
        test::TestApp app(site.Drives());
        Wizard wizard(app, site, [](CAssistantApp& a) {
            a.m_ServerGroups.Add("Sales,\\\\SERVER\\SHARE\\T1");
            a.m_strLastSelectedGroup = "Sales";
        });
        struct Case {
            const char* folder;
            QStringList entries;
            std::vector<std::string> messages;
        } cases[] = {
            {"T1", {"\\\\SERVER\\SHARE\\T1"},
             {"F:\\T1\n is already included in this server group as\n\\\\SERVER\\SHARE\\T1."}},
            {"PLAIN", {"\\\\SERVER\\SHARE\\T1"}, {"\"F:\\PLAIN\"\n\nNot a valid Pellucidor Installation."}},
            {"", {"\\\\SERVER\\SHARE\\T1"}, {}},
            {"T2", {"\\\\SERVER\\SHARE\\T1", "F:\\T2"}, {}},
            {"T2", {"\\\\SERVER\\SHARE\\T1", "F:\\T2"}, {"F:\\T2\n is already included in this server group."}},
        };
        for (const Case& c : cases) {
            // Only the messages raised by this case are compared, by slicing the recorded texts
            // from this count onward.
            const size_t shownBefore = app.Prompts().Texts().size();
            const bool before = wizard.sheet.State().m_bModified;
            // An empty folder name turns into a null path, which makes PickFolder cancel the
            // chooser.
            PickFolder(c.folder[0] ? site.Host(c.folder) : QString());
            QTest::mouseClick(wizard.page->AddButton(), Qt::LeftButton);
            QCOMPARE(wizard.Entries(), c.entries);
            const std::vector<std::string> texts = app.Prompts().Texts();
            QCOMPARE(std::vector<std::string>(texts.begin() + static_cast<long>(shownBefore), texts.end()), c.messages);
            // Only an added server marks the wizard modified.
            QCOMPARE(bool(wizard.sheet.State().m_bModified), before || (c.messages.empty() && c.folder[0]));
        }
        // The group object in the app, not only the list widget, ends up holding both servers in
        // their shown spellings.
        QCOMPARE(app.Get().m_ServerGroups.Find("Sales")->m_astrServers,
                 (std::vector<std::string>{"\\\\SERVER\\SHARE\\T1", "F:\\T2"}));
    }

    void RunningOutOfMemoryWhileAddingAServerEndsTheProgram()
    {
        Site site;
        // A path of an odd length, which no object has, so that the first allocation of that
        // size is for the picked path.
        const std::string name = "SERVER_WITH_A_NAME_OF_AN_ODD_LENGTH";
        // Adds a folder whose picked path, F: plus the 35-character name, determines the size of
        // the allocation to fail.
        site.site.AddServer(name, SiteServer{});
        test::TestApp app(site.Drives());
        Wizard wizard(app, site, [](CAssistantApp& a) {
            a.m_ServerGroups.Add("Sales,F:\\T1");
            a.m_strLastSelectedGroup = "Sales";
        });
        PickFolder(site.Host(name.c_str()));
        // Arms a failure for an allocation of the path's characters plus one byte, 3 + 35 + 1 = 39
        // here.
        test::FailAllocationOfSize(std::string("F:\\" + name).size() + 1);
        QTest::mouseClick(wizard.page->AddButton(), Qt::LeftButton);
        // Disarmed at once, so that the checks below and the retry allocate normally.
        test::DisarmAllocationFailure();
        // Exactly one Stop message, one call of the end callback and an unchanged list are
        // expected after the failed add.
        const std::vector<test::ShownMessage> shutDown{
            {"Insufficient resources - shutting down the program!", PromptIcon::Stop}};
        QCOMPARE(app.Prompts().Messages(), shutDown);
        QCOMPARE(wizard.programEnds, 1);
        QCOMPARE(wizard.Entries(), QStringList{"F:\\T1"});

        // Enough memory: the same server is added and nothing ends.
        PickFolder(site.Host(name.c_str()));
        // With memory available, the same pick is appended, the end count stays at 1 and no second
        // message appears.
        QTest::mouseClick(wizard.page->AddButton(), Qt::LeftButton);
        QCOMPARE(wizard.Entries(), (QStringList{"F:\\T1", QString::fromStdString("F:\\" + name)}));
        QCOMPARE(wizard.programEnds, 1);
        QCOMPARE(app.Prompts().Messages().size(), size_t(1));
    }

    void RemoveTakesExactlyTheSelectedServers()
    {
        Site site;
        test::TestApp app(site.Drives());
        Wizard wizard(app, site, [](CAssistantApp& a) {
            a.m_ServerGroups.Add("Big,F:\\A,F:\\B,F:\\C,F:\\D,F:\\E");
            a.m_strLastSelectedGroup = "Big";
        });
        QListWidget* list = wizard.page->ServerList();
        // Rows 0, 2 and 4 are F:\A, F:\C and F:\E, which leaves F:\B and F:\D.
        for (const int row : {0, 2, 4})
            list->item(row)->setSelected(true);
        QTest::mouseClick(wizard.page->RemoveButton(), Qt::LeftButton);
        QCOMPARE(wizard.Entries(), (QStringList{"F:\\B", "F:\\D"}));
        QCOMPARE(app.Get().m_ServerGroups.Find("Big")->m_astrServers, (std::vector<std::string>{"F:\\B", "F:\\D"}));
        QCOMPARE(wizard.sheet.State().m_bModified, 1);
    }

    void ClearListAsksFirst()
    {
        // Cancel is tried first and Ok second, each on a fresh site and app; Sales starts with two
        // servers.
        for (const PromptAnswer answer : {PromptAnswer::Cancel, PromptAnswer::Ok}) {
            Site site;
            test::TestApp app(site.Drives());
            Wizard wizard(app, site, [](CAssistantApp& a) {
                ThreeGroups(a);
                a.m_strLastSelectedGroup = "Sales";
            });
            // The queued answer replies to the confirmation in place of a user.
            app.Prompts().QueueAnswers({answer});
            QTest::mouseClick(wizard.page->ClearButton(), Qt::LeftButton);
            QCOMPARE(app.Prompts().Messages().size(), size_t(1));
            QCOMPARE(app.Prompts().Messages()[0].text, std::string("Clear ALL items from the list?"));
            QCOMPARE(app.Prompts().Messages()[0].buttons, PromptButtons::OkCancel);
            const bool cleared = answer == PromptAnswer::Ok;
            QCOMPARE(wizard.Entries().size(), cleared ? 0 : 2);
            QCOMPARE(app.Get().m_ServerGroups.Find("Sales")->m_astrServers.size(), size_t(cleared ? 0 : 2));
            QCOMPARE(wizard.sheet.State().m_bModified, cleared ? 1 : 0);
            // An empty list has nothing to ask about.
            QTest::mouseClick(wizard.page->ClearButton(), Qt::LeftButton);
            QCOMPARE(app.Prompts().Messages().size(), size_t(cleared ? 1 : 2));
        }
    }

    // The answers go one per dialog: "SALES" is refused because it matches Sales regardless of
    // case, "a,b" is refused for its comma, the separator of the group strings, "" reopens the
    // dialog without a message, and "West" is accepted.
    void NewAsksUntilTheNameIsOneAGroupCanHave()
    {
        Site site;
        test::TestApp app(site.Drives());
        Wizard wizard(app, site, ThreeGroups);
        std::vector<NameDialogSeen> seen;
        AnswerNameDialogs({"SALES", "a,b", "", "West"}, seen);
        QTest::mouseClick(wizard.page->NewButton(), Qt::LeftButton);
        QCOMPARE(app.Prompts().Texts(), (std::vector<std::string>{"The name \"SALES\" is already in use.",
                                                                  "\",\" cannot be used in the server group name."}));
        // Four dialogs were seen although only two messages were recorded, because the empty name
        // reopens the dialog silently.
        QCOMPARE(seen.size(), size_t(4));
        QCOMPARE(seen[0].caption, QString("Create New Server Group"));
        QCOMPARE(seen[0].prompt, QString("Enter name for this server group"));
        QCOMPARE(seen[0].text, QString());
        QCOMPARE(seen[1].text, QString("SALES")); // a refused name comes back for correction
        // The new group is appended last, selected, shown and stored as the last selected group,
        // with no servers yet.
        QCOMPARE(wizard.GroupEntries().last(), QString("West"));
        QCOMPARE(wizard.page->GroupCombo()->currentText(), QString("West"));
        QCOMPARE(wizard.page->ShownGroup()->m_strName, std::string("West"));
        QCOMPARE(app.Get().m_strLastSelectedGroup, std::string("West"));
        QVERIFY(wizard.Entries().isEmpty());
        QCOMPARE(wizard.sheet.State().m_bModified, 1);

        // Cancel creates nothing.
        wizard.sheet.State().m_bModified = 0;
        AnswerNameDialogs({QString()}, seen);
        QTest::mouseClick(wizard.page->NewButton(), Qt::LeftButton);
        // Five entries: the four from before plus West.
        QCOMPARE(wizard.GroupEntries().size(), 5);
        QCOMPARE(wizard.sheet.State().m_bModified, 0);
    }

    // A line break would leave the group's section unwritten, another control character would
    // reach every terminal that shows the name.
    void NamesWithControlCharactersAreAskedForAgain()
    {
        Site site;
        test::TestApp app(site.Drives());
        Wizard wizard(app, site, ThreeGroups);
        const std::string refused = "A server group name cannot contain control characters, such as a line break or "
                                    "a tab.";
        std::vector<NameDialogSeen> seen;
        // Both names contain a control character, so the dialog is shown three times before West
        // is accepted.
        AnswerNameDialogs({"A\nB", "Tab\there", "West"}, seen);
        QTest::mouseClick(wizard.page->NewButton(), Qt::LeftButton);
        QCOMPARE(app.Prompts().Texts(), (std::vector<std::string>{refused, refused}));
        QCOMPARE(seen.size(), size_t(3));
        QCOMPARE(seen[1].text, QString("A\nB")); // back for correction
        QCOMPARE(wizard.GroupEntries().last(), QString("West"));

        // Rename acts on West, the group New just selected; the first answer contains a control
        // character and is refused, and Esc replaces West in place.
        AnswerNameDialogs({"X\x1B[2J", "Esc"}, seen);
        QTest::mouseClick(wizard.page->RenameButton(), Qt::LeftButton);
        QCOMPARE(app.Prompts().Texts(), (std::vector<std::string>{refused, refused, refused}));
        QCOMPARE(wizard.GroupEntries(), (QStringList{"<Temporary Group>", "Sales", "North", "South", "Esc"}));
    }

    void RenameKeepsTheEntrySelected()
    {
        Site site;
        test::TestApp app(site.Drives());
        Wizard wizard(app, site, [](CAssistantApp& a) {
            ThreeGroups(a);
            a.m_strLastSelectedGroup = "North";
        });
        std::vector<NameDialogSeen> seen;
        // Confirming the current name unchanged leaves the flag at 0.
        AnswerNameDialogs({"North"}, seen); // unchanged: nothing happens
        QTest::mouseClick(wizard.page->RenameButton(), Qt::LeftButton);
        QCOMPARE(wizard.sheet.State().m_bModified, 0);
        // seen keeps the first call's record; "south" is refused against South regardless of case,
        // and Northern is accepted.
        AnswerNameDialogs({"south", "Northern"}, seen);
        QTest::mouseClick(wizard.page->RenameButton(), Qt::LeftButton);
        QCOMPARE(seen[0].caption, QString("Edit Server Group Name"));
        QCOMPARE(seen[0].prompt, QString("Enter new name for this server group"));
        QCOMPARE(seen[0].text, QString("North"));
        QCOMPARE(app.Prompts().Texts(), std::vector<std::string>{"The name \"south\" is already in use."});
        QCOMPARE(wizard.GroupEntries(), (QStringList{"<Temporary Group>", "Sales", "Northern", "South"}));
        // The renamed group stays at index 2 and keeps its server F:\T3.
        QCOMPARE(wizard.page->GroupCombo()->currentIndex(), 2);
        QCOMPARE(wizard.Entries(), QStringList{"F:\\T3"});
        QVERIFY(app.Get().m_ServerGroups.Find("Northern"));
        QCOMPARE(app.Get().m_strLastSelectedGroup, std::string("Northern"));
        QCOMPARE(wizard.sheet.State().m_bModified, 1);
    }

    void DeleteAsksAndSelectsTheNeighbour()
    {
        struct Case {
            std::string group;
            PromptAnswer answer;
            QString selectedAfter;
        } cases[] = {
            {"South", PromptAnswer::Ok, "North"}, // the last entry: the one before it
            {"Sales", PromptAnswer::Ok, "North"}, // the entry that takes its place
            {"Sales", PromptAnswer::Cancel, "Sales"},
        };
        for (const Case& c : cases) {
            Site site;
            test::TestApp app(site.Drives());
            Wizard wizard(app, site, [&c](CAssistantApp& a) {
                ThreeGroups(a);
                a.m_strLastSelectedGroup = c.group;
            });
            app.Prompts().QueueAnswers({c.answer});
            QTest::mouseClick(wizard.page->DeleteButton(), Qt::LeftButton);
            QCOMPARE(app.Prompts().Messages().size(), size_t(1));
            // The question quotes the group's name on a second line.
            QCOMPARE(app.Prompts().Messages()[0].text, "Delete this Server Group?\n\"" + c.group + "\"");
            QCOMPARE(app.Prompts().Messages()[0].icon, PromptIcon::Question);
            QCOMPARE(app.Prompts().Messages()[0].buttons, PromptButtons::OkCancel);
            const bool deleted = c.answer == PromptAnswer::Ok;
            QCOMPARE(app.Get().m_ServerGroups.Find(c.group) == nullptr, deleted);
            // The combo box starts with four entries: the temporary group, Sales, North and South.
            QCOMPARE(wizard.GroupEntries().size(), deleted ? 3 : 4);
            QCOMPARE(wizard.page->GroupCombo()->currentText(), c.selectedAfter);
            QCOMPARE(QString::fromStdString(wizard.page->ShownGroup()->m_strName), c.selectedAfter);
            QCOMPARE(wizard.sheet.State().m_bModified, deleted ? 1 : 0);
        }
    }

    void NextWarnsAboutServersThatReceiveNothing()
    {
        const std::string sourceWarning = "The Source Server, \"F:\\SRC\", is included in this server group. "
                                          "Application definitions and license files will not be distributed to "
                                          "this server.";
        // method goes to m_nSourceMethod; page is the sheet index expected after Next, where 0
        // means the page refused to move on; sourceInGroup is the expected m_bSourceServerInGroup,
        // which every case presets to 1.
        struct Case {
            const char* what;
            int method;
            const char* group;
            std::vector<std::string> messages;
            PromptIcon icon;
            int page;
            int sourceInGroup;
        } cases[] = {
            {"no server", 1, "Empty",
             {"The \"Included servers\" listbox must contain at least 1 server path."}, PromptIcon::Information, 0, 0},
            {"only the source", 3, "Only,F:\\SRC",
             {sourceWarning + " In order to continue, you will need to add another server to this group."},
             PromptIcon::Exclamation, 0, 1},
            {"the source spelled otherwise", 3, "Only,\\\\SERVER\\SHARE\\SRC",
             {"The Source Server, \"\\\\SERVER\\SHARE\\SRC\", is included in this server group. Application "
              "definitions and license files will not be distributed to this server. In order to continue, you "
              "will need to add another server to this group."},
             PromptIcon::Exclamation, 0, 1},
            {"the source and another", 3, "Two,F:\\SRC,F:\\T1", {sourceWarning}, PromptIcon::Exclamation, 1, 1},
            {"the source from another method", 1, "Only,F:\\SRC", {}, PromptIcon::None, 1, 0},
            {"a full server", 1, "Full,F:\\FULL,F:\\T1",
             {"The application definition limit for F:\\FULL has been reached. Definitions will not be distributed "
              "to this server. "},
             PromptIcon::Exclamation, 1, 0},
        };
        for (const Case& c : cases) {
            Site site;
            test::TestApp app(site.Drives());
            Wizard wizard(app, site, [&c](CAssistantApp& a) {
                a.m_nSourceMethod = c.method;
                a.m_bSourceServerInGroup = 1;
                CServerGroup* group = a.m_ServerGroups.Add(c.group);
                // The name is read back from the group Add returned, so that the last selected
                // group matches however Add parsed the string.
                a.m_strLastSelectedGroup = group->m_strName;
            });
            // Return on the sheet stands for pressing Next.
            QTest::keyClick(&wizard.sheet, Qt::Key_Return);
            QVERIFY2(wizard.sheet.ActiveIndex() == c.page, c.what);
            QCOMPARE(app.Prompts().Texts(), c.messages);
            for (const auto& message : app.Prompts().Messages())
                QCOMPARE(message.icon, c.icon);
            // On moving on, the page writes the shown group into m_pSelectedGroup and
            // m_strLastSelectedGroup and sets m_strShortCurrentServer.
            if (c.page == 1) {
                QCOMPARE(app.Get().m_ServerGroups.m_pSelectedGroup, wizard.page->ShownGroup());
                QCOMPARE(app.Get().m_strLastSelectedGroup, wizard.page->ShownGroup()->m_strName);
                QCOMPARE(app.Get().m_strShortCurrentServer, std::string("F:\\SRC"));
            }
            // In the one case that stays on the page without the source in the group, the flag is
            // not checked.
            if (c.page == 1 || c.sourceInGroup)
                QCOMPARE(app.Get().m_bSourceServerInGroup, c.sourceInGroup);
        }
    }

    void NextWarnsOfAGroupReadOnlyInPart()
    {
        Site site;
        // More servers than one section read can hold.
        std::string section = "[Server Groups]\r\nGroups=1\r\n[ServerGroup1]\r\nName=Huge\r\nCount=2000\r\n";
        for (int i = 1; i <= 2000; ++i)
            section += "Server" + std::to_string(i) + "=F:\\T1\\A-RATHER-LONG-FOLDER-NAME\r\n";
        site.site.Write("SRC/SYSTEM/PLD.INI", site.site.Read("SRC/SYSTEM/PLD.INI") + section);
        test::TestApp app(site.Drives());
        Wizard wizard(app, site, [](CAssistantApp& a) {
            // Loads the groups from that file; the assignment after it selects Huge whatever Load
            // left in m_strLastSelectedGroup.
            a.m_ServerGroups.Load("F:\\SRC\\SYSTEM\\PLD.INI", a.m_strLastSelectedGroup);
            a.m_strLastSelectedGroup = "Huge";
        });
        // Only part of the servers was read: some, but fewer than 2000.
        QVERIFY(wizard.Entries().size() > 0 && wizard.Entries().size() < 2000);
        wizard.sheet.NextButton()->click();
        QCOMPARE(wizard.sheet.ActiveIndex(), 1);
        QVERIFY(!app.Prompts().Texts().empty());
        // Next still moves on, but first warns that only part of the group Huge was read.
        QVERIFY(app.Prompts().Texts()[0].starts_with("Only the first "));
        QVERIFY(app.Prompts().Texts()[0].find("\"Huge\"") != std::string::npos);
    }

    void TheKeyboardReachesEveryControl()
    {
        Site site;
        test::TestApp app(site.Drives());
        Wizard wizard(app, site, [](CAssistantApp& a) {
            ThreeGroups(a);
            a.m_strLastSelectedGroup = "Sales";
        });
        // Without a window manager a shown window does not take the keyboard by itself.
        QVERIFY(test::ShowActive(wizard.sheet));
        CPgSelectServer& page = *wizard.page;
        // Alt+S is the mnemonic of the group label, which passes focus to the combo box.
        QTest::keyClick(&wizard.sheet, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), page.GroupCombo());
        // The drop-down list changes group with the arrow keys.
        QTest::keyClick(page.GroupCombo(), Qt::Key_Down);
        QCOMPARE(page.GroupCombo()->currentText(), QString("North"));
        QCOMPARE(wizard.Entries(), QStringList{"F:\\T3"});
        // Expected tab order, starting from the combo box, which already has focus.
        QWidget* order[] = {page.GroupCombo(), page.NewButton(), page.RenameButton(), page.DeleteButton(),
                            page.ServerList(), page.AddButton(), page.RemoveButton(), page.ClearButton()};
        for (size_t i = 1; i < std::size(order); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
        // Alt+V is the mnemonic of the server list label.
        QTest::keyClick(&wizard.sheet, Qt::Key_V, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), page.ServerList());
        // Every button has its own mnemonic.
        QStringList mnemonics;
        for (QPushButton* button : {page.NewButton(), page.RenameButton(), page.DeleteButton(), page.AddButton(),
                                    page.RemoveButton(), page.ClearButton()})
            mnemonics << button->text().mid(button->text().indexOf('&') + 1, 1).toUpper();
        mnemonics << "S" << "V" << "B" << "N"; // the labels, Back and Next
        mnemonics.removeDuplicates();
        // Ten letters remain after removing duplicates, so all ten mnemonics differ.
        QCOMPARE(mnemonics.size(), 10);
        // Select the server and remove it with Alt+R.
        page.ServerList()->setCurrentRow(0);
        // Alt+R presses Remove; QTRY_VERIFY keeps checking until the list is empty.
        QTest::keyClick(&wizard.sheet, Qt::Key_R, Qt::AltModifier);
        QTRY_VERIFY(wizard.Entries().isEmpty());
        QCOMPARE(app.Get().m_ServerGroups.Find("North")->m_astrServers.size(), size_t(0));
    }

    void Screenshots()
    {
        Site site;
        test::TestApp app(site.Drives());
        {
            Wizard wizard(app, site, [](CAssistantApp& a) {
                a.m_ServerGroups.Add("Sales,F:\\T1,F:\\T2,\\\\SERVER\\SHARE\\T3");
                a.m_ServerGroups.Add("North,F:\\T3");
                a.m_strLastSelectedGroup = "Sales";
            });
            wizard.page->ServerList()->item(1)->setSelected(true);
            test::SaveScreenshot(wizard.sheet, "SelectServerPage");
        }

        // The question of Delete as the desktop program shows it.
        QtPrompts prompts;
        test::TestPlatform& p = app.Platform();
        // The same platform parts as the test app, except that QtPrompts shows real message boxes
        // instead of recording them.
        Platform desktop{p.Get().files, p.Get().paths, p.Get().serverFiles, p.Get().profile,
                         prompts,       p.Get().clock, p.Get().random};
        CAssistantApp shown(desktop);
        shown.m_strCurrentServer = "F:\\SRC";
        shown.m_ServerGroups.Add("<Temporary Group>");
        shown.m_ServerGroups.Add("Sales,F:\\T1");
        shown.m_strLastSelectedGroup = "Sales";
        CWizSheet sheet(shown);
        auto* page = new CPgSelectServer(shown, sheet.State(), site.Drives());
        sheet.AddPage(page);
        sheet.AddPage(new test::PlainPage(prompts));
        sheet.show();
        bool taken = false;
        // Runs inside the message box's modal loop, saves an image of it and then presses Cancel.
        QTimer::singleShot(0, [&taken] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            test::SaveScreenshot(*box, "MessageBox");
            taken = true;
            box->button(QMessageBox::Cancel)->click();
        });
        page->DeleteButton()->click();
        QVERIFY(taken);
        // Cancel leaves the group in place.
        QVERIFY(shown.m_ServerGroups.Find("Sales"));
    }
};

PLD_REGISTER_QT_TEST(SelectServerPageTest);

} // namespace
} // namespace pld

#include "SelectServerPageTest.moc"
