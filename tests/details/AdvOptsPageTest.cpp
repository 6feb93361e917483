/*
 * Drives CAdvOptsPage through a real tabbed PropertySheet with QTest key and mouse events. The
 * tests check how the time ranges, cost amounts, cost unit and reminder spin boxes are filled from
 * a CAppDef, checked when the page is left or OK is pressed, and written back. AdvancedSheet
 * builds the sheet with the options page first and the advanced page third, shows it, and by
 * default clicks onto the advanced tab so the page initialises from the record. Its Ok acts as the
 * sheet's owner does: it calls SaveTo only after the sheet accepted, and only for an initialised
 * page. Retype edits a field by selecting and typing, so validators and text handlers run as they
 * do for a user. Refusals are read back from the TestApp's recorded prompts, the active tab index,
 * and the focused field with its selection.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

#include <optional>

#include "QtTestMain.h"
#include "Screenshot.h"
#include "StringTable.h"
#include "TestApp.h"
#include "TypeText.h"
#include "details/CAdvOptsPage.h"
#include "details/CNumericEdit.h"
#include "details/COptionsPage.h"
#include "details/CostAndReminderFields.h"
#include "details/DetailsSheetState.h"
#include "model/CAppDef.h"
#include "platform/Text.h"
#include "ui/PropertySheet.h"
#include "ui/QtText.h"

namespace pld {
namespace {

using test::ShownMessage;

// Tab index of the advanced page, which is the third page AdvancedSheet adds, after the options
// page and the criteria page.
constexpr int kAdvanced = 2;

// The advanced page as the third page of a tabbed sheet, behind the real options page and
// a stand-in for the criteria page.
struct AdvancedSheet {
    // The record is held by reference so Ok can save into it, so it must outlive the sheet. The
    // regional settings decide the separators and the currency symbol. sourceMethod is written
    // into the app before any page is built; 3 makes the page display-only. With showAdvanced
    // false, the first tab stays active and the advanced page is never shown.
    explicit AdvancedSheet(CAppDef& record, const RegionalSettings& settings = test::TestApp::UsWindowsSettings(),
                           int sourceMethod = 1, bool showAdvanced = true)
        : app(settings), m_record(record)
    {
        // Set before the pages are constructed, so every page built below sees the same source
        // method.
        app.Get().m_nSourceMethod = sourceMethod;
        // The options page and the plain page give the sheet other tabs, so that leaving the
        // advanced page can be tried and refused.
        sheet.AddPage(new COptionsPage(app.Get(), state, &record));
        sheet.AddPage(new PropertyPage(app.Prompts(), "Criteria"));
        // The time separator passed is the app's own, so the range fields follow the regional
        // settings chosen above. TheUsersTimeSeparatorIsUsed passes "." directly instead.
        page = new CAdvOptsPage(app.Get(), &record, app.Get().m_strTimeSeparator);
        sheet.AddPage(page);
        sheet.show();
        // Making the sheet the active window lets focus, Tab and Alt mnemonics reach it, which the
        // focus checks depend on.
        QApplication::setActiveWindow(&sheet);
        // Clicking the tab, rather than setting the page, goes the way a user does, and that is
        // when the advanced page initialises from the record.
        if (showAdvanced)
            ClickTab(kAdvanced);
    }

    // Clicks the centre of the given tab. The sheet may refuse the switch, so callers read
    // ActiveIndex afterwards.
    void ClickTab(int index)
    {
        auto* tabs = sheet.findChild<QTabBar*>();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }

    // Leaves the page for the first tab; true when the page let the user go.
    bool Leave()
    {
        ClickTab(0);
        // The sheet stays on the advanced page when the page's checks fail, so the index tells
        // whether leaving was allowed.
        return sheet.ActiveIndex() == 0;
    }

    // OK, then the saves of the details sheet.
    void Ok()
    {
        // A refused page keeps the dialog open, so the result check fails the test in that case.
        QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        // A page that was never shown is not saved, so the record keeps its values (see
        // ThePageIsInitialisedWhenFirstShownOnly).
        if (page->IsInitialised())
            page->SaveTo(m_record);
    }

    // Declared before sheet, so it is constructed before the sheet and its title, and destroyed
    // after them.
    test::TestApp app;
    // Handed to the options page only; the advanced page is not given it.
    DetailsSheetState state;
    // The caption is the application details title string, with "Writer" formatted into it.
    PropertySheet sheet{PropertySheet::Mode::Tabs,
                        ToQString(Format(LoadString(ids::kApplicationDetailsTitle), "Writer"))};
    // Set in the constructor; tests reach the page's controls through it.
    CAdvOptsPage* page = nullptr;

private:
    // The caller's record, which Ok saves into.
    CAppDef& m_record;
};

// Replaces a field's text by typing, as a user does after selecting it.
void Retype(QWidget& field, QLineEdit& edit, const QString& text)
{
    field.setFocus();
    edit.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    test::TypeText(field, text);
}

// For a plain line edit, the field and its edit are the same widget.
void Retype(QLineEdit& field, const QString& text)
{
    Retype(field, field, text);
}

// What a refused time range shows: the exclamation icon, an OK button and the "Time Range"
// caption.
const ShownMessage kInvalidTime{"The time field is invalid.", PromptIcon::Exclamation, PromptButtons::Ok,
                                "Time Range"};
// A refused amount shows no icon and passes no caption.
const ShownMessage kInvalidMoney{"Not a valid currency entry.", PromptIcon::None, PromptButtons::Ok};

class AdvOptsPageTest : public QObject {
    Q_OBJECT

private slots:
    // Each row types all three range fields; an empty string clears a field. stored is the record
    // after OK when leaving succeeds, and refused is the index of the field the page sends the
    // focus back to. Accepted rows show the normalising: a bare hour gains ":00", hours gain a
    // leading zero, ranges are joined by ";" and blank fields are dropped. A start not before its
    // end, hour 24, minute 60, or a missing start or end is refused.
    void TimeRangesAreCheckedAndNormalisedWhenThePageIsLeft_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("stored"); // when the page lets go
        QTest::addColumn<int>("refused");    // the field kept, or -1
        const auto row = [](const char* name, QStringList typed, const char* stored, int refused) {
            QTest::newRow(name) << typed << QString(stored) << refused;
        };
        row("9-17", {"9-17", "", ""}, "09:00-17:00", -1);
        row("8:30-12", {"8:30-12", "", ""}, "08:30-12:00", -1);
        row("three ranges", {"1-2", "3:15-4", "23-23:59"}, "01:00-02:00;03:15-04:00;23:00-23:59", -1);
        row("none", {"", "", ""}, "", -1);
        row("17-9", {"17-9", "", ""}, "", 0);
        row("9-9", {"9-9", "", ""}, "", 0);
        row("24-25", {"24-25", "", ""}, "", 0);
        row("9:60-10", {"9:60-10", "", ""}, "", 0);
        row("9", {"9", "", ""}, "", 0);
        row("-17", {"-17", "", ""}, "", 0);
        // A range that ends before it starts is refused in the second field, even though the first
        // field is valid.
        row("second field", {"9-12", "13-1", ""}, "", 1);
        row("third field", {"9-12", "", "x"}, "", 2);
        // Both the first and third fields are bad; only the first is reported and focused.
        row("first of two", {"25-26", "", "x"}, "", 0);
    }
    // The record starts with three ranges, so each row overwrites every field and Cancel can be
    // checked against known values.
    void TimeRangesAreCheckedAndNormalisedWhenThePageIsLeft()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, stored);
        QFETCH(int, refused);
        CAppDef record;
        record.m_strTimesAllowed = "01:00-02:00;03:00-04:00;05:00-06:00";
        AdvancedSheet sheet(record);
        // typed always holds three entries, one per range field.
        for (int i = 0; i < 3; ++i)
            Retype(sheet.page->RangeField(i), typed[i]);
        // Accepted rows: leaving shows no message, and OK stores the normalised ranges.
        if (refused < 0) {
            QVERIFY(sheet.Leave());
            QVERIFY(sheet.app.Prompts().Messages().empty());
            sheet.Ok();
            QCOMPARE(QString::fromStdString(record.m_strTimesAllowed), stored);
            return;
        }
        // Refused rows: the sheet stays on the advanced page, exactly one message is shown, and
        // the bad field gets the focus with all of its typed text selected.
        QVERIFY(!sheet.Leave());
        QCOMPARE(sheet.sheet.ActiveIndex(), kAdvanced);
        QCOMPARE(sheet.app.Prompts().Messages(), std::vector<ShownMessage>{kInvalidTime});
        QLineEdit& field = sheet.page->RangeField(refused);
        QCOMPARE(QApplication::focusWidget(), &field);
        QCOMPARE(field.selectedText(), typed[refused]);
        // OK is refused the same way; Cancel keeps what the record had.
        QTest::mouseClick(sheet.sheet.OkButton(), Qt::LeftButton);
        QVERIFY(sheet.sheet.isVisible());
        // OK runs the same check again and adds a second message, while the dialog stays open.
        QCOMPARE(sheet.app.Prompts().Messages().size(), size_t(2));
        // Escape cancels the sheet. SaveTo is never reached, so the record keeps its three
        // original ranges.
        QTest::keyClick(&sheet.sheet, Qt::Key_Escape);
        QCOMPARE(sheet.sheet.result(), int(QDialog::Rejected));
        QCOMPARE(record.m_strTimesAllowed, std::string("01:00-02:00;03:00-04:00;05:00-06:00"));
    }

    // A bare sheet holds only the advanced page, so the page is shown and initialised by show()
    // with no tab click. Its separator is "." instead of the app's. The stored "08.00-09.00" is
    // shown as it is, and "12.30-13" becomes "12.30-13.00", joined after the first range with ";".
    void TheUsersTimeSeparatorIsUsed()
    {
        test::TestApp app;
        CAppDef record;
        record.m_strTimesAllowed = "08.00-09.00";
        PropertySheet sheet(PropertySheet::Mode::Tabs, "Details");
        auto* page = new CAdvOptsPage(app.Get(), &record, ".");
        sheet.AddPage(page);
        sheet.show();
        QCOMPARE(page->RangeField(0).text(), QString("08.00-09.00"));
        Retype(page->RangeField(1), "12.30-13");
        QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
        // There is no AdvancedSheet here, so the save the sheet's owner would do is called
        // directly.
        page->SaveTo(record);
        QCOMPARE(record.m_strTimesAllowed, std::string("08.00-09.00;12.30-13.00"));
    }

    // Field 1 is left blank between two typed ranges. After the page is shown again, the third
    // range has moved up into field 1, field 2 is empty, and the stored value has no empty entry.
    void RangesMoveUpWhenThePageIsShownAgain()
    {
        CAppDef record;
        AdvancedSheet sheet(record);
        Retype(sheet.page->RangeField(0), "9-12");
        Retype(sheet.page->RangeField(2), "13-17:30");
        QVERIFY(sheet.Leave());
        // The fields keep what was typed until the page is shown again.
        sheet.ClickTab(kAdvanced);
        QCOMPARE(sheet.page->RangeField(0).text(), QString("09:00-12:00"));
        QCOMPARE(sheet.page->RangeField(1).text(), QString("13:00-17:30"));
        QCOMPARE(sheet.page->RangeField(2).text(), QString());
        sheet.Ok();
        QCOMPARE(record.m_strTimesAllowed, std::string("09:00-12:00;13:00-17:30"));
    }

    // With an empty entry between two stored ranges, only the first range is shown; the range
    // after the empty entry reaches neither of the other fields.
    void StoredRangesFillTheFields()
    {
        CAppDef record;
        record.m_strTimesAllowed = "09:00-12:00;;13:00-17:00";
        AdvancedSheet sheet(record);
        QCOMPARE(sheet.page->RangeField(0).text(), QString("09:00-12:00"));
        QCOMPARE(sheet.page->RangeField(1).text(), QString());
        QCOMPARE(sheet.page->RangeField(2).text(), QString());
        // Eleven characters fit one range in the form HH:MM-HH:MM.
        QCOMPARE(sheet.page->RangeField(0).maxLength(), 11);
    }

    // Amounts are shown with two decimals in the user's separator and stored with ".". A zero left
    // alone stays "0", and a cleared field stores "0". The other separator character is dropped,
    // so "12,5" in US settings is 125.00. 42949672.94 is 4294967294 cents and is accepted, while
    // 42949672.95 is 4294967295 cents, the largest std::uint32_t value, and is refused. Nine whole
    // digits, three decimals or two separators are refused.
    void MoneyWithTheUsersDecimalSeparator_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<bool>("timeCost");      // the field per time unit, else per access
        QTest::addColumn<QString>("stored");      // in the record before
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");       // "-" leaves the field alone
        QTest::addColumn<QString>("storedAfter"); // "!" when refused
        const auto row = [](const char* name, bool german, bool time, const char* stored, const char* shown,
                            const char* typed, const char* after) {
            QTest::newRow(name) << german << time << QString(stored) << QString(shown) << QString(typed)
                                << QString(after);
        };
        row("12.5 kept", false, false, "12.5", "12.50", "-", "12.50");
        row("0.29 kept", false, true, "0.29", "0.29", "-", "0.29");
        row("zero", false, false, "0", "0.00", "-", "0");
        row("cleared", false, true, "7", "7.00", "", "0");
        row(".5", false, false, "0", "0.00", ".5", "0.50");
        row("12.05", false, false, "0", "0.00", "12.05", "12.05");
        row("comma dropped", false, false, "0", "0.00", "12,5", "125.00");
        row("largest", false, false, "0", "0.00", "42949672.94", "42949672.94");
        row("42949672.95", false, false, "0", "0.00", "42949672.95", "!");
        row("42949672.99", false, true, "0", "0.00", "42949672.99", "!");
        row("42949673", false, false, "0", "0.00", "42949673", "!");
        row("nine digits", false, false, "0", "0.00", "123456789", "!");
        row("three decimals", false, true, "0", "0.00", "12.345", "!");
        row("two separators", false, false, "0", "0.00", "1.2.3", "!");
        row("German 12.5 kept", true, false, "12.5", "12,50", "-", "12.50");
        row("German 0.29", true, true, "0.29", "0,29", "-", "0.29");
        row("German 7,5", true, false, "0", "0,00", "7,5", "7.50");
        row("German point dropped", true, true, "0", "0,00", "7.5", "75.00");
        row("German 42949672,95", true, false, "0", "0,00", "42949672,95", "!");
        row("German 42949672,94", true, true, "0", "0,00", "42949672,94", "42949672.94");
    }
    // The amount reference is chosen per row, so the same checks read whichever record field the
    // edited control belongs to.
    void MoneyWithTheUsersDecimalSeparator()
    {
        QFETCH(bool, german);
        QFETCH(bool, timeCost);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, storedAfter);
        CAppDef record;
        std::string& amount = timeCost ? record.m_strCostPerTime : record.m_strCostPerAccess;
        amount = stored.toStdString();
        // The German settings switch both the decimal separator shown and the one accepted while
        // typing.
        AdvancedSheet sheet(record, german ? test::GermanSettings() : test::TestApp::UsWindowsSettings());
        CNumericEdit& field = timeCost ? sheet.page->TimeCostField() : sheet.page->AccessCostField();
        QCOMPARE(field.text(), shown);
        // Rows with "-" check only how a stored amount is shown and saved back.
        if (typed != "-")
            Retype(field, typed);
        if (storedAfter != "!") {
            QVERIFY(sheet.Leave());
            QVERIFY(sheet.app.Prompts().Messages().empty());
            sheet.Ok();
            QCOMPARE(QString::fromStdString(amount), storedAfter);
            return;
        }
        // Refused: the message is shown, the amount field keeps the focus with all its text
        // selected, and the text stays as typed rather than being reformatted.
        QVERIFY(!sheet.Leave());
        QCOMPARE(sheet.app.Prompts().Messages(), std::vector<ShownMessage>{kInvalidMoney});
        QCOMPARE(QApplication::focusWidget(), &field);
        QCOMPARE(field.selectedText(), field.text());
        QCOMPARE(field.text(), typed);
        // Escape cancels, so the record keeps the amount it started with.
        QTest::keyClick(&sheet.sheet, Qt::Key_Escape);
        QCOMPARE(QString::fromStdString(amount), stored);
    }

    // AccessCost reads the amount in cents after each key. "1" gives 100, "12" gives 1200, "12."
    // still gives 1200, and "12.5" gives 1250. "12.5." and "12.5.0" are not amounts, so 1250
    // remains.
    void CostsAreReadAgainAsTheyAreTyped()
    {
        CAppDef record;
        AdvancedSheet sheet(record);
        CNumericEdit& field = sheet.page->AccessCostField();
        // Clears the field first, so the key presses below build the amount from nothing.
        Retype(field, "");
        const std::pair<char, std::uint32_t> typing[] = {{'1', 100}, {'2', 1200}, {'.', 1200}, {'5', 1250},
                                                          // no amount: the last one stays
                                                          {'.', 1250}, {'0', 1250}};
        for (const auto& [key, cents] : typing) {
            QTest::keyClick(&field, key);
            QCOMPARE(sheet.page->AccessCost(), cents);
        }
        Retype(sheet.page->TimeCostField(), "3");
        // A whole "3" in the time cost field is 300 cents.
        QCOMPARE(sheet.page->TimeCost(), 300u);
    }

    // Tab from the last range field lands on the access cost field, with its whole formatted
    // amount "12.50" selected.
    void CostFieldsSelectTheirTextOnFocus()
    {
        CAppDef record;
        record.m_strCostPerAccess = "12.5";
        record.m_strCostPerTime = "1";
        AdvancedSheet sheet(record);
        sheet.page->RangeField(2).setFocus();
        QTest::keyClick(&sheet.page->RangeField(2), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &sheet.page->AccessCostField());
        QCOMPARE(sheet.page->AccessCostField().selectedText(), QString("12.50"));
        // A click would place the caret; the text is selected once the click is done.
        CNumericEdit& time = sheet.page->TimeCostField();
        // The click lands near the left edge, two pixels in, at half the field's height.
        QTest::mouseClick(&time, Qt::LeftButton, {}, QPoint(2, time.height() / 2));
        QCOMPARE(QApplication::focusWidget(), &time);
        // QTRY_COMPARE polls, because the selection is only in place after the click's events have
        // been processed.
        QTRY_COMPARE(time.selectedText(), QString("1.00"));
        // Typing then replaces the amount.
        QTest::keyClicks(&time, "4");
        // The typed digit replaced the selected "1.00".
        QCOMPARE(time.text(), QString("4"));
    }

    // Only the horizontal bits of the alignment are compared, so vertical alignment flags do not
    // matter.
    void AmountsAndRemindersAreRightAligned()
    {
        CAppDef record;
        AdvancedSheet sheet(record);
        // The casts give the initializer list a single element type; both cost fields are
        // CNumericEdit, which converts to QLineEdit*.
        for (QLineEdit* edit : {static_cast<QLineEdit*>(&sheet.page->AccessCostField()),
                                static_cast<QLineEdit*>(&sheet.page->TimeCostField())})
            QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        for (CReminderSpin* spin :
             {&sheet.page->InitialSpin(), &sheet.page->SubsequentSpin(), &sheet.page->ResetSpin()})
            QCOMPARE(spin->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }

    // Both currency labels take the symbol from the regional settings. US settings show "$", and
    // the second sheet reuses the same record with German settings.
    void CurrencyLabelsShowTheUsersSymbol()
    {
        CAppDef record;
        AdvancedSheet us(record);
        QCOMPARE(us.page->CurrencyLabel(0).text(), QString("$"));
        QCOMPARE(us.page->CurrencyLabel(1).text(), QString("$"));
        AdvancedSheet german(record, test::GermanSettings());
        QCOMPARE(german.page->CurrencyLabel(0).text(), QString::fromUtf8("\xE2\x82\xAC"));
        QCOMPARE(german.page->CurrencyLabel(1).text(), QString::fromUtf8("\xE2\x82\xAC"));
    }

    // The stored letter "M" shows minute and "H" shows hour. Any other letter, including a
    // lower-case "m", shows hour and is saved as "H". move counts arrow presses.
    void TheUnitComboShowsAndStoresTheUnit_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("move"); // arrow key presses: + down, - up
        QTest::addColumn<QString>("stored");
        QTest::newRow("M") << "M" << "minute" << 0 << "M";
        QTest::newRow("H") << "H" << "hour" << 0 << "H";
        QTest::newRow("other letter") << "X" << "hour" << 0 << "H";
        QTest::newRow("lower m") << "m" << "hour" << 0 << "H";
        QTest::newRow("to minute") << "H" << "hour" << 1 << "M";
        QTest::newRow("to hour") << "M" << "minute" << -1 << "H";
    }
    // The combo always lists hour, then minute. Down from hour picks minute and Up from minute
    // picks hour.
    void TheUnitComboShowsAndStoresTheUnit()
    {
        QFETCH(QString, unit);
        QFETCH(QString, shown);
        QFETCH(int, move);
        QFETCH(QString, stored);
        CAppDef record;
        record.m_strCostUnit = unit.toStdString();
        AdvancedSheet sheet(record);
        QComboBox& combo = sheet.page->UnitCombo();
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.itemText(0), QString("hour"));
        QCOMPARE(combo.itemText(1), QString("minute"));
        QCOMPARE(combo.currentText(), shown);
        // The combo takes the focus, so the arrow keys change its current item without opening the
        // list.
        combo.setFocus();
        for (int i = 0; i < std::abs(move); ++i)
            QTest::keyClick(&combo, move > 0 ? Qt::Key_Down : Qt::Key_Up);
        // Leaving and coming back shows the unit chosen.
        QVERIFY(sheet.Leave());
        sheet.ClickTab(kAdvanced);
        // The count stays at two, so showing the page again did not add the items a second time.
        QCOMPARE(combo.count(), 2);
        sheet.Ok();
        QCOMPARE(QString::fromStdString(record.m_strCostUnit), stored);
    }

    // Initial and subsequent reminders run from 0 to 60, and the reset from 1 to 10. A stored
    // value outside its range is shown at the nearest end, for example 99 as 60, -5 as 0 and 0 or
    // 11 for the reset as 1 or 10.
    void RemindersStartAtTheRecordsValues_data()
    {
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("defaults") << QList<int>{30, 10, 5} << QStringList{"30", "10", "5"};
        QTest::newRow("least") << QList<int>{0, 0, 1} << QStringList{"0", "0", "1"};
        QTest::newRow("reset 0 shows 1") << QList<int>{0, 0, 0} << QStringList{"0", "0", "1"};
        QTest::newRow("most") << QList<int>{60, 60, 10} << QStringList{"60", "60", "10"};
        QTest::newRow("beyond is held in range") << QList<int>{99, -5, 11} << QStringList{"60", "0", "10"};
    }
    // The saved values are compared with the shown ones, so a held-in value is what the record
    // ends with.
    void RemindersStartAtTheRecordsValues()
    {
        QFETCH(QList<int>, stored);
        QFETCH(QStringList, shown);
        CAppDef record;
        record.m_nReminderInitial = stored[0];
        record.m_nReminderSubsequent = stored[1];
        record.m_nReminderReset = stored[2];
        AdvancedSheet sheet(record);
        QCOMPARE(sheet.page->InitialSpin().text(), shown[0]);
        QCOMPARE(sheet.page->SubsequentSpin().text(), shown[1]);
        QCOMPARE(sheet.page->ResetSpin().text(), shown[2]);
        sheet.Ok();
        QCOMPARE(record.m_nReminderInitial, shown[0].toInt());
        QCOMPARE(record.m_nReminderSubsequent, shown[1].toInt());
        QCOMPARE(record.m_nReminderReset, shown[2].toInt());
    }

    // Each tuple gives a spin box, a key, a number of presses and the text expected. 58 stepped up
    // five times stops at 60, and 2 stepped down five times stops at 0. The reset from 2 stops at
    // 1 after three Down presses. PageUp then steps ten single steps, which from 1 is held at 10.
    void ReminderArrowsStayInRange()
    {
        CAppDef record;
        record.m_nReminderInitial = 58;
        record.m_nReminderSubsequent = 2;
        record.m_nReminderReset = 2;
        AdvancedSheet sheet(record);
        const std::tuple<CReminderSpin*, Qt::Key, int, int> presses[] = {
            {&sheet.page->InitialSpin(), Qt::Key_Up, 5, 60},
            {&sheet.page->SubsequentSpin(), Qt::Key_Down, 5, 0},
            {&sheet.page->ResetSpin(), Qt::Key_Down, 3, 1},
            {&sheet.page->ResetSpin(), Qt::Key_PageUp, 1, 10},
        };
        // The two reset tuples follow one another, so the PageUp press starts from the 1 the Down
        // presses left.
        for (const auto& [spin, key, count, value] : presses) {
            spin->setFocus();
            for (int i = 0; i < count; ++i)
                QTest::keyClick(spin, key);
            QCOMPARE(spin->text(), QString::number(value));
        }
        sheet.Ok();
        QCOMPARE(record.m_nReminderInitial, 60);
        QCOMPARE(record.m_nReminderSubsequent, 0);
        QCOMPARE(record.m_nReminderReset, 10);
    }

    // field indexes the initial, subsequent and reset spin boxes. A blank field is refused like an
    // out-of-range number. In "-x" neither character is accepted by the spin box, so the reset is
    // left empty and reports its own range.
    void TypedRemindersOutOfRangeAreRefused_data()
    {
        QTest::addColumn<int>("field"); // initial, subsequent, reset
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString sixty = "Please enter a whole number from 0 to 60.";
        const QString ten = "Please enter a whole number from 1 to 10.";
        QTest::newRow("initial 75") << 0 << "75" << sixty;
        QTest::newRow("initial 999") << 0 << "999" << sixty;
        QTest::newRow("initial blank") << 0 << "" << sixty;
        QTest::newRow("subsequent 61") << 1 << "61" << sixty;
        QTest::newRow("reset 0") << 2 << "0" << ten;
        QTest::newRow("reset 11") << 2 << "11" << ten;
        QTest::newRow("letters and minus are not typed") << 2 << "-x" << ten;
    }
    // The record keeps its defaults, which the final checks show to be 30, 10 and 5.
    void TypedRemindersOutOfRangeAreRefused()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        CAppDef record;
        AdvancedSheet sheet(record);
        CReminderSpin* spins[] = {&sheet.page->InitialSpin(), &sheet.page->SubsequentSpin(),
                                  &sheet.page->ResetSpin()};
        CReminderSpin& spin = *spins[field];
        // Spin boxes need the two-widget Retype: the keys go to the spin box, and the selection is
        // made in its edit.
        Retype(spin, spin.Edit(), typed);
        QVERIFY(!sheet.Leave());
        QCOMPARE(sheet.app.Prompts().Messages(),
                 std::vector<ShownMessage>{ShownMessage(message.toStdString(), PromptIcon::Exclamation)});
        QVERIFY(spin.hasFocus());
        QCOMPARE(spin.Edit().selectedText(), spin.text());
        // The spin box shows what was typed, except in the row with a letter, where nothing was
        // accepted.
        QCOMPARE(spin.text(), typed.contains('x') ? QString() : typed);
        QTest::keyClick(&sheet.sheet, Qt::Key_Escape);
        QCOMPARE(record.m_nReminderInitial, 30);
        QCOMPARE(record.m_nReminderSubsequent, 10);
        QCOMPARE(record.m_nReminderReset, 5);
    }

    // Both the reset and the initial reminder are out of range, but only one message is shown, the
    // initial reminder's, although the reset was typed first. The focus goes to the initial
    // reminder.
    void TheFirstRefusedReminderIsNamed()
    {
        CAppDef record;
        AdvancedSheet sheet(record);
        Retype(sheet.page->ResetSpin(), sheet.page->ResetSpin().Edit(), "12");
        Retype(sheet.page->InitialSpin(), sheet.page->InitialSpin().Edit(), "61");
        QVERIFY(!sheet.Leave());
        QCOMPARE(sheet.app.Prompts().Texts(), std::vector<std::string>{"Please enter a whole number from 0 to 60."});
        QVERIFY(sheet.page->InitialSpin().hasFocus());
    }

    void KeyboardReachesEveryField()
    {
        CAppDef record;
        AdvancedSheet sheet(record);
        CAdvOptsPage& page = *sheet.page;
        QTest::keyClick(&sheet.sheet, Qt::Key_E, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), &page.RangeField(0));
        QTest::keyClick(&sheet.sheet, Qt::Key_I, Qt::AltModifier);
        QVERIFY(page.InitialSpin().hasFocus());
        page.RangeField(0).setFocus();
        const QWidget* order[] = {&page.RangeField(1),  &page.RangeField(2),    &page.AccessCostField(),
                                  &page.TimeCostField(), &page.UnitCombo(),     &page.InitialSpin(),
                                  &page.SubsequentSpin(), &page.ResetSpin()};
        int step = 0;
        for (const QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // Focus on a child whose parent is the expected control also passes. The failure text
            // names the step and the class of the widget that got the focus.
            QVERIFY2(focus == next || focus->parentWidget() == next,
                     qPrintable(QString("step %1: %2").arg(step).arg(focus->metaObject()->className())));
            ++step;
        }
    }

    // Source method 3: every control is disabled, yet all of them are filled from the record,
    // including the default 30 for the initial reminder. Leaving the page is allowed.
    void AnExistingServersDefinitionIsDisplayOnly()
    {
        CAppDef record;
        record.m_strTimesAllowed = "09:00-17:00";
        record.m_strCostPerAccess = "1.5";
        AdvancedSheet sheet(record, test::TestApp::UsWindowsSettings(), 3);
        CAdvOptsPage& page = *sheet.page;
        for (QWidget* control : std::initializer_list<QWidget*>{
                 &page.RangeField(0), &page.RangeField(1), &page.RangeField(2), &page.AccessCostField(),
                 &page.TimeCostField(), &page.UnitCombo(), &page.InitialSpin(), &page.SubsequentSpin(),
                 &page.ResetSpin()})
            QVERIFY(!control->isEnabled());
        QCOMPARE(page.RangeField(0).text(), QString("09:00-17:00"));
        QCOMPARE(page.AccessCostField().text(), QString("1.50"));
        QCOMPARE(page.InitialSpin().text(), QString("30"));
        QVERIFY(sheet.Leave());
    }

    // With showAdvanced false, the page is never shown, so it is not initialised, and Ok skips
    // SaveTo. The stored range therefore survives as it was.
    void ThePageIsInitialisedWhenFirstShownOnly()
    {
        CAppDef record;
        record.m_strTimesAllowed = "09:00-17:00";
        AdvancedSheet sheet(record, test::TestApp::UsWindowsSettings(), 1, false);
        QVERIFY(!sheet.page->IsInitialised());
        sheet.Ok();
        QCOMPARE(record.m_strTimesAllowed, std::string("09:00-17:00"));
    }

    // Edits to a range, an amount and a reminder pass the checks on leaving. The page is then
    // shown again and Escape cancels, so none of the edits reach the record.
    void CancelStoresNothing()
    {
        CAppDef record;
        record.m_strCostPerAccess = "2";
        AdvancedSheet sheet(record);
        Retype(sheet.page->RangeField(0), "9-17");
        Retype(sheet.page->AccessCostField(), "5");
        Retype(sheet.page->InitialSpin(), sheet.page->InitialSpin().Edit(), "45");
        QVERIFY(sheet.Leave());
        sheet.ClickTab(kAdvanced);
        QTest::keyClick(&sheet.sheet, Qt::Key_Escape);
        QCOMPARE(sheet.sheet.result(), int(QDialog::Rejected));
        QCOMPARE(record.m_strTimesAllowed, std::string());
        QCOMPARE(record.m_strCostPerAccess, std::string("2"));
        QCOMPARE(record.m_nReminderInitial, 30);
    }

    // Fills both ranges and both costs, and focuses the first range field, before saving the image
    // named "AdvancedPage".
    void Screenshot()
    {
        CAppDef record;
        record.m_strTimesAllowed = "08:00-12:00;13:00-17:30";
        record.m_strCostPerAccess = "0.25";
        record.m_strCostPerTime = "12.5";
        AdvancedSheet sheet(record);
        sheet.page->RangeField(0).setFocus();
        test::SaveScreenshot(sheet.sheet, "AdvancedPage");
    }
};

// Registers the test class with the shared Qt test main.
PLD_REGISTER_QT_TEST(AdvOptsPageTest);

} // namespace
} // namespace pld

#include "AdvOptsPageTest.moc"
