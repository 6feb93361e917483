/*
 * Tests of the version-block dialog. They check that it shows a record's product, company, version
 * and language as read-only, labelled fields with one default OK button. They check that Enter and
 * Escape close it, that it refuses to open without a record, and that the criteria page opens it
 * through its button's Alt+V mnemonic. Each test builds its own TestApp, whose Prompts recorder
 * collects any messages shown, and fills a record through FillVersionBlock. Modal dialogs are
 * driven by timers started before exec, because exec runs its own event loop and blocks until the
 * dialog closes.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "QtTestMain.h"
#include "Screenshot.h"
#include "TestApp.h"
#include "details/CCriteriaPage.h"
#include "details/CVersionBlockDlg.h"
#include "details/DetailsSheetState.h"
#include "model/CAppDef.h"
#include "ui/PropertySheet.h"

namespace pld {
namespace {

// Gives each field the dialog reads a distinct value; m_strName is the one that appears in the
// window title.
void FillVersionBlock(CAppDef& record)
{
    record.m_strName = "Writer";
    record.m_strVerProduct = "Writer";
    record.m_strVerCompany = "Inkwell Software";
    record.m_strVerVersion = "4.2.0.17";
    record.m_strVerLanguage = "English (United States)";
}

class VersionBlockDlgTest : public QObject {
    Q_OBJECT

private slots:
    void ShowsTheFourFieldsReadOnly()
    {
        test::TestApp app;
        CAppDef record;
        FillVersionBlock(record);
        // The expected text is the same character in UTF-8, so the dialog must convert the stored
        // Windows-1252 bytes rather than pass them through.
        record.m_strVerCompany = "Caf\xE9 Software"; // Windows-1252 text
        CVersionBlockDlg dialog(app.Prompts(), &record);
        QCOMPARE(dialog.windowTitle(), QString("Version Resource Block for Writer"));
        const struct {
            const char* name;
            const char* label;
            QString text;
        } fields[] = {{"product", "Product Name", "Writer"},
                      {"company", "Company Name", QString::fromUtf8("Caf\xC3\xA9 Software")},
                      {"version", "Version", "4.2.0.17"},
                      {"language", "Language", "English (United States)"}};
        for (const auto& field : fields) {
            auto* edit = dialog.findChild<QLineEdit*>(field.name);
            QVERIFY2(edit, field.name);
            QCOMPARE(edit->text(), field.text);
            QVERIFY(edit->isReadOnly());
            bool labelled = false;
            // A field counts as labelled only if some label has exactly this text and has the edit
            // as its buddy, which is what ties the label's mnemonic to the field.
            for (QLabel* label : dialog.findChildren<QLabel*>())
                labelled = labelled || (label->text() == field.label && label->buddy() == edit);
            QVERIFY2(labelled, field.label);
        }
        QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0]->text(), QString("OK"));
        QVERIFY(buttons[0]->isDefault());
    }

    void EnterAndEscapeClose()
    {
        test::TestApp app;
        CAppDef record;
        FillVersionBlock(record);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            CVersionBlockDlg dialog(app.Prompts(), &record);
            int result = -1;
            // A zero-delay timer fires only once exec's event loop is running, so the key reaches
            // the dialog while it is shown.
            QTimer::singleShot(0, [&dialog, key] {
                QTest::keyClick(dialog.findChild<QLineEdit*>("version"), key);
            });
            result = dialog.exec();
            QCOMPARE(result, key == Qt::Key_Return ? int(QDialog::Accepted) : int(QDialog::Rejected));
        }
        // Closing by either key must not raise any prompt.
        QVERIFY(app.Prompts().Messages().empty());
    }

    void WithoutARecordTheUserIsTold()
    {
        test::TestApp app;
        CVersionBlockDlg dialog(app.Prompts(), nullptr);
        // With no record, exec returns Rejected without leaving the dialog visible, and the
        // exclamation prompt is the only message recorded.
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        const std::vector<test::ShownMessage> expected {{"No application selected", PromptIcon::Exclamation}};
        QVERIFY(app.Prompts().Messages() == expected);
    }

    void TheCriteriaPageOpensItForItsRecord()
    {
        test::TestApp app;
        app.Get().m_nSourceMethod = 3; // display-only pages show the block too
        DetailsSheetState state;
        CAppDef record;
        FillVersionBlock(record);
        PropertySheet sheet(PropertySheet::Mode::Tabs, "Application Details for Writer");
        auto* page = new CCriteriaPage(app.Get(), state, &record);
        sheet.AddPage(page);
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        QString caption, product;
        // The button clicks itself a moment after its mnemonic: wait for the dialog to open.
        QTimer poll;
        poll.setInterval(10);
        // Checks every 10 ms until the active modal widget is the version dialog. It then stops,
        // captures the title and product text, and accepts the dialog so its nested loop returns.
        connect(&poll, &QTimer::timeout, [&poll, &caption, &product] {
            auto* dialog = qobject_cast<CVersionBlockDlg*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            caption = dialog->windowTitle();
            product = dialog->findChild<QLineEdit*>("product")->text();
            dialog->accept();
        });
        poll.start();
        // The button's own mnemonic opens it.
        QTest::keyClick(&sheet, Qt::Key_V, Qt::AltModifier);
        // QTRY_COMPARE keeps the event loop turning, which lets the key and the poll run, until
        // the caption matches or the wait times out.
        QTRY_COMPARE(caption, QString("Version Resource Block for Writer"));
        QCOMPARE(product, QString("Writer"));
    }

    void Screenshot()
    {
        test::TestApp app;
        CAppDef record;
        FillVersionBlock(record);
        CVersionBlockDlg dialog(app.Prompts(), &record);
        test::SaveScreenshot(dialog, "VersionBlockDialog");
    }
};

PLD_REGISTER_QT_TEST(VersionBlockDlgTest);

} // namespace
} // namespace pld

#include "VersionBlockDlgTest.moc"
