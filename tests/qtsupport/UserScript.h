#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "TypeText.h"

namespace pld::test {

// What a user does with the program, written down in order as a coroutine. The program opens
// modal windows one inside the other (the main window, the wizard, its dialogs, message
// boxes); a script that waited for them in nested loops of its own would end up beneath
// them. This one is suspended while it waits and resumed from a timer, so it goes on inside
// whatever modal loop is running, as a person does. It starts at once and runs until its
// first wait. A script may await another, a step that several scripts share.
class UserScript {
public:
    struct promise_type {
        UserScript get_return_object() { return UserScript(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        // At its end a script that was awaited hands on to the one that awaited it.
        struct Handover {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> script) noexcept
            {
                const std::coroutine_handle<> next = script.promise().m_awaiting;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        Handover final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }

        std::coroutine_handle<> m_awaiting;
    };

    UserScript(UserScript&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    UserScript& operator=(UserScript&&) = delete;
    ~UserScript()
    {
        if (m_handle)
            m_handle.destroy();
    }

    // The script came to its end.
    bool Finished() const { return m_handle && m_handle.done(); }

    bool await_ready() const { return Finished(); }
    void await_suspend(std::coroutine_handle<> awaiting) { m_handle.promise().m_awaiting = awaiting; }
    void await_resume() const {}

private:
    explicit UserScript(std::coroutine_handle<promise_type> handle) : m_handle(handle) {}
    std::coroutine_handle<promise_type> m_handle;
};

// The user at the keyboard and the mouse. Each action is posted, so that one that opens a
// modal window does not hold the script up: the script goes on as soon as the action has
// begun and waits for what it expects to see. A wait that lasts longer than the user's
// patience fails the running test, saying what the script waited for, gives the script up
// and closes every modal window, so that the test comes back.
//
// Conditions written in a script capture what is not a pointer or a number by reference (the
// script's variables last until it goes on): the compiler this project is built with destroys
// a lambda's copies twice when the lambda is made in a co_await expression.
class User {
public:
    explicit User(std::chrono::milliseconds patience = std::chrono::seconds(30)) : m_patience(patience)
    {
        m_poll.setInterval(2);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
    }
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    class Wait {
    public:
        Wait(User& user, QString what, std::function<bool()> condition)
            : m_user(user), m_what(std::move(what)), m_condition(std::move(condition))
        {
        }
        bool await_ready() const { return !m_user.m_bGivenUp && m_condition(); }
        void await_suspend(std::coroutine_handle<> script) { m_user.Suspend(script, m_what, m_condition); }
        void await_resume() const {}

    private:
        User& m_user;
        QString m_what;
        std::function<bool()> m_condition;
    };

    // Waits until the condition holds.
    Wait Until(QString what, std::function<bool()> condition)
    {
        return Wait(*this, std::move(what), std::move(condition));
    }

    // Waits for a modal window of type T in front, shown and active, and gives it.
    template <typename T>
    class ModalWait : public Wait {
    public:
        using Wait::Wait;
        T* await_resume() const { return qobject_cast<T*>(QApplication::activeModalWidget()); }
    };
    template <typename T>
    ModalWait<T> Modal(QString what)
    {
        return ModalWait<T>(*this, std::move(what), [] {
            auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            return window && window->isVisible() && QApplication::activeWindow() == window;
        });
    }

    // Lets time pass, as a person takes time to move the mouse.
    Wait Pause(std::chrono::milliseconds duration)
    {
        QElapsedTimer started;
        started.start();
        return Until("a pause",
                     [started, duration] { return std::chrono::milliseconds(started.elapsed()) >= duration; });
    }

    // Does something, and goes on once it has begun. With the poll timer as its context the
    // action is dropped if the user goes first.
    Wait Do(std::function<void()> action)
    {
        auto begun = std::make_shared<bool>(false);
        QTimer::singleShot(0, &m_poll, [this, begun, action = std::move(action)] {
            *begun = true;
            if (!m_bGivenUp)
                action();
        });
        return Until("an action to begin", [begun] { return *begun; });
    }

    // A click of the left button, in the middle of the widget unless a point is given.
    Wait Click(QWidget* widget, QPoint at = {})
    {
        return Do([target = QPointer(widget), at] {
            if (target)
                QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
        });
    }
    // A double click: a click, and the second press that the system reports as a double click.
    Wait DoubleClick(QWidget* widget, QPoint at)
    {
        return Do([target = QPointer(widget), at] {
            if (target)
                QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
            if (target)
                QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, at);
        });
    }

    // A key pressed and let go; it goes where the keyboard's focus is.
    Wait Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return Do([key, modifiers] {
            if (QWidget* target = FocusTarget())
                QTest::keyClick(target, key, modifiers);
        });
    }
    // Text typed where the keyboard's focus is.
    Wait Type(QString text)
    {
        return Do([text = std::move(text)] {
            if (QWidget* target = FocusTarget())
                TypeText(*target, text);
        });
    }

    // Waits for a message box, notes its text and clicks one of its buttons.
    Wait Answer(QMessageBox::StandardButton button)
    {
        return Respond([button](QMessageBox* box) {
            if (QAbstractButton* target = box->button(button))
                QTest::mouseClick(target, Qt::LeftButton);
        });
    }
    // Waits for a message box, notes its text and presses a key.
    Wait AnswerByKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return Respond([key, modifiers](QMessageBox*) {
            if (QWidget* target = FocusTarget())
                QTest::keyClick(target, key, modifiers);
        });
    }

    // The texts of the message boxes answered, in order.
    const QStringList& Messages() const { return m_messages; }

    // The script was given up: a wait lasted too long or a check failed.
    bool GaveUp() const { return m_bGivenUp; }

    // A check within the script: a failure fails the test here and gives the script up.
    bool Verify(bool condition, const char* statement, const char* file, int line)
    {
        if (condition)
            return true;
        QTest::qVerify(false, statement, "", file, line);
        GiveUp();
        return false;
    }

private:
    Wait Respond(std::function<void(QMessageBox*)> respond)
    {
        auto begun = std::make_shared<bool>(false);
        auto noted = std::make_shared<bool>(false);
        return Until("a message box", [this, respond = std::move(respond), begun, noted] {
            if (!*noted) {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || !box->isVisible() || QApplication::activeWindow() != box)
                    return false;
                *noted = true;
                m_messages << box->text();
                QTimer::singleShot(0, &m_poll, [this, respond, begun, target = QPointer(box)] {
                    *begun = true;
                    if (target && !m_bGivenUp)
                        respond(target);
                });
            }
            return *begun;
        });
    }

    static QWidget* FocusTarget()
    {
        QWidget* target = QApplication::focusWidget();
        return target ? target : QApplication::activeWindow();
    }

    void Suspend(std::coroutine_handle<> script, const QString& what, std::function<bool()> condition)
    {
        m_script = script;
        m_what = what;
        m_condition = std::move(condition);
        m_waiting.start();
        m_poll.start();
    }

    void Poll()
    {
        if (m_bGivenUp) {
            // Closes what is open, innermost first, without asking anything.
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->done(QDialog::Rejected);
            else
                m_poll.stop();
            return;
        }
        if (!m_script)
            return;
        // Without a window manager (offscreen) nothing gives the window in front the keyboard
        // back when a window above it closes; on a desktop the system does.
        if (QWidget* front = QApplication::activeModalWidget(); front && !QApplication::activeWindow()) {
            front->activateWindow();
            QApplication::setActiveWindow(front);
        }
        if (m_condition()) {
            m_poll.stop();
            std::exchange(m_script, {}).resume();
            return;
        }
        if (std::chrono::milliseconds(m_waiting.elapsed()) > m_patience) {
            const QByteArray message = ("Still waiting for " + m_what).toUtf8();
            QTest::qFail(message.constData(), __FILE__, __LINE__);
            GiveUp();
        }
    }

    void GiveUp()
    {
        m_bGivenUp = true;
        m_script = {};
        m_poll.start();
    }

    std::chrono::milliseconds m_patience;
    QTimer m_poll;
    QElapsedTimer m_waiting;
    std::coroutine_handle<> m_script;
    QString m_what;
    std::function<bool()> m_condition;
    bool m_bGivenUp = false;
    QStringList m_messages;
};

// A check in a user script; a failure ends the script.
#define PLD_USER_VERIFY(user, condition)                                                                               \
    do {                                                                                                               \
        if (!(user).Verify(static_cast<bool>(condition), #condition, __FILE__, __LINE__))                            \
            co_return;                                                                                                 \
    } while (false)

} // namespace pld::test
