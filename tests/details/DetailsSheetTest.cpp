/*
 * Drives a CDetailsSheet dialog over a CAppDef record filled by FillWriter, through its tabs,
 * buttons and keys, and checks the caption, the page order, which pages a save writes back, how a
 * rejected entry holds its tab, how the opener passed to Store changes what is kept, and keyboard
 * navigation. Each test builds its own TestApp and record and then constructs the sheet. The
 * record is read only after Store, which follows an OK click. The last test saves a screenshot of
 * each of the three pages.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "QtTestMain.h"
#include "Screenshot.h"
#include "TestApp.h"
#include "details/CDetailsSheet.h"
#include "details/COptionsPage.h"
#include "model/CAppDef.h"
#include "model/CAppDefList.h"

namespace pld {
namespace {

// A Windows program with a date whose stored seconds are stale, as a hand-edited server
// file could leave it: only a criteria page that saves rewrites them.
void FillWriter(CAppDef& record)
{
    record.m_strName = "Writer";
    record.m_strFileName = "WRITER.EXE";
    record.m_nPlatform = 2;
    record.m_strDateOp = "G";
    record.m_strDateLow = "01/02/1998";
    record.m_strDateLowSecs = "stale";
    record.m_strCostPerAccess = "0.25";
}

// Clicks the centre of the given tab on the first QTabBar found in the sheet, so page changes take
// the same mouse path a user does rather than going through SetActivePage.
void ClickTab(CDetailsSheet& sheet, int index)
{
    auto* tabs = sheet.findChild<QTabBar*>();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
}

class DetailsSheetTest : public QObject {
    Q_OBJECT

private slots:
    void OpensWithItsCaptionAndThreePagesInOrder()
    {
        test::TestApp app;
        CAppDef record;
        FillWriter(record);
        CDetailsSheet sheet(app.Get(), record);
        QCOMPARE(sheet.windowTitle(), QString("Application Details for Writer"));
        QStringList titles;
        for (int i = 0; i < sheet.PageCount(); ++i)
            titles << sheet.Page(i)->Title();
        QCOMPARE(titles, (QStringList{"Options", "Criteria", "Advanced"}));
        // The sheet takes the OS major version when it is constructed, so a second sheet is needed
        // to see the new value 3 in its state.
        app.Get().m_nOSMajorVersion = 3;
        CDetailsSheet old(app.Get(), record);
        QCOMPARE(old.State().osMajorVersion, 3);
    }

    void OnlyThePagesThatWereShownAreSavedAfterOk()
    {
        test::TestApp app;
        CAppDef record;
        FillWriter(record);
        {
            CDetailsSheet sheet(app.Get(), record);
            sheet.show();
            sheet.OptionsPage().QueuingBox().setChecked(true);
            sheet.OkButton()->click();
            QCOMPARE(sheet.result(), int(QDialog::Accepted));
            sheet.Store(CDetailsSheet::Opener::ConfigurePage);
        }
        QCOMPARE(record.m_strQueuing, std::string("Q"));
        QCOMPARE(record.m_strDateLowSecs, std::string("stale")); // the criteria page was never shown
        QCOMPARE(record.m_strCostPerAccess, std::string("0.25"));

        CDetailsSheet sheet(app.Get(), record);
        sheet.show();
        // Showing the criteria and advanced pages makes both part of the next save; the criteria
        // page rewrites the stale seconds, while the cost, left unedited, stays "0.25".
        ClickTab(sheet, 1);
        ClickTab(sheet, 2);
        sheet.OkButton()->click();
        sheet.Store(CDetailsSheet::Opener::ConfigurePage);
        QVERIFY(record.m_strDateLowSecs != "stale");
        QVERIFY(!record.m_strDateLowSecs.empty());
        QCOMPARE(record.m_strCostPerAccess, std::string("0.25"));
    }

    void AWrongEntryKeepsItsTabAndOkUntilMendedAndCancelStoresNothing()
    {
        test::TestApp app;
        CAppDef record;
        FillWriter(record);
        CDetailsSheet sheet(app.Get(), record);
        sheet.show();
        ClickTab(sheet, 1);
        auto* fileName = sheet.findChild<QLineEdit*>("fileName");
        // A file name that the criteria page refuses when it is left.
        fileName->setText("EDITOR");
        ClickTab(sheet, 2);
        // The switch to tab 2 is refused: the sheet stays on tab 1, one prompt captioned "File
        // Name" is raised, and the bad text is selected for mending.
        QCOMPARE(sheet.ActiveIndex(), 1);
        QCOMPARE(app.Prompts().Messages().size(), size_t(1));
        QCOMPARE(app.Prompts().Messages()[0].caption, std::string("File Name"));
        QCOMPARE(fileName->selectedText(), QString("EDITOR"));
        // OK runs the same check, which raises a second prompt and keeps the dialog open.
        sheet.OkButton()->click();
        QVERIFY(sheet.isVisible());
        QCOMPARE(app.Prompts().Messages().size(), size_t(2));

        // Escape rejects the dialog without a Store call, so the record keeps its original file
        // name.
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
        QCOMPARE(record.m_strFileName, std::string("WRITER.EXE"));
    }

    void DefinitionsOfAnExistingServerAreKeptByTheConfigurePageOnly()
    {
        test::TestApp app;
        app.Get().m_nSourceMethod = CAppDefList::kExistingServer;
        CAppDef record;
        FillWriter(record);
        record.m_strMonitorMode = "A";
        // Both sheets save into the same record in turn, with the configure page's save first and
        // the distribute page's save second.
        for (const auto opener : {CDetailsSheet::Opener::ConfigurePage, CDetailsSheet::Opener::DistributePage}) {
            CDetailsSheet sheet(app.Get(), record);
            sheet.show();
            // When the source is an existing server, the monitoring mode cannot be edited on
            // either sheet.
            QVERIFY(!sheet.OptionsPage().ModeCombo().isEnabled());
            sheet.OkButton()->click();
            sheet.Store(opener);
        }
        // Only the distribute page's save took the "A" shown as "Metered" back as "".
        QCOMPARE(record.m_strMonitorMode, std::string(""));
    }

    void ADosPlatformChosenOnTheCriteriaPageHidesEarlyDetection()
    {
        test::TestApp app;
        app.Get().m_nSourceMethod = CAppDefList::kBrowse; // the platform can be changed
        CAppDef record;
        FillWriter(record);
        CDetailsSheet sheet(app.Get(), record);
        sheet.show();
        QVERIFY(sheet.OptionsPage().EarlyDetectionBox().isVisible());
        ClickTab(sheet, 1);
        // Index 0 of the platform combo is recorded in the sheet state as platformChosen 1.
        sheet.findChild<QComboBox*>("platform")->setCurrentIndex(0);
        // Returning to the options page lets it act on the platform chosen on the criteria page.
        ClickTab(sheet, 0);
        QCOMPARE(sheet.State().platformChosen, 1);
        QVERIFY(!sheet.OptionsPage().EarlyDetectionBox().isVisible());
    }

    void KeyboardAloneMovesBetweenTabsAndCloses()
    {
        test::TestApp app;
        CAppDef record;
        FillWriter(record);
        CDetailsSheet sheet(app.Get(), record);
        sheet.show();
        // The key clicks below only reach the sheet's shortcuts once it is the active window.
        QApplication::setActiveWindow(&sheet);
        // Ctrl+PageDown and Ctrl+Tab each move one tab forward, and Ctrl+Shift+Tab moves one tab
        // back.
        QTest::keyClick(&sheet, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(sheet.ActiveIndex(), 1);
        QTest::keyClick(&sheet, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(sheet.ActiveIndex(), 2);
        QTest::keyClick(&sheet, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(sheet.ActiveIndex(), 1);
        QVERIFY(sheet.OkButton()->isDefault());
        // Return goes to the focused widget when there is one, and the default OK button then
        // accepts the dialog.
        QTest::keyClick(sheet.focusWidget() ? sheet.focusWidget() : &sheet, Qt::Key_Return);
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
    }

    void Screenshots()
    {
        test::TestApp app;
        CAppDef record;
        FillWriter(record);
        // These fields give the screenshots more filled-in content than FillWriter alone provides.
        record.m_bGenericCriteria = 0;
        record.m_strPath = "C:\\APPS\\WRITER";
        record.m_strWindowTitle = "Writer";
        record.m_strWindowClass = "WriterMain";
        record.m_strTimesAllowed = "08:00-12:00;13:00-17:30";
        CDetailsSheet sheet(app.Get(), record);
        const char* const names[] = {"DetailsSheetOptions", "DetailsSheetCriteria", "DetailsSheetAdvanced"};
        sheet.show();
        for (int i = 0; i < 3; ++i) {
            // SetActivePage switches pages without a mouse click and reports whether the switch
            // happened.
            QVERIFY(sheet.SetActivePage(i));
            test::SaveScreenshot(sheet, names[i]);
        }
    }
};

PLD_REGISTER_QT_TEST(DetailsSheetTest);

} // namespace
} // namespace pld

#include "DetailsSheetTest.moc"
