// pldadd-icons: writes the program icon, as the program paints it, into an icon theme folder
// for the package: DIR/<size>x<size>/apps/NAME.png for each size the icon is painted at.
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>

#include "wizard/Artwork.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pldadd-icons DIR NAME\n");
        return 2;
    }
    // Runs during the build, where there is no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_SCALE_FACTOR");
    QGuiApplication application(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QIcon icon = pld::ProgramIcon();
    const QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty()) {
        std::fprintf(stderr, "pldadd-icons: the program icon has no pictures\n");
        return 1;
    }
    for (const QSize& size : sizes) {
        const QString folder = QStringLiteral("%1/%2x%3/apps").arg(root).arg(size.width()).arg(size.height());
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !icon.pixmap(size, 1.0).save(file, "PNG")) {
            std::fprintf(stderr, "pldadd-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
