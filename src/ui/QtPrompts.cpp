/*
 * Implements Prompts with QMessageBox and the application's override cursor. Show maps the core's
 * icon and button values to Qt's, runs the box through OnInterfaceThread on the thread that owns
 * this object, and maps the pressed button back to a PromptAnswer. A call from another thread
 * blocks until that thread has run the work, which is why the lambdas may capture locals by
 * reference. Override cursors stack, so each BeginWaitCursor needs its EndWaitCursor.
 */
#include "ui/QtPrompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QWidget>

#include "ui/QtText.h"

namespace pld {

namespace {

QMessageBox::Icon IconOf(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Exclamation: return QMessageBox::Warning;
    case PromptIcon::Stop: return QMessageBox::Critical;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::None: break;
    }
    // PromptIcon::None, and any value outside the listed cases, shows no icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::Ok: break;
    }
    return QMessageBox::Ok;
}

PromptAnswer AnswerOf(int button)
{
    switch (button) {
    case QMessageBox::Cancel: return PromptAnswer::Cancel;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    // Any button other than Cancel, Yes or No reads as Ok.
    default: return PromptAnswer::Ok;
    }
}

} // namespace

QtPrompts::QtPrompts(QObject* parent) : QObject(parent) {}

template <typename Work>
void QtPrompts::OnInterfaceThread(Work work)
{
    // On the owning thread the work runs directly, since a blocking queued call from that same
    // thread would deadlock.
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, work, Qt::BlockingQueuedConnection);
}

PromptAnswer QtPrompts::Show(std::string_view text, PromptIcon icon, PromptButtons buttons, std::string_view caption)
{
    // Overwritten inside the work, which has finished by the time Show returns.
    PromptAnswer answer = PromptAnswer::Cancel;
    const QString message = ToQString(text);
    const QString title = caption.empty() ? QString(kProgramCaption) : ToQString(caption);
    OnInterfaceThread([&] {
        // A modal dialog comes first, so the box sits over the dialog rather than over the window
        // behind it.
        QWidget* owner = QApplication::activeModalWidget();
        if (!owner)
            owner = QApplication::activeWindow();
        QMessageBox box(IconOf(icon), title, message, ButtonsOf(buttons), owner);
        // Names from servers' files are shown as they are, never read as markup.
        box.setTextFormat(Qt::PlainText);
        if (buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel)
            box.setDefaultButton(QMessageBox::Yes);
        // A question asked in the middle of long work is answered with the usual pointer.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        answer = AnswerOf(box.exec());
        // Pops only the arrow pushed above, so a wait cursor set before the box comes back.
        QApplication::restoreOverrideCursor();
        box.hide();
        // Without a window manager nothing gives the keyboard back to the window beneath.
        if (owner && owner->isVisible() && QApplication::activeWindow() != owner)
            owner->activateWindow();
    });
    return answer;
}

void QtPrompts::WarningBeep()
{
    OnInterfaceThread([] { QApplication::beep(); });
}

void QtPrompts::BeginWaitCursor()
{
    OnInterfaceThread([] { QApplication::setOverrideCursor(Qt::WaitCursor); });
}

void QtPrompts::EndWaitCursor()
{
    OnInterfaceThread([] { QApplication::restoreOverrideCursor(); });
}

void QtPrompts::PumpOneMessage()
{
    // A worker thread leaves the user-interface thread to its own loop.
    if (QThread::currentThread() == thread())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace pld
