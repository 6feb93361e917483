/*
 * Exercises PropertySheet and PropertyPage through a page subclass that counts the sheet's calls
 * to its init, activate and deactivate hooks and moves one text and one number field through
 * DataExchange. Each test builds a sheet, hands it heap-allocated pages through AddPage, shows it,
 * and then drives it with clicks, keys or SetActivePage. It then checks the counters, the field
 * values, the recorded prompts and the dialog's result. Together the tests pin down when pages are
 * initialised, the validation that keeps the user on a page, what OK and Cancel store, wizard
 * steps that pass over pages, and characters refused as they are typed.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include "QtTestMain.h"
#include "TypeText.h"
#include "support/RecordingPrompts.h"
#include "ui/DataExchange.h"
#include "ui/PropertyPage.h"
#include "ui/PropertySheet.h"

namespace pld {
namespace {

// A page with one text field and one number field, that counts what the sheet calls.
class CountingPage : public PropertyPage {
public:
    // Both edits are plain members so tests can reach them directly. Adding them to a layout on
    // this page makes them the page's child widgets.
    CountingPage(Prompts& prompts, const QString& title) : PropertyPage(prompts, title)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(&name);
        layout->addWidget(&count);
    }

    // Each overridden hook increments its counter, so tests can see how often the sheet called it
    // and when.
    int inits = 0, activations = 0, kills = 0;
    // When false, OnSetActive refuses activation, which the wizard test uses to have this page
    // passed over.
    bool acceptActivation = true;
    // Returned unchanged from OnWizardNext: the wizard test sets -1 to keep the wizard on the page
    // and 0 to let it go on.
    int nextResult = 0;
    // These are the values DoDataExchange moves into and out of the edits. They keep their old
    // values when a check fails, as the tests expect 5 and "Writer" to survive refused input.
    std::string nameValue = "Writer";
    int countValue = 5;
    QLineEdit name;
    QLineEdit count;

protected:
    void OnInitDialog() override
    {
        ++inits;
        PropertyPage::OnInitDialog();
    }
    bool OnSetActive() override
    {
        ++activations;
        // Because && short-circuits, the base hook runs only when activation is accepted, while
        // `activations` also counts refused attempts.
        return acceptActivation && PropertyPage::OnSetActive();
    }
    bool OnKillActive() override
    {
        ++kills;
        return PropertyPage::OnKillActive();
    }
    int OnWizardNext() override { return nextResult; }
    void DoDataExchange(DataExchange& exchange) override
    {
        // The limit of 10 is what stops typing in the last test. The range 1..99 makes "100", "x"
        // and "0" fail, and the prompt text the second test expects names exactly this range.
        exchange.Text(name, nameValue, 10);
        exchange.Integer(count, countValue, 1, 99);
    }
};

class PropertySheetTest : public QObject {
    Q_OBJECT

private slots:
    // Expects OnInitDialog once per page, only when the page is first shown: the first page at
    // show(), the second on its first activation and not again when it is revisited, although it
    // is activated twice.
    void PagesAreInitialisedWhenFirstShownOnly()
    {
        test::RecordingPrompts prompts;
        PropertySheet sheet(PropertySheet::Mode::Tabs, "Details");
        auto* first = new CountingPage(prompts, "First");
        auto* second = new CountingPage(prompts, "Second");
        sheet.AddPage(first);
        sheet.AddPage(second);
        QCOMPARE(first->inits, 0);
        sheet.show();
        // The edit already shows nameValue, so initialisation also ran the exchange into the
        // controls.
        QCOMPARE(first->inits, 1);
        QCOMPARE(first->name.text(), QString("Writer"));
        QVERIFY(!second->IsInitialised());
        QVERIFY(sheet.SetActivePage(1));
        QVERIFY(sheet.SetActivePage(0));
        QVERIFY(sheet.SetActivePage(1));
        QCOMPARE(second->inits, 1);
        QCOMPARE(second->activations, 2);
    }

    // "100" lies above 99, so leaving the page fails its exchange: the tab stays, the prompt is
    // recorded, the bad text is selected and countValue keeps 5. With "42" the move succeeds and
    // stores it.
    void ALeftTabThatRefusesItsTextKeepsTheFocusAndTheTab()
    {
        test::RecordingPrompts prompts;
        PropertySheet sheet(PropertySheet::Mode::Tabs, "Details");
        auto* first = new CountingPage(prompts, "First");
        sheet.AddPage(first);
        sheet.AddPage(new CountingPage(prompts, "Second"));
        sheet.show();
        // The sheet is made the active window so that the mouse click and the keyboard shortcut
        // reach it as they would from a user.
        QApplication::setActiveWindow(&sheet);
        first->count.setText("100");
        auto* tabs = sheet.findChild<QTabBar*>();
        // Clicking the centre of tab 1 goes through the tab bar, as a user would, rather than
        // through SetActivePage.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(sheet.ActiveIndex(), 0);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(prompts.Texts(), std::vector<std::string>{"Please enter a whole number from 1 to 99."});
        QCOMPARE(first->count.selectedText(), QString("100"));
        QCOMPARE(first->countValue, 5);

        first->count.setText("42");
        // Ctrl+Tab sent to the sheet is the keyboard path to the next tab.
        QTest::keyClick(&sheet, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(sheet.ActiveIndex(), 1);
        QCOMPARE(first->countValue, 42);
    }

    // The inner block destroys the first sheet before the second is built, and both sheets share
    // one prompt recorder.
    void OkChecksTheActivePageAndCancelStoresNothing()
    {
        test::RecordingPrompts prompts;
        {
            PropertySheet sheet(PropertySheet::Mode::Tabs, "Details");
            auto* page = new CountingPage(prompts, "Only");
            sheet.AddPage(page);
            sheet.show();
            page->count.setText("x");
            // "x" is not a whole number, so OK leaves the sheet visible with a result of 0.
            sheet.OkButton()->click();
            QVERIFY(sheet.isVisible());
            QCOMPARE(sheet.result(), 0);
            page->count.setText("7");
            // Return in the edit is expected to press the default OK button, giving Accepted and
            // storing 7.
            QTest::keyClick(&page->count, Qt::Key_Return);
            QCOMPARE(sheet.result(), int(QDialog::Accepted));
            QCOMPARE(page->countValue, 7);
        }
        PropertySheet sheet(PropertySheet::Mode::Tabs, "Details");
        auto* page = new CountingPage(prompts, "Only");
        sheet.AddPage(page);
        sheet.show();
        page->name.setText("Changed");
        // Escape rejects the sheet, and the changed edit text never reaches nameValue.
        QTest::keyClick(&page->name, Qt::Key_Escape);
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
        QCOMPARE(page->nameValue, std::string("Writer"));
    }

    // Three pages: the first refuses to move once through nextResult, the second refuses
    // activation, and the last is checked on Finish.
    void AWizardPageCanStayOrBePassedOver()
    {
        test::RecordingPrompts prompts;
        PropertySheet wizard(PropertySheet::Mode::Wizard, "");
        CountingPage* pages[3];
        for (CountingPage*& page : pages) {
            page = new CountingPage(prompts, "Step");
            wizard.AddPage(page);
        }
        wizard.SetWizardButtons(PropertySheet::kNext);
        wizard.show();
        // -1 from OnWizardNext keeps the wizard on page 0.
        pages[0]->nextResult = -1;
        wizard.NextButton()->click();
        QCOMPARE(wizard.ActiveIndex(), 0);
        pages[0]->nextResult = 0;
        // With page 1 refusing activation, Next from 0 lands on 2. Page 1's single activation
        // shows it was asked once and then passed over.
        pages[1]->acceptActivation = false;
        wizard.NextButton()->click();
        QCOMPARE(wizard.ActiveIndex(), 2);
        QCOMPARE(pages[1]->activations, 1);

        // With only Back and Finish enabled, Next is expected to be hidden and Finish to become
        // the default button.
        wizard.SetWizardButtons(PropertySheet::kBack | PropertySheet::kFinish);
        QVERIFY(!wizard.NextButton()->isVisible());
        QVERIFY(wizard.FinishButton()->isDefault());
        wizard.BackButton()->click();
        // Going back passes over the refusing page too.
        QCOMPARE(wizard.ActiveIndex(), 0);
        // On the last page, "0" lies outside 1..99, so Finish keeps the wizard open. "3" passes
        // and the wizard is accepted.
        wizard.SetActivePage(2);
        pages[2]->count.setText("0");
        wizard.FinishButton()->click();
        QVERIFY(wizard.isVisible());
        pages[2]->count.setText("3");
        wizard.FinishButton()->click();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
    }

    // One typed character is kept and one is refused with a prompt that names its code point. The
    // rest of the typing is cut at the field's limit of 10.
    void TextTheServersCannotHoldIsRefusedAsItIsTyped()
    {
        test::RecordingPrompts prompts;
        PropertySheet sheet(PropertySheet::Mode::Tabs, "Details");
        auto* page = new CountingPage(prompts, "Only");
        sheet.AddPage(page);
        sheet.show();
        page->name.setFocus();
        // end(false) puts the cursor after "Writer" without selecting anything, so the typed
        // characters are appended.
        page->name.end(false);
        test::TypeText(page->name, QString::fromUtf8("\xC3\xA9"));     // é: Windows-1252 has it
        test::TypeText(page->name, QString::fromUtf8("\xE4\xB8\xAD")); // 中: it has not
        QCOMPARE(page->name.text(), QString::fromUtf8("Writer\xC3\xA9"));
        QCOMPARE(prompts.Texts().size(), size_t(1));
        QVERIFY(prompts.Texts()[0].starts_with("The character U+4E2D cannot be kept"));
        // The field takes no more than its limit.
        QTest::keyClicks(&page->name, "abcdefgh");
        QCOMPARE(page->name.text().size(), 10);
        sheet.OkButton()->click();
        // The stored std::string holds the kept character as a single byte, not as the two UTF-8
        // bytes that were typed.
        QCOMPARE(page->nameValue, std::string("Writer\xE9" "abc"));
    }
};

PLD_REGISTER_QT_TEST(PropertySheetTest);

} // namespace
} // namespace pld

#include "PropertySheetTest.moc"
