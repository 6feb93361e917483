/*
 * Places the options page of the details sheet in a tabbed PropertySheet and checks how the
 * monitor mode, the stored flag letters, the source method and the chosen platform decide what its
 * combo and check boxes show, allow and save. OptionsSheet stores its settings in the app and in
 * the shared DetailsSheetState before the page is built, then shows the sheet as the active
 * window. Tests click tabs to leave the page and come back to it, and they call Ok, which presses
 * OK and then SaveTo, to write the record. Flags turns the four mode-dependent boxes into one
 * string, so each check compares their enabled and checked states at once.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <memory>

#include "QtTestMain.h"
#include "Screenshot.h"
#include "StringTable.h"
#include "TestApp.h"
#include "details/CAdvOptsPage.h"
#include "details/COptionsPage.h"
#include "details/DetailsSheetState.h"
#include "model/CAppDef.h"
#include "platform/Text.h"
#include "ui/PropertySheet.h"
#include "ui/QtText.h"

namespace pld {
namespace {

// The options page in a tabbed sheet as the details sheet shows it, with a stand-in page
// after it to leave it for.
struct OptionsSheet {
    // The source method and chosen platform are stored before the page is built so that it sees
    // them when it first shows; later tests change the state's platform between tab clicks to
    // check how the page reacts on re-entry.
    explicit OptionsSheet(CAppDef& record, int sourceMethod = 1, int platformChosen = 3) : m_record(record)
    {
        app.Get().m_nSourceMethod = sourceMethod;
        state.platformChosen = platformChosen;
        page = new COptionsPage(app.Get(), state, &record);
        other = new PropertyPage(app.Prompts(), "Criteria");
        sheet.AddPage(page);
        sheet.AddPage(other);
        sheet.show();
        // The sheet is made active so that mnemonics, Tab and mouse clicks reach its controls and
        // QApplication::focusWidget reports the focused one.
        QApplication::setActiveWindow(&sheet);
    }

    // Presses OK and saves as the details sheet does after OK.
    void Ok()
    {
        QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        // The page writes the record only through SaveTo, so a test that never gets here, such as
        // one that cancels, finds the record unchanged.
        page->SaveTo(m_record);
    }

    void ClickTab(int index)
    {
        auto* tabs = sheet.findChild<QTabBar*>();
        // Clicking the centre of the tab's rectangle switches pages as a user does, so the page is
        // left and later shown again.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }

    // Members are built in declaration order, so app, state and sheet exist before the constructor
    // body creates the pages that use them.
    test::TestApp app;
    DetailsSheetState state;
    PropertySheet sheet{PropertySheet::Mode::Tabs,
                        ToQString(Format(LoadString(ids::kApplicationDetailsTitle), "Writer"))};
    COptionsPage* page = nullptr;
    PropertyPage* other = nullptr;

private:
    // The record the page was built from; Ok saves into it.
    CAppDef& m_record;
};

// Chooses a mode with the arrow keys, as a user does in a closed drop-down list.
void ChooseMode(QComboBox& combo, int index)
{
    combo.setFocus();
    // Each arrow press moves one item, so index must lie within the combo's items; an index the
    // arrows cannot reach keeps the loop running for ever.
    while (combo.currentIndex() < index)
        QTest::keyClick(&combo, Qt::Key_Down);
    while (combo.currentIndex() > index)
        QTest::keyClick(&combo, Qt::Key_Up);
}

// "en" or "off", then "+" for checked or "-": for queuing, unavailable, unauthorized, limit.
QString Flags(const COptionsPage& page)
{
    QStringList flags;
    for (QCheckBox* box :
         {&page.QueuingBox(), &page.MailUnavailableBox(), &page.MailUnauthorizedBox(), &page.MailLimitBox()})
        flags << QString(box->isEnabled() ? "en" : "off") + (box->isChecked() ? "+" : "-");
    // For example, an enabled and checked queuing box followed by three disabled, unchecked boxes
    // gives "en+ off- off- off-".
    return flags.join(' ');
}

class OptionsPageTest : public QObject {
    Q_OBJECT

private slots:
    void ModeLettersAreShownAndSavedBack_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("saved");
        // Each row gives the stored letter, the combo index expected on opening (-1 means no item
        // is current) and the letter saved after OK. "A" shows as Metered and is saved empty,
        // while an unknown letter is kept upper-cased, so "xy" becomes "XY".
        QTest::newRow("empty") << "" << 0 << "";
        QTest::newRow("A is metered, saved empty") << "A" << 0 << "";
        QTest::newRow("P") << "P" << 1 << "P";
        QTest::newRow("T") << "T" << 2 << "T";
        QTest::newRow("R kept") << "R" << -1 << "R";
        QTest::newRow("r kept in upper case") << "r" << -1 << "R";
        // Letters are compared exactly: "p" is no known mode, yet saved upper-cased.
        QTest::newRow("p") << "p" << -1 << "P";
        QTest::newRow("two letters") << "xy" << -1 << "XY";
    }
    void ModeLettersAreShownAndSavedBack()
    {
        QFETCH(QString, letter);
        QFETCH(int, shown);
        QFETCH(QString, saved);
        CAppDef record;
        record.m_strMonitorMode = letter.toStdString();
        OptionsSheet sheet(record);
        // The combo offers the three modes in this order whatever letter is stored.
        QCOMPARE(sheet.page->ModeCombo().count(), 3);
        QCOMPARE(sheet.page->ModeCombo().itemText(0), QString("Metered"));
        QCOMPARE(sheet.page->ModeCombo().itemText(1), QString("Passive"));
        QCOMPARE(sheet.page->ModeCombo().itemText(2), QString("LSAPI-enabled"));
        QCOMPARE(sheet.page->ModeCombo().currentIndex(), shown);
        QCOMPARE(record.m_strMonitorMode, letter.toStdString()); // untouched until saved
        sheet.Ok();
        QCOMPARE(QString::fromStdString(record.m_strMonitorMode), saved);
    }

    void WithNoModeShownTheFlagsKeepTheirStates()
    {
        CAppDef record;
        record.m_strMonitorMode = "R";
        record.m_strQueuing = "";
        record.m_strMailUnavailable = "R";
        record.m_strMailUnauthorized = "U";
        record.m_strMailLimit = "E";
        OptionsSheet sheet(record);
        // Mode "R" selects no item, so every box is enabled and keeps its stored state: the empty
        // queuing letter leaves its box unchecked, and the three mail letters leave theirs
        // checked.
        QCOMPARE(Flags(*sheet.page), QString("en- en+ en+ en+"));
        sheet.Ok();
        QCOMPARE(record.m_strMailLimit, std::string("E"));
        QCOMPARE(record.m_strMailUnavailable, std::string("R"));
        QCOMPARE(record.m_strQueuing, std::string());
    }

    void ModeRulesClearAndEnableTheFlags()
    {
        // Each step chooses a mode or clicks a box; the flags are then as given.
        struct Step {
            int mode;            // -1: no choice in this step
            // Captureless lambdas such as queuing below convert to this function pointer, which
            // returns the box to click on the given page.
            QCheckBox* (*box)(COptionsPage&);
            const char* flags;
        };
        const auto queuing = [](COptionsPage& p) { return &p.QueuingBox(); };
        const auto unavailable = [](COptionsPage& p) { return &p.MailUnavailableBox(); };
        const auto limit = [](COptionsPage& p) { return &p.MailLimitBox(); };
        // Traced from the record: an empty mode shows Metered, and a new record holds "Q" for
        // queuing and "E" for early detection (see CancelStoresNothing), so queuing and the two
        // mail boxes start checked while the limit box is disabled and its stored "E" is cleared.
        // Passive then disables and clears the first three boxes and enables the limit box;
        // LSAPI-enabled disables all four.
        const Step steps[] = {
            {-1, nullptr, "en+ en+ en+ off-"}, // metered: a stored limit flag is cleared
            {1, nullptr, "off- off- off- en-"},
            {-1, limit, "off- off- off- en+"},
            {0, nullptr, "en- en- en- off-"},   // enabling never checks
            {-1, queuing, "en+ en- en- off-"},
            {-1, unavailable, "en+ en+ en- off-"},
            {2, nullptr, "off- off- off- off-"},
            {1, nullptr, "off- off- off- en-"},
            {-1, limit, "off- off- off- en+"},
            {2, nullptr, "off- off- off- off-"},
            {0, nullptr, "en- en- en- off-"},
        };
        CAppDef record;
        record.m_strMailUnavailable = "R";
        record.m_strMailUnauthorized = "U";
        record.m_strMailLimit = "E";
        OptionsSheet sheet(record);
        COptionsPage& page = *sheet.page;
        int number = 0;
        for (const Step& step : steps) {
            if (step.mode >= 0)
                ChooseMode(page.ModeCombo(), step.mode);
            if (step.box)
                QTest::mouseClick(step.box(page), Qt::LeftButton);
            // The message names the failing step and the flags found, so a failure points to a
            // single entry of steps.
            QVERIFY2(Flags(page) == step.flags, qPrintable(QString("step %1: %2").arg(number).arg(Flags(page))));
            // Early Detection does not depend on the mode.
            QVERIFY(page.EarlyDetectionBox().isEnabled());
            QVERIFY(page.EarlyDetectionBox().isChecked());
            ++number;
        }
        // From Metered, Passive clears the first three boxes and enables the limit box, which the
        // click then checks. The saves below follow from this: a cleared box stores an empty
        // string and a checked box stores its letter.
        ChooseMode(page.ModeCombo(), 1);
        QTest::mouseClick(&page.MailLimitBox(), Qt::LeftButton);
        sheet.Ok();
        QCOMPARE(record.m_strMonitorMode, std::string("P"));
        QCOMPARE(record.m_strQueuing, std::string());
        QCOMPARE(record.m_strEarlyDetection, std::string("E"));
        QCOMPARE(record.m_strMailUnavailable, std::string());
        QCOMPARE(record.m_strMailUnauthorized, std::string());
        QCOMPARE(record.m_strMailLimit, std::string("E"));
    }

    void EveryMnemonicReachesItsControl()
    {
        CAppDef record;
        record.m_strMonitorMode = "R"; // no mode shown: every box enabled
        record.m_strQueuing = "";
        OptionsSheet sheet(record);
        COptionsPage& page = *sheet.page;
        // Alt+M goes to the sheet, which passes the mnemonic on to the page's mode combo.
        QTest::keyClick(&sheet.sheet, Qt::Key_M, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), &page.ModeCombo());
        // A box's mnemonic toggles it.
        const std::pair<Qt::Key, QCheckBox*> boxes[] = {{Qt::Key_Q, &page.QueuingBox()},
                                                         {Qt::Key_E, &page.EarlyDetectionBox()},
                                                         {Qt::Key_A, &page.MailUnavailableBox()},
                                                         {Qt::Key_D, &page.MailUnauthorizedBox()},
                                                         {Qt::Key_L, &page.MailLimitBox()}};
        for (const auto& [key, box] : boxes) {
            const bool before = box->isChecked();
            QTest::keyClick(&sheet.sheet, key, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), box);
            // The box is pressed as a click would, after a moment.
            QTRY_COMPARE(box->isChecked(), !before);
        }
        // Tab goes through the controls in the order they are listed.
        page.ModeCombo().setFocus();
        const QWidget* order[] = {&page.QueuingBox(), &page.EarlyDetectionBox(), &page.MailUnavailableBox(),
                                  &page.MailUnauthorizedBox(), &page.MailLimitBox()};
        for (const QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void DosHidesEarlyDetectionUntilTheSheetCloses_data()
    {
        // The platform chosen on the criteria page is above 2 until that page was left.
        QTest::addColumn<int>("recordPlatform");
        QTest::addColumn<int>("chosenBefore"); // when the sheet opens
        QTest::addColumn<int>("chosenLater");  // before the page is shown again
        QTest::addColumn<bool>("hiddenFirst");
        QTest::addColumn<bool>("hiddenLater");
        // The rows bear out this rule. When the chosen value is above 2, the record's platform
        // decides, and 1 hides the box. A chosen 1 or 2 decides instead of the record. Once the
        // box is hidden, at opening or on re-entry, it stays hidden, and platform number 0 hides
        // nothing.
        QTest::newRow("DOS record") << 1 << 3 << 3 << true << true;
        QTest::newRow("Windows record") << 2 << 3 << 3 << false << false;
        QTest::newRow("Windows record, DOS chosen") << 2 << 3 << 1 << false << true;
        QTest::newRow("DOS record, Windows chosen later") << 1 << 3 << 2 << true << true;
        QTest::newRow("DOS record, Windows chosen before") << 1 << 2 << 2 << false << false;
        QTest::newRow("other platform number") << 0 << 3 << 3 << false << false;
        QTest::newRow("DOS chosen, other number later") << 2 << 1 << 0 << true << true;
    }
    void DosHidesEarlyDetectionUntilTheSheetCloses()
    {
        QFETCH(int, recordPlatform);
        QFETCH(int, chosenBefore);
        QFETCH(int, chosenLater);
        QFETCH(bool, hiddenFirst);
        QFETCH(bool, hiddenLater);
        CAppDef record;
        record.m_nPlatform = recordPlatform;
        OptionsSheet sheet(record, 1, chosenBefore);
        QCheckBox& early = sheet.page->EarlyDetectionBox();
        QCOMPARE(early.isHidden(), hiddenFirst);
        // A hidden box is also disabled, so its mnemonic cannot reach it.
        QCOMPARE(early.isEnabled(), !hiddenFirst);
        // Leaving the page and clicking back shows it again, and the page then sees the platform
        // chosen while it was away.
        sheet.ClickTab(1);
        sheet.state.platformChosen = chosenLater;
        sheet.ClickTab(0);
        // This confirms that the click switched back, so the checks below see the page after
        // re-entry.
        QCOMPARE(sheet.sheet.ActiveIndex(), 0);
        QCOMPARE(early.isHidden(), hiddenLater);
        QCOMPARE(early.isEnabled(), !hiddenLater);
    }

    void EarlyDetectionStaysHiddenAndIsStillSaved()
    {
        CAppDef record;
        OptionsSheet sheet(record);
        QCheckBox& early = sheet.page->EarlyDetectionBox();
        QVERIFY(early.isVisible());
        // Early detection starts checked for a new record, so this click clears it.
        QTest::mouseClick(&early, Qt::LeftButton);
        QVERIFY(!early.isChecked());
        sheet.ClickTab(1);
        sheet.state.platformChosen = 1;
        sheet.ClickTab(0);
        QVERIFY(early.isHidden());
        sheet.ClickTab(1);
        sheet.state.platformChosen = 2;
        sheet.ClickTab(0);
        // Choosing Windows after DOS does not bring the box back.
        QVERIFY(early.isHidden());
        // Alt+E reaches nothing now.
        QTest::keyClick(&sheet.sheet, Qt::Key_E, Qt::AltModifier);
        QVERIFY(!early.isChecked());
        sheet.Ok();
        // The hidden, unchecked box is still saved, as an empty string.
        QCOMPARE(record.m_strEarlyDetection, std::string());
    }

    void AnExistingServersDefinitionIsDisplayOnly()
    {
        CAppDef record;
        record.m_strMonitorMode = "P";
        record.m_strQueuing = "Q";
        record.m_strMailLimit = "E";
        // Source method 3, the second constructor argument, disables every control on the page
        // while the stored states are still shown.
        OptionsSheet sheet(record, 3);
        COptionsPage& page = *sheet.page;
        QCOMPARE(page.ModeCombo().currentIndex(), 1);
        for (QWidget* control : std::initializer_list<QWidget*>{&page.ModeCombo(), &page.QueuingBox(),
                                                                &page.EarlyDetectionBox(), &page.MailUnavailableBox(),
                                                                &page.MailUnauthorizedBox(), &page.MailLimitBox()})
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        QVERIFY(page.MailLimitBox().isChecked());
        QVERIFY(page.EarlyDetectionBox().isChecked());
        // Passive cleared queuing as it is shown; nothing can be changed by keys or clicks.
        QTest::keyClick(&sheet.sheet, Qt::Key_L, Qt::AltModifier);
        QTest::keyClick(&page.ModeCombo(), Qt::Key_Down);
        QVERIFY(page.MailLimitBox().isChecked());
        QCOMPARE(page.ModeCombo().currentIndex(), 1);
    }

    void CancelStoresNothing()
    {
        CAppDef record;
        OptionsSheet sheet(record);
        // Choosing LSAPI-enabled and clicking early detection change only the page; Escape rejects
        // the sheet without SaveTo, so the record keeps a new record's values.
        ChooseMode(sheet.page->ModeCombo(), 2);
        QTest::mouseClick(&sheet.page->EarlyDetectionBox(), Qt::LeftButton);
        sheet.ClickTab(1);
        QTest::keyClick(&sheet.sheet, Qt::Key_Escape);
        QCOMPARE(sheet.sheet.result(), int(QDialog::Rejected));
        QCOMPARE(record.m_strMonitorMode, std::string());
        QCOMPARE(record.m_strQueuing, std::string("Q"));
        QCOMPARE(record.m_strEarlyDetection, std::string("E"));
    }

    void Screenshot()
    {
        // The sheet as it opens: options, criteria (a stand-in here) and advanced.
        CAppDef record;
        // Built separately from OptionsSheet because the image shows all three pages, with the
        // title formatted from the record's name.
        record.m_strName = "Writer";
        record.m_strMailUnauthorized = "U";
        test::TestApp app;
        DetailsSheetState state;
        PropertySheet sheet(PropertySheet::Mode::Tabs,
                            ToQString(Format(LoadString(ids::kApplicationDetailsTitle), record.m_strName)));
        auto* page = new COptionsPage(app.Get(), state, &record);
        sheet.AddPage(page);
        sheet.AddPage(new PropertyPage(app.Prompts(), "Criteria"));
        // CAdvOptsPage is given the application's time separator.
        sheet.AddPage(new CAdvOptsPage(app.Get(), &record, app.Get().m_strTimeSeparator));
        sheet.show();
        // The combo is focused so that the image shows the page as it opens, with focus on its
        // first control.
        page->ModeCombo().setFocus();
        test::SaveScreenshot(sheet, "OptionsPage");
    }
};

PLD_REGISTER_QT_TEST(OptionsPageTest);

} // namespace
} // namespace pld

#include "OptionsPageTest.moc"
