/*
 * Drives CNumericEdit, a line edit built from a decimal-separator setting, with single key
 * presses, typed text and keys meant for its window, then checks the text, caret and focus that
 * result. Each data function feeds rows to the test slot of the same name through QTest's columns,
 * so every row runs that slot once with a fresh edit. Each edit is shown and focused before keys
 * are sent, because key handling and focus moves are checked on a visible widget.
 */
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "QtTestMain.h"
#include "TypeText.h"
#include "details/CNumericEdit.h"

namespace pld {
namespace {

class NumericEditTest : public QObject {
    Q_OBJECT

private slots:
    void KeysAreFilteredByTheDecimalSeparator_data()
    {
        // Each case starts with "12.3" (or "12,3") and the caret after "12".
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text"); // what the key types
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caret");
        // Builds one data row in the column order declared above; the name, the separator and the
        // expected text arrive as C strings.
        const auto row = [](const char* name, const char* separator, int key, const QString& text, const char* after,
                            int caret) {
            // The pointers from qPrintable and constData at the call sites live only until the end
            // of each call's full expression, so they are turned into QStrings here while they are
            // still valid.
            QTest::newRow(name) << QString(separator) << key << text << QString(after) << caret;
        };
        // The same key cases run once for each separator, so the row names carry " with ." or "
        // with ," to stay unique.
        for (const char* separator : {".", ","}) {
            const QString start = QString("12") + separator + "3";
            const QByteArray tag = QByteArray(" with ") + separator;
            // start.mid(2) is the text after "12", so with "." the expected text is "127" + ".3" =
            // "127.3" and the caret moves from 2 to 3.
            row(("digit 7" + tag).constData(), separator, Qt::Key_7, "7", qPrintable("127" + start.mid(2)), 3);
            row(("digit 0" + tag).constData(), separator, Qt::Key_0, "0", qPrintable("120" + start.mid(2)), 3);
            // A second separator can be typed: the money exchange refuses it later.
            row(("separator" + tag).constData(), separator, separator[0] == '.' ? Qt::Key_Period : Qt::Key_Comma,
                separator, qPrintable(QString("12") + separator + start.mid(2)), 3);
            // Backspace removes the "2" before the caret, so "12.3" becomes "1.3" with the caret
            // at 1.
            row(("Backspace" + tag).constData(), separator, Qt::Key_Backspace, "\b", qPrintable("1" + start.mid(2)), 1);
            row(("Home" + tag).constData(), separator, Qt::Key_Home, "", qPrintable(start), 0);
            // End puts the caret after the last of the four characters, at 4, while Home, Left and
            // Right move it to 0, 1 and 3; none of them changes the text.
            row(("End" + tag).constData(), separator, Qt::Key_End, "", qPrintable(start), 4);
            row(("Left" + tag).constData(), separator, Qt::Key_Left, "", qPrintable(start), 1);
            row(("Right" + tag).constData(), separator, Qt::Key_Right, "", qPrintable(start), 3);
            // A refused key leaves both text and caret as they were: "12.3" stays and the caret
            // stays at 2.
            row(("letter" + tag).constData(), separator, Qt::Key_A, "a", qPrintable(start), 2);
            row(("minus" + tag).constData(), separator, Qt::Key_Minus, "-", qPrintable(start), 2);
            row(("plus" + tag).constData(), separator, Qt::Key_Plus, "+", qPrintable(start), 2);
            row(("blank" + tag).constData(), separator, Qt::Key_Space, " ", qPrintable(start), 2);
            row(("Up" + tag).constData(), separator, Qt::Key_Up, "", qPrintable(start), 2);
            row(("Down" + tag).constData(), separator, Qt::Key_Down, "", qPrintable(start), 2);
            row(("Insert" + tag).constData(), separator, Qt::Key_Insert, "", qPrintable(start), 2);
            row(("PageUp" + tag).constData(), separator, Qt::Key_PageUp, "", qPrintable(start), 2);
            // A digit of another script is no digit here.
            row(("Arabic-Indic three" + tag).constData(), separator, Qt::Key_unknown, QString(QChar(0x0663)),
                qPrintable(start), 2);
        }
        // The other separator is dropped.
        row("comma with .", ".", Qt::Key_Comma, ",", "12.3", 2);
        // The separator the setting did not choose is refused just as a letter is.
        row("point with ,", ",", Qt::Key_Period, ".", "12,3", 2);
        // Delete only where the separator is ".".
        row("Delete with .", ".", Qt::Key_Delete, "", "123", 2);
        // With "." Delete removes the separator after the caret, so "12.3" becomes "123"; with ","
        // the same key leaves "12,3" unchanged.
        row("Delete with ,", ",", Qt::Key_Delete, "", "12,3", 2);
    }
    void KeysAreFilteredByTheDecimalSeparator()
    {
        QFETCH(QString, separator);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, after);
        QFETCH(int, caret);
        // The setting is given as a std::string, and the edit takes its separator from it, as the
        // next test checks.
        CNumericEdit edit(separator.toStdString());
        edit.setText(QString("12") + separator + "3");
        edit.show();
        edit.setFocus();
        edit.setCursorPosition(2);
        // The event is built and sent directly, so the text column reaches the edit exactly as
        // given together with the key code, for example "\b" for Backspace or no text for Home.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&edit, &press);
        QCOMPARE(edit.text(), after);
        QCOMPARE(edit.cursorPosition(), caret);
    }

    void TheSeparatorIsTheFirstCharacterOfTheSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<char>("separator");
        QTest::newRow("point") << "." << '.';
        QTest::newRow("comma") << "," << ',';
        // An empty setting falls back to "."; for ",." only the first character counts.
        QTest::newRow("empty") << "" << '.';
        QTest::newRow("longer") << ",." << ',';
    }
    void TheSeparatorIsTheFirstCharacterOfTheSetting()
    {
        QFETCH(QString, setting);
        QFETCH(char, separator);
        CNumericEdit edit(setting.toStdString());
        QCOMPARE(edit.Separator(), separator);
        edit.show();
        // Typed: "1", the separator, ".", ",", "5"; only the separator of the setting stays.
        test::TypeText(edit, QString("1") + QChar(separator) + ".,5");
        // With "," the typed "1,.,5" keeps both commas and drops the point, giving "1,,5".
        QCOMPARE(edit.text(), QString("1") + QChar(separator) + QChar(separator) + "5");
    }

    // Enter presses the dialog's default button and Escape cancels, from inside the field.
    void DialogKeysReachTheDialog_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(QDialog::Accepted);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }
    void DialogKeysReachTheDialog()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* edit = new CNumericEdit(".", &dialog);
        auto* ok = new QPushButton("OK", &dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        layout->addWidget(edit);
        layout->addWidget(ok);
        // -1 is neither Accepted (1) nor Rejected (0), so a key that reaches no handler fails the
        // comparison instead of passing as a rejection.
        dialog.setResult(-1);
        dialog.show();
        edit->setFocus();
        // The key goes to the edit first, and the dialog's result changes only if the edit lets
        // Return, Enter or Escape pass on to the dialog.
        QTest::keyClick(edit, Qt::Key(key));
        QCOMPARE(dialog.result(), result);
    }

    void TabMovesOn()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new CNumericEdit(".", &window);
        auto* next = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(next);
        window.show();
        // The window is made active so that setFocus and the Tab keys move QApplication's focus
        // widget, which the comparisons read.
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        QTest::keyClick(next, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), edit);
    }
};

PLD_REGISTER_QT_TEST(NumericEditTest);

} // namespace
} // namespace pld

#include "NumericEditTest.moc"
