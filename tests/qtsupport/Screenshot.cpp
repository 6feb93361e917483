/*
 * Shows a window, lets pending events run, grabs its contents and writes them as a PNG under the
 * build's screenshot folder.
 */
#include "Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>

namespace pld::test {

void SaveScreenshot(QWidget& window, const QString& name)
{
    window.show();
    QApplication::processEvents();
    const QPixmap picture = window.grab();
    const QString folder = QStringLiteral(PLDADD_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    // A ratio above 1 marks a high-density grab, and the @2x suffix keeps it apart from the normal
    // one.
    const QString suffix = picture.devicePixelRatio() > 1.0 ? QStringLiteral("@2x") : QString();
    QVERIFY2(picture.save(folder + "/" + name + suffix + ".png"), qPrintable(name));
}

} // namespace pld::test
