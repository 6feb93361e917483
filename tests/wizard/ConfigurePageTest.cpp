/*
 * Qt tests for the configure page of the wizard, which the sheet shows between two plain pages.
 * The Fixture fills a fresh definition collection and a server group, adds the pages and clicks
 * Next so the page is entered the usual way. Tests answer modal dialogs with WhenOpen, which
 * queues the answer before the click that opens the dialog. Prompts go to the test app, which
 * records each message and answers from a queue or a default answer. The cases cover the list, the
 * button states for each source, renaming, new suites and their discarding on Back, the licence
 * question on Next, and the licence and details dialogs.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "PlainPage.h"
#include "QtTestMain.h"
#include "Screenshot.h"
#include "TestApp.h"
#include "details/CDetailsSheet.h"
#include "details/CSuiteDlg.h"
#include "model/CAppDefList.h"
#include "ui/PropertySheet.h"
#include "wizard/CLicensesDlg.h"
#include "wizard/CNameDlg.h"
#include "wizard/CPgConfigure.h"
#include "wizard/CWizSheet.h"
#include "wizard/WizardState.h"

namespace pld {
namespace {

// Runs `answer` on the modal dialog of type T once it is open.
template <class T>
void WhenOpen(std::function<void(T&)> answer)
{
    // A zero timer fires only once the event loop runs, which happens inside the modal dialog's
    // own loop, so callers must queue this before the click that opens the dialog.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // QVERIFY2 returns only from this lambda, so a missing dialog is recorded as a failure
        // while the test function goes on.
        QVERIFY2(dialog != nullptr, "the expected dialog is not open");
        answer(*dialog);
    });
}

// The configure page between two plain pages, over a collection the test fills.
struct Fixture {
    // The body runs after all fields are built, so the sheet already exists when the collection
    // and the selected group named North are set up.
    explicit Fixture(int sourceMethod = CAppDefList::kBrowse)
    {
        CAssistantApp& assistant = app.Get();
        assistant.m_nSourceMethod = sourceMethod;
        assistant.m_pAppDefs = std::make_unique<CAppDefList>(app.Platform().Get(), assistant.m_DateFormat);
        assistant.m_ServerGroups.m_pSelectedGroup = assistant.m_ServerGroups.Add("North,F:\\NORTH,F:\\SOUTH");
    }

    // The code is the first eight characters of the name, and substr returns the whole name when
    // it is shorter. The default counts {1, 0} give one licence on the first of the two servers,
    // so such a definition never counts as unlicensed.
    CAppDef& Add(const char* name, bool selected = true, std::vector<unsigned int> counts = {1, 0})
    {
        auto record = app.Get().m_pAppDefs->NewRecord();
        record->m_strName = name;
        record->m_strCode = std::string(name).substr(0, 8);
        record->m_bSelected = selected;
        record->m_astrLicenseServers = {"F:\\NORTH", "F:\\SOUTH"};
        record->m_anLicenseCounts = counts;
        // The reference is taken before the record is moved into the list, so tests can check
        // edits the page makes to it.
        CAppDef& added = *record;
        app.Get().m_pAppDefs->Add(std::move(record));
        return added;
    }

    // Page 1 is the configure page, and clicking Next from page 0 makes the sheet enter it, which
    // fills the list.
    CPgConfigure& Open()
    {
        sheet.AddPage(new test::PlainPage(app.Prompts()));
        page = new CPgConfigure(app.Get(), sheet.State());
        sheet.AddPage(page);
        sheet.AddPage(new test::PlainPage(app.Prompts()));
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        // QVERIFY returns from the enclosing function, and Open returns a reference, so the check
        // runs in a void lambda.
        [&] { QVERIFY(QTest::qWaitForWindowActive(&sheet)); }();
        sheet.NextButton()->click();
        return *page;
    }

    QStringList ListTexts() const
    {
        QStringList texts;
        for (int row = 0; row < page->ApplicationList()->count(); ++row)
            texts << page->ApplicationList()->item(row)->text();
        return texts;
    }

    // Selects the first item whose text matches the name exactly, letter case included.
    void Select(const char* name) const
    {
        page->ApplicationList()->setCurrentItem(page->ApplicationList()->findItems(name, Qt::MatchExactly).front());
    }

    // Fields are built in declaration order: the sheet needs the app, and state refers into the
    // sheet.
    test::TestApp app;
    CWizSheet sheet{app.Get()};
    WizardState& state = sheet.State();
    CPgConfigure* page = nullptr;
};

class ConfigurePageTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the source method, how many selected definitions there are and whether New
    // Suite and Rename should be enabled. The two browse rows show New Suite needing at least two
    // entries.
    void TheListHoldsTheSelectedDefinitionsAndTheButtonsFollowTheSource_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("newSuite");
        QTest::addColumn<bool>("rename");
        QTest::newRow("predefined list, two") << 1 << 2 << true << false;
        QTest::newRow("auto-discovered, two") << 2 << 2 << true << true;
        QTest::newRow("existing server, two") << 3 << 2 << false << false;
        QTest::newRow("browse, two") << 4 << 2 << true << true;
        QTest::newRow("browse, one") << 4 << 1 << false << true;
    }
    void TheListHoldsTheSelectedDefinitionsAndTheButtonsFollowTheSource()
    {
        QFETCH(int, method);
        QFETCH(int, selected);
        QFETCH(bool, newSuite);
        QFETCH(bool, rename);
        Fixture run(method);
        run.Add("Writer");
        run.Add("Hidden", false);
        // With two selected the list holds "calc" and "Writer". "Hidden" is unselected and never
        // listed.
        if (selected > 1)
            run.Add("calc");
        CPgConfigure& page = run.Open();
        QCOMPARE(run.sheet.ActiveIndex(), 1);
        // "calc" sorts before "Writer", so the ordering ignores letter case.
        const QStringList expected = selected > 1 ? QStringList{"calc", "Writer"} : QStringList{"Writer"};
        QCOMPARE(run.ListTexts(), expected);
        QCOMPARE(page.ApplicationList()->currentRow(), 0);
        QCOMPARE(page.NewSuiteButton()->isEnabled(), newSuite);
        QCOMPARE(page.RenameButton()->isEnabled(), rename);
        QVERIFY(page.DetailsButton()->isEnabled() && page.LicensesButton()->isEnabled());
        // The ampersands mark the keyboard accelerators in the button texts.
        QCOMPARE(page.DetailsButton()->text(), QString("&Details"));
        QCOMPARE(page.NewSuiteButton()->text(), QString("New Suit&e"));
    }

    void RenameRefusesANameInUseOrWithASemicolonAndAsksAgain()
    {
        Fixture run;
        CAppDef& writer = run.Add("Writer");
        run.Add("Calc");
        CPgConfigure& page = run.Open();
        run.Select("Writer");
        QStringList shownNames;
        // Builds one dialog answer: it checks the title and prompt, records the text the dialog
        // opened with, types the given name and presses OK.
        auto answer = [&shownNames](const char* text) {
            return [&shownNames, text](CNameDlg& dialog) {
                QCOMPARE(dialog.windowTitle(), QString("Edit Application Name"));
                QCOMPARE(dialog.PromptLabel()->text(), QString("Enter new name for this application"));
                shownNames << dialog.NameEdit()->text();
                dialog.NameEdit()->setText(text);
                dialog.OkButton()->click();
            };
        };
        // Its own name in other letters, another's name, an empty name, a ";" and at last a good one.
        std::function<void(CNameDlg&)> steps[] = {answer("WRITER"), answer("calc"), answer(""), answer("Wri;ter"),
                                                  answer("Word Pad")};
        // Each answer queues the next one after pressing OK. The timer then fires in the loop of
        // the dialog the page opens again. Stopping after five leaves no timer queued once the
        // good name is accepted.
        int step = 0;
        std::function<void()> next = [&] {
            if (step < 5)
                WhenOpen<CNameDlg>([&](CNameDlg& dialog) {
                    steps[step++](dialog);
                    next();
                });
        };
        next();
        // The click returns only after the last dialog is closed, so step is 5 here.
        page.RenameButton()->click();
        QCOMPARE(step, 5);
        // Each new prompt starts from the text entered last.
        QCOMPARE(shownNames, (QStringList{"Writer", "WRITER", "calc", "", "Wri;ter"}));
        // Only three messages appear: the empty name reopens the dialog without a prompt. "WRITER"
        // is refused even though it is the record's own name, and "calc" matches "Calc", so the
        // check ignores letter case.
        QCOMPARE(run.app.Prompts().Texts(),
                 (std::vector<std::string>{"The name \n\"WRITER\"\n is already in use.",
                                           "The name \n\"calc\"\n is already in use.",
                                           "The character \";\" cannot be used in the application name. Please enter a different name."}));
        for (const auto& message : run.app.Prompts().Messages())
            QCOMPARE(message.icon, PromptIcon::Exclamation);
        QCOMPARE(writer.m_strName, std::string("Word Pad"));
        QCOMPARE(run.ListTexts(), (QStringList{"Calc", "Word Pad"}));
        QCOMPARE(page.ApplicationList()->currentItem()->text(), QString("Word Pad"));
        // Five dialogs were shown but only one rename went through, so the count is 1.
        QCOMPARE(page.NamesChanged(), 1);

        // Back: the choose page refills its list without loading the source again.
        run.sheet.BackButton()->click();
        QCOMPARE(run.sheet.ActiveIndex(), 0);
        QCOMPARE(run.state.m_bRefill, 1);
        QCOMPARE(run.state.m_bReload, 0);
        // Leaving by Back resets the counter after setting m_bRefill.
        QCOMPARE(page.NamesChanged(), 0);
    }

    void CancellingTheRenameChangesNothing()
    {
        Fixture run;
        CAppDef& writer = run.Add("Writer");
        CPgConfigure& page = run.Open();
        // Cancel is pressed after typing, so the typed text must be thrown away.
        WhenOpen<CNameDlg>([](CNameDlg& dialog) {
            dialog.NameEdit()->setText("Other");
            dialog.CancelButton()->click();
        });
        page.RenameButton()->click();
        QCOMPARE(writer.m_strName, std::string("Writer"));
        QCOMPARE(page.NamesChanged(), 0);
        run.sheet.BackButton()->click();
        QCOMPARE(run.state.m_bRefill, 0);
        QCOMPARE(run.state.m_bReload, 0);
    }

    void NewSuitesAreAddedAfterOkAndDiscardedByBack()
    {
        Fixture run;
        run.Add("Writer");
        run.Add("Calc");
        CPgConfigure& page = run.Open();
        // Builds an answer that moves every stand-alone entry into the suite, names it and presses
        // OK.
        auto define = [](const char* name) {
            return [name](CSuiteDlg& dialog) {
                QCOMPARE(dialog.windowTitle(), QString("Define a New Suite"));
                dialog.StandAloneList()->selectAll();
                dialog.AddButton()->click();
                dialog.NameEdit()->setText(name);
                dialog.OkButton()->click();
            };
        };
        WhenOpen<CSuiteDlg>(define("Office"));
        page.NewSuiteButton()->click();
        // The cancelled dialog in the middle adds nothing, so two suites are added in all.
        WhenOpen<CSuiteDlg>([](CSuiteDlg& dialog) { dialog.CancelButton()->click(); });
        page.NewSuiteButton()->click();
        WhenOpen<CSuiteDlg>(define("Studio"));
        page.NewSuiteButton()->click();
        CAppDefList& definitions = *run.app.Get().m_pAppDefs;
        // The collection holds 4 entries: Writer, Calc, Office and Studio. The new entries have
        // type "S".
        QCOMPARE(definitions.GetCount(), 4);
        QCOMPARE(definitions.FindByName("Office")->m_strType, std::string("S"));
        QCOMPARE(run.ListTexts(), (QStringList{"Calc", "Office", "Studio", "Writer"}));
        // The most recently added suite becomes the current row. NewSuites keeps the order of
        // creation.
        QCOMPARE(page.ApplicationList()->currentItem()->text(), QString("Studio"));
        QCOMPARE(page.NewSuites(), (std::vector<std::string>{"Office", "Studio"}));

        // Moving on and coming back keeps them.
        run.app.Prompts().SetDefaultAnswer(PromptAnswer::Yes);
        run.sheet.NextButton()->click();
        QCOMPARE(run.sheet.ActiveIndex(), 2);
        run.sheet.BackButton()->click();
        QCOMPARE(run.ListTexts(), (QStringList{"Calc", "Office", "Studio", "Writer"}));
        // Counts the messages so far, so the later checks only see what Back asks.
        const size_t asked = run.app.Prompts().Messages().size();

        // Back asks once; Cancel keeps the page and the suites.
        run.app.Prompts().QueueAnswers({PromptAnswer::Cancel});
        run.sheet.BackButton()->click();
        QCOMPARE(run.sheet.ActiveIndex(), 1);
        QCOMPARE(run.app.Prompts().Messages().size(), asked + 1);
        const auto& question = run.app.Prompts().Messages().back();
        QCOMPARE(question.text, std::string("All suites defined during this session will be discarded if you return "
                                            "to the previous page."));
        QCOMPARE(question.buttons, PromptButtons::OkCancel);
        QCOMPARE(question.icon, PromptIcon::Exclamation);
        QCOMPARE(definitions.GetCount(), 4);

        // OK removes both.
        run.app.Prompts().QueueAnswers({PromptAnswer::Ok});
        // OK removes both suites from the collection and from NewSuites, and the sheet moves back
        // to page 0.
        run.sheet.BackButton()->click();
        QCOMPARE(run.sheet.ActiveIndex(), 0);
        QCOMPARE(run.app.Prompts().Messages().size(), asked + 2);
        QCOMPARE(definitions.GetCount(), 2);
        QVERIFY(definitions.FindByName("Office") == nullptr && definitions.FindByName("Studio") == nullptr);
        QVERIFY(page.NewSuites().empty());
        // Nothing left to discard: the next Back asks nothing.
        run.sheet.NextButton()->click();
        run.sheet.BackButton()->click();
        QCOMPARE(run.app.Prompts().Messages().size(), asked + 2);
    }

    void NextAsksOnceWhenADefinitionHasNoLicences()
    {
        // counts holds one vector of licence counts per definition. A definition is unlicensed
        // when all its counts are zero or it has none. page is the index the sheet should end on.
        struct Case {
            std::vector<std::vector<unsigned int>> counts;
            std::optional<PromptAnswer> answer; // none: nothing asked
            int page;
        };
        // First case: {1,0} and {0,2} both have licences, so nothing is asked and Next reaches
        // page 2. Second case: {0,0} and {} both lack licences, yet only one question is asked,
        // and No stays on page 1. Third case: Yes goes on to page 2.
        const Case cases[] = {
            {{{1, 0}, {0, 2}}, std::nullopt, 2},
            {{{1, 0}, {0, 0}, {}}, PromptAnswer::No, 1},
            {{{0, 0}, {}}, PromptAnswer::Yes, 2},
        };
        for (const Case& c : cases) {
            // A new Fixture for each case gives each one its own app, sheet and prompt record.
            Fixture run;
            for (size_t i = 0; i < c.counts.size(); ++i)
                run.Add(("App" + std::to_string(i)).c_str(), true, c.counts[i]);
            // An unselected definition without licences does not count.
            run.Add("Unselected", false, {0, 0});
            run.Open();
            if (c.answer)
                run.app.Prompts().QueueAnswers({*c.answer});
            // The list has the focus; Enter presses Next.
            QCOMPARE(QApplication::focusWidget(), run.page->ApplicationList());
            // Return on the list triggers the sheet's default button, which is Next here.
            QTest::keyClick(run.page->ApplicationList(), Qt::Key_Return);
            QCOMPARE(run.sheet.ActiveIndex(), c.page);
            QCOMPARE(run.app.Prompts().Messages().size(), size_t(c.answer ? 1 : 0));
            if (c.answer) {
                const auto& question = run.app.Prompts().Messages()[0];
                QCOMPARE(question.text, std::string("At least one application has not been assigned licenses. Do you "
                                                    "want to continue?"));
                QCOMPARE(question.buttons, PromptButtons::YesNo);
                QCOMPARE(question.icon, PromptIcon::Question);
            }
        }
    }

    void LicencesAfterOkReachTheDefinitionsAndTheListShowsTheLastOne()
    {
        Fixture run;
        CAppDef& writer = run.Add("Writer", true, {1, 0});
        CAppDef& calc = run.Add("Calc", true, {0, 0});
        CPgConfigure& page = run.Open();
        run.Select("Writer");
        WhenOpen<CLicensesDlg>([](CLicensesDlg& dialog) {
            QCOMPARE(dialog.windowTitle(), QString("License Details for Writer"));
            // EndCountEdit takes a server index and a text and reports whether the edit worked.
            // This one sets Writer's second server to 4.
            QVERIFY(dialog.EndCountEdit(1, "4"));
            // Moving the combo to index 1 switches the dialog to Calc, as the later counts show.
            // Edits to both definitions are kept together by the one OK.
            dialog.ApplicationCombo()->setCurrentIndex(1);
            QVERIFY(dialog.EndCountEdit(0, "7"));
            dialog.OkButton()->click();
        });
        page.LicensesButton()->click();
        QCOMPARE(writer.m_anLicenseCounts, (std::vector<unsigned int>{1, 4}));
        QCOMPARE(calc.m_anLicenseCounts, (std::vector<unsigned int>{7, 0}));
        // After OK the list follows the definition last shown in the dialog, Calc, not the one
        // that opened it.
        QCOMPARE(page.ApplicationList()->currentItem()->text(), QString("Calc"));

        WhenOpen<CLicensesDlg>([](CLicensesDlg& dialog) {
            QCOMPARE(dialog.windowTitle(), QString("License Details for Calc"));
            QVERIFY(dialog.EndCountEdit(0, "9"));
            dialog.CancelButton()->click();
        });
        page.LicensesButton()->click();
        // Cancel keeps Calc's counts at {7, 0} although its first server was edited to 9.
        QCOMPARE(calc.m_anLicenseCounts, (std::vector<unsigned int>{7, 0}));
    }

    void DetailsOpenTheSheetForAProgramAndTheSuiteDialogForASuite()
    {
        Fixture run;
        run.Add("Writer");
        CAppDef& suite = run.Add("Office");
        // Type "S" makes this entry a suite, so its details open the suite dialog and not the
        // details sheet.
        suite.m_strType = "S";
        CPgConfigure& page = run.Open();
        run.Select("Writer");
        bool opened = false;
        WhenOpen<CDetailsSheet>([&opened](CDetailsSheet& sheet) {
            QCOMPARE(sheet.windowTitle(), QString("Application Details for Writer"));
            opened = true;
            sheet.reject();
        });
        page.DetailsButton()->click();
        QVERIFY(opened);

        opened = false;
        WhenOpen<CSuiteDlg>([&opened](CSuiteDlg& dialog) {
            QCOMPARE(dialog.windowTitle(), QString("Suite Details for Office"));
            dialog.NameEdit()->setText("Office 2");
            opened = true;
            dialog.reject();
        });
        // A double click in the list opens the details too.
        QListWidget& list = *page.ApplicationList();
        QListWidgetItem* item = list.findItems("Office", Qt::MatchExactly).front();
        list.setCurrentItem(item);
        // visualItemRect is in viewport coordinates, so the clicks go to the viewport. A single
        // click comes before the double click.
        const QPoint centre = list.visualItemRect(item).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
        QVERIFY(opened);
        // The suite dialog was rejected, so the name typed into it is not stored.
        QCOMPARE(suite.m_strName, std::string("Office"));
    }

    void WithoutASelectionTheButtonsDoNothing()
    {
        Fixture run;
        CAppDef& writer = run.Add("Writer");
        CPgConfigure& page = run.Open();
        // With no selection, none of the three buttons opens a dialog. No WhenOpen is queued here.
        page.ApplicationList()->clearSelection();
        page.RenameButton()->click();
        page.LicensesButton()->click();
        page.DetailsButton()->click();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(writer.m_strName, std::string("Writer"));
    }

    // Four selected definitions give the list enough rows for a representative picture.
    void Screenshot()
    {
        Fixture run;
        for (const char* name : {"Word Pad", "Spreadsheet Studio", "Drawing Board", "Calculator"})
            run.Add(name);
        run.Open();
        test::SaveScreenshot(run.sheet, "ConfigurePage");
    }
};

PLD_REGISTER_QT_TEST(ConfigurePageTest);

} // namespace
} // namespace pld

#include "ConfigurePageTest.moc"
