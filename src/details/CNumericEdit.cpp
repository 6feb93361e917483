/*
 * Filters keys for a money field: the dialog's navigation keys are passed back, a few editing keys
 * reach the edit, and of typed text only single ASCII digits and the separator fixed at
 * construction get through; anything else is swallowed.
 */
#include "details/CNumericEdit.h"

#include <QKeyEvent>

#include "model/Money.h"

namespace pld {

CNumericEdit::CNumericEdit(const std::string& decimalSeparator, QWidget* parent)
    : QLineEdit(parent), m_separator(MoneySeparator(decimalSeparator))
{
}

void CNumericEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // The dialog's own keys: moving between fields, the default button, Cancel.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Ignored so that the event goes on to the dialog instead of being taken by the edit.
    case Qt::Key_Escape: event->ignore(); return;
    case Qt::Key_Backspace:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right: QLineEdit::keyPressEvent(event); return;
    case Qt::Key_Delete:
        if (m_separator == '.')
            QLineEdit::keyPressEvent(event);
        return;
    default: break;
    }
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && text.size() == 1 && (text[0].isDigit() ? text[0] <= '9' && text[0] >= '0' : text[0] == QChar(m_separator)))
        QLineEdit::keyPressEvent(event);
}

} // namespace pld
