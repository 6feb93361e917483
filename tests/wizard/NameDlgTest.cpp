/*
 * Qt Test cases for the name dialog CNameDlg. Each case builds the dialog over a RecordingPrompts
 * object, so any message it raises is recorded rather than shown. It then sets a caption and a
 * prompt, drives the dialog with simulated keys, clicks or direct edits, and checks the window
 * title, prompt label, edit text and the m_strName that OK or Cancel leaves behind. The cases
 * cover the fallback to the dialog's own texts when the given ones are empty, the 64-character
 * cap, the single-byte file encoding and the refusal of characters that encoding cannot hold.
 * PLD_REGISTER_QT_TEST registers the class, and the moc include at the end supplies its
 * meta-object code.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "QtTestMain.h"
#include "ShowActive.h"
#include "Screenshot.h"
#include "StringTable.h"
#include "TypeText.h"
#include "support/RecordingPrompts.h"
#include "wizard/CNameDlg.h"

namespace pld {
namespace {

class NameDlgTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs the caption and prompt passed in with the title and label expected; an empty
    // string keeps the dialog's default, so "caption only" keeps the default prompt and "prompt
    // only" keeps the default caption.
    void EmptyTextsKeepTheDialogsOwnCaptionAndPrompt_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("shownCaption");
        QTest::addColumn<QString>("shownPrompt");
        QTest::newRow("new server group") << "" << "" << "Create New Server Group" << "Enter name for this server group";
        QTest::newRow("rename server group") << LoadString(ids::kRenameGroupCaption)
                                             << LoadString(ids::kRenameGroupPrompt) << "Edit Server Group Name"
                                             << "Enter new name for this server group";
        QTest::newRow("browsed program") << LoadString(ids::kBrowsedProgramNameCaption)
                                         << LoadString(ids::kBrowsedProgramNamePrompt) << "Application Name"
                                         << "Enter the name for this application.";
        QTest::newRow("caption only") << "Edit Application Name" << ""
                                      << "Edit Application Name" << "Enter name for this server group";
        QTest::newRow("prompt only") << "" << "Enter new name for this application"
                                     << "Create New Server Group" << "Enter new name for this application";
    }
    void EmptyTextsKeepTheDialogsOwnCaptionAndPrompt()
    {
        QFETCH(QString, caption);
        QFETCH(QString, prompt);
        QFETCH(QString, shownCaption);
        QFETCH(QString, shownPrompt);
        test::RecordingPrompts prompts;
        // The third argument is the initial name, which the edit must show whatever caption and
        // prompt are set.
        CNameDlg dialog(nullptr, prompts, "North");
        dialog.SetCaption(caption.toStdString());
        dialog.SetPrompt(prompt.toStdString());
        dialog.show();
        QCOMPARE(dialog.windowTitle(), shownCaption);
        QCOMPARE(dialog.PromptLabel()->text(), shownPrompt);
        QCOMPARE(dialog.NameEdit()->text(), QString("North"));
        // The prompt names the field for screen readers.
        QCOMPARE(dialog.PromptLabel()->buddy(), dialog.NameEdit());
    }

    void TheNameTakesAtMost64CharactersAndOkStoresIt()
    {
        test::RecordingPrompts prompts;
        CNameDlg dialog(nullptr, prompts, "Old name");
        // The dialog is made active first, so that the focus check on the next line means
        // something.
        QVERIFY(test::ShowActive(dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.NameEdit());
        // The initial name is selected, so typing replaces it.
        QCOMPARE(dialog.NameEdit()->selectedText(), QString("Old name"));
        // Seventy characters, six over the cap, so keyClicks shows that typing stops after the
        // 64th.
        const QString seventy = QString("0123456789").repeated(7);
        QTest::keyClicks(dialog.NameEdit(), seventy);
        QCOMPARE(dialog.NameEdit()->text(), seventy.left(64));
        // A Western European character is kept, in the files' encoding.
        dialog.NameEdit()->setText(QString::fromUtf8("Caf\xC3\xA9"));
        QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.m_strName, std::string("Caf\xE9"));
        // No message was recorded, so neither the cut at 64 nor the non-ASCII character counted as
        // an error.
        QVERIFY(prompts.Messages().empty());

        // Without an initial name the edit starts empty; the same seventy keys stop at 64, and
        // clicking OK stores that cut text just as Return does.
        CNameDlg full(nullptr, prompts);
        full.show();
        QTest::keyClicks(full.NameEdit(), seventy);
        full.OkButton()->click();
        QCOMPARE(full.m_strName, seventy.left(64).toStdString());
    }

    void CancelKeepsTheInitialName()
    {
        test::RecordingPrompts prompts;
        CNameDlg dialog(nullptr, prompts, "North");
        dialog.show();
        QTest::keyClicks(dialog.NameEdit(), "South");
        // Escape rejects the dialog, and m_strName keeps the constructor's value although the edit
        // now holds different text.
        QTest::keyClick(dialog.NameEdit(), Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.m_strName, std::string("North"));

        CNameDlg clicked(nullptr, prompts, "North");
        clicked.show();
        // setText followed by the Cancel button gives the same result through the mouse path.
        clicked.NameEdit()->setText("South");
        clicked.CancelButton()->click();
        QCOMPARE(clicked.m_strName, std::string("North"));
    }

    void ACharacterTheFilesCannotHoldIsRefusedAsItIsTyped()
    {
        test::RecordingPrompts prompts;
        CNameDlg dialog(nullptr, prompts);
        dialog.show();
        // The characters are typed one at a time; the expected text keeps "Group " and drops only
        // the last character, and exactly one message is recorded for it.
        test::TypeText(*dialog.NameEdit(), QString::fromUtf8("Group \xE4\xB8\xAD"));
        QCOMPARE(dialog.NameEdit()->text(), QString("Group "));
        QCOMPARE(prompts.Texts().size(), size_t(1));
        // The refusal names the character by its code point.
        QVERIFY(prompts.Texts()[0].starts_with("The character U+4E2D cannot be kept"));
    }

    // Saves an image of the dialog with the rename-application texts under the name "NameDialog";
    // nothing is asserted.
    void Screenshot()
    {
        test::RecordingPrompts prompts;
        CNameDlg dialog(nullptr, prompts, "Northern Region");
        dialog.SetCaption(LoadString(ids::kRenameApplicationCaption));
        dialog.SetPrompt(LoadString(ids::kRenameApplicationPrompt));
        test::SaveScreenshot(dialog, "NameDialog");
    }
};

PLD_REGISTER_QT_TEST(NameDlgTest);

} // namespace
} // namespace pld

#include "NameDlgTest.moc"
