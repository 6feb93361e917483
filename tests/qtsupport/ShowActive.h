#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace pld::test {

// Shows a window as the active one, as a modal run would, and waits until it is: offscreen
// and on a bare X server without a window manager, which activates nothing by itself.
[[nodiscard]] inline bool ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

} // namespace pld::test
