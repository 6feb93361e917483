/*
 * Opens CSuiteDlg, the dialog that defines a new suite or shows an existing one over a list of
 * application definitions. The tests check which definitions it offers, how components move
 * between the stand-alone and suite lists, how names, costs and reminders are checked and stored,
 * and what read-only use allows. SuiteFixture owns the test application and a CAppDefList built
 * from that application's platform and date format. Add and AddSuite put records into the list,
 * and OpenNewSuite or OpenDetails then shows a dialog on one record as the active window. Each
 * test drives the dialog with clicks and keys and compares its lists, controls, shown prompts and
 * the record after OK or Cancel.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

#include "QtTestMain.h"
#include "ShowActive.h"
#include "Screenshot.h"
#include "StringTable.h"
#include "TestApp.h"
#include "TypeText.h"
#include "app/CServerGroup.h"
#include "details/CNumericEdit.h"
#include "details/CSuiteDlg.h"
#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "model/SuiteRules.h"
#include "platform/Text.h"

namespace pld {
namespace {

// Collects the row texts in display order, which the dialog keeps sorted by name.
QStringList Texts(const QListWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

// Collects only the selected rows' texts, still in display order.
QStringList SelectedTexts(const QListWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->isSelected())
            texts << list.item(row)->text();
    return texts;
}

void ClickRow(QListWidget& list, int row, Qt::KeyboardModifiers modifiers = {})
{
    // The row is scrolled into view first, because visualItemRect gives a rectangle outside the
    // viewport for a row scrolled away, and the click would miss it.
    list.scrollToItem(list.item(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualItemRect(list.item(row)).center());
}

void DoubleClickRow(QListWidget& list, int row)
{
    const QPoint at = list.visualItemRect(list.item(row)).center();
    // A single click first makes the row current and selected, as the first half of a real double
    // click does; this helper does not scroll, so the row must already be visible.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
}

// The application object, the run's definitions and the suite records the tests open.
class SuiteFixture {
public:
    // m_app is declared before m_definitions, so it is built first and its platform and date
    // format exist when the list is constructed.
    SuiteFixture() : m_definitions(m_app.Platform().Get(), m_app.Get().m_DateFormat) {}

    CAppDef& Add(std::string_view name, std::string_view code, int selected = 1, std::string_view mode = "",
                 std::string_view type = "P")
    {
        // NewRecord creates the record and Add hands it to the list; the reference is taken before
        // the move, because record is not used after it.
        auto record = m_definitions.NewRecord();
        record->m_strName = name;
        record->m_strCode = code;
        // selected 0 makes an unselected definition, which a new suite does not offer and which
        // the name check does not count.
        record->m_bSelected = selected;
        record->m_strMonitorMode = mode;
        record->m_strType = type;
        CAppDef& added = *record;
        m_definitions.Add(std::move(record));
        return added;
    }
    // An existing suite of the collection with these component codes.
    CAppDef& AddSuite(std::string_view name, std::string_view code, const std::vector<std::string>& components)
    {
        CAppDef& suite = Add(name, code, 1, "", "S");
        // The codes fill the component slots from the first one, and the later slots keep their
        // empty values; there may be no more codes than slots, and the twenty-component test fills
        // every slot.
        std::copy(components.begin(), components.end(), suite.m_astrComponents.begin());
        return suite;
    }
    // Writer, Calc and the suite Office of the two.
    CAppDef& AddOffice()
    {
        Add("Writer", "WRITER");
        Add("Calc", "CALC");
        // Only the codes link the suite to its members: WRITER and CALC match the codes of the two
        // records added just before.
        return AddSuite("Office", "SUITE5", {"WRITER", "CALC"});
    }
    // The dialog of a new suite, open.
    std::unique_ptr<CSuiteDlg> OpenNewSuite(CAppDef& record)
    {
        // A new suite opens on a record not yet in the list and takes the New Suite title;
        // OpenDetails below opens on a record already in the list.
        auto dialog = std::make_unique<CSuiteDlg>(nullptr, m_app.Get(), m_definitions,
                                                  LoadString(ids::kNewSuiteTitle), &record, 0);
        Open(*dialog);
        return dialog;
    }
    // The dialog of a new suite, open, with every definition offered moved into the suite by
    // the mouse and the Add button.
    std::unique_ptr<CSuiteDlg> OpenNewSuiteOfAllOffered(CAppDef& record)
    {
        auto dialog = OpenNewSuite(record);
        QListWidget& offered = *dialog->StandAloneList();
        ClickRow(offered, 0);
        // Shift-clicking the last row after clicking the first selects every offered row, so Add
        // moves them all.
        ClickRow(offered, offered.count() - 1, Qt::ShiftModifier);
        dialog->AddButton()->click();
        return dialog;
    }
    // The details of an existing suite, open.
    std::unique_ptr<CSuiteDlg> OpenDetails(CAppDef& suite)
    {
        auto dialog = std::make_unique<CSuiteDlg>(nullptr, m_app.Get(), m_definitions,
                                                  Format(LoadString(ids::kSuiteDetailsTitle), suite.m_strName),
                                                  &suite, 1);
        Open(*dialog);
        return dialog;
    }
    // Shows the dialog as the active window, as the modal run would.
    static void Open(CSuiteDlg& dialog)
    {
        // ShowActive shows the dialog and makes it active, so mnemonics, Tab and focusWidget
        // behave as in a modal run.
        QVERIFY(test::ShowActive(dialog));
    }

    test::TestApp m_app;
    CAppDefList m_definitions;
};

class SuiteDlgTest : public QObject {
    Q_OBJECT

private slots:
    void ANewSuiteOffersOnlyTheDefinitionsThatMayBeComponents()
    {
        SuiteFixture run;
        run.Add("Writer", "WRITER");
        run.Add("calc", "CALC");
        run.Add("Draw", "DRAW");
        run.Add("License Server", "LICSRV", 1, "T");
        run.Add("Hidden", "HIDDEN", 0);
        run.Add("Core", "pld");
        run.AddSuite("Old Office", "SUITE12", {"WRITER", "CALC"});
        run.Add("Passive", "PASSIVE", 1, "P");
        auto record = run.m_definitions.NewRecord();
        // The expected list leaves out the definitions with mode T, with selected 0, with code
        // "pld" and of type S, while the one with mode P is offered.
        auto dialog = run.OpenNewSuite(*record);

        QCOMPARE(dialog->windowTitle(), QString("Define a New Suite"));
        // Sorted without regard to letter case, as the platform's list boxes sort.
        QCOMPARE(Texts(*dialog->StandAloneList()), (QStringList {"calc", "Draw", "Passive", "Writer"}));
        QVERIFY(Texts(*dialog->SuiteList()).isEmpty());
        // The first row is selected on opening, so Add works without a click; OK stays disabled
        // with no components and no name.
        QCOMPARE(SelectedTexts(*dialog->StandAloneList()), QStringList {"calc"});
        QVERIFY(dialog->NameEdit()->text().isEmpty());
        // A new record queues by default; its reminders and costs are the defaults.
        QVERIFY(dialog->QueuingBox()->isChecked());
        QCOMPARE(dialog->InitialSpin()->text(), QString("30"));
        QCOMPARE(dialog->SubsequentSpin()->text(), QString("10"));
        QCOMPARE(dialog->ResetSpin()->text(), QString("5"));
        QCOMPARE(dialog->AccessCostEdit()->text(), QString("0.00"));
        QCOMPARE(dialog->UnitCombo()->currentText(), QString("hour"));
        QVERIFY(dialog->AddButton()->isEnabled());
        QVERIFY(!dialog->RemoveButton()->isEnabled());
        QVERIFY(!dialog->OkButton()->isEnabled());
        QVERIFY(dialog->OkButton()->isDefault());
        QVERIFY(run.m_app.Prompts().Messages().empty());
        // Opening leaves no wait cursor pushed and no message shown.
        QCOMPARE(run.m_app.Prompts().WaitCursorDepth(), 0);
    }

    void ComponentsMoveWithTheButtonsTheKeysAndDoubleClicks()
    {
        SuiteFixture run;
        for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"})
            run.Add(name, ToUpperAscii(name));
        auto record = run.m_definitions.NewRecord();
        auto dialog = run.OpenNewSuite(*record);
        QListWidget& standAlone = *dialog->StandAloneList();
        QListWidget& suite = *dialog->SuiteList();

        // Row 1 is Bravo and row 3 is Delta; Ctrl keeps Bravo selected while Delta is added to the
        // selection.
        ClickRow(standAlone, 1);
        ClickRow(standAlone, 3, Qt::ControlModifier);
        QTest::mouseClick(dialog->AddButton(), Qt::LeftButton);
        QCOMPARE(Texts(suite), (QStringList {"Bravo", "Delta"}));
        QCOMPARE(Texts(standAlone), (QStringList {"Alpha", "Charlie", "Echo"}));
        // The lowest row visited is selected again: Charlie moved up into Bravo's place.
        QCOMPARE(SelectedTexts(standAlone), QStringList {"Charlie"});
        QVERIFY(dialog->RemoveButton()->isEnabled());
        // Two components but no name yet.
        QVERIFY(!dialog->OkButton()->isEnabled());
        QTest::keyClicks(dialog->NameEdit(), "Office");
        QVERIFY(dialog->OkButton()->isEnabled());

        // The keyboard alone: Alt+D to the list, End, Alt+A moves Echo.
        QTest::keyClick(dialog.get(), Qt::Key_D, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), &standAlone);
        QTest::keyClick(&standAlone, Qt::Key_End);
        // A button's mnemonic clicks it as a brief animation does.
        QTest::keyClick(dialog.get(), Qt::Key_A, Qt::AltModifier);
        // QTRY waits for that delayed click to move Echo.
        QTRY_COMPARE(Texts(suite), (QStringList {"Bravo", "Delta", "Echo"}));
        // The last row visited is past the end now: the new last row is selected.
        QCOMPARE(SelectedTexts(standAlone), QStringList {"Charlie"});

        // Row 0 of the stand-alone list is Alpha, and double clicking it moves it into the suite,
        // where it sorts ahead of Bravo; row 1 of the suite list is then Bravo, which the next
        // double click moves back.
        DoubleClickRow(standAlone, 0);
        QCOMPARE(Texts(suite), (QStringList {"Alpha", "Bravo", "Delta", "Echo"}));
        DoubleClickRow(suite, 1);
        QCOMPARE(Texts(suite), (QStringList {"Alpha", "Delta", "Echo"}));
        QCOMPARE(Texts(standAlone), (QStringList {"Bravo", "Charlie"}));

        // Removing every component disables Remove and OK.
        ClickRow(suite, 0);
        // Rows 0 to 2 are all the components, and Alt+E presses Remove, which moves them back, so
        // all five definitions are stand-alone again.
        ClickRow(suite, 2, Qt::ShiftModifier);
        QTest::keyClick(dialog.get(), Qt::Key_E, Qt::AltModifier);
        QTRY_COMPARE(suite.count(), 0);
        QCOMPARE(standAlone.count(), 5);
        QVERIFY(!dialog->RemoveButton()->isEnabled());
        QVERIFY(dialog->AddButton()->isEnabled());
        QVERIFY(!dialog->OkButton()->isEnabled());
        QVERIFY(run.m_app.Prompts().Messages().empty());
    }

    void TheTwentyFirstComponentStopsTheMove()
    {
        SuiteFixture run;
        std::vector<std::string> codes;
        for (int i = 1; i <= 19; ++i) {
            // Format pads to two digits, giving "M07" for 7, so the names and codes sort in the
            // order they are made.
            run.Add(Format("Member %02d", i), Format("M%02d", i));
            codes.push_back(Format("M%02d", i));
        }
        for (const char* name : {"Xavier", "Yankee", "Zulu"})
            run.Add(name, ToUpperAscii(name));
        // The suite already holds nineteen components, one below the limit of twenty that the
        // message names.
        CAppDef& suite = run.AddSuite("Everything", "SUITE1", codes);
        auto dialog = run.OpenDetails(suite);
        QListWidget& standAlone = *dialog->StandAloneList();
        QCOMPARE(dialog->SuiteList()->count(), 19);
        QCOMPARE(Texts(standAlone), (QStringList {"Xavier", "Yankee", "Zulu"}));

        ClickRow(standAlone, 0);
        ClickRow(standAlone, 2, Qt::ShiftModifier);
        dialog->AddButton()->click();
        // The highest row is visited first and moves; the second meets the limit.
        QCOMPARE(dialog->SuiteList()->count(), 20);
        QVERIFY(Texts(*dialog->SuiteList()).contains("Zulu"));
        QCOMPARE(run.m_app.Prompts().Messages(),
                 std::vector<test::ShownMessage>(
                     {{"The maximum number of 20 suite components has been reached.", PromptIcon::Exclamation}}));
        QCOMPARE(SelectedTexts(standAlone), (QStringList {"Xavier", "Yankee"}));
        // Add stays enabled at the limit, and each further press is refused with the same message,
        // so two messages are counted below.
        QVERIFY(dialog->AddButton()->isEnabled());

        // Full: one more attempt moves nothing and says so again.
        dialog->AddButton()->click();
        QCOMPARE(dialog->SuiteList()->count(), 20);
        QCOMPARE(run.m_app.Prompts().Messages().size(), size_t(2));

        dialog->OkButton()->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // The components are stored in list order, so M01 sorts first and ZULU is last of the
        // twenty slots.
        QCOMPARE(suite.m_astrComponents.back(), std::string("ZULU"));
        QCOMPARE(suite.m_astrComponents.front(), std::string("M01"));
    }

    void ANewSuiteMayNotTakeTheNameOfASelectedDefinition()
    {
        SuiteFixture run;
        run.Add("Writer", "WRITER");
        run.Add("Calc", "CALC");
        run.Add("Hidden", "HIDDEN", 0);
        auto record = run.m_definitions.NewRecord();
        auto dialog = run.OpenNewSuiteOfAllOffered(*record);
        // "wRITER" differs from "Writer" only in letter case and is still refused, so names are
        // compared without regard to case.
        QTest::keyClicks(dialog->NameEdit(), "wRITER");
        // Return in the name field presses the default OK button.
        QTest::keyClick(dialog->NameEdit(), Qt::Key_Return);

        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), 0);
        QCOMPARE(run.m_app.Prompts().Messages(),
                 std::vector<test::ShownMessage>({{"The application name \"wRITER\" is already in use. Please enter "
                                                   "a different name for this suite.",
                                                   PromptIcon::Exclamation}}));
        QCOMPARE(dialog->NameEdit()->selectedText(), QString("wRITER"));
        QCOMPARE(QApplication::focusWidget(), dialog->NameEdit());
        // The refused OK stores nothing: the record keeps an empty name and the type "P" it was
        // created with, and only a saved new suite becomes "S".
        QCOMPARE(record->m_strName, std::string());
        QCOMPARE(record->m_strType, std::string("P"));

        // An unselected definition's name is free.
        QTest::keyClicks(dialog->NameEdit(), "Hidden");
        // The refused name was still selected, so the typed "Hidden" replaced it instead of being
        // appended; Return then presses OK again.
        QTest::keyClick(dialog->NameEdit(), Qt::Key_Return);
        // Hidden was added with selected 0, so its name does not count as taken.
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(record->m_strName, std::string("Hidden"));
    }

    void AnExistingSuiteMayBeRenamedToAnotherDefinitionsName()
    {
        SuiteFixture run;
        // The suite stands before its members: renamed to a member's name, it must not be
        // taken for that member.
        CAppDef& suite = run.AddSuite("Office", "SUITE5", {"DRAW", "WRITER"});
        run.Add("Writer", "WRITER");
        run.Add("Calc", "CALC");
        run.Add("Draw", "DRAW");
        // These are set before opening so that the checks after OK show them untouched.
        suite.m_astrLicenseServers = {"F:\\PLD"};
        suite.m_anLicenseCounts = {3};
        auto dialog = run.OpenDetails(suite);
        QCOMPARE(dialog->windowTitle(), QString("Suite Details for Office"));
        // The components are shown sorted by name, not in stored order: stored DRAW, WRITER shows
        // as Draw, Writer, and Calc is the only definition left stand-alone.
        QCOMPARE(Texts(*dialog->SuiteList()), (QStringList {"Draw", "Writer"}));
        QCOMPARE(Texts(*dialog->StandAloneList()), QStringList {"Calc"});
        QVERIFY(dialog->OkButton()->isEnabled());

        dialog->NameEdit()->selectAll();
        QTest::keyClicks(dialog->NameEdit(), "writer");
        dialog->OkButton()->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(run.m_app.Prompts().Messages().empty());
        QCOMPARE(suite.m_strName, std::string("writer"));
        // The code and the licence entries of an existing suite stay as they were.
        QCOMPARE(suite.m_strCode, std::string("SUITE5"));
        QCOMPARE(suite.m_astrLicenseServers, std::vector<std::string> {"F:\\PLD"});
        QCOMPARE(suite.m_anLicenseCounts, std::vector<unsigned> {3});
        // Components in list order.
        QCOMPARE(suite.m_astrComponents[0], std::string("DRAW"));
        QCOMPARE(suite.m_astrComponents[1], std::string("WRITER"));
        // The slots after the last component stay empty.
        QCOMPARE(suite.m_astrComponents[2], std::string());
    }

    void ASemicolonOrColonInTheNameIsWarnedOfAndRefusedAtOk_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("selected");
        QTest::newRow("semicolon") << "Office;" << 6 << ";";
        QTest::newRow("colon") << "Office: 97" << 6 << ":";
        // In "a:b;c" the semicolon at 3 is selected even though the colon at 1 comes first.
        QTest::newRow("semicolon before colon wins") << "a:b;c" << 3 << ";";
    }
    void ASemicolonOrColonInTheNameIsWarnedOfAndRefusedAtOk()
    {
        QFETCH(QString, typed);
        QFETCH(int, at);
        QFETCH(QString, selected);
        SuiteFixture run;
        run.Add("Writer", "WRITER");
        run.Add("Calc", "CALC");
        auto record = run.m_definitions.NewRecord();
        auto dialog = run.OpenNewSuiteOfAllOffered(*record);
        const std::string warning = "This character is not allowed in the suite name.";

        // Pasted whole, so that the next keystroke does not type over the selected character.
        dialog->NameEdit()->setFocus();
        // insert adds the whole text as one edit, so exactly one warning appears, and its
        // selection is still there for the checks below.
        dialog->NameEdit()->insert(typed);
        QCOMPARE(run.m_app.Prompts().Texts(), std::vector<std::string> {warning});
        QCOMPARE(run.m_app.Prompts().Messages().back().icon, PromptIcon::Exclamation);
        QCOMPARE(dialog->NameEdit()->selectionStart(), at);
        QCOMPARE(dialog->NameEdit()->selectedText(), selected);
        // The warning alone does not disable OK; OK refuses the name.
        QVERIFY(dialog->OkButton()->isEnabled());
        // Deselecting here makes the checks below show that OK selects the character again itself.
        dialog->NameEdit()->deselect();
        dialog->OkButton()->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), 0);
        // OK warns again with the same text and selects the same character; focus returns to the
        // name field, and the record stays empty.
        QCOMPARE(run.m_app.Prompts().Texts(), (std::vector<std::string> {warning, warning}));
        QCOMPARE(dialog->NameEdit()->selectionStart(), at);
        QCOMPARE(dialog->NameEdit()->selectedText(), selected);
        QCOMPARE(QApplication::focusWidget(), dialog->NameEdit());
        QCOMPARE(record->m_strName, std::string());
        QCOMPARE(record->m_strCode, std::string());
    }

    void TypingOverTheWarnedCharacterMendsTheName()
    {
        SuiteFixture run;
        run.Add("Writer", "WRITER");
        run.Add("Calc", "CALC");
        auto record = run.m_definitions.NewRecord();
        auto dialog = run.OpenNewSuiteOfAllOffered(*record);
        // Typing ";" raises the warning, which selects it; "9" then replaces it and "7" follows,
        // giving "Office97" with a single warning.
        QTest::keyClicks(dialog->NameEdit(), "Office;97");
        // The ";" was selected by the warning and the next key replaced it.
        QCOMPARE(dialog->NameEdit()->text(), QString("Office97"));
        QCOMPARE(run.m_app.Prompts().Texts().size(), size_t(1));
        dialog->OkButton()->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(record->m_strName, std::string("Office97"));
    }

    void QueuingCostsAndRemindersShowAndStoreAsTheRecordHoldsThem()
    {
        SuiteFixture run;
        // AddOffice returns the suite record, whose fields are then set to values other than the
        // defaults before the dialog opens.
        CAppDef& suite = run.AddOffice();
        suite.m_strQueuing = "";
        suite.m_strCostPerAccess = "12.5";
        suite.m_strCostPerTime = "0.29";
        suite.m_strCostUnit = "M";
        suite.m_nReminderInitial = 45;
        suite.m_nReminderSubsequent = 0;
        suite.m_nReminderReset = 0;
        auto dialog = run.OpenDetails(suite);
        QVERIFY(!dialog->QueuingBox()->isChecked());
        // Costs are shown with two decimals, so "12.5" reads "12.50", and the stored unit letter
        // "M" shows as minute.
        QCOMPARE(dialog->AccessCostEdit()->text(), QString("12.50"));
        QCOMPARE(dialog->TimeCostEdit()->text(), QString("0.29"));
        QCOMPARE(dialog->UnitCombo()->currentText(), QString("minute"));
        QCOMPARE(dialog->InitialSpin()->text(), QString("45"));
        QCOMPARE(dialog->SubsequentSpin()->text(), QString("0"));
        // A reset of 0 reads 1: the field's range starts there.
        QCOMPARE(dialog->ResetSpin()->text(), QString("1"));
        const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
        // The application's currency symbol, "$" here, labels both cost fields.
        QCOMPARE(std::count_if(labels.begin(), labels.end(), [](QLabel* label) { return label->text() == "$"; }), 2);

        // OK without changes keeps what the record had, in its stored forms.
        dialog->OkButton()->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(suite.m_strQueuing, std::string());
        QCOMPARE(suite.m_strCostPerAccess, std::string("12.50"));
        QCOMPARE(suite.m_strCostPerTime, std::string("0.29"));
        QCOMPARE(suite.m_strCostUnit, std::string("M"));
        QCOMPARE(suite.m_nReminderInitial, 45);
        QCOMPARE(suite.m_nReminderSubsequent, 0);
        // The shown 1 is stored back, so a reset of 0 becomes 1 after OK even with no change, and
        // the costs are stored in their two-decimal form.
        QCOMPARE(suite.m_nReminderReset, 1);
        QCOMPARE(suite.m_bSelected, 1);
    }

    void ChangedValuesAreStoredWithTheUsersDecimalSeparator()
    {
        SuiteFixture run;
        // The cost fields display and accept "," from now on.
        run.m_app.Get().m_strDecimalSeparator = ",";
        run.m_app.Get().m_strCurrencySymbol = "\x80";
        CAppDef& suite = run.AddOffice();
        suite.m_strCostPerAccess = "1.5";
        auto dialog = run.OpenDetails(suite);
        // The record's "1.5" is shown with the comma as "1,50".
        QCOMPARE(dialog->AccessCostEdit()->text(), QString("1,50"));
        const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
        QCOMPARE(std::count_if(labels.begin(), labels.end(),
                               [](QLabel* label) { return label->text() == QString(QChar(0x20AC)); }),
                 2);

        QTest::keyClick(dialog.get(), Qt::Key_Q, Qt::AltModifier);
        QTRY_VERIFY(!dialog->QueuingBox()->isChecked());
        QTest::keyClick(dialog.get(), Qt::Key_C, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dialog->AccessCostEdit());
        dialog->AccessCostEdit()->clear();
        // The field is cleared first so that "0,25" is the whole entry; below it is stored as
        // "0.25", so the record uses "." whatever separator is typed.
        QTest::keyClicks(dialog->AccessCostEdit(), "0,25");
        dialog->TimeCostEdit()->setFocus();
        dialog->TimeCostEdit()->clear();
        QTest::keyClicks(dialog->TimeCostEdit(), "0");
        // Index 0 of the unit combo is stored as "H".
        dialog->UnitCombo()->setCurrentIndex(0);
        QTest::keyClick(dialog.get(), Qt::Key_I, Qt::AltModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(dialog.get(), Qt::Key_R, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dialog->ResetSpin());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        // Return in the reset spin reaches the default OK button and accepts the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(suite.m_strQueuing, std::string()); // Alt+Q toggled it off
        QCOMPARE(suite.m_strCostPerAccess, std::string("0.25"));
        QCOMPARE(suite.m_strCostPerTime, std::string("0"));
        QCOMPARE(suite.m_strCostUnit, std::string("H"));
        QCOMPARE(suite.m_nReminderInitial, 31);
        QCOMPARE(suite.m_nReminderReset, 6);
    }

    void TheUpDownsStayWithinTheirRanges()
    {
        SuiteFixture run;
        CAppDef& suite = run.AddOffice();
        suite.m_nReminderInitial = 60;
        suite.m_nReminderSubsequent = 0;
        suite.m_nReminderReset = 10;
        auto dialog = run.OpenDetails(suite);
        // Each field starts at a range limit: initial 60 is the maximum, subsequent 0 the minimum
        // and reset 10 the maximum. The keys go to each spin's inner edit and leave every value
        // unchanged.
        QTest::keyClick(&dialog->InitialSpin()->Edit(), Qt::Key_Up);
        QTest::keyClick(&dialog->SubsequentSpin()->Edit(), Qt::Key_Down);
        QTest::keyClick(&dialog->ResetSpin()->Edit(), Qt::Key_Up);
        QCOMPARE(dialog->InitialSpin()->text(), QString("60"));
        QCOMPARE(dialog->SubsequentSpin()->text(), QString("0"));
        QCOMPARE(dialog->ResetSpin()->text(), QString("10"));
        // Twelve Down presses from 10 would reach -2, but the value stops at 1, the lowest reset.
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(&dialog->ResetSpin()->Edit(), Qt::Key_Down);
        QCOMPARE(dialog->ResetSpin()->text(), QString("1"));
    }

    void AmountsAndRemindersAreRightAligned()
    {
        SuiteFixture run;
        auto record = run.m_definitions.NewRecord();
        auto dialog = run.OpenNewSuite(*record);
        for (QLineEdit* edit : {static_cast<QLineEdit*>(dialog->AccessCostEdit()),
                                static_cast<QLineEdit*>(dialog->TimeCostEdit())})
            QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        for (CReminderSpin* spin : {dialog->InitialSpin(), dialog->SubsequentSpin(), dialog->ResetSpin()})
            QCOMPARE(spin->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }

    void AnInvalidReminderOrCostKeepsTheDialogOpenAndStoresNothing_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // field indexes the fields array in the test: 0 initial, 1 reset, 2 subsequent, 3 access
        // cost, 4 time cost. The reminders take 0 to 60 and the reset 1 to 10.
        QTest::newRow("initial above 60") << 0 << "75" << "Please enter a whole number from 0 to 60.";
        QTest::newRow("initial 999") << 0 << "999" << "Please enter a whole number from 0 to 60.";
        QTest::newRow("reset above 10") << 1 << "11" << "Please enter a whole number from 1 to 10.";
        QTest::newRow("subsequent above 60") << 2 << "61" << "Please enter a whole number from 0 to 60.";
        QTest::newRow("three decimals") << 3 << "12.345" << "Not a valid currency entry.";
        QTest::newRow("two separators") << 4 << "1.2.3" << "Not a valid currency entry.";
        QTest::newRow("beyond 32 bits") << 4 << "42949672.95" << "Not a valid currency entry.";
    }
    void AnInvalidReminderOrCostKeepsTheDialogOpenAndStoresNothing()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        SuiteFixture run;
        CAppDef& suite = run.AddOffice();
        auto dialog = run.OpenDetails(suite);
        dialog->NameEdit()->setText("Renamed");
        QLineEdit* fields[] = {&dialog->InitialSpin()->Edit(), &dialog->ResetSpin()->Edit(),
                               &dialog->SubsequentSpin()->Edit(), dialog->AccessCostEdit(), dialog->TimeCostEdit()};
        QLineEdit* edit = fields[field];
        // For a reminder the focus after the refusal goes to the spin, which is the edit's parent
        // widget; a cost field takes focus itself.
        QWidget* focused = field < 3 ? static_cast<QWidget*>(edit->parentWidget()) : edit;
        edit->setFocus();
        // selectAll makes the typed text replace the shown value instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // The edit takes the text as typed, so the value is checked only at OK.
        QCOMPARE(edit->text(), text);
        dialog->OkButton()->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), 0);
        QCOMPARE(run.m_app.Prompts().Texts(), std::vector<std::string> {message.toStdString()});
        QCOMPARE(QApplication::focusWidget(), focused);
        // The refused entry is selected in full and the record is unchanged: the name typed
        // earlier is not stored either, and the defaults remain, initial 30 and access cost "0".
        QCOMPARE(edit->selectedText(), text);
        QCOMPARE(suite.m_strName, std::string("Office"));
        QCOMPARE(suite.m_nReminderInitial, 30);
        QCOMPARE(suite.m_strCostPerAccess, std::string("0"));
    }

    void CancelStoresNothing()
    {
        SuiteFixture run;
        run.Add("Writer", "WRITER");
        run.Add("Calc", "CALC");
        run.Add("Draw", "DRAW");
        CAppDef& suite = run.AddSuite("Office", "SUITE5", {"WRITER", "CALC"});
        auto dialog = run.OpenDetails(suite);
        dialog->NameEdit()->setText("Renamed");
        dialog->QueuingBox()->click();
        // Every stand-alone definition moves into the suite, which would fill slot 2 if it were
        // stored.
        dialog->StandAloneList()->selectAll();
        dialog->AddButton()->click();
        // Escape in the name field rejects the dialog, so the rename, the queuing toggle and the
        // new component are all dropped.
        QTest::keyClick(dialog->NameEdit(), Qt::Key_Escape);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(suite.m_strName, std::string("Office"));
        QCOMPARE(suite.m_strQueuing, std::string("Q"));
        QCOMPARE(suite.m_astrComponents[2], std::string());
    }

    void ViewOnlyShowsEverythingAndChangesNothing_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("sourceMethod");
        // Both rows expect the same result: SetReadOnly with source method 1, or source method 3
        // without it, makes the dialog view-only.
        QTest::newRow("view suite details") << true << 1;
        QTest::newRow("definitions of an existing server") << false << 3;
    }
    void ViewOnlyShowsEverythingAndChangesNothing()
    {
        QFETCH(bool, readOnly);
        QFETCH(int, sourceMethod);
        SuiteFixture run;
        run.m_app.Get().m_nSourceMethod = sourceMethod;
        for (const char* name : {"Writer", "Calc", "Draw", "Impress", "Base", "Math"})
            run.Add(name, ToUpperAscii(name));
        CAppDef& suite = run.AddSuite("Office", "SUITE5", {"WRITER", "CALC", "DRAW"});
        suite.m_strCostPerAccess = "2.5";
        suite.m_nReminderInitial = 15;
        auto dialog = std::make_unique<CSuiteDlg>(nullptr, run.m_app.Get(), run.m_definitions, "View suite details",
                                                  &suite, 1);
        if (readOnly)
            dialog->SetReadOnly();
        SuiteFixture::Open(*dialog);
        QCOMPARE(dialog->windowTitle(), QString("View suite details"));
        // The stored order WRITER, CALC, DRAW is shown sorted by name.
        QCOMPARE(Texts(*dialog->SuiteList()), (QStringList {"Calc", "Draw", "Writer"}));
        QCOMPARE(Texts(*dialog->StandAloneList()), (QStringList {"Base", "Impress", "Math"}));
        // Unlike a new suite, this dialog opens with no stand-alone row selected.
        QVERIFY(SelectedTexts(*dialog->StandAloneList()).isEmpty());
        QCOMPARE(dialog->NameEdit()->text(), QString("Office"));
        QCOMPARE(dialog->AccessCostEdit()->text(), QString("2.50"));
        QCOMPARE(dialog->InitialSpin()->text(), QString("15"));
        QVERIFY(dialog->QueuingBox()->isChecked());

        // Only the suite list stays enabled, so its entries can be scrolled and selected but not
        // moved.
        QVERIFY(dialog->SuiteList()->isEnabled());
        QWidget* disabled[] = {dialog->StandAloneList(), dialog->NameEdit(),       dialog->QueuingBox(),
                               dialog->AddButton(),      dialog->RemoveButton(),   dialog->AccessCostEdit(),
                               dialog->TimeCostEdit(),   dialog->UnitCombo(),      dialog->InitialSpin(),
                               dialog->SubsequentSpin(), dialog->ResetSpin(),      dialog->OkButton()};
        for (QWidget* control : disabled)
            QVERIFY2(!control->isEnabled(), qPrintable(control->metaObject()->className()));
        // Cancel is the only button left enabled, and it closes the dialog with nothing stored.
        QVERIFY(dialog->CancelButton()->isEnabled());

        // Double clicks and Enter change nothing.
        ClickRow(*dialog->SuiteList(), 0);
        QTest::mouseDClick(dialog->SuiteList()->viewport(), Qt::LeftButton, {},
                           dialog->SuiteList()->visualItemRect(dialog->SuiteList()->item(0)).center());
        // The double click leaves the three components in place, and Return in the list does not
        // close the dialog because OK is disabled.
        QCOMPARE(dialog->SuiteList()->count(), 3);
        QTest::keyClick(dialog->SuiteList(), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        // Only the SetReadOnly row saves an image, so the two rows do not write the same file.
        if (readOnly)
            test::SaveScreenshot(*dialog, "SuiteDialogViewOnly");
        QTest::keyClick(dialog->SuiteList(), Qt::Key_Escape);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(suite.m_astrComponents[0], std::string("WRITER"));
        QVERIFY(run.m_app.Prompts().Messages().empty());
    }

    void ANewSuiteGetsACodeNoSelectedDefinitionHasAndTheGroupsLicenceEntries()
    {
        SuiteFixture run;
        run.Add("Writer", "WRITER");
        run.Add("Calc", "CALC");
        run.Add("Draw", "DRAW");
        // The selected group's server list becomes a new suite's list of licence servers.
        CServerGroup* group = run.m_app.Get().m_ServerGroups.Add("North");
        group->m_astrServers = {"F:\\PLD", "\\\\NORTH\\SYS\\PLD"};
        run.m_app.Get().m_ServerGroups.m_pSelectedGroup = group;
        // The generator is seeded with the time in seconds; the test clock stands still, so
        // both suites start from the same seed and the second meets the first one's code.
        const LocalDateTime now = run.m_app.Platform().Clock().Now();
        RandomSource expected;
        // The seed is the seconds since 1980 for the clock's date plus the time of day in seconds,
        // cut to 32 bits; two draws from it give the codes the two dialogs are expected to choose.
        expected.Seed(static_cast<std::uint32_t>(SecondsSince1980(now.month, now.day, now.year) + now.hour * 3600 +
                                                 now.minute * 60 + now.second));
        const std::string firstCode = SuiteCodeFromNumber(expected.Next());
        const std::string secondCode = SuiteCodeFromNumber(expected.Next());
        QVERIFY(firstCode != secondCode);

        std::vector<std::string> codes;
        for (const char* name : {"Office", "Graphics"}) {
            auto record = run.m_definitions.NewRecord();
            auto dialog = run.OpenNewSuite(*record);
            // selectAll and Add move Writer, Calc and Draw, which are stored below in list order:
            // CALC, DRAW, WRITER.
            dialog->StandAloneList()->selectAll();
            dialog->AddButton()->click();
            QTest::keyClicks(dialog->NameEdit(), name);
            dialog->OkButton()->click();
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
            QCOMPARE(record->m_strType, std::string("S"));
            QCOMPARE(record->m_bSelected, 1);
            QCOMPARE(record->m_astrLicenseServers, group->m_astrServers);
            // There is one licence count per server, and each is 0.
            QCOMPARE(record->m_anLicenseCounts, (std::vector<unsigned> {0, 0}));
            QCOMPARE(record->m_astrComponents[0], std::string("CALC"));
            QCOMPARE(record->m_astrComponents[1], std::string("DRAW"));
            QCOMPARE(record->m_astrComponents[2], std::string("WRITER"));
            codes.push_back(record->m_strCode);
            // As the configure page does after OK.
            run.m_definitions.Add(std::move(record));
        }
        // The first suite is added to the list after its OK, so the second dialog's first draw is
        // a code already taken; it draws again and gets secondCode.
        QCOMPARE(codes, (std::vector<std::string> {firstCode, secondCode}));
    }

    void TabFollowsTheDialogsOrder()
    {
        SuiteFixture run;
        for (const char* name : {"Writer", "Calc", "Draw"})
            run.Add(name, ToUpperAscii(name));
        CAppDef& suite = run.AddSuite("Office", "SUITE5", {"WRITER", "CALC"});
        auto dialog = run.OpenDetails(suite);
        // The name field has focus when the details open.
        QCOMPARE(QApplication::focusWidget(), dialog->NameEdit());
        // Tab visits the controls in this order and wraps from Cancel back to the name field.
        const QWidget* expected[] = {dialog->QueuingBox(),     dialog->StandAloneList(), dialog->AddButton(),
                                     dialog->RemoveButton(),   dialog->SuiteList(),      dialog->AccessCostEdit(),
                                     dialog->TimeCostEdit(),   dialog->UnitCombo(),      dialog->InitialSpin(),
                                     dialog->SubsequentSpin(), dialog->ResetSpin(),      dialog->OkButton(),
                                     dialog->CancelButton(),   dialog->NameEdit()};
        for (const QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void Screenshot()
    {
        SuiteFixture run;
        // Each code is the first six characters of the name upper-cased, so "Spreadsheet 5.0" gets
        // "SPREAD" and every code differs.
        for (const char* name : {"Spreadsheet 5.0", "Word Processor 7.0", "Presentation Graphics 4.0",
                                 "Database Manager 2.0", "Mail Client", "Project Planner 98"})
            run.Add(name, ToUpperAscii(std::string(name).substr(0, 6)));
        auto record = run.m_definitions.NewRecord();
        auto dialog = run.OpenNewSuite(*record);
        // In the sorted list, rows 4, 5 and 3 are Spreadsheet 5.0, Word Processor 7.0 and Project
        // Planner 98; Ctrl adds each to one selection before Add moves them.
        ClickRow(*dialog->StandAloneList(), 4);
        ClickRow(*dialog->StandAloneList(), 5, Qt::ControlModifier);
        ClickRow(*dialog->StandAloneList(), 3, Qt::ControlModifier);
        dialog->AddButton()->click();
        QTest::keyClicks(dialog->NameEdit(), "Office Suite");
        test::SaveScreenshot(*dialog, "SuiteDialog");
    }
};

PLD_REGISTER_QT_TEST(SuiteDlgTest);

} // namespace
} // namespace pld

#include "SuiteDlgTest.moc"
