#pragma once

#include <QString>

class QWidget;

namespace pld::test {

// Shows the window and writes what it shows to build/screenshots/<name>.png, or
// <name>@2x.png on a screen of twice the density (QT_SCALE_FACTOR=2).
void SaveScreenshot(QWidget& window, const QString& name);

} // namespace pld::test
