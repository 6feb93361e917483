/*
 * Exercises CCriteriaPage inside a two-tab PropertySheet, driving it with real key and mouse
 * events and checking how a CAppDef's criteria are shown, edited, checked and saved. CriteriaSheet
 * holds the record and the shared DetailsSheetState, and sets the source method in its constructor
 * before Open builds the page. Tests therefore fill or change the record between the constructor
 * and Open. Controls are found by object name, and a missing name aborts the run. PressOk saves
 * only after the sheet accepts and only an initialised page. Refusals are read back through
 * Shown's "caption: text" lines, together with the focused field and its selection.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "QtTestMain.h"
#include "Screenshot.h"
#include "TestApp.h"
#include "details/CCriteriaPage.h"
#include "details/DetailsSheetState.h"
#include "model/CAppDef.h"
#include "model/CDateFormat.h"
#include "ui/PropertySheet.h"

namespace pld {
namespace {

// The messages shown, one "caption: text" line each, so that a failure shows them.
QStringList Shown(const test::RecordingPrompts& prompts)
{
    QStringList lines;
    for (const test::ShownMessage& message : prompts.Messages()) {
        // Refused input is shown with the exclamation icon and OK alone.
        const bool usual = message.icon == PromptIcon::Exclamation && message.buttons == PromptButtons::Ok;
        // Joining caption and text makes the constants below carry their captions as well.
        lines << QString::fromStdString((usual ? "" : "(unusual box) ") + message.caption + ": " + message.text);
    }
    return lines;
}

// Expected Shown lines. The two date messages differ only in the date pattern they name for the
// user's settings.
const char* const kPathMessage = "Directory Path: The file path format is invalid.";
const char* const kNameFormatMessage = "File Name: The file name format is invalid.";
const char* const kNameExtensionMessage =
    "File Name: The file name does not contain an .EXE, .COM, .DLL, .OCX or .VBX file extension.";
const char* const kSizeMessage = "File Size: The file size setting is invalid or incomplete.";
const char* const kUsDateMessage =
    "File Date: The file date setting is invalid or incomplete. Please enter the date in the format M/D/YY.";
const char* const kGermanDateMessage =
    "File Date: The file date setting is invalid or incomplete. Please enter the date in the format DD.MM.YYYY.";

// A definition with every criterion set, as a browsed program would have it.
void FillRecord(CAppDef& record)
{
    record.m_strName = "Writer";
    // 0 turns the generic box off, so every criterion is shown and enabled.
    record.m_bGenericCriteria = 0;
    // "N" is shown in the drive list as "Network Only".
    record.m_strDrives = "N";
    record.m_strPath = "C:\\APPS\\WRITER";
    record.m_strFileName = "WRITER.EXE";
    // "B" shows as "Between", so both size fields are in use.
    record.m_strSizeOp = "B";
    record.m_strSizeLow = "100000";
    record.m_strSizeHigh = "250000";
    // "G" shows as "Greater than", so only the first date field is in use.
    record.m_strDateOp = "G";
    // The record keeps dates as month/day/year; German settings show this one as "02.01.1998".
    record.m_strDateLow = "01/02/1998";
    record.m_strDateLowSecs = "571363200";
    record.m_strWindowTitle = "Writer";
    record.m_nTitlePosition = 1;
    record.m_strWindowClass = "WriterMain";
    record.m_strVerProduct = "Writer";
    record.m_strVerCompany = "Inkwell Software";
    record.m_strVerVersion = "4.2.0.17";
    record.m_strVerLanguage = "English (United States)";
    // Set together with the version fields, so the version box can be checked.
    record.m_bUseVersionBlock = 1;
}

// The details sheet as far as the criteria page needs it: the page, then a page to leave to.
class CriteriaSheet {
public:
    // The default method, 4, is the one the platform rows call "browsed". The constructor only
    // sets it, and Open builds the page later.
    explicit CriteriaSheet(int sourceMethod = 4, const RegionalSettings& settings = test::TestApp::UsWindowsSettings())
        : m_app(settings)
    {
        m_app.Get().m_nSourceMethod = sourceMethod;
    }

    // Public, so a test fills it before Open and reads it after PressOk.
    CAppDef record;
    // The page writes the chosen platform here (platformChosen), which tests read after leaving
    // the tab.
    DetailsSheetState state;

    void Open()
    {
        // The page is built only here, so it reads the record as the test left it.
        page = new CCriteriaPage(m_app.Get(), state, &record);
        sheet.AddPage(page);
        // A second tab for LeaveTab to move to.
        other = new PropertyPage(m_app.Prompts(), "Advanced");
        sheet.AddPage(other);
        sheet.show();
        // Making the sheet the active window lets focus, Tab and Alt mnemonics reach it.
        QApplication::setActiveWindow(&sheet);
    }

    template <typename Widget>
    Widget* Find(const char* name) const
    {
        // Searches the page's children by object name and type.
        auto* widget = page->findChild<Widget*>(name);
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(name); }
    QComboBox* Combo(const char* name) const { return Find<QComboBox>(name); }
    QCheckBox* Box(const char* name) const { return Find<QCheckBox>(name); }

    // Replaces a field's text by typing, as the user would.
    void Retype(const char* name, const QString& text) const
    {
        // The keys go through the field's validators, so the final text can differ from what was
        // typed: upper-cased, cut to length, or without rejected characters.
        QLineEdit* edit = Edit(name);
        edit->setFocus();
        edit->selectAll();
        // Delete removes the whole selection, so typing starts from empty, and an empty text
        // leaves the field blank.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    // Picks an entry with the arrow keys.
    void Choose(const char* name, const QString& entry) const
    {
        QComboBox* combo = Combo(name);
        combo->setFocus();
        // Home goes to the first entry. Down is then pressed at most count times, until the wanted
        // entry is current.
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < combo->count() && combo->currentText() != entry; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        // Fails the test when the entry is not in the list.
        QCOMPARE(combo->currentText(), entry);
    }

    void ClickGeneric() const
    {
        QCheckBox* box = Box("generic");
        // Clicks a point near the left edge of the box, half its height in from the corner,
        // instead of the centre of the box.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
    }

    // OK as the user presses it; the sheet's owner then saves the initialised page.
    bool PressOk()
    {
        QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
        // false when the sheet refused, which happens when a page check failed and the dialog
        // stays open.
        if (sheet.result() != QDialog::Accepted)
            return false;
        // A page never shown is not saved, as the sheet's owner does.
        if (page->IsInitialised())
            page->SaveTo(record);
        return true;
    }

    bool LeaveTab()
    {
        // Clicks the second tab. True when the page let the sheet move on.
        auto* tabs = sheet.findChild<QTabBar*>();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        return sheet.ActiveIndex() == 1;
    }

    bool ReturnToTab()
    {
        // Clicks the first tab again, so the page is shown anew.
        auto* tabs = sheet.findChild<QTabBar*>();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        return sheet.ActiveIndex() == 0;
    }

    test::RecordingPrompts& Prompts() { return m_app.Prompts(); }
    CAssistantApp& App() { return m_app.Get(); }

private:
    // Declared before sheet, so the app exists before the sheet is built.
    test::TestApp m_app;

public:
    PropertySheet sheet {PropertySheet::Mode::Tabs, "Application Details for Writer"};
    CCriteriaPage* page = nullptr;
    PropertyPage* other = nullptr;
};

bool Shows(QWidget* widget)
{
    // True when the control would be visible whenever its window is. A control the page hid counts
    // as not shown, whether or not the window is on screen.
    return widget->isVisibleTo(widget->window());
}

class CriteriaPageTest : public QObject {
    Q_OBJECT

private slots:
    void ShowsTheRecordInTheUsersDateForm()
    {
        // German settings with a full record: each field shows the record's criterion, the date is
        // shown day first, and "Greater than" shows the first date field without the second date
        // or its "and" label.
        CriteriaSheet german(4, test::GermanSettings());
        FillRecord(german.record);
        german.Open();
        QCOMPARE(german.Combo("platform")->currentText(), QString("Windows (all)"));
        QCOMPARE(german.Combo("drives")->currentText(), QString("Network Only"));
        QCOMPARE(german.Edit("path")->text(), QString("C:\\APPS\\WRITER"));
        QCOMPARE(german.Combo("sizeOperator")->currentText(), QString("Between"));
        QCOMPARE(german.Edit("sizeLow")->text(), QString("100000"));
        QCOMPARE(german.Edit("sizeHigh")->text(), QString("250000"));
        QCOMPARE(german.Combo("dateOperator")->currentText(), QString("Greater than"));
        QCOMPARE(german.Edit("dateLow")->text(), QString("02.01.1998"));
        QVERIFY(Shows(german.Edit("dateLow")));
        QVERIFY(!Shows(german.Edit("dateHigh")));
        QVERIFY(!Shows(german.Find<QLabel>("dateAnd")));
        QCOMPARE(german.Edit("titlePosition")->text(), QString("1"));
        QVERIFY(german.Box("useVersionBlock")->isChecked());
        QVERIFY(!german.Box("generic")->isChecked());
        // The drive list has three entries, and "Less than" is the third size entry.
        QCOMPARE(german.Combo("drives")->count(), 3);
        QCOMPARE(german.Combo("sizeOperator")->itemText(2), QString("Less than"));

        // Unknown letters: no selection, and the record keeps its letters.
        CriteriaSheet odd;
        odd.record.m_bGenericCriteria = 0;
        odd.record.m_strSizeOp = "X";
        odd.record.m_strDrives = "Z";
        odd.Open();
        QCOMPARE(odd.Combo("sizeOperator")->currentIndex(), -1);
        // An unknown drive letter shows "Network and Local" and is saved as "B". An unknown size
        // letter leaves no selection, and "X" is kept on saving.
        QCOMPARE(odd.Combo("drives")->currentText(), QString("Network and Local"));
        QVERIFY(odd.PressOk());
        QCOMPARE(odd.record.m_strSizeOp, std::string("X"));
        QCOMPARE(odd.record.m_strDrives, std::string("B"));

        // An unset platform, or one the definitions file writes as Windows, shows as Windows.
        for (const int platform : {0, 7}) {
            CriteriaSheet s;
            s.record.m_nPlatform = platform;
            s.Open();
            QCOMPARE(s.Combo("platform")->currentText(), QString("Windows (all)"));
            QVERIFY(s.PressOk());
            // Saved as 2, the value the Windows entry stands for in these tests.
            QCOMPARE(s.record.m_nPlatform, 2);
        }
    }

    void TheOperatorListsShowTheValueFieldsTheyUse()
    {
        // Each operator decides which value fields show. "All" shows none, the single-value
        // operators show the first field, and "Between" also shows the second field with its "and"
        // label. Size and date are set alike at each step.
        CriteriaSheet s;
        s.record.m_bGenericCriteria = 0;
        s.Open();
        const struct {
            const char* entry;
            bool first, second;
        } rules[] = {{"All", false, false}, {"Equal to", true, false}, {"Less than", true, false},
                     {"Greater than", true, false}, {"Between", true, true}};
        for (const auto& rule : rules) {
            s.Choose("sizeOperator", rule.entry);
            s.Choose("dateOperator", rule.entry);
            QCOMPARE(Shows(s.Edit("sizeLow")), rule.first);
            QCOMPARE(Shows(s.Edit("sizeHigh")), rule.second);
            QCOMPARE(Shows(s.Find<QLabel>("sizeAnd")), rule.second);
            QCOMPARE(Shows(s.Edit("dateLow")), rule.first);
            QCOMPARE(Shows(s.Edit("dateHigh")), rule.second);
            QCOMPARE(Shows(s.Find<QLabel>("dateAnd")), rule.second);
        }
    }

    // Editing limits: file names are upper-cased and cut at twelve characters, and size fields
    // keep only digits, at most nine. The date field keeps "01/02/1998" without the letters typed
    // after it, and the path holds 255 characters. None of these limits shows a message.
    void FieldsTakeWhatTheyMayHold()
    {
        CriteriaSheet s;
        s.record.m_bGenericCriteria = 0;
        s.record.m_strFileName = "old.exe"; // shown in upper case, as the field holds it
        s.Open();
        QCOMPARE(s.Edit("fileName")->text(), QString("OLD.EXE"));
        s.Retype("fileName", "editor.exe");
        QCOMPARE(s.Edit("fileName")->text(), QString("EDITOR.EXE"));
        s.Retype("fileName", "abcdefghijklmnop");
        QCOMPARE(s.Edit("fileName")->text(), QString("ABCDEFGHIJKL"));
        s.Choose("sizeOperator", "Between");
        s.Retype("sizeLow", "12a3-4 5");
        QCOMPARE(s.Edit("sizeLow")->text(), QString("12345"));
        s.Retype("sizeHigh", "12345678901");
        QCOMPARE(s.Edit("sizeHigh")->text(), QString("123456789"));
        s.Choose("dateOperator", "Equal to");
        s.Retype("dateLow", "01/02/1998xyz");
        QCOMPARE(s.Edit("dateLow")->text(), QString("01/02/1998"));
        QCOMPARE(s.Edit("path")->maxLength(), 255);
        QVERIFY(s.Prompts().Messages().empty());
    }

    // Checking the generic box clears and disables the path, drive, size, date, title position,
    // class and browse controls and the version box, and puts the lists on their first entry. The
    // file name, window title, version view button and platform stay enabled, and the typed title
    // stays. Unchecking restores what the fields showed before, including the typed "D:\NEW"
    // rather than the record's path, and enables them all again.
    void TheGenericBoxClearsAndRestoresTheCriteria()
    {
        CriteriaSheet s;
        FillRecord(s.record);
        s.Open();
        s.Retype("path", "D:\\NEW");
        s.Retype("windowTitle", "Typed title");

        s.ClickGeneric();
        QVERIFY(s.Box("generic")->isChecked());
        QCOMPARE(s.Edit("path")->text(), QString());
        QCOMPARE(s.Edit("windowClass")->text(), QString());
        for (const char* list : {"drives", "sizeOperator", "dateOperator"})
            QCOMPARE(s.Combo(list)->currentIndex(), 0);
        for (const char* value : {"sizeLow", "sizeHigh", "dateLow", "dateHigh"})
            QVERIFY(!Shows(s.Edit(value)));
        QVERIFY(!s.Box("useVersionBlock")->isChecked());
        QVERIFY(!s.Box("useVersionBlock")->isEnabled());
        for (const char* off : {"path", "drives", "sizeOperator", "dateOperator", "titlePosition", "windowClass",
                                "browse", "sizeLow", "sizeHigh", "dateLow", "dateHigh"})
            QVERIFY2(!s.page->findChild<QWidget*>(off)->isEnabled(), off);
        for (const char* on : {"fileName", "windowTitle", "viewVersionBlock", "platform"})
            QVERIFY2(s.page->findChild<QWidget*>(on)->isEnabled(), on);
        QCOMPARE(s.Edit("windowTitle")->text(), QString("Typed title"));

        s.ClickGeneric();
        QVERIFY(!s.Box("generic")->isChecked());
        QCOMPARE(s.Edit("path")->text(), QString("D:\\NEW"));
        QCOMPARE(s.Edit("windowClass")->text(), QString("WriterMain"));
        QCOMPARE(s.Combo("drives")->currentText(), QString("Network Only"));
        QCOMPARE(s.Combo("sizeOperator")->currentText(), QString("Between"));
        QCOMPARE(s.Combo("dateOperator")->currentText(), QString("Greater than"));
        QVERIFY(Shows(s.Edit("sizeHigh")));
        QCOMPARE(s.Edit("sizeHigh")->text(), QString("250000"));
        QVERIFY(Shows(s.Edit("dateLow")));
        QVERIFY(s.Box("useVersionBlock")->isChecked());
        QVERIFY(s.Box("useVersionBlock")->isEnabled());
        for (const char* on : {"path", "drives", "sizeOperator", "dateOperator", "titlePosition", "windowClass",
                               "browse", "sizeLow", "sizeHigh", "dateLow", "dateHigh"})
            QVERIFY2(s.page->findChild<QWidget*>(on)->isEnabled(), on);
        QCOMPARE(s.Edit("windowTitle")->text(), QString("Typed title"));
    }

    void GenericCriteriaKeepTheRecordsOtherCriteria()
    {
        // With generic on, only the file name is changed; OK stores generic 1 and the new name.
        CriteriaSheet s;
        FillRecord(s.record);
        s.Open();
        s.ClickGeneric();
        s.Retype("fileName", "new.exe");
        // Leaving and coming back keeps the generic look.
        QVERIFY(s.LeaveTab());
        QVERIFY(s.ReturnToTab());
        QCOMPARE(s.Edit("path")->text(), QString());
        QCOMPARE(s.Edit("windowClass")->text(), QString());
        QVERIFY(!s.Box("useVersionBlock")->isChecked());
        // The record keeps its own path, class, drive, size, date and version criteria, although
        // the page showed them empty.
        QVERIFY(s.PressOk());
        QCOMPARE(s.record.m_bGenericCriteria, 1);
        QCOMPARE(s.record.m_strFileName, std::string("NEW.EXE"));
        QCOMPARE(s.record.m_strPath, std::string("C:\\APPS\\WRITER"));
        QCOMPARE(s.record.m_strWindowClass, std::string("WriterMain"));
        QCOMPARE(s.record.m_strDrives, std::string("N"));
        QCOMPARE(s.record.m_strSizeOp, std::string("B"));
        QCOMPARE(s.record.m_strSizeHigh, std::string("250000"));
        QCOMPARE(s.record.m_strDateOp, std::string("G"));
        QCOMPARE(s.record.m_strDateLow, std::string("01/02/1998"));
        QCOMPARE(s.record.m_bUseVersionBlock, 1);
        QVERIFY(s.Prompts().Messages().empty());
    }

    // A record stored as generic opens with the box checked and the criteria empty, disabled and
    // on "All". Turning the box off brings in the record's values. Choosing "Local Only" then
    // saves "L", with generic 0.
    void AGenericRecordOpensGenericAndShowsItsCriteriaWhenTurnedOff()
    {
        CriteriaSheet s;
        FillRecord(s.record);
        s.record.m_bGenericCriteria = 1;
        s.Open();
        QVERIFY(s.Box("generic")->isChecked());
        QCOMPARE(s.Edit("path")->text(), QString());
        QVERIFY(!s.Edit("path")->isEnabled());
        QCOMPARE(s.Combo("sizeOperator")->currentText(), QString("All"));
        s.ClickGeneric();
        QCOMPARE(s.Edit("path")->text(), QString("C:\\APPS\\WRITER"));
        QCOMPARE(s.Edit("windowClass")->text(), QString("WriterMain"));
        QCOMPARE(s.Combo("drives")->currentText(), QString("Network Only"));
        QCOMPARE(s.Combo("sizeOperator")->currentText(), QString("Between"));
        QCOMPARE(s.Combo("dateOperator")->currentText(), QString("Greater than"));
        s.Choose("drives", "Local Only");
        QVERIFY(s.PressOk());
        QCOMPARE(s.record.m_bGenericCriteria, 0);
        QCOMPARE(s.record.m_strDrives, std::string("L"));
    }

    // A bare drive is completed to "C:\", while a drive without a backslash after the colon, a
    // digit drive, or a doubled backslash after a drive is refused. A doubled backslash inside a
    // network path is accepted, but four leading ones are not. Folder extensions may have three
    // letters. "." folders, ".." and a trailing dot are refused. Local paths may have 67
    // characters but not 68 ("C:\" plus 64 or 65 letters), and network paths 126 but not 127
    // ("\\S\" plus 122 or 123 letters). A semicolon is refused, and an empty path is accepted.
    void PathCasesThroughThePage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("bare drive") << "C:" << true << "C:\\";
        QTest::newRow("drive without backslash") << "C:DIR" << false << "C:DIR";
        QTest::newRow("digit drive") << "1:\\DIR" << false << "1:\\DIR";
        QTest::newRow("network") << "\\\\SERVER\\SHARE" << true << "\\\\SERVER\\SHARE";
        QTest::newRow("network double inside") << "\\\\SERVER\\\\SHARE" << true << "\\\\SERVER\\\\SHARE";
        QTest::newRow("drive double") << "C:\\\\DIR" << false << "C:\\\\DIR";
        QTest::newRow("four backslashes") << "\\\\\\\\X" << false << "\\\\\\\\X";
        QTest::newRow("folder extension") << "C:\\APPS\\WORD.DIR" << true << "C:\\APPS\\WORD.DIR";
        QTest::newRow("long extension") << "C:\\APPS\\WORDS.LONG\\X" << false << "C:\\APPS\\WORDS.LONG\\X";
        QTest::newRow("dot folder") << "C:\\APPS\\.\\X" << false << "C:\\APPS\\.\\X";
        QTest::newRow("two dots") << "C:\\APPS..\\X" << false << "C:\\APPS..\\X";
        QTest::newRow("ending dot") << "C:\\APPS." << false << "C:\\APPS.";
        QTest::newRow("68 local") << "C:\\" + QString(65, 'A') << false << "C:\\" + QString(65, 'A');
        QTest::newRow("67 local") << "C:\\" + QString(64, 'A') << true << "C:\\" + QString(64, 'A');
        QTest::newRow("126 network") << "\\\\S\\" + QString(122, 'B') << true << "\\\\S\\" + QString(122, 'B');
        QTest::newRow("127 network") << "\\\\S\\" + QString(123, 'B') << false << "\\\\S\\" + QString(123, 'B');
        QTest::newRow("semicolon") << "C:\\A;B" << false << "C:\\A;B";
        QTest::newRow("empty") << "" << true << "";
    }

    // shown is the field's text after OK: normalised when accepted, and left as typed when
    // refused.
    void PathCasesThroughThePage()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, shown);
        CriteriaSheet s;
        s.record.m_bGenericCriteria = 0;
        s.record.m_strPath = "C:\\OLD";
        s.Open();
        s.Retype("path", typed);
        QCOMPARE(s.PressOk(), accepted);
        QCOMPARE(s.Edit("path")->text(), shown);
        if (accepted) {
            QVERIFY(s.Prompts().Messages().empty());
            QCOMPARE(QString::fromStdString(s.record.m_strPath), shown);
        } else {
            QCOMPARE(Shown(s.Prompts()), QStringList {kPathMessage});
            QVERIFY(s.sheet.isVisible());
            QCOMPARE(QApplication::focusWidget(), s.Edit("path"));
            QCOMPARE(s.Edit("path")->selectedText(), shown);
            QCOMPARE(s.record.m_strPath, std::string("C:\\OLD"));
        }
    }

    // Names are upper-cased while typed, and then need one of the listed extensions. A leading
    // dot, a space, a wildcard or an apostrophe gives the format message instead of the extension
    // message. An empty name is accepted.
    void FileNameCasesThroughThePage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("program") << "editor.exe" << "EDITOR.EXE" << "";
        QTest::newRow("library") << "Grid.Ocx" << "GRID.OCX" << "";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("no extension") << "editor" << "EDITOR" << kNameExtensionMessage;
        QTest::newRow("extension alone") << "exe" << "EXE" << kNameExtensionMessage;
        QTest::newRow("text file") << "readme.txt" << "README.TXT" << kNameExtensionMessage;
        QTest::newRow("leading dot") << ".exe" << ".EXE" << kNameFormatMessage;
        QTest::newRow("space") << "my file.exe" << "MY FILE.EXE" << kNameFormatMessage;
        QTest::newRow("wildcard") << "ed*.exe" << "ED*.EXE" << kNameFormatMessage;
        QTest::newRow("apostrophe") << "ed'.exe" << "ED'.EXE" << kNameFormatMessage;
    }

    void FileNameCasesThroughThePage()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        CriteriaSheet s;
        s.Open();
        s.Retype("fileName", typed);
        // The upper-cased text is what the check sees and what the record stores.
        QCOMPARE(s.Edit("fileName")->text(), shown);
        QCOMPARE(s.PressOk(), message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(s.Prompts().Messages().empty());
            QCOMPARE(QString::fromStdString(s.record.m_strFileName), shown);
        } else {
            QCOMPARE(Shown(s.Prompts()), QStringList {message});
            QCOMPARE(QApplication::focusWidget(), s.Edit("fileName"));
            QCOMPARE(s.Edit("fileName")->selectedText(), shown);
        }
    }

    // shownLow is the first date field's text after OK. storedLow and storedHigh are the record's
    // month/day/year dates with four-digit years, and two-digit years become 19xx. German settings
    // read dashes and slashes day first too, so "1-2-98" is stored as 02/01/1998. A month of 13 is
    // refused and left as typed. "Between" needs a later second date, so the same day or a
    // reversed pair is refused at dateHigh. Equal or reversed size bounds are refused at sizeHigh.
    void DateAndSizeChecksInTwoRegionalForms_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("sizeOp");
        QTest::addColumn<QString>("sizeLow");
        QTest::addColumn<QString>("sizeHigh");
        QTest::addColumn<QString>("dateOp");
        QTest::addColumn<QString>("dateLow");
        QTest::addColumn<QString>("dateHigh");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::addColumn<QString>("focused");  // the field at fault
        QTest::addColumn<QString>("shownLow"); // the first date field afterwards
        QTest::addColumn<QString>("storedLow");
        QTest::addColumn<QString>("storedHigh");

        QTest::newRow("us dashes") << false << "All" << "" << "" << "Equal to" << "1-2-98" << "" << ""
                                   << "" << "01/02/1998" << "01/02/1998" << "";
        QTest::newRow("german dashes") << true << "All" << "" << "" << "Equal to" << "1-2-98" << "" << ""
                                       << "" << "01.02.1998" << "02/01/1998" << "";
        QTest::newRow("german slashes") << true << "All" << "" << "" << "Less than" << "31/12/99" << "" << ""
                                        << "" << "31.12.1999" << "12/31/1999" << "";
        QTest::newRow("us month 13") << false << "All" << "" << "" << "Equal to" << "13/1/98" << "" << kUsDateMessage
                                     << "dateLow" << "13/1/98" << "" << "";
        QTest::newRow("german empty") << true << "All" << "" << "" << "Greater than" << "" << "" << kGermanDateMessage
                                      << "dateLow" << "" << "" << "";
        QTest::newRow("us between") << false << "All" << "" << "" << "Between" << "1/2/98" << "3/4/99" << ""
                                    << "" << "01/02/1998" << "01/02/1998" << "03/04/1999";
        QTest::newRow("us same day twice") << false << "All" << "" << "" << "Between" << "1/2/98" << "01/02/1998"
                                           << kUsDateMessage << "dateHigh" << "01/02/1998" << "" << "";
        QTest::newRow("german between reversed") << true << "All" << "" << "" << "Between" << "2.1.98" << "1.1.98"
                                                 << kGermanDateMessage << "dateHigh" << "02.01.1998" << "" << "";
        QTest::newRow("german between") << true << "All" << "" << "" << "Between" << "1.1.98" << "2.1.98" << ""
                                        << "" << "01.01.1998" << "01/01/1998" << "01/02/1998";
        QTest::newRow("sizes equal") << false << "Between" << "100" << "100" << "All" << "" << "" << kSizeMessage
                                     << "sizeHigh" << "" << "" << "";
        QTest::newRow("sizes rising") << true << "Between" << "99" << "100" << "All" << "" << "" << ""
                                      << "" << "" << "" << "";
        QTest::newRow("size reversed") << false << "Between" << "200" << "100" << "All" << "" << "" << kSizeMessage
                                       << "sizeHigh" << "" << "" << "";
        QTest::newRow("equal empty size") << false << "Equal to" << "" << "" << "All" << "" << "" << ""
                                          << "" << "" << "" << "";
    }

    // A value field is retyped only when the chosen operator shows it, so rows can leave blanks
    // for hidden fields.
    void DateAndSizeChecksInTwoRegionalForms()
    {
        QFETCH(bool, german);
        QFETCH(QString, sizeOp);
        QFETCH(QString, sizeLow);
        QFETCH(QString, sizeHigh);
        QFETCH(QString, dateOp);
        QFETCH(QString, dateLow);
        QFETCH(QString, dateHigh);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        QFETCH(QString, shownLow);
        QFETCH(QString, storedLow);
        QFETCH(QString, storedHigh);
        CriteriaSheet s(4, german ? test::GermanSettings() : test::TestApp::UsWindowsSettings());
        s.record.m_bGenericCriteria = 0;
        s.Open();
        s.Choose("sizeOperator", sizeOp);
        if (s.Edit("sizeLow")->isVisible())
            s.Retype("sizeLow", sizeLow);
        if (s.Edit("sizeHigh")->isVisible())
            s.Retype("sizeHigh", sizeHigh);
        s.Choose("dateOperator", dateOp);
        if (s.Edit("dateLow")->isVisible())
            s.Retype("dateLow", dateLow);
        if (s.Edit("dateHigh")->isVisible())
            s.Retype("dateHigh", dateHigh);

        QCOMPARE(s.PressOk(), message.isEmpty());
        QCOMPARE(s.Edit("dateLow")->text(), shownLow);
        if (message.isEmpty()) {
            QVERIFY(s.Prompts().Messages().empty());
            QCOMPARE(QString::fromStdString(s.record.m_strDateLow), storedLow);
            QCOMPARE(QString::fromStdString(s.record.m_strDateHigh), storedHigh);
            // The record keeps an operator as the first letter of its entry, for example "B" for
            // "Between" and "A" for "All".
            QCOMPARE(QString::fromStdString(s.record.m_strSizeOp), sizeOp.left(1));
            QCOMPARE(QString::fromStdString(s.record.m_strDateOp), dateOp.left(1));
        } else {
            QCOMPARE(Shown(s.Prompts()), QStringList {message});
            QCOMPARE(QApplication::focusWidget(), s.Edit(qPrintable(focused)));
            QCOMPARE(s.Edit(qPrintable(focused))->selectedText(), s.Edit(qPrintable(focused))->text());
        }
    }

    // Four fields fail at once. All four messages are shown, in the order date, size, file name,
    // path, and the focus ends on the path, the last one checked.
    void AllFourChecksSpeakInOrderAndTheLastFieldKeepsTheFocus()
    {
        CriteriaSheet s;
        s.record.m_bGenericCriteria = 0;
        s.Open();
        s.Choose("sizeOperator", "Between");
        s.Retype("sizeLow", "5");
        s.Retype("sizeHigh", "5");
        s.Choose("dateOperator", "Less than");
        s.Retype("dateLow", "someday");
        s.Retype("fileName", "readme");
        // "C:DIR" has no backslash after the drive, so the path check fails.
        s.Retype("path", "C:DIR");
        QVERIFY(!s.LeaveTab());
        QCOMPARE(Shown(s.Prompts()),
                 (QStringList {kUsDateMessage, kSizeMessage, kNameExtensionMessage, kPathMessage}));
        QCOMPARE(QApplication::focusWidget(), s.Edit("path"));
        QCOMPARE(s.Edit("path")->selectedText(), QString("C:DIR"));
        // The platform is handed over even by a page that refuses to be left.
        QCOMPARE(s.state.platformChosen, 2);
    }

    // Ctrl+Tab tries to switch tabs and is refused the same way as a click, with the focus back on
    // the bad file name and its text selected.
    void ARefusedTabKeepsTheFocusOnTheFieldAtFault()
    {
        CriteriaSheet s;
        s.record.m_bGenericCriteria = 0;
        s.Open();
        s.Retype("fileName", "my file.exe");
        s.Edit("windowTitle")->setFocus();
        QTest::keyClick(&s.sheet, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(s.sheet.ActiveIndex(), 0);
        QCOMPARE(Shown(s.Prompts()), QStringList {kNameFormatMessage});
        QCOMPARE(QApplication::focusWidget(), s.Edit("fileName"));
        QCOMPARE(s.Edit("fileName")->selectedText(), QString("MY FILE.EXE"));
        // A range message of the exchange and a failing check each speak.
        s.Retype("titlePosition", "100");
        QVERIFY(!s.LeaveTab());
        // Three texts in all: the earlier name message, the range message from the title position,
        // then the name message again.
        QCOMPARE(s.Prompts().Texts().size(), size_t(3));
        QCOMPARE(s.Prompts().Texts()[1], std::string("Please enter a whole number from 1 to 99."));
        // Fixing both fields lets the sheet move on, and OK then stores the new values.
        s.Retype("titlePosition", "99");
        s.Retype("fileName", "my.exe");
        QVERIFY(s.LeaveTab());
        QVERIFY(s.PressOk());
        QCOMPARE(s.record.m_nTitlePosition, 99);
        QCOMPARE(s.record.m_strFileName, std::string("MY.EXE"));
    }

    void SaveToRefreshesTheSecondsWithTheDates()
    {
        // Both the US "3/4/99" and the German "4.3.99" store "03/04/1999". SaveTo recomputes both
        // seconds fields from the dates, replacing the stale values, including the seconds of the
        // high date that was not edited.
        for (const bool german : {false, true}) {
            CriteriaSheet s(1, german ? test::GermanSettings() : test::TestApp::UsWindowsSettings());
            s.record.m_bGenericCriteria = 0;
            s.record.m_strDateOp = "B";
            s.record.m_strDateLow = "01/02/1998";
            s.record.m_strDateLowSecs = "12345"; // stale on purpose
            s.record.m_strDateHigh = "12/31/1999";
            s.record.m_strDateHighSecs = "999";
            s.Open();
            s.Retype("dateLow", german ? "4.3.99" : "3/4/99");
            QVERIFY(s.PressOk());
            QCOMPARE(s.record.m_strDateLow, std::string("03/04/1999"));
            QCOMPARE(s.record.m_strDateLowSecs, std::to_string(SecondsSince1980(3, 4, 1999)));
            QCOMPARE(s.record.m_strDateHigh, std::string("12/31/1999"));
            QCOMPARE(s.record.m_strDateHighSecs, std::to_string(SecondsSince1980(12, 31, 1999)));
        }
        // An emptied date loses its seconds too.
        CriteriaSheet s;
        s.record.m_bGenericCriteria = 0;
        s.record.m_strDateOp = "E";
        s.record.m_strDateLow = "01/02/1998";
        s.record.m_strDateLowSecs = "571363200";
        s.record.m_strDateHighSecs = "77";
        s.Open();
        s.Retype("dateLow", "");
        s.Choose("dateOperator", "All");
        // Clearing the first date and choosing "All" stores "A" and empties the date and both
        // seconds fields.
        QVERIFY(s.PressOk());
        QCOMPARE(s.record.m_strDateOp, std::string("A"));
        QCOMPARE(s.record.m_strDateLow, std::string());
        QCOMPARE(s.record.m_strDateLowSecs, std::string());
        QCOMPARE(s.record.m_strDateHighSecs, std::string());
    }

    // For this browsed, full record, the platform list is enabled and platformChosen is 3 right
    // after Open. Choosing DOS hides the window-only controls, and leaving hands over 1. Going
    // back to "Windows (all)" shows them again, with the version box enabled but unchecked. The
    // record then saves platform 2 and version 0.
    void ThePlatformRuleAndTheHandOverToTheSheet()
    {
        CriteriaSheet s(4);
        FillRecord(s.record);
        s.Open();
        QVERIFY(s.Combo("platform")->isEnabled());
        QCOMPARE(s.state.platformChosen, 3);
        const char* windowsOnly[] = {"windowTitle", "titlePosition", "windowClass", "useVersionBlock", "viewVersionBlock"};
        s.Choose("platform", "DOS");
        for (const char* name : windowsOnly)
            QVERIFY2(!Shows(s.page->findChild<QWidget*>(name)), name);
        QVERIFY(s.LeaveTab());
        QCOMPARE(s.state.platformChosen, 1);
        QVERIFY(s.ReturnToTab());
        s.Choose("platform", "Windows (all)");
        for (const char* name : windowsOnly)
            QVERIFY2(Shows(s.page->findChild<QWidget*>(name)), name);
        // A change of platform clears the version box.
        QVERIFY(!s.Box("useVersionBlock")->isChecked());
        QVERIFY(s.Box("useVersionBlock")->isEnabled());
        QVERIFY(s.LeaveTab());
        QCOMPARE(s.state.platformChosen, 2);
        QVERIFY(s.PressOk());
        QCOMPARE(s.record.m_nPlatform, 2);
        QCOMPARE(s.record.m_bUseVersionBlock, 0);

        // A record with platform 1 opens as DOS, with the window class hidden, and hands over and
        // keeps 1.
        CriteriaSheet dos(4);
        dos.record.m_nPlatform = 1;
        dos.Open();
        QCOMPARE(dos.Combo("platform")->currentText(), QString("DOS"));
        QVERIFY(!Shows(dos.Edit("windowClass")));
        QVERIFY(dos.PressOk());
        QCOMPARE(dos.state.platformChosen, 1);
        QCOMPARE(dos.record.m_nPlatform, 1);
    }

    // Rows by method: predefined (1) and existing server (3) keep the platform list disabled,
    // while auto-discovered (2) and browsed (4) enable it. The generic box makes no difference.
    void OnlyAutoDiscoveredAndBrowsedDefinitionsChangePlatform_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("generic");
        QTest::addColumn<bool>("enabled");
        for (const bool generic : {false, true}) {
            const char* suffix = generic ? " generic" : "";
            QTest::addRow("predefined%s", suffix) << 1 << generic << false;
            QTest::addRow("auto-discovered%s", suffix) << 2 << generic << true;
            QTest::addRow("existing server%s", suffix) << 3 << generic << false;
            QTest::addRow("browsed%s", suffix) << 4 << generic << true;
        }
    }

    void OnlyAutoDiscoveredAndBrowsedDefinitionsChangePlatform()
    {
        QFETCH(int, method);
        QFETCH(bool, generic);
        QFETCH(bool, enabled);
        CriteriaSheet s(method);
        s.record.m_bGenericCriteria = generic ? 1 : 0;
        s.Open();
        QCOMPARE(s.Combo("platform")->isEnabled(), enabled);
    }

    // Without version data, the version box is disabled and unchecked even when the record asks
    // for it, the view button is disabled, and 0 is saved. With only a language, the box is
    // enabled and Space checks it.
    void TheVersionBoxNeedsVersionData()
    {
        CriteriaSheet none;
        none.record.m_bGenericCriteria = 0;
        none.record.m_bUseVersionBlock = 1; // without data it cannot be used
        none.Open();
        QVERIFY(!none.Box("useVersionBlock")->isEnabled());
        QVERIFY(!none.Box("useVersionBlock")->isChecked());
        QVERIFY(!none.page->findChild<QPushButton*>("viewVersionBlock")->isEnabled());
        QVERIFY(none.PressOk());
        QCOMPARE(none.record.m_bUseVersionBlock, 0);

        CriteriaSheet s;
        s.record.m_bGenericCriteria = 0;
        s.record.m_strVerLanguage = "English";
        s.Open();
        QCheckBox* box = s.Box("useVersionBlock");
        QVERIFY(box->isEnabled());
        QVERIFY(!box->isChecked());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(box->isChecked());
        QVERIFY(s.PressOk());
        QCOMPARE(s.record.m_bUseVersionBlock, 1);
    }

    // Method 3: every criterion control and the version box are disabled, the generic box is
    // hidden, and the version view button stays enabled. The stored values are shown as they are,
    // without upper-casing.
    void ALoadedServerDefinitionIsDisplayOnly()
    {
        CriteriaSheet s(3);
        FillRecord(s.record);
        s.record.m_strFileName = "winword";  // would fail the name check; nothing can be corrected here
        s.record.m_strPath = "C:DIR";
        s.Open();
        for (const char* name : {"fileName", "path", "sizeOperator", "dateOperator", "drives", "platform",
                                 "titlePosition", "windowClass", "windowTitle", "browse", "sizeLow", "sizeHigh",
                                 "dateLow", "dateHigh", "useVersionBlock"})
            QVERIFY2(!s.page->findChild<QWidget*>(name)->isEnabled(), name);
        QVERIFY(!Shows(s.Box("generic")));
        QVERIFY(s.page->findChild<QPushButton*>("viewVersionBlock")->isEnabled());
        QVERIFY(s.Box("useVersionBlock")->isChecked());
        QCOMPARE(s.Edit("path")->text(), QString("C:DIR"));
        // Neither leaving nor OK checks the bad name or path: no message is shown, and the record
        // keeps both values as they were.
        QVERIFY(s.LeaveTab());
        QVERIFY(s.ReturnToTab());
        QCOMPARE(s.Edit("path")->text(), QString("C:DIR"));
        QVERIFY(s.PressOk());
        QVERIFY(s.Prompts().Messages().empty());
        QCOMPARE(s.Edit("fileName")->text(), QString("winword"));
        QCOMPARE(s.record.m_strFileName, std::string("winword"));
        QCOMPARE(s.record.m_strPath, std::string("C:DIR"));
        QCOMPARE(s.record.m_bGenericCriteria, 0);
    }

    // The criteria page is second here, so show() alone does not initialise it; making it the
    // active page does.
    void APageNeverShownIsNotInitialised()
    {
        test::TestApp app;
        DetailsSheetState state;
        CAppDef record;
        PropertySheet sheet(PropertySheet::Mode::Tabs, "Application Details for Writer");
        sheet.AddPage(new PropertyPage(app.Prompts(), "Options"));
        auto* page = new CCriteriaPage(app.Get(), state, &record);
        sheet.AddPage(page);
        sheet.show();
        QVERIFY(!page->IsInitialised());
        QVERIFY(sheet.SetActivePage(1));
        QVERIFY(page->IsInitialised());
    }

    void BrowseFillsThePathInUpperCaseOrEmptiesIt()
    {
        // A temporary folder with a "tools" subfolder gives the chooser a real directory to
        // accept.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkdir("tools"));
        CriteriaSheet s;
        s.record.m_bGenericCriteria = 0;
        s.record.m_strPath = "C:\\APPS";
        s.Open();
        QString title;
        // answer arranges, with a zero-delay timer, for code to run once the chooser's modal loop
        // is running. That code records the chooser's title, then either rejects it or sets the
        // directory and accepts. accept is called by name through invokeMethod.
        const auto answer = [&title](const QString& directory) {
            QTimer::singleShot(0, [&title, directory] {
                auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(chooser);
                title = chooser->windowTitle();
                if (directory.isEmpty()) {
                    chooser->reject();
                    return;
                }
                chooser->setDirectory(directory);
                QMetaObject::invokeMethod(chooser, "accept");
            });
        };
        const QString cwd = QDir::currentPath();
        answer(folder.path() + "/tools");
        QTest::mouseClick(s.page->findChild<QPushButton*>("browse"), Qt::LeftButton);
        QCOMPARE(title, QString("Select Path"));
        // The chosen directory fills the path in upper case, keeping its forward slashes, with the
        // whole text selected.
        QCOMPARE(s.Edit("path")->text(), (folder.path() + "/tools").toUpper());
        QCOMPARE(s.Edit("path")->selectedText(), s.Edit("path")->text());
        // The chooser has closed: the field is the one the sheet gives the focus back to.
        QCOMPARE(s.sheet.focusWidget(), s.Edit("path"));
        // Choosing a folder leaves the process's current directory as it was.
        QCOMPARE(QDir::currentPath(), cwd);

        // An empty answer rejects the chooser, which empties the path and still returns the focus
        // to it.
        answer(QString());
        QTest::mouseClick(s.page->findChild<QPushButton*>("browse"), Qt::LeftButton);
        QCOMPARE(s.Edit("path")->text(), QString());
        QCOMPARE(s.sheet.focusWidget(), s.Edit("path"));
    }

    // Each Alt letter focuses the control with that object name. Alt+U clears the version box,
    // which FillRecord had checked. Alt+G checks the generic box, which disables the path.
    // QTRY_VERIFY waits for each toggle to take effect.
    void EveryMnemonicReachesItsControl()
    {
        CriteriaSheet s;
        FillRecord(s.record);
        s.Open();
        const struct {
            Qt::Key key;
            const char* name;
        } fields[] = {{Qt::Key_P, "platform"}, {Qt::Key_M, "drives"},       {Qt::Key_D, "path"},
                      {Qt::Key_N, "fileName"}, {Qt::Key_S, "sizeOperator"}, {Qt::Key_F, "dateOperator"},
                      {Qt::Key_T, "windowTitle"}, {Qt::Key_C, "windowClass"}};
        for (const auto& field : fields) {
            QTest::keyClick(&s.sheet, field.key, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString(field.name));
        }
        // The check boxes toggle.
        QTest::keyClick(&s.sheet, Qt::Key_U, Qt::AltModifier);
        QTRY_VERIFY(!s.Box("useVersionBlock")->isChecked());
        QTest::keyClick(&s.sheet, Qt::Key_G, Qt::AltModifier);
        QTRY_VERIFY(s.Box("generic")->isChecked());
        QTRY_VERIFY(!s.Edit("path")->isEnabled());
        // Every label names a field for screen readers.
        for (QLabel* label : s.page->findChildren<QLabel*>())
            QVERIFY2(label->buddy(), qPrintable(label->text()));
    }

    void TabGoesThroughTheControlsInOrder()
    {
        CriteriaSheet s;
        FillRecord(s.record);
        // "B" makes both date fields visible, so they are in the Tab chain.
        s.record.m_strDateOp = "B";
        s.Open();
        const char* order[] = {"platform",  "drives",        "path",        "browse",          "fileName",
                               "sizeOperator", "sizeLow",    "sizeHigh",    "dateOperator",    "dateLow",
                               "dateHigh",  "windowTitle",   "titlePosition", "windowClass",   "useVersionBlock",
                               "viewVersionBlock", "generic"};
        s.Combo("platform")->setFocus();
        // Before each Tab press, the focused control's object name must be the next one listed,
        // from the platform list to the generic box.
        for (const char* name : order) {
            QCOMPARE(QApplication::focusWidget()->objectName(), QString(name));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }

    void Screenshot()
    {
        CriteriaSheet s;
        FillRecord(s.record);
        s.record.m_strDrives = "B"; // the longest entry of its list
        s.Open();
        // Saves the filled page as the image named "CriteriaPage".
        test::SaveScreenshot(s.sheet, "CriteriaPage");
    }
};

// Registers the test class with the shared Qt test main.
PLD_REGISTER_QT_TEST(CriteriaPageTest);

} // namespace
} // namespace pld

#include "CriteriaPageTest.moc"
