/*
 * Qt tests that drive a CWizSheet with keys and button clicks, then check which navigation buttons
 * show, the window title on each page, the captions of the pages AddWizardPages installs, and the
 * save prompt on cancel. Each test builds its own TestApp. Its Prompts object is handed to the
 * pages and also records messages and serves queued answers, so no state passes from one test to
 * the next. Every test shows the sheet before it navigates.
 */
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "PlainPage.h"
#include "QtTestMain.h"
#include "TestApp.h"
#include "support/TempDir.h"
#include "ui/PropertyPage.h"
#include "wizard/CWizSheet.h"
#include "wizard/RunWizard.h"

namespace pld {
namespace {

// A wizard of three plain pages over a server whose groups the test can see saved.
struct Wizard {
    // The sheet is built from the app's state, gets three untitled pages, and is shown before any
    // test touches its buttons.
    explicit Wizard(test::TestApp& app) : sheet(app.Get())
    {
        for (int i = 0; i < 3; ++i)
            sheet.AddPage(new test::PlainPage(app.Prompts()));
        sheet.show();
    }
    CWizSheet sheet;
};

class WizSheetTest : public QObject {
    Q_OBJECT

private slots:
    void TheButtonsFollowThePageOnShow()
    {
        test::TestApp app;
        Wizard wizard(app);
        CWizSheet& sheet = wizard.sheet;
        QVERIFY(!sheet.BackButton()->isEnabled());
        QVERIFY(sheet.NextButton()->isVisible() && sheet.NextButton()->isEnabled());
        QTest::keyClick(&sheet, Qt::Key_Return); // Enter presses Next
        QCOMPARE(sheet.ActiveIndex(), 1);
        QVERIFY(sheet.BackButton()->isEnabled() && sheet.NextButton()->isVisible());
        sheet.NextButton()->click();
        QVERIFY(!sheet.NextButton()->isVisible());
        // On the last of three pages Next is hidden, and Finish takes its place as the default
        // button.
        QVERIFY(sheet.FinishButton()->isVisible() && sheet.FinishButton()->isDefault());
        QCOMPARE(sheet.BackButton()->text(), QString("< &Back"));
        sheet.BackButton()->click();
        // Back from the last page, index 2, returns to index 1.
        QCOMPARE(sheet.ActiveIndex(), 1);
    }

    void TheTitleBarShowsTheCaptionOfThePageOnShow()
    {
        test::TestApp app;
        CWizSheet sheet(app.Get());
        for (const char* title : {"First", "Second", "Third"})
            sheet.AddPage(new test::PlainPage(app.Prompts(), title));
        sheet.show();
        // A sheet with no caption of its own takes the title of its active page. Going First,
        // Next, Next, Back gives First, Second, Third, Second.
        QCOMPARE(sheet.windowTitle(), QString("First"));
        sheet.NextButton()->click();
        QCOMPARE(sheet.windowTitle(), QString("Second"));
        sheet.NextButton()->click();
        QCOMPARE(sheet.windowTitle(), QString("Third"));
        sheet.BackButton()->click();
        QCOMPARE(sheet.windowTitle(), QString("Second"));

        // A sheet given a caption of its own keeps it on every page.
        PropertySheet captioned(PropertySheet::Mode::Wizard, "Setup");
        captioned.AddPage(new test::PlainPage(app.Prompts(), "First"));
        captioned.AddPage(new test::PlainPage(app.Prompts(), "Second"));
        captioned.show();
        captioned.NextButton()->click();
        QCOMPARE(captioned.windowTitle(), QString("Setup"));
    }

    void TheWizardsPagesHaveTheirCaptions()
    {
        test::TestApp app;
        CWizSheet sheet(app.Get());
        AddWizardPages(sheet, app.Get());
        QStringList captions;
        for (int index = 0; index < sheet.PageCount(); ++index)
            captions << sheet.Page(index)->Title();
        // There are seven captions, and the list is compared in order, so this also fixes the
        // order in which AddWizardPages adds its pages.
        QCOMPARE(captions, (QStringList{"Welcome", "Select Application Definition Source", "Select Server Group",
                                        "Choose Applications to Monitor",
                                        "Configure Application Definitions and Licenses",
                                        "Duplicate Definition Preference", "Distribute Applications"}));
        sheet.show();
        QCOMPARE(sheet.windowTitle(), QString("Welcome"));
    }

    void CancelAfterAChangedGroupAsksWhetherToSaveIt()
    {
        struct Case {
            PromptAnswer answer;
            bool closes;
        };
        // Each case pairs an answer to the prompt with whether the sheet should close. Cancel
        // keeps it open, while No and Yes both close it.
        for (const Case c : {Case{PromptAnswer::Cancel, false}, Case{PromptAnswer::No, true},
                             Case{PromptAnswer::Yes, true}}) {
            test::TestApp app;
            test::TempDir server;
            // The SYSTEM directory is where the PLD.INI checked below is expected to appear.
            std::filesystem::create_directory(server.Path() / "SYSTEM");
            app.Get().m_strCurrentServer = server.Path().string();
            app.Get().m_ServerGroups.Add("North,F:\\NORTH");
            Wizard wizard(app);
            // Marking the state modified is what brings up the prompt; the last block, which
            // leaves it unmodified, gets no message.
            wizard.sheet.State().m_bModified = 1;
            // A single answer is queued because exactly one message is expected per case.
            app.Prompts().QueueAnswers({c.answer});
            // Escape cancels the sheet just as the Cancel button does.
            QTest::keyClick(&wizard.sheet, Qt::Key_Escape);
            QCOMPARE(wizard.sheet.isVisible(), !c.closes);
            // Only Yes stores the changed groups in the current server's PLD.INI.
            const bool saved = std::filesystem::exists(server.Path() / "SYSTEM/PLD.INI");
            QCOMPARE(saved, c.answer == PromptAnswer::Yes);
            QCOMPARE(app.Prompts().Messages().size(), size_t(1));
            QCOMPARE(app.Prompts().Messages()[0].buttons, PromptButtons::YesNoCancel);
            QVERIFY(app.Prompts().Messages()[0].text.starts_with("If you Cancel now, any changes made"));
        }
        // With nothing modified, Cancel closes the sheet at once and asks nothing.
        test::TestApp app;
        Wizard wizard(app);
        wizard.sheet.CancelButton()->click();
        QVERIFY(!wizard.sheet.isVisible());
        QVERIFY(app.Prompts().Messages().empty());
    }
};

// The macro registers the class so the shared Qt test main runs it.
PLD_REGISTER_QT_TEST(WizSheetTest);

} // namespace
} // namespace pld

#include "WizSheetTest.moc"
