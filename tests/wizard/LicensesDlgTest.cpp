/*
 * Tests the dialog that lists, for one application, its licence count on each server with the
 * server's location and path, and shows their total. The Fixture builds three server directories
 * in a temporary site, two with a PLD.INI naming a location, and gives the app an empty definition
 * list. Add appends a definition licensed on all three servers. The dialog keeps the counts of
 * each application in its own set (Sets()), changes them through in-place edits or EndCountEdit,
 * and leaves the CAppDef counts as they were. Switching the application combo changes the title,
 * the rows and the total.
 */
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "QtTestMain.h"
#include "Screenshot.h"
#include "TestApp.h"
#include "model/CAppDefList.h"
#include "support/TempDir.h"
#include "wizard/CLicensesDlg.h"

namespace pld {
namespace {

// Three servers: one with a location and a ";", one whose location has no ";", one without.
struct Fixture {
    // The three servers cover each location case. EAST's "East Office;Building 2" shows as "East
    // Office", WEST's "West" has no ";" and shows empty, and NONE has no PLD.INI and shows "<no
    // location name defined>".
    Fixture()
    {
        for (const char* name : {"EAST", "WEST", "NONE"})
            std::filesystem::create_directories(site.Path() / name / "SYSTEM");
        // Each ofstream is a temporary, so it writes, flushes and closes at the end of its
        // statement, before any dialog reads the file.
        std::ofstream(site.Path() / "EAST/SYSTEM/PLD.INI") << "[Pellucidor]\r\nLocation=East Office;Building 2\r\n";
        std::ofstream(site.Path() / "WEST/SYSTEM/PLD.INI") << "[Pellucidor]\r\nLocation=West\r\n";
        CAssistantApp& assistant = app.Get();
        // A fresh definition list means each test sees only the definitions it adds.
        assistant.m_pAppDefs = std::make_unique<CAppDefList>(app.Platform().Get(), assistant.m_DateFormat);
    }

    // Full path of a server directory under the temporary site, used both as the definition's
    // server entry and as the expected Server Path text.
    std::string Server(const char* name) const { return (site.Path() / name).string(); }

    // The counts follow the server order EAST, WEST, NONE. A definition added with selected false
    // is left out of the application combo.
    CAppDef& Add(const char* name, std::vector<unsigned int> counts, bool selected = true)
    {
        auto record = app.Get().m_pAppDefs->NewRecord();
        record->m_strName = name;
        record->m_bSelected = selected;
        record->m_astrLicenseServers = {Server("EAST"), Server("WEST"), Server("NONE")};
        record->m_anLicenseCounts = counts;
        // The reference is taken before the move; moving the unique_ptr leaves the object where it
        // is, so the reference still names the definition once the list holds it.
        CAppDef& added = *record;
        app.Get().m_pAppDefs->Add(std::move(record));
        return added;
    }

    // One column's text for every top-level row, in row order.
    QStringList Column(const CLicensesDlg& dialog, int column) const
    {
        QStringList texts;
        for (int row = 0; row < dialog.LicenseList()->topLevelItemCount(); ++row)
            texts << dialog.LicenseList()->topLevelItem(row)->text(column);
        return texts;
    }

    // site is built before app and destroyed after it, so the server directories outlive the
    // application object.
    test::TempDir site;
    test::TestApp app;
};

class LicensesDlgTest : public QObject {
    Q_OBJECT

private slots:
    void TheRowsShowCountsLocationsAndPathsWithTheTotal()
    {
        Fixture run;
        run.Add("Writer", {2, 0, 3});
        run.Add("Hidden", {1, 1, 1}, false);
        CAppDef& calc = run.Add("Calc", {0, 0, 0});
        CLicensesDlg dialog(nullptr, run.app.Get(), "License Details for Calc", &calc);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString("License Details for Calc"));
        // Hidden is not selected, so only Writer and Calc are offered. Writer is first, and Calc
        // is current because the dialog opened on it.
        QCOMPARE(dialog.ApplicationCombo()->count(), 2);
        QCOMPARE(dialog.ApplicationCombo()->itemText(0), QString("Writer"));
        QCOMPARE(dialog.ApplicationCombo()->currentText(), QString("Calc"));
        QCOMPARE(dialog.LicenseList()->headerItem()->text(0), QString("Licenses"));
        QCOMPARE(dialog.LicenseList()->headerItem()->text(1), QString("Location"));
        QCOMPARE(dialog.LicenseList()->headerItem()->text(2), QString("Server Path"));
        QCOMPARE(run.Column(dialog, 0), (QStringList{"0", "0", "0"}));
        // Only the text before ";" is the location, and a location with no ";" shows nothing.
        QCOMPARE(run.Column(dialog, 1), (QStringList{"East Office", "", "<no location name defined>"}));
        QCOMPARE(run.Column(dialog, 2).size(), 3);
        QCOMPARE(run.Column(dialog, 2)[0], QString::fromStdString(run.Server("EAST")));
        QCOMPARE(dialog.TotalLabel()->text(), QString("There are currently 0 licenses assigned to this application."));
        // The first row starts as the current item, so an edit started from the keyboard acts on
        // EAST.
        QCOMPARE(dialog.LicenseList()->currentItem(), dialog.LicenseList()->topLevelItem(0));

        // Another application: the title, the counts and the total follow it.
        dialog.ApplicationCombo()->setCurrentIndex(0);
        QCOMPARE(dialog.windowTitle(), QString("License Details for Writer"));
        QCOMPARE(dialog.CurrentName(), std::string("Writer"));
        QCOMPARE(run.Column(dialog, 0), (QStringList{"2", "0", "3"}));
        // Writer's total is 2 + 0 + 3 = 5.
        QCOMPARE(dialog.TotalLabel()->text(), QString("There are currently 5 licenses assigned to this application."));
    }

    // With the source server in the group, the row of the current server (WEST, count 4) is
    // dropped, leaving 2 and 3. Out of the group all three rows show.
    void TheSourceServerInTheGroupHasNoRow()
    {
        Fixture run;
        CAppDef& writer = run.Add("Writer", {2, 4, 3});
        run.app.Get().m_strShortCurrentServer = run.Server("WEST");
        for (const int inGroup : {0, 1}) {
            // The same definition is tried with the flag off and on, each time in a fresh dialog.
            run.app.Get().m_bSourceServerInGroup = inGroup;
            CLicensesDlg dialog(nullptr, run.app.Get(), "License Details for Writer", &writer);
            QCOMPARE(run.Column(dialog, 0), inGroup ? QStringList({"2", "3"}) : QStringList({"2", "4", "3"}));
            // The total counts every server of the set.
            QCOMPARE(dialog.TotalLabel()->text(), QString("There are currently 9 licenses assigned to this application."));
        }
    }

    // The columns are the text typed into the count editor, what the cell shows once the edit
    // ends, and whether the limit message appears. Up to 5000 is taken, and "0007" becomes 7.
    // Anything over the limit brings back 2 with the message. A letter, a sign or an empty text
    // brings back 2 without one.
    void AnEditedCountIsCheckedWhenTheEditEnds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("message");
        QTest::newRow("the limit") << "5000" << "5000" << false;
        QTest::newRow("over the limit") << "5001" << "2" << true;
        QTest::newRow("far over the limit") << "99999999999" << "2" << true;
        QTest::newRow("leading zeros") << "0007" << "7" << false;
        QTest::newRow("zero") << "0" << "0" << false;
        QTest::newRow("a letter") << "12a" << "2" << false;
        QTest::newRow("a sign") << "-1" << "2" << false;
        QTest::newRow("empty") << "" << "2" << false;
    }
    void AnEditedCountIsCheckedWhenTheEditEnds()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(bool, message);
        Fixture run;
        CAppDef& writer = run.Add("Writer", {2, 0, 3});
        CLicensesDlg dialog(nullptr, run.app.Get(), "License Details for Writer", &writer);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Edit starts the in-place edit of the selected row's count; Enter ends it.
        QTest::keyClick(&dialog, Qt::Key_E, Qt::AltModifier);
        // The editor appears only after events are handled, so the test waits for it.
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QCOMPARE(editor->text(), QString("2"));
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The edit ends once the events are handled; the list has the focus again.
        QTRY_COMPARE(QApplication::focusWidget(), dialog.LicenseList());
        QCOMPARE(dialog.LicenseList()->topLevelItem(0)->text(0), shown);
        // The dialog's set for the first application holds the shown count.
        QCOMPARE(dialog.Sets()[0].m_anCounts[0], shown.toUInt());
        QCOMPARE(dialog.TotalLabel()->text(),
                 QString("There are currently %1 licenses assigned to this application.").arg(shown.toUInt() + 3));
        QCOMPARE(run.app.Prompts().Texts(),
                 message ? std::vector<std::string>{"License count cannot exceed the license limit of 5000"}
                         : std::vector<std::string>{});
        // The definition itself waits for the caller.
        QCOMPARE(writer.m_anLicenseCounts[0], 2u);
    }

    // Writer's third count is set to 8 directly, then Calc is chosen and its second count is
    // edited to 6 by double click. Each application's set keeps only its own change: {2, 0, 8} and
    // {0, 6, 0}.
    void EditsOfEachApplicationAreKeptInItsOwnSet()
    {
        Fixture run;
        CAppDef& writer = run.Add("Writer", {2, 0, 3});
        run.Add("Calc", {0, 1, 0});
        CLicensesDlg dialog(nullptr, run.app.Get(), "License Details for Writer", &writer);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // EndCountEdit applies a text to a row, here row 2 (NONE), and reports true when it took
        // it.
        QVERIFY(dialog.EndCountEdit(2, "8"));
        dialog.ApplicationCombo()->setCurrentIndex(1);
        QCOMPARE(run.Column(dialog, 0), (QStringList{"0", "1", "0"}));
        // A double click on a row edits its count.
        QTreeWidget& list = *dialog.LicenseList();
        const QPoint centre = list.visualItemRect(list.topLevelItem(1)).center();
        // A click before the double click, as a user makes it, so the row under the mouse becomes
        // current first.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(list.currentItem(), list.topLevelItem(1));
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QCOMPARE(editor->text(), QString("1"));
        editor->setText("6");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), &list);
        QCOMPARE(dialog.Sets()[0].m_anCounts, (std::vector<unsigned int>{2, 0, 8}));
        QCOMPARE(dialog.Sets()[1].m_anCounts, (std::vector<unsigned int>{0, 6, 0}));
        // There are only rows 0 to 2, and EndCountEdit returns false for row 3 without a prompt.
        QVERIFY(!dialog.EndCountEdit(3, "1"));
        QVERIFY(run.app.Prompts().Messages().empty());
    }

    void Screenshot()
    {
        Fixture run;
        CAppDef& writer = run.Add("Word Pad", {25, 10, 0});
        run.Add("Spreadsheet Studio", {5, 5, 5});
        CLicensesDlg dialog(nullptr, run.app.Get(), "License Details for Word Pad", &writer);
        test::SaveScreenshot(dialog, "LicensesDialog");
    }
};

PLD_REGISTER_QT_TEST(LicensesDlgTest);

} // namespace
} // namespace pld

#include "LicensesDlgTest.moc"
