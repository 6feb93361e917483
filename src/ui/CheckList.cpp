#include "ui/CheckList.h"

#include <QApplication>
#include <QKeyEvent>

namespace pld {

CheckList::CheckList(QWidget* parent) : QListWidget(parent) {}

void CheckList::keyboardSearch(const QString& search)
{
    m_sinceTyped.start();
    QListWidget::keyboardSearch(search);
}

void CheckList::keyPressEvent(QKeyEvent* event)
{
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // The view gathers typed text into one search for as long as the keys follow each other
    // within this interval.
    const bool typing =
        m_sinceTyped.isValid() && m_sinceTyped.elapsed() < QApplication::keyboardInputInterval();
    if (event->key() == Qt::Key_Space && plain && typing) {
        keyboardSearch(event->text());
        event->accept();
        return;
    }
    // A key that types nothing (an arrow, Home) ends the search: a Space after it is the box's.
    // Shift and the like only go with the keys that type.
    const bool modifierKey = event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control ||
                             event->key() == Qt::Key_Alt || event->key() == Qt::Key_AltGr ||
                             event->key() == Qt::Key_Meta || event->key() == Qt::Key_CapsLock;
    if (event->text().isEmpty() && !modifierKey)
        m_sinceTyped.invalidate();
    QListWidget::keyPressEvent(event);
}

} // namespace pld
