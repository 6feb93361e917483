#include "LayoutCheck.h"

#include <QApplication>
#include <QLayout>
#include <QStackedLayout>
#include <QWidget>

namespace pld::test {

void ShrinkToMinimum(QWidget& window)
{
    window.show();
    window.resize(window.minimumSize());
    QApplication::processEvents();
    if (QLayout* layout = window.layout())
        layout->activate();
    QApplication::processEvents();
}

QString WidgetsOutsideTheirLayouts(const QWidget& window)
{
    QString outside;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        const QWidget* parent = widget->parentWidget();
        // Only what a layout places within its margins: the parts of a composite widget place
        // themselves, and a menu bar lies above the margins.
        if (!widget->isVisible() || widget->isWindow() || !parent || !parent->layout() ||
            parent->layout()->menuBar() == widget)
            continue;
        // A stack of pages gives each page the whole of it, whatever its margins say.
        const bool stack = qobject_cast<const QStackedLayout*>(parent->layout()) != nullptr;
        const QRect room =
            stack ? parent->rect() : parent->rect().marginsRemoved(parent->layout()->contentsMargins());
        if (!room.contains(widget->geometry()))
            outside += QStringLiteral("%1 \"%2\" at %3,%4 %5x%6 outside %7,%8 %9x%10 of %11\n")
                           .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                           .arg(widget->x())
                           .arg(widget->y())
                           .arg(widget->width())
                           .arg(widget->height())
                           .arg(room.x())
                           .arg(room.y())
                           .arg(room.width())
                           .arg(room.height())
                           .arg(QString::fromLatin1(parent->metaObject()->className()));
    }
    return outside;
}

} // namespace pld::test
