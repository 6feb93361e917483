/*
 * Qt tests for the distribute page, which the sheet shows last, right after one plain page. The
 * Fixture sets up a server group whose servers are given out of alphabetical order and fills
 * definitions, some of them suites made of other definitions' codes. Tree turns the settings tree
 * into indented text, so one comparison checks its order and nesting. The tests cover the summary
 * tree, double-click details, the files Finish writes, the item images, the layout at the smallest
 * size and a screenshot.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "LayoutCheck.h"
#include "PictureCheck.h"
#include "PlainPage.h"
#include "QtTestMain.h"
#include "Screenshot.h"
#include "TestApp.h"
#include "details/CDetailsSheet.h"
#include "details/CSuiteDlg.h"
#include "model/CAppDefList.h"
#include "support/TempDir.h"
#include "wizard/Artwork.h"
#include "wizard/CPgDistribute.h"
#include "wizard/CWizSheet.h"

namespace pld {
namespace {

// The distribute page after a plain page, over a group and a collection the test fills.
struct Fixture {
    // The servers are listed ZED, SOURCE, ALPHA, so a sorted tree and the saved order can be told
    // apart.
    Fixture()
    {
        CAssistantApp& assistant = app.Get();
        assistant.m_nSourceMethod = CAppDefList::kBrowse;
        assistant.m_pAppDefs = std::make_unique<CAppDefList>(app.Platform().Get(), assistant.m_DateFormat);
        assistant.m_ServerGroups.m_pSelectedGroup =
            assistant.m_ServerGroups.Add("North,F:\\ZED,F:\\SOURCE,F:\\ALPHA");
    }

    // Type "P" is the default and "S" makes a suite.
    CAppDef& Add(const char* name, const char* code, bool selected = true, const char* type = "P")
    {
        auto record = app.Get().m_pAppDefs->NewRecord();
        record->m_strName = name;
        record->m_strCode = code;
        record->m_strType = type;
        record->m_bSelected = selected;
        CAppDef& added = *record;
        app.Get().m_pAppDefs->Add(std::move(record));
        return added;
    }

    // With only two pages the distribute page is last, so the sheet shows Finish as its default
    // button.
    CPgDistribute& Open()
    {
        sheet.AddPage(new test::PlainPage(app.Prompts()));
        page = new CPgDistribute(app.Get(), sheet.State());
        sheet.AddPage(page);
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        [&] { QVERIFY(QTest::qWaitForWindowActive(&sheet)); }();
        sheet.NextButton()->click();
        return *page;
    }

    // Two programs and a suite of both.
    CPgDistribute& OpenWithASuite()
    {
        Add("Word Pad", "EDITOR");
        Add("Drawing Board", "PAINT");
        CAppDef& suite = Add("Office Suite", "OFFICE", true, "S");
        // Components refer to definitions by code, not by name.
        suite.m_astrComponents[0] = "EDITOR";
        suite.m_astrComponents[1] = "PAINT";
        return Open();
    }

    // The tree as indented text, one item a line.
    QString Tree() const
    {
        // Indents two spaces per level and walks each item before its children, so the text
        // follows the tree's display order.
        QString text;
        std::function<void(QTreeWidgetItem*, int)> add = [&](QTreeWidgetItem* item, int depth) {
            text += QString(depth * 2, ' ') + item->text(0) + "\n";
            for (int child = 0; child < item->childCount(); ++child)
                add(item->child(child), depth + 1);
        };
        for (int top = 0; top < page->SettingsTree()->topLevelItemCount(); ++top)
            add(page->SettingsTree()->topLevelItem(top), 0);
        return text;
    }

    QTreeWidgetItem* Find(const char* text) const
    {
        // MatchRecursive also finds nested servers and components. The first exact match is taken.
        return page->SettingsTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).front();
    }

    void DoubleClick(QTreeWidgetItem* item) const
    {
        QTreeWidget& tree = *page->SettingsTree();
        // Scrolling first keeps the item inside the viewport, so its rect gives a point that
        // actually hits it.
        tree.scrollToItem(item);
        const QPoint centre = tree.visualItemRect(item).center();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, centre);
    }

    // Fields are built in declaration order, and the sheet needs the app.
    test::TestApp app;
    CWizSheet sheet{app.Get()};
    CPgDistribute* page = nullptr;
};

class DistributePageTest : public QObject {
    Q_OBJECT

private slots:
    void TheSummaryShowsTheGroupAndTheSelectedDefinitions()
    {
        Fixture run;
        run.Add("Word Pad", "EDITOR");
        run.Add("Spreadsheet", "SHEET", false);
        run.Add("calc", "CALC");
        CAppDef& suite = run.Add("Office", "OFFICE", true, "S");
        // The components are given by code, and "editor" is lower case, yet the tree shows Word
        // Pad, so codes match regardless of letter case. Spreadsheet is unselected: it is left out
        // of the top level but still shown as a component.
        suite.m_astrComponents[0] = "SHEET";
        suite.m_astrComponents[1] = "editor";
        CPgDistribute& page = run.Open();
        // The servers come out as ALPHA, SOURCE, ZED and the applications as calc, Office, Word
        // Pad, both sorted without regard to letter case.
        QCOMPARE(run.Tree(), QString("North (Server Group)\n"
                                     "  F:\\ALPHA\n"
                                     "  F:\\SOURCE\n"
                                     "  F:\\ZED\n"
                                     "Applications\n"
                                     "  calc\n"
                                     "  Office\n"
                                     "    Spreadsheet\n"
                                     "    Word Pad\n"
                                     "  Word Pad\n"));
        QVERIFY(run.Find("North (Server Group)")->isExpanded());
        QVERIFY(run.Find("Applications")->isExpanded());
        QCOMPARE(page.SettingsLabel()->buddy(), page.SettingsTree());
        QVERIFY(run.sheet.FinishButton()->isVisible() && run.sheet.FinishButton()->isDefault());

        // Selecting an item with a parent records its text; a top item empties it.
        page.SettingsTree()->setCurrentItem(run.Find("F:\\SOURCE"));
        QCOMPARE(page.SelectedName(), std::string("F:\\SOURCE"));
        page.SettingsTree()->setCurrentItem(run.Find("Applications"));
        QCOMPARE(page.SelectedName(), std::string());

        // With an existing server as the source, the short current server is left out.
        run.app.Get().m_nSourceMethod = CAppDefList::kExistingServer;
        run.app.Get().m_strShortCurrentServer = "F:\\SOURCE";
        // Leaving the page and entering it again rebuilds the tree with the new source method.
        run.sheet.BackButton()->click();
        run.sheet.NextButton()->click();
        QVERIFY(run.Tree().startsWith("North (Server Group)\n  F:\\ALPHA\n  F:\\ZED\nApplications\n"));
    }

    void ADoubleClickOpensTheDefinitionsDetails()
    {
        Fixture run;
        run.Add("Word Pad", "EDITOR");
        run.Add("Paint", "PAINT");
        CAppDef& suite = run.Add("Office", "OFFICE", true, "S");
        suite.m_astrComponents[0] = "EDITOR";
        suite.m_astrComponents[1] = "PAINT";
        run.Open();

        QString title;
        // Queued before the double click so it runs inside the details sheet's modal loop and
        // closes it.
        QTimer::singleShot(0, [&title] {
            auto* sheet = qobject_cast<CDetailsSheet*>(QApplication::activeModalWidget());
            QVERIFY(sheet != nullptr);
            title = sheet->windowTitle();
            sheet->reject();
        });
        run.DoubleClick(run.Find("Word Pad"));
        QCOMPARE(title, QString("Application Details for Word Pad"));

        bool readOnly = false;
        QTimer::singleShot(0, [&title, &readOnly] {
            auto* dialog = qobject_cast<CSuiteDlg*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            title = dialog->windowTitle();
            // Counts as read-only whether the name field is read-only or disabled.
            readOnly = dialog->NameEdit()->isReadOnly() || !dialog->NameEdit()->isEnabled();
            dialog->reject();
        });
        run.DoubleClick(run.Find("Office"));
        QCOMPARE(title, QString("View suite details"));
        QVERIFY(readOnly);

        // A server and a top item open nothing.
        for (const char* text : {"F:\\ZED", "Applications"}) {
            run.DoubleClick(run.Find(text));
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
        }
    }

    void FinishSavesTheGroupsAndThePreference()
    {
        struct Case {
            int preference;
            const char* line;
        };
        // A preference of 0 writes the key with an empty value and 3 writes "Ask".
        for (const Case c : {Case{0, "AppDefDuplicateGlobal="}, Case{3, "AppDefDuplicateGlobal=Ask"}}) {
            test::TempDir site;
            // The SYSTEM folders are created first: groups are written below the current server
            // and the preference below the configuration path.
            std::filesystem::create_directories(site.Path() / "HOME/SYSTEM");
            std::filesystem::create_directories(site.Path() / "SERVER/SYSTEM");
            Fixture run;
            run.app.Get().m_strConfigPath = (site.Path() / "HOME/SYSTEM/PLD.INI").string();
            run.app.Get().m_strCurrentServer = (site.Path() / "SERVER").string();
            run.app.Get().m_strLastSelectedGroup = "North";
            run.app.Get().m_nGlobalDuplicatePreference = c.preference;
            run.Add("Word Pad", "EDITOR");
            run.Open();
            // Return presses Finish, the default button, which accepts the sheet.
            QTest::keyClick(&run.sheet, Qt::Key_Return);
            QCOMPARE(run.sheet.result(), int(QDialog::Accepted));
            auto read = [](const std::filesystem::path& path) {
                std::stringstream text;
                text << std::ifstream(path).rdbuf();
                return text.str();
            };
            const std::string groups = read(site.Path() / "SERVER/SYSTEM/PLD.INI");
            QVERIFY2(groups.find("Name=North") != std::string::npos, groups.c_str());
            // ALPHA was given third, so the file keeps the group's own order, not the tree's
            // sorted order.
            QVERIFY(groups.find("Server3=F:\\ALPHA") != std::string::npos);
            QVERIFY(groups.find("LastSelectedGroup=North") != std::string::npos);
            const std::string home = read(site.Path() / "HOME/SYSTEM/PLD.INI");
            QVERIFY2(home.find(c.line) != std::string::npos, home.c_str());
        }
    }

    void TheTreeShowsTheImagesOfTheSessionTree()
    {
        Fixture run;
        run.OpenWithASuite();
        struct Case {
            QTreeWidgetItem* item;
            TreeImage image;
        };
        // The first child of Applications is Drawing Board after sorting, and the suite's first
        // child is a component.
        QTreeWidgetItem* suite = run.Find("Office Suite");
        for (const Case c : {Case{run.Find("North (Server Group)"), kImageTop},
                             Case{run.Find("F:\\ZED"), kImageServer},
                             Case{run.Find("Applications"), kImageHeading},
                             Case{run.Find("Applications")->child(0), kImageProgram},
                             Case{suite, kImageSuite},
                             Case{suite->child(0), kImageComponent}}) {
            const QSize size(16, 16);
            // QIcon has no equality, so both icons are compared as images rendered at 16 by 16.
            QVERIFY2(c.item->icon(0).pixmap(size).toImage() == TreeImageIcon(c.image).pixmap(size).toImage(),
                     qPrintable(c.item->text(0)));
        }
    }

    void ThePictureStandsBesideTheTextAndNothingIsCutOff()
    {
        Fixture run;
        CPgDistribute& page = run.OpenWithASuite();
        QVERIFY(test::ShowsSharpPicture(*page.Picture(), kPagePictureSize));
        QVERIFY(page.Picture()->geometry().right() < page.IntroLabel()->geometry().left());
        QVERIFY(page.Picture()->geometry().bottom() < page.SettingsLabel()->geometry().top());
        // The smallest window still holds the whole text and the whole tree, clear of the
        // buttons, at any density.
        test::ShrinkToMinimum(run.sheet);
        // An empty string means no widget extends past its layout.
        QCOMPARE(test::WidgetsOutsideTheirLayouts(run.sheet), QString());
        const QLabel& intro = *page.IntroLabel();
        // The intro label must be at least as tall as its wrapped text needs at its current width.
        QVERIFY(intro.height() >= intro.heightForWidth(intro.width()));
    }

    void Screenshot()
    {
        // The suite gives the picture a nested component level.
        Fixture run;
        run.OpenWithASuite();
        test::SaveScreenshot(run.sheet, "DistributePage");
    }
};

PLD_REGISTER_QT_TEST(DistributePageTest);

} // namespace
} // namespace pld

#include "DistributePageTest.moc"
