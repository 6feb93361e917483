/*
 * Tests the wizard page that asks what to do when a definition being distributed already exists on
 * a server as a local one. Each test builds a Fixture: a sheet of a plain page, the duplicate page
 * and another plain page, with the app's global preference set first. The sheet is then shown and
 * made active, and Next is pressed, so the page under test is active at index 1. The tests read
 * the four radio buttons through Button(1..4), compare them with the page's Choice(), and check
 * what the app holds after Back or Next.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "LayoutCheck.h"
#include "PictureCheck.h"
#include "PlainPage.h"
#include "QtTestMain.h"
#include "Screenshot.h"
#include "TestApp.h"
#include "wizard/Artwork.h"
#include "wizard/CPgDuplicate.h"
#include "wizard/CWizSheet.h"

namespace pld {
namespace {

// The duplicate page between two plain pages, opened on a stored global preference.
struct Fixture {
    // Order matters here: the preference is set before the page is built, the window is active
    // before any key is sent, and the final Next moves from the first plain page onto the
    // duplicate page.
    explicit Fixture(int stored)
    {
        app.Get().m_nGlobalDuplicatePreference = stored;
        sheet.AddPage(new test::PlainPage(app.Prompts()));
        page = new CPgDuplicate(app.Get(), sheet.State());
        sheet.AddPage(page);
        sheet.AddPage(new test::PlainPage(app.Prompts()));
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        // On failure QVERIFY returns from the function it is in. The lambda keeps that return
        // inside itself, so the constructor still goes on to press Next, and the failure is still
        // recorded.
        [&] { QVERIFY(QTest::qWaitForWindowActive(&sheet)); }();
        sheet.NextButton()->click();
    }

    // Returns the number of the last checked button from 1 to 4, or 0 when none is checked. For
    // example, with only button 3 checked the result is 3.
    int Checked() const
    {
        int checked = 0;
        for (int preference = 1; preference <= 4; ++preference)
            if (page->Button(preference)->isChecked())
                checked = preference;
        return checked;
    }

    // Members are built in declaration order, so app exists before sheet, which takes app.Get() in
    // its initializer.
    test::TestApp app;
    CWizSheet sheet{app.Get()};
    CPgDuplicate* page = nullptr;
};

class DuplicatePageTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a stored preference with the button expected to be checked. Row "none" stores
    // 0 and expects no button checked and a Choice() of 0.
    void ThePageOpensOnTheStoredPreference_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("checked");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("Overwrite") << 1 << 1;
        QTest::newRow("No overwrite") << 2 << 2;
        QTest::newRow("Ask") << 3 << 3;
        QTest::newRow("Backup-overwrite") << 4 << 4;
    }
    void ThePageOpensOnTheStoredPreference()
    {
        QFETCH(int, stored);
        QFETCH(int, checked);
        Fixture run(stored);
        QCOMPARE(run.sheet.ActiveIndex(), 1);
        QCOMPARE(run.Checked(), checked);
        QCOMPARE(run.page->Choice(), checked);
        // Next without a choice keeps the stored preference, 0 included.
        run.sheet.NextButton()->click();
        QCOMPARE(run.sheet.ActiveIndex(), 2);
        // Stored is written back unchanged: 4 stays 4, and 0 stays 0 even though no button was
        // picked.
        QCOMPARE(run.app.Get().m_nGlobalDuplicatePreference, stored);
    }

    void TheButtonsListTheChoicesInOrderAndTheirMnemonicsChoose()
    {
        Fixture run(0);
        QCOMPARE(run.page->QuestionLabel()->text(),
                 QString("If an application definition that is being distributed already exists on a server as a "
                         "local definition, what do you want to do?"));
        QCOMPARE(run.page->Button(4)->text(),
                 QString("&Make a backup of the existing local definition and add the new definition."));
        QCOMPARE(run.page->Button(2)->text(),
                 QString("&Leave the existing local definition in place and do not add the new definition."));
        QCOMPARE(run.page->Button(1)->text(), QString("&Replace the existing local definition with the new definition."));
        QCOMPARE(run.page->Button(3)->text(),
                 QString("&Ask for your preference each time a conflict is encountered with a local definition."));
        struct Case {
            Qt::Key key;
            int preference;
        };
        // The letters are the "&" mnemonics of the texts checked above. Alt plus a letter checks
        // its button after a short animation, so QTRY_COMPARE waits for it. The loop ends on M,
        // leaving preference 4 chosen.
        for (const Case c : {Case{Qt::Key_L, 2}, Case{Qt::Key_A, 3}, Case{Qt::Key_R, 1}, Case{Qt::Key_M, 4}}) {
            QTest::keyClick(&run.sheet, c.key, Qt::AltModifier);
            QTRY_COMPARE(run.page->Choice(), c.preference);
            QCOMPARE(run.Checked(), c.preference);
        }
        // Back does not store the choice; Next does.
        run.sheet.BackButton()->click();
        // The loop's last choice (4) has not reached the app; it still holds the fixture's 0.
        QCOMPARE(run.app.Get().m_nGlobalDuplicatePreference, 0);
        run.sheet.NextButton()->click();
        // After Back and Next the page shows the choice made on it, 4, rather than the stored 0.
        QCOMPARE(run.Checked(), 4);
        QTest::mouseClick(run.page->Button(2), Qt::LeftButton);
        // Return acts as Next here. The sheet moves to index 2 and stores 2, the button clicked
        // last.
        QTest::keyClick(&run.sheet, Qt::Key_Return);
        QCOMPARE(run.sheet.ActiveIndex(), 2);
        QCOMPARE(run.app.Get().m_nGlobalDuplicatePreference, 2);
    }

    void ThePictureStandsBesideTheQuestionAndNothingIsCutOff()
    {
        Fixture run(4);
        const QLabel& picture = *run.page->Picture();
        QVERIFY(test::ShowsSharpPicture(picture, kPagePictureSize));
        // At the left of the question, the answers below both.
        QVERIFY(picture.geometry().right() < run.page->QuestionLabel()->geometry().left());
        // Button 4 is the one compared above, so it serves as the top of the answers.
        QVERIFY(picture.geometry().bottom() < run.page->Button(4)->geometry().top());
        QVERIFY(run.page->QuestionLabel()->geometry().bottom() < run.page->Button(4)->geometry().top());
        test::ShrinkToMinimum(run.sheet);
        // An empty string means no widget lies outside its layout at the sheet's minimum size.
        QCOMPARE(test::WidgetsOutsideTheirLayouts(run.sheet), QString());
    }

    void Screenshot()
    {
        Fixture run(4);
        test::SaveScreenshot(run.sheet, "DuplicatePage");
    }
};

PLD_REGISTER_QT_TEST(DuplicatePageTest);

} // namespace
} // namespace pld

#include "DuplicatePageTest.moc"
