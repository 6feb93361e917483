#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "QtTestMain.h"
#include "ShowActive.h"
#include "platform/Prompts.h"
#include "ui/QtPrompts.h"

namespace pld {
namespace {

class QtPromptsTest : public QObject {
    Q_OBJECT

private slots:
    // The box shows the text as it is, with the usual pointer over long work's wait cursor, and
    // its answer comes back.
    void AQuestionDuringLongWorkShowsPlainTextAndThePointer()
    {
        QtPrompts prompts;
        WaitCursor wait(prompts);
        QString shownText;
        Qt::TextFormat format = Qt::AutoText;
        Qt::CursorShape cursor = Qt::WaitCursor;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownText = box->text();
            format = box->textFormat();
            cursor = QApplication::overrideCursor()->shape();
            box->button(QMessageBox::No)->click();
        });
        const PromptAnswer answer =
            prompts.Show("<b>Writer</b> already exists.", PromptIcon::Question, PromptButtons::YesNo);
        QCOMPARE(answer, PromptAnswer::No);
        QCOMPARE(shownText, QString("<b>Writer</b> already exists."));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(cursor, Qt::ArrowCursor);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }

    // The window the box came up over has the keyboard again once it is answered, also where
    // no window manager hands it back.
    void TheWindowBeneathGetsTheKeyboardBack()
    {
        QWidget window;
        QVERIFY(test::ShowActive(window));
        QtPrompts prompts;
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            box->button(QMessageBox::Ok)->click();
        });
        prompts.Tell("Done.", PromptIcon::Information);
        QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
    }
};

PLD_REGISTER_QT_TEST(QtPromptsTest);

} // namespace
} // namespace pld

#include "QtPromptsTest.moc"
