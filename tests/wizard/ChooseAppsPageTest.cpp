/*
 * Drives the CPgChooseApps wizard page against a test site. A Fixture builds a source server and a
 * group of target servers, points the application object at them, and opens the page in a
 * CWizSheet followed by plain pages, so a move to index 1 shows that Next was let through. Tests
 * act as the user would, with clicks, keys and modal dialogs answered from timers. They then check
 * the list, the buttons, the recorded prompts and the CAppDefList records left in the application
 * object. They cover each source method, the limit on applications per server, suites, the filter
 * and its cache file, and that the window keeps handling events while a load runs.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LayoutCheck.h"
#include "PlainPage.h"
#include "QtTestMain.h"
#include "ShowActive.h"
#include "Screenshot.h"
#include "TestApp.h"
#include "TypeText.h"
#include "app/CAssistantApp.h"
#include "model/CAppDefList.h"
#include "platform/DbaseTableWriter.h"
#include "support/SiteBuilder.h"
#include "ui/PropertyPage.h"
#include "wizard/CBrowseDlg.h"
#include "wizard/CFilterDlg.h"
#include "wizard/CNameDlg.h"
#include "wizard/CPgChooseApps.h"
#include "wizard/CWizSheet.h"

namespace pld {
namespace {

// Acts on the next modal window of type T as soon as it is open.
template <typename T, typename Act>
void WhenModal(Act act, int triesLeft = 1000)
{
    // A modal dialog runs its own event loop, so this timer fires inside it. It polls every 5 ms,
    // up to 1000 more times, and if no window of type T appears, act is never called.
    QTimer::singleShot(5, [act, triesLeft] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget()))
            act(window);
        else if (triesLeft > 0)
            WhenModal<T>(act, triesLeft - 1);
    });
}

// Answers the name dialogs that come up one after the other with these names in turn; an
// empty name cancels the dialog.
void AnswerNameDialogs(std::shared_ptr<std::vector<QString>> names)
{
    // The names are shared across the chain of callbacks, and the chain stops once they are used
    // up.
    if (names->empty())
        return;
    WhenModal<CNameDlg>([names](CNameDlg* dialog) {
        const QString text = names->front();
        names->erase(names->begin());
        QCOMPARE(dialog->windowTitle(), QString("Application Name"));
        // The answer for the next name dialog is scheduled before this one closes, so the timer is
        // already running when the page opens the dialog again after refusing a name.
        AnswerNameDialogs(names);
        if (text.isEmpty()) {
            dialog->CancelButton()->click();
            return;
        }
        // The suggested name is cleared, and the new one is typed key by key so the dialog gets it
        // as user input. Return then accepts it.
        dialog->NameEdit()->clear();
        test::TypeText(*dialog->NameEdit(), text);
        QTest::keyClick(dialog->NameEdit(), Qt::Key_Return);
    });
}

// The opening sentence of every limit message; tests append the rest of each message to it.
const std::string kBusyLimit = "There is a limit of 100 user defined applications allowed for each Pellucidor server. ";

// A site with a source server and a group of servers, the application object over it and
// the page in a wizard, followed by a plain page to show that Next moved on.
struct Fixture {
    // kind is a CAppDefList source method and source is what the SRC server holds. Each entry of
    // counts adds one target server: a non-empty entry adds its "Applications=" line, and an empty
    // entry leaves that line out.
    explicit Fixture(int kind, const test::SiteServer& source = {}, const std::vector<std::string>& counts = {"3"})
        : app(site.Drives())
    {
        site.AddServer("SRC", source);
        for (size_t i = 0; i < counts.size(); ++i) {
            test::SiteServer server;
            server.omitApplications = true;
            if (!counts[i].empty())
                server.extraPldIniLines.push_back("Applications=" + counts[i]);
            servers.push_back(site.AddServer("SRV" + std::to_string(i + 1), server));
        }
        CAssistantApp& a = app.Get();
        a.m_nSourceMethod = kind;
        // The source server under F:, matching the F:\APPS folder the browse test expects for
        // added programs.
        a.m_strCurrentServer = "F:\\SRC";
        a.m_ServerGroups.m_pSelectedGroup = a.m_ServerGroups.Add("Targets");
        // The server names AddServer returned become the selected group, and tests compare the
        // records' licence servers with this list.
        a.m_ServerGroups.m_pSelectedGroup->m_astrServers = servers;
    }
    void Open()
    {
        // The fixture owns the sheet. OpenIn is separate so a test can prepare its own sheet
        // first, as the closing test does by marking the group modified.
        sheet = std::make_unique<CWizSheet>(app.Get());
        OpenIn(*sheet);
    }
    // In a sheet the test prepared.
    void OpenIn(CWizSheet& wizard)
    {
        // The sheet is given the page, and the fixture keeps the raw pointer only to inspect it.
        page = new CPgChooseApps(app.Get(), wizard.State());
        wizard.AddPage(page);
        // The plain pages after it give Next somewhere to go, so ActiveIndex 1 shows the page let
        // the wizard move on.
        wizard.AddPage(new test::PlainPage(app.Prompts()));
        wizard.AddPage(new test::PlainPage(app.Prompts()));
        // Tests check results as soon as Open returns, and start their timers before it, so the
        // page's load runs and finishes while the sheet is being shown.
        wizard.show();
    }
    ~Fixture()
    {
        // The sheet and its pages go first, while the application object they were built with
        // still exists.
        sheet.reset();
        // The collection (and the cache it writes) goes before the site.
        app.Get().m_pAppDefs.reset();
    }
    QListWidgetItem* Item(const QString& name) const
    {
        // An exact match only. With duplicate names the first row is taken, and nullptr comes back
        // when no row matches.
        const auto found = page->AppList()->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    QStringList Names() const
    {
        QStringList names;
        for (int row = 0; row < page->AppList()->count(); ++row)
            names << page->AppList()->item(row)->text();
        return names;
    }

    // site is declared before app because app is built from site.Drives(), and members are
    // initialised in declaration order and destroyed in reverse.
    test::SiteBuilder site;
    test::TestApp app;
    std::vector<std::string> servers;
    std::unique_ptr<CWizSheet> sheet;
    CPgChooseApps* page = nullptr;
};

// The names start at "Program 101", so for up to 899 definitions their text order is also their
// numeric order, matching the row indexes the tests use.
test::SiteServer ServerWith(int count)
{
    test::SiteServer server;
    for (int i = 1; i <= count; ++i)
        server.definitions.push_back({"Program " + std::to_string(100 + i), "P" + std::to_string(i), {}, {}});
    return server;
}

// One product of the predefined applications table.
struct Product {
    std::string name;
    std::string model;
    std::string maker;
    std::string file;
};

// A source server whose predefined applications table lists these products.
test::SiteServer ServerWithPredefinedList(const std::vector<Product>& products)
{
    // Each column is a name, a dBASE type letter and a width. Rows fill only five columns, and
    // every product row has PLATFORM set to "2".
    DbaseTableWriter prodlist({{"PLATFORM", 'N', 1}, {"PROD_NAME", 'C', 40}, {"MODEL", 'C', 20}, {"MANU_NAME", 'C', 30},
                               {"FILENAME", 'C', 12}, {"EARLYTERM", 'L', 1}, {"MINSIZE", 'N', 10}, {"MAXSIZE", 'N', 10},
                               {"MINDATE", 'D', 8}, {"MAXDATE", 'D', 8}, {"WNDTITLE", 'C', 40}, {"WNDCLASS", 'C', 20},
                               {"VIPRODNAME", 'C', 40}, {"VIMANUNAME", 'C', 40}, {"VIVERSION", 'C', 20}});
    for (const Product& product : products)
        prodlist.AddRow({{"PLATFORM", "2"}, {"PROD_NAME", product.name}, {"MODEL", product.model},
                         {"MANU_NAME", product.maker}, {"FILENAME", product.file}});
    test::SiteServer server;
    // The table sits at SYSTEM/PRODLIST.DBF on the source server.
    server.files = {{"SYSTEM/PRODLIST.DBF", prodlist.Bytes()}};
    return server;
}

std::string LogLine(const std::string& file, const std::string& product)
{
    // One semicolon-separated log record in which only the file and product fields vary. The
    // filter test shows entries listed as product[file], and as just "[file]" where the product
    // field is empty.
    return "19980304;09:15:00;JSMITH;WS042;1;C:\\APPS;" + file + ";19970301;102400;(no title);(no class);" + product +
           ";Acme Corp;4.0;0409\r\n";
}

// Where the entry's check box lies in the list's viewport, as the list's style draws it.
QPoint CheckBoxOf(QListWidget& list, QListWidgetItem& item)
{
    // The option is built as the list draws an entry, so subElementRect gives the check
    // indicator's place. A click there toggles the box, where a click on the row's centre only
    // makes the entry current.
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.rect = list.visualItemRect(&item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item.text();
    return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
}

int CheckedCount(const QListWidget& list)
{
    int checked = 0;
    // Only fully checked rows count.
    for (int row = 0; row < list.count(); ++row)
        checked += list.item(row)->checkState() == Qt::Checked ? 1 : 0;
    return checked;
}

class ChooseAppsPageTest : public QObject {
    Q_OBJECT

private slots:
    // The group's counts are 1, 37 and 12, and m_nServerApps takes the largest, 37. The messages
    // then speak of 36 existing and up to 64 more, and 36 + 64 is the 100 of the limit. Select All
    // would check 70, so it is refused and nothing is checked.
    void TheFullestServerOfTheGroupLimitsTheChecks()
    {
        Fixture f(CAppDefList::kExistingServer, ServerWith(70), {"1", "37", "12"});
        f.Open();
        QCOMPARE(f.page->AppList()->count(), 70);
        QCOMPARE(f.page->m_nServerApps, 37);
        auto& prompts = f.app.Prompts();

        f.page->SelectAllButton()->click();
        QCOMPARE(prompts.Messages().size(), size_t(1));
        QCOMPARE(QString::fromStdString(prompts.Messages()[0].text),
                 QString::fromStdString(kBusyLimit + "The selected server group contains a server that already has "
                                                     "36 user defined applications. You may manually select up to "
                                                     "64 applications."));
        QCOMPARE(prompts.Messages()[0].icon, PromptIcon::Exclamation);
        QVERIFY(!f.page->UnselectAllButton()->isEnabled());
        for (int row = 0; row < 70; ++row)
            QCOMPARE(f.page->AppList()->item(row)->checkState(), Qt::Unchecked);

        // 64 checks pass; the 65th is told of and kept.
        for (int row = 0; row < 65; ++row)
            f.page->AppList()->item(row)->setCheckState(Qt::Checked);
        QCOMPARE(prompts.Messages().size(), size_t(2));
        QVERIFY(prompts.Messages()[1].text.ends_with(
            "36 user defined applications. There are 65 applications selected for distribution. Please reduce the "
            "count of selected applications by 1. "));
        QCOMPARE(f.page->AppList()->item(64)->checkState(), Qt::Checked);
        QVERIFY(f.page->UnselectAllButton()->isEnabled());

        // With 65 still checked, Next stays on the page and repeats the same message.
        f.sheet->NextButton()->click();
        QCOMPARE(f.sheet->ActiveIndex(), 0);
        QCOMPARE(prompts.Messages().size(), size_t(3));
        QCOMPARE(prompts.Messages()[2].text, prompts.Messages()[1].text);

        // With 64 checked, Next marks them with a licence entry of 0 per server of the group.
        f.page->AppList()->item(0)->setCheckState(Qt::Unchecked);
        // With 64 checked, Return presses the default Next button and the wizard moves on.
        QTest::keyClick(f.sheet.get(), Qt::Key_Return);
        QCOMPARE(f.sheet->ActiveIndex(), 1);
        const CAppDefList& list = *f.app.Get().m_pAppDefs;
        int selected = 0;
        for (int slot = 1; slot <= list.GetCount(); ++slot) {
            const CAppDef& record = *list.GetAt(slot);
            // Row 0 was unchecked and rows 1..64 checked, so with 1-based slots in list order,
            // slot 1 is unselected, slots 2..65 are selected and the rest are not.
            QCOMPARE(record.m_bSelected, slot == 1 ? 0 : (slot <= 65 ? 1 : 0));
            if (record.m_bSelected) {
                ++selected;
                QCOMPARE(record.m_astrLicenseServers, f.servers);
                // Three servers in the group give three licence counts, each 0.
                QCOMPARE(record.m_anLicenseCounts, (std::vector<unsigned int>{0, 0, 0}));
            }
        }
        QCOMPARE(selected, 64);

        // Back keeps the checks; nothing is loaded again.
        f.sheet->BackButton()->click();
        QCOMPARE(f.page->AppList()->item(1)->checkState(), Qt::Checked);
        QCOMPARE(prompts.Messages().size(), size_t(3));
    }

    // Licence counts follow their servers when the group changes. Program 101 had {5, 6, 7} for
    // SRV1, SRV2 and SRV3, so the new group {SRV3, SRV1} keeps {7, 5}. An unchecked definition
    // loses its counts and servers, and a newly checked one gets 0 per server.
    void BackAndNextKeepTheLicenceCountsOfTheDefinitionsStillChosen()
    {
        Fixture f(CAppDefList::kExistingServer, ServerWith(4), {"3", "3", "3"});
        f.Open();
        for (const char* name : {"Program 101", "Program 102", "Program 103"})
            f.Item(name)->setCheckState(Qt::Checked);
        f.sheet->NextButton()->click();
        QCOMPARE(f.sheet->ActiveIndex(), 1);
        // The configure page's licences: a count per server of the group.
        CAppDefList& list = *f.app.Get().m_pAppDefs;
        list.FindByName("Program 101")->m_anLicenseCounts = {5, 6, 7};
        list.FindByName("Program 102")->m_anLicenseCounts = {8, 9, 10};
        list.FindByName("Program 103")->m_anLicenseCounts = {11, 12, 13};

        // The second server left out of the group and the others in the other order, as the
        // server page may leave them; Back, one unchecked, another checked, and Next.
        const std::vector<std::string> regrouped{f.servers[2], f.servers[0]};
        f.app.Get().m_ServerGroups.m_pSelectedGroup->m_astrServers = regrouped;
        f.sheet->BackButton()->click();
        QCOMPARE(f.sheet->ActiveIndex(), 0);
        f.Item("Program 102")->setCheckState(Qt::Unchecked);
        f.Item("Program 104")->setCheckState(Qt::Checked);
        f.sheet->NextButton()->click();
        QCOMPARE(f.sheet->ActiveIndex(), 1);

        struct Expected {
            const char* name;
            int selected;
            std::vector<unsigned int> counts;
        };
        for (const Expected& expected : {Expected{"Program 101", 1, {7, 5}}, Expected{"Program 102", 0, {}},
                                         Expected{"Program 103", 1, {13, 11}}, Expected{"Program 104", 1, {0, 0}}}) {
            const CAppDef& record = *list.FindByName(expected.name);
            QCOMPARE(record.m_bSelected, expected.selected);
            QCOMPARE(record.m_anLicenseCounts, expected.counts);
            QCOMPARE(record.m_astrLicenseServers, expected.selected ? regrouped : std::vector<std::string>{});
        }
        QVERIFY(f.app.Prompts().Messages().empty());
    }

    void AGroupWithoutCountsTakes101AndNothingCheckedBeeps()
    {
        // With no Applications lines in the group, m_nServerApps is expected to be 0. Next with
        // nothing checked beeps once and tells the user to select.
        Fixture f(CAppDefList::kExistingServer, ServerWith(3), {"", ""});
        f.Open();
        QCOMPARE(f.page->m_nServerApps, 0);
        auto& prompts = f.app.Prompts();
        const int beeps = prompts.Count(test::PromptEvent::Beep);
        f.sheet->NextButton()->click();
        QCOMPARE(f.sheet->ActiveIndex(), 0);
        QCOMPARE(prompts.Count(test::PromptEvent::Beep), beeps + 1);
        QCOMPARE(prompts.Texts(),
                 std::vector<std::string>{"You must select applications to distribute before you can continue."});

        // Select All disables itself and enables Unselect All, and the reverse. After Unselect
        // All, focus is expected back on Select All.
        f.page->SelectAllButton()->click();
        QVERIFY(!f.page->SelectAllButton()->isEnabled());
        QVERIFY(f.page->UnselectAllButton()->isEnabled());
        f.page->UnselectAllButton()->click();
        QVERIFY(f.page->SelectAllButton()->isEnabled());
        QCOMPARE(f.sheet->focusWidget(), f.page->SelectAllButton());
        QVERIFY(!f.page->UnselectAllButton()->isEnabled());

        // Space on the current entry checks it.
        f.page->AppList()->setFocus();
        f.page->AppList()->setCurrentRow(1);
        QTest::keyClick(f.page->AppList(), Qt::Key_Space);
        QCOMPARE(f.page->AppList()->item(1)->checkState(), Qt::Checked);
        QVERIFY(f.page->UnselectAllButton()->isEnabled());
        QCOMPARE(prompts.Messages().size(), size_t(1));
    }

    // 240 products make a list long enough to need scrolling. Entries read "name model by maker".
    // keyClicks types faster than keyboardInputInterval, so the blank joins the search text
    // instead of toggling a box.
    void TypedTextOnlyMovesTheCurrentEntryAndOnlyTheBoxChecks()
    {
        std::vector<Product> products{{"Plumbline Backup", "95", "Pebblestack Labs", "PLBACK.EXE"},
                                      {"Plumbline Draw", "2", "Pebblestack Labs", "PLDRAW.EXE"}};
        for (int i = 1; i <= 238; ++i)
            products.push_back({"Product " + std::to_string(100 + i), "1", "Acme", "P" + std::to_string(i) + ".EXE"});
        Fixture f(CAppDefList::kPredefinedList, ServerWithPredefinedList(products));
        f.Open();
        QVERIFY(test::ShowActive(*f.sheet));
        QListWidget& list = *f.page->AppList();
        QCOMPARE(list.count(), 240);
        QCOMPARE(f.sheet->focusWidget(), &list);

        // A name typed with its blank, as fast as anyone types, reaches its entry and checks nothing.
        QTest::keyClick(&list, Qt::Key_Home);
        QTest::keyClicks(&list, "Plumbline Draw");
        QCOMPARE(list.currentItem()->text(), QString("Plumbline Draw 2 by Pebblestack Labs"));
        QCOMPARE(CheckedCount(list), 0);

        // Space on its own, after a pause in typing, is the current entry's box.
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        QTest::keyClick(&list, Qt::Key_Space);
        QCOMPARE(list.currentItem()->checkState(), Qt::Checked);
        QCOMPARE(CheckedCount(list), 1);
        // So is a Space right after a key that moves without typing.
        QTest::keyClick(&list, Qt::Key_Home);
        QTest::keyClicks(&list, "Plumbline B");
        QCOMPARE(list.currentItem()->text(), QString("Plumbline Backup 95 by Pebblestack Labs"));
        // Down moves from Backup to Draw, which was checked, so Space unchecks it and the count
        // falls back to 0.
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Space);
        QCOMPARE(f.Item("Plumbline Draw 2 by Pebblestack Labs")->checkState(), Qt::Unchecked);
        QCOMPARE(CheckedCount(list), 0);

        // A click on an entry's name makes it current; a click on its box checks it.
        QListWidgetItem& backup = *f.Item("Plumbline Backup 95 by Pebblestack Labs");
        const QRect row = list.visualItemRect(&backup);
        // A click on the centre of the row makes the entry current without touching its box.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(row.center().x(), row.center().y()));
        QCOMPARE(list.currentItem(), &backup);
        QCOMPARE(backup.checkState(), Qt::Unchecked);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckBoxOf(list, backup));
        QCOMPARE(backup.checkState(), Qt::Checked);
        QCOMPARE(CheckedCount(list), 1);
    }

    void AfterTheLoadTheKeyboardReachesTheList()
    {
        Fixture f(CAppDefList::kExistingServer, ServerWith(3), {"", ""});
        f.Open();
        // Once the load is done, the list is expected to hold the focus, so Space sent to the
        // focus widget checks the current entry.
        QVERIFY(test::ShowActive(*f.sheet));
        QCOMPARE(f.sheet->focusWidget(), f.page->AppList());
        f.page->AppList()->setCurrentRow(0);
        QTest::keyClick(f.sheet->focusWidget(), Qt::Key_Space);
        QCOMPARE(f.page->AppList()->item(0)->checkState(), Qt::Checked);
    }

    // The two definitions with code PLD, in either case, are expected to be left out. The rest
    // sort case-insensitively. Checking the second Twin row selects slot 2 (code T1), the first
    // twin in source order, and slot 4 stays unselected.
    void TheProductsOwnIsNeverListedAndTwinsSelectTheFirst()
    {
        test::SiteServer source;
        source.definitions = {{"Pellucidor", "PLD", {}, {}},
                              {"Twin", "T1", {}, {}},
                              {"Own agent", "pld", {}, {}},
                              {"Twin", "T2", {}, {}},
                              {"alpha", "A", {}, {}}};
        Fixture f(CAppDefList::kExistingServer, source);
        f.Open();
        QCOMPARE(f.Names(), (QStringList{"alpha", "Twin", "Twin"}));
        QVERIFY(f.page->RefreshButton()->isEnabled());
        QCOMPARE(f.page->RefreshButton()->text(), QString("&Refresh View"));
        QVERIFY(!f.page->FilterButton()->isEnabled());
        f.page->AppList()->item(2)->setCheckState(Qt::Checked);
        f.sheet->NextButton()->click();
        QCOMPARE(f.sheet->ActiveIndex(), 1);
        const CAppDefList& list = *f.app.Get().m_pAppDefs;
        QCOMPARE(list.GetAt(2)->m_strCode, std::string("T1"));
        QCOMPARE(list.GetAt(2)->m_bSelected, 1);
        QCOMPARE(list.GetAt(4)->m_bSelected, 0);
    }

    // The suite's definition lists its members' codes. Checking it checks and disables those
    // members, and unchecking it unchecks and re-enables them, while the unrelated program keeps
    // its own state.
    void ASuiteBringsItsMembersAndLocksThem()
    {
        test::SiteServer source;
        source.definitions = {{"Editor", "EDIT", {}, {}},
                              {"Calc", "CALC", {}, {}},
                              {"Office", "SUITE001", {"EDIT", "CALC"}, {}},
                              {"Other", "OTHER", {}, {}}};
        Fixture f(CAppDefList::kExistingServer, source);
        f.Open();
        QListWidgetItem* suite = f.Item("Office");
        QVERIFY(suite);
        suite->setCheckState(Qt::Checked);
        for (const char* member : {"Editor", "Calc"}) {
            QCOMPARE(f.Item(member)->checkState(), Qt::Checked);
            QVERIFY(!(f.Item(member)->flags() & Qt::ItemIsEnabled));
        }
        QCOMPARE(f.Item("Other")->checkState(), Qt::Unchecked);
        QVERIFY(f.page->m_pSuite && f.page->m_pSuite->m_strName == "Office");
        QCOMPARE(f.page->m_astrSuiteMembers[1], std::string("CALC"));
        // Checking a program afterwards leaves the members as they are.
        f.Item("Other")->setCheckState(Qt::Checked);
        QVERIFY(!(f.Item("Editor")->flags() & Qt::ItemIsEnabled));
        suite->setCheckState(Qt::Unchecked);
        for (const char* member : {"Editor", "Calc"}) {
            QCOMPARE(f.Item(member)->checkState(), Qt::Unchecked);
            QVERIFY(f.Item(member)->flags() & Qt::ItemIsEnabled);
        }
        QCOMPARE(f.Item("Other")->checkState(), Qt::Checked);
    }

    // The predefined table reads no logs, so LinesRead stays 0, yet the bar still ends full. An
    // empty string from WidgetsOutsideTheirLayouts means that after shrinking, no widget fell
    // outside its layout.
    void ThePredefinedListHasNeitherRefreshNorFilter()
    {
        Fixture f(CAppDefList::kPredefinedList,
                  ServerWithPredefinedList({{"Writer", "2", "Acme", "WRITE.EXE"}, {"Sheets", "5", "Acme", "SHEETS.EXE"}}));
        f.Open();
        QCOMPARE(f.page->AppList()->count(), 2);
        QVERIFY(f.page->AppList()->isEnabled());
        QVERIFY(!f.page->RefreshButton()->isEnabled());
        QVERIFY(!f.page->FilterButton()->isEnabled());
        QVERIFY(f.page->SelectAllButton()->isEnabled());
        QVERIFY(!f.page->UnselectAllButton()->isEnabled());
        QCOMPARE(f.page->AppList()->currentRow(), 0);
        QCOMPARE(f.page->LinesRead(), 0);
        // Row by row to the last.
        QVERIFY(f.page->ProgressBar()->maximum() > 0);
        QCOMPARE(f.page->ProgressBar()->value(), f.page->ProgressBar()->maximum());
        f.page->AppList()->item(0)->setCheckState(Qt::Checked);
        f.page->AppList()->item(1)->setCheckState(Qt::Checked);
        test::SaveScreenshot(*f.sheet, "ChooseAppsPage");
        test::ShrinkToMinimum(*f.sheet);
        QCOMPARE(test::WidgetsOutsideTheirLayouts(*f.sheet), QString());
    }

    // The queued Yes answers the first question about Auto Discover. Three log lines make three
    // entries, and the one with no product shows only its file in brackets.
    void TheFilterHidesAndShowsAndTheCacheKeepsIt()
    {
        test::SiteServer source;
        source.files = {{"LOGS/A.DEF", LogLine("EDITOR.EXE", "Acme Editor") + LogLine("CALC.EXE", "Acme Calc")},
                        {"LOGS/B.DEF", LogLine("SETUP.EXE", "")}};
        Fixture f(CAppDefList::kAutoDiscovered, source);
        f.app.Prompts().QueueAnswers({PromptAnswer::Yes});
        f.Open();
        QCOMPARE(f.app.Prompts().Texts().at(0).substr(0, 40), std::string("The Auto Discover source method has not "));
        QCOMPARE(f.Names(), (QStringList{"[SETUP.EXE]", "Acme Calc[CALC.EXE]", "Acme Editor[EDITOR.EXE]"}));
        QVERIFY(f.page->FilterButton()->isEnabled());
        QCOMPARE(f.page->LinesRead(), 3);

        // The dialog handler is scheduled before the click because the click blocks inside the
        // filter dialog's own event loop.
        WhenModal<CFilterDlg>([](CFilterDlg* dialog) {
            QListWidget* view = dialog->ViewList();
            QCOMPARE(view->count(), 3);
            view->findItems("Acme Calc[CALC.EXE]", Qt::MatchExactly).first()->setSelected(true);
            dialog->AddButton()->click();
            QCOMPARE(dialog->HideList()->count(), 1);
            dialog->OkButton()->click();
        });
        f.page->FilterButton()->click();
        QCOMPARE(f.Names(), (QStringList{"[SETUP.EXE]", "Acme Editor[EDITOR.EXE]"}));
        // Hiding an entry clears m_bVisible on its record instead of removing the record.
        QCOMPARE(f.app.Get().m_pAppDefs->FindByName("Acme Calc[CALC.EXE]")->m_bVisible, 0);

        // Cancel changes nothing.
        WhenModal<CFilterDlg>([](CFilterDlg* dialog) {
            dialog->ViewList()->selectAll();
            dialog->AddButton()->click();
            dialog->reject();
        });
        f.page->FilterButton()->click();
        QCOMPARE(f.page->AppList()->count(), 2);

        // Destroying the sheet and then the collection is what writes the cache. Each cache line
        // starts with the visibility flag: 1 for the shown programs and 0 for the hidden one.
        f.sheet.reset();
        f.app.Get().m_pAppDefs.reset();
        const std::string cache = f.site.Read("SRC/SYSTEM/AUTODISC.DAT");
        QVERIFY(cache.starts_with("B\r\n1;C:\\APPS;EDITOR.EXE;"));
        QVERIFY(cache.find("\r\n0;C:\\APPS;CALC.EXE;") != std::string::npos);
        QVERIFY(cache.find("\r\n1;C:\\APPS;SETUP.EXE;") != std::string::npos);

        // Showing it again in a later run writes "1" there.
        f.Open();
        QCOMPARE(f.page->AppList()->count(), 2);
        WhenModal<CFilterDlg>([](CFilterDlg* dialog) {
            dialog->HideList()->item(0)->setSelected(true);
            dialog->RemoveButton()->click();
            QVERIFY(!dialog->RemoveButton()->isEnabled());
            dialog->OkButton()->click();
        });
        f.page->FilterButton()->click();
        QCOMPARE(f.page->AppList()->count(), 3);
        f.sheet.reset();
        f.app.Get().m_pAppDefs.reset();
        QVERIFY(f.site.Read("SRC/SYSTEM/AUTODISC.DAT").find("\r\n1;C:\\APPS;CALC.EXE;") != std::string::npos);
    }

    // Answering No leaves an empty, disabled list. Refresh asks the same Yes/No question again,
    // and Yes loads the list and re-enables the list and buttons.
    void NoToTheFirstQuestionLeavesAnEmptyListAndRefreshAsksAgain()
    {
        test::SiteServer source;
        source.files = {{"LOGS/A.DEF", LogLine("EDITOR.EXE", "Acme Editor")}};
        Fixture f(CAppDefList::kAutoDiscovered, source);
        f.app.Prompts().QueueAnswers({PromptAnswer::No, PromptAnswer::Yes});
        f.Open();
        QCOMPARE(f.page->AppList()->count(), 0);
        QVERIFY(!f.page->AppList()->isEnabled());
        QVERIFY(!f.page->SelectAllButton()->isEnabled());
        f.page->RefreshButton()->click();
        QCOMPARE(f.app.Prompts().Messages().size(), size_t(2));
        QCOMPARE(f.app.Prompts().Messages()[1].buttons, PromptButtons::YesNo);
        QCOMPARE(f.Names(), QStringList{"Acme Editor[EDITOR.EXE]"});
        QVERIFY(f.page->AppList()->isEnabled() && f.page->SelectAllButton()->isEnabled());
        QVERIFY(f.sheet->NextButton()->isEnabled() && f.sheet->BackButton()->isEnabled());
        // After the load the progress label is hidden and no wait cursor is left pushed.
        QVERIFY(!f.page->ProgressLabel()->isVisible());
        QCOMPARE(f.app.Prompts().WaitCursorDepth(), 0);
    }

    // 40 logs of 1500 lines each make 60000 entries. A 2 ms timer samples LinesRead while the
    // progress label shows. It asserts that Next and the list stay disabled meanwhile, and records
    // each new value so the test can see the count grow in order.
    void TheWindowKeepsHandlingEventsWhileLogsAreRead()
    {
        constexpr int kLogs = 40;
        constexpr int kLinesPerLog = 1500;
        test::SiteServer source;
        for (int log = 0; log < kLogs; ++log) {
            std::string text;
            for (int line = 0; line < kLinesPerLog; ++line)
                text += LogLine("P" + std::to_string(log * kLinesPerLog + line) + ".EXE", "Program");
            source.files.push_back({"LOGS/L" + std::to_string(1000 + log) + ".DEF", text});
        }
        Fixture f(CAppDefList::kAutoDiscovered, source);
        f.app.Prompts().QueueAnswers({PromptAnswer::Yes});
        int ticks = 0;
        std::vector<int> progress;
        QTimer timer;
        timer.setInterval(2);
        connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            if (f.page && f.page->ProgressLabel()->isVisible()) {
                QVERIFY(!f.sheet->NextButton()->isEnabled() && !f.page->AppList()->isEnabled());
                const int read = f.page->LinesRead();
                if (progress.empty() || progress.back() != read)
                    progress.push_back(read);
            }
        });
        timer.start();
        f.Open();
        timer.stop();
        QCOMPARE(f.page->AppList()->count(), kLogs * kLinesPerLog);
        QCOMPARE(f.page->LinesRead(), kLogs * kLinesPerLog);
        // The user-interface thread ran its timer while the logs were read, and saw the count grow.
        QVERIFY2(progress.size() >= 2, qPrintable(QString("progress seen %1 times").arg(progress.size())));
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QVERIFY(progress.front() < kLogs * kLinesPerLog);
        QVERIFY(ticks > 2);
        QVERIFY(f.page->ProgressLabel()->text().contains(QString::number(kLogs * kLinesPerLog)));
        QVERIFY(f.sheet->NextButton()->isEnabled());
    }

    // 4 logs of 50 lines each give 200 entries. The progress callback holds the load at half of
    // the log stage until the window's timer has seen the bar part-full, so a part-full bar is
    // surely shown once.
    void TheBarShowsHowFarTheLoadHasComeAndEndsFull()
    {
        test::SiteServer source;
        std::uint64_t logBytes = 0;
        for (int log = 0; log < 4; ++log) {
            std::string text;
            for (int line = 0; line < 50; ++line)
                text += LogLine("P" + std::to_string(log * 50 + line) + ".EXE", "Program");
            logBytes += text.size();
            source.files.push_back({"LOGS/L" + std::to_string(log) + ".DEF", text});
        }
        Fixture f(CAppDefList::kAutoDiscovered, source);
        f.app.Prompts().QueueAnswers({PromptAnswer::Yes});
        // Half-way through the logs the load waits until the window has shown a bar part-full
        // (or a minute has passed, and the test fails).
        QSemaphore partFullShown;
        std::atomic<bool> waiting = false;
        // Each stage of the load (logs, then definitions) fills the bar from the start again.
        std::atomic<int> newStages = 0;
        std::uint64_t stageTotal = 0;
        f.app.Prompts().OnProgress([&](std::uint64_t done, std::uint64_t total) {
            // A new stage is counted when the total changes or progress restarts at 0. total ==
            // logBytes picks out the log stage.
            if (std::exchange(stageTotal, total) != total || done == 0)
                ++newStages;
            if (total == logBytes && done * 2 >= total && !waiting.exchange(true))
                partFullShown.tryAcquire(1, 60000);
        });
        // What the bar shows while the load runs: value and maximum.
        std::vector<std::pair<int, int>> shown;
        bool released = false;
        QTimer watch;
        watch.setInterval(1);
        connect(&watch, &QTimer::timeout, [&] {
            const QProgressBar& bar = *f.page->ProgressBar();
            if (!bar.isVisible())
                return;
            shown.emplace_back(bar.value(), bar.maximum());
            // The callback is released only once, the first time the bar shows a value strictly
            // between 0 and its maximum.
            if (waiting && !released && bar.value() > 0 && bar.value() < bar.maximum()) {
                released = true;
                test::SaveScreenshot(*f.sheet, "ChooseAppsPageLoading");
                partFullShown.release();
            }
        });
        watch.start();
        f.Open();
        watch.stop();
        QCOMPARE(f.page->AppList()->count(), 200);
        QVERIFY(released);
        // It only fills up, except where a new stage starts: the bar may then go back, once
        // per stage, also where the window missed the full bar of the stage before.
        int backwards = 0;
        // Every drop in the shown value counts as a step back, and each stage may account for at
        // most one.
        for (size_t i = 1; i < shown.size(); ++i) {
            if (shown[i].first < shown[i - 1].first)
                ++backwards;
        }
        QVERIFY2(backwards < newStages, qPrintable(QString("%1 steps back, %2 stages").arg(backwards).arg(newStages.load())));
        // The last thing it showed was a full bar.
        const QProgressBar& bar = *f.page->ProgressBar();
        QVERIFY(bar.maximum() > 0);
        QCOMPARE(bar.value(), bar.maximum());
    }

    // The first queued answer, Yes, starts the Auto Discover load. The second, Cancel, answers the
    // save question when the close goes on, which keeps the wizard open.
    void ClosingTheWindowDuringALoadWaitsUntilTheLoadIsDone()
    {
        test::SiteServer source;
        source.files = {{"LOGS/A.DEF", LogLine("EDITOR.EXE", "Acme Editor") + LogLine("CALC.EXE", "Acme Calc")}};
        Fixture f(CAppDefList::kAutoDiscovered, source);
        // A changed group: closing the wizard asks whether to save it, and the answer keeps it
        // open.
        f.sheet = std::make_unique<CWizSheet>(f.app.Get());
        f.sheet->State().m_bModified = 1;
        f.app.Prompts().QueueAnswers({PromptAnswer::Yes, PromptAnswer::Cancel});
        // The load waits at its first log line until the window's frame was asked to close
        // the sheet.
        QSemaphore closeAsked;
        std::atomic<bool> waiting = false;
        // Only the first progress call waits. It holds the load until the watch timer has asked
        // the window to close.
        f.app.Prompts().OnProgress([&](std::uint64_t, std::uint64_t) {
            if (!waiting.exchange(true))
                closeAsked.tryAcquire(1, 60000);
        });
        bool asked = false;
        bool openAfterClose = false;
        size_t messagesAfterClose = 0;
        QTimer watch;
        watch.setInterval(1);
        connect(&watch, &QTimer::timeout, [&] {
            // Runs once, only after the load is held. It records whether the sheet is still
            // visible and how many messages exist right after the close request, then lets the
            // load go on.
            if (!waiting || asked)
                return;
            asked = true;
            // As the title bar's close button or Alt+F4 do through the window manager.
            f.sheet->windowHandle()->close();
            openAfterClose = f.sheet->isVisible();
            messagesAfterClose = f.app.Prompts().Messages().size();
            closeAsked.release();
        });
        watch.start();
        f.OpenIn(*f.sheet);
        watch.stop();
        QVERIFY(asked);
        // Nothing closed and nothing was asked while the page's load ran.
        QVERIFY(openAfterClose);
        // The one message is the earlier Auto Discover question, so the close asked nothing while
        // the load ran.
        QCOMPARE(messagesAfterClose, size_t(1));
        QCOMPARE(f.Names(), (QStringList{"Acme Calc[CALC.EXE]", "Acme Editor[EDITOR.EXE]"}));
        // Then the close goes on as from the frame of an idle wizard: the question about the
        // changed group, which Cancel answers.
        QTRY_COMPARE(f.app.Prompts().Messages().size(), size_t(2));
        QVERIFY(f.app.Prompts().Messages()[1].text.starts_with("If you Cancel now"));
        QVERIFY(f.sheet->isVisible());
        QCOMPARE(f.sheet->ActiveIndex(), 0);
    }

    // In browse mode the refresh button reads Bro&wse and the list starts empty and disabled. Each
    // accepted file becomes one checked entry, named through the name dialog.
    void BrowsingAddsACheckedProgramAndRefusesDuplicatesAndSemicolons()
    {
        Fixture f(CAppDefList::kBrowse);
        f.site.Write("APPS/EDITOR.EXE", "not really a program");
        f.site.Write("APPS/setup.exe", "neither");
        f.Open();
        QCOMPARE(f.page->RefreshButton()->text(), QString("Bro&wse"));
        QVERIFY(f.page->RefreshButton()->isEnabled());
        QVERIFY(!f.page->FilterButton()->isEnabled());
        QVERIFY(!f.page->AppList()->isEnabled());
        QVERIFY(!f.page->SelectAllButton()->isEnabled() && !f.page->UnselectAllButton()->isEnabled());

        const QString editor = QString::fromStdString((f.site.Root() / "APPS" / "EDITOR.EXE").string());
        const QString setup = QString::fromStdString((f.site.Root() / "APPS" / "setup.exe").string());
        // The file dialog's handler queues the name-dialog answers before accepting the file, so
        // they are waiting when the page opens the name dialog.
        auto browse = [&](const QString& file, std::vector<QString> names) {
            WhenModal<CBrowseDlg>([file, names](CBrowseDlg* dialog) {
                QCOMPARE(dialog->windowTitle(), QString("Browse"));
                AnswerNameDialogs(std::make_shared<std::vector<QString>>(names));
                dialog->selectFile(file);
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
            });
            f.page->RefreshButton()->click();
        };

        browse(editor, {"Acme Editor"});
        QCOMPARE(f.Names(), QStringList{"Acme Editor"});
        QCOMPARE(f.page->AppList()->item(0)->checkState(), Qt::Checked);
        QVERIFY(f.page->AppList()->isEnabled() && f.page->UnselectAllButton()->isEnabled());
        // The code is the file name without its extension, as typed, and the version and language
        // code is "0000".
        const CAppDef& added = *f.app.Get().m_pAppDefs->GetAt(1);
        QCOMPARE(added.m_strFileName, std::string("EDITOR.EXE"));
        QCOMPARE(added.m_strCode, std::string("EDITOR"));
        // The folder as the servers' clients reach it, not as this computer does.
        QCOMPARE(added.m_strPath, std::string("F:\\APPS"));
        QCOMPARE(added.m_bSelected, 1);
        QCOMPARE(added.m_strVerLangCode, std::string("0000"));

        // The same name in other letters, then a ";", each asks again; the third name is taken.
        auto& prompts = f.app.Prompts();
        // "ACME editor" clashes with "Acme Editor" in another letter case, and "Setup;1" holds a
        // semicolon, so each is refused with its own prompt. "Setup" is taken, with the code
        // "setup" taken from setup.exe.
        browse(setup, {"ACME editor", "Setup;1", "Setup"});
        QCOMPARE(prompts.Texts(),
                 (std::vector<std::string>{"Duplicate! Choose a new name.",
                                           "The character \";\" cannot be used in the application name. Please "
                                           "enter a different name."}));
        QCOMPARE(f.Names(), (QStringList{"Acme Editor", "Setup"}));
        QCOMPARE(f.app.Get().m_pAppDefs->FindByName("Setup")->m_strCode, std::string("setup"));

        // A duplicate and then Cancel adds nothing; so does an empty name.
        browse(setup, {"setup", ""});
        QCOMPARE(prompts.Messages().size(), size_t(3));
        QCOMPARE(f.page->AppList()->count(), 2);
        // An empty first name cancels at once and adds no message, which the count of 3 checked
        // below also shows.
        browse(setup, {""});
        QCOMPARE(f.page->AppList()->count(), 2);
        // Cancel in the file dialog asks for no name.
        WhenModal<CBrowseDlg>([](CBrowseDlg* dialog) { dialog->reject(); });
        f.page->RefreshButton()->click();
        QCOMPARE(f.page->AppList()->count(), 2);
        QCOMPARE(prompts.Messages().size(), size_t(3));
    }
};

PLD_REGISTER_QT_TEST(ChooseAppsPageTest);

} // namespace
} // namespace pld

#include "ChooseAppsPageTest.moc"
