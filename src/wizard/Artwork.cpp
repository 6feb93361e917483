#include "wizard/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace pld {

namespace {

const QColor kInk(0x1f, 0x3a, 0x5f);
const QColor kSteel(0x5b, 0x7c, 0x99);
const QColor kSky(0xcf, 0xe3, 0xf5);
const QColor kLeaf(0x3f, 0x9b, 0x5a);
const QColor kAmber(0xe8, 0xa3, 0x3d);
const QColor kAlarm(0xc8, 0x32, 0x32);

// A server box in a 16-unit square: a cabinet with two drive slots and a lamp.
void DrawServer(QPainter& p, const QRectF& box)
{
    p.setPen(QPen(kInk, box.width() / 16.0));
    QLinearGradient face(box.topLeft(), box.topRight());
    face.setColorAt(0, QColor(0xe9, 0xee, 0xf3));
    face.setColorAt(1, QColor(0xb8, 0xc6, 0xd3));
    p.setBrush(face);
    p.drawRoundedRect(box, box.width() / 8.0, box.width() / 8.0);
    const qreal u = box.width() / 10.0;
    p.setBrush(kSteel);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(box.left() + 2 * u, box.top() + 2 * u, 6 * u, 1.2 * u));
    p.drawRect(QRectF(box.left() + 2 * u, box.top() + 4.2 * u, 6 * u, 1.2 * u));
    p.setBrush(kLeaf);
    p.drawEllipse(QPointF(box.left() + 3 * u, box.bottom() - 2.5 * u), 1.1 * u, 1.1 * u);
}

// The images are drawn in a 16-unit square and scaled to the size asked for.
void DrawTreeImage(QPainter& p, int index)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPen ink(kInk, 1.0);
    switch (index) {
    case kImageTop: { // a network: a globe with its meridian and equator
        QRadialGradient sea(QPointF(6, 6), 9);
        sea.setColorAt(0, QColor(0xe6, 0xf2, 0xfc));
        sea.setColorAt(1, QColor(0x6f, 0xa6, 0xd6));
        p.setPen(ink);
        p.setBrush(sea);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    }
    case kImageServer: DrawServer(p, QRectF(3.5, 1.5, 9, 13)); break;
    case kImageSuite: // a suite: three cards fanned out
        p.setPen(ink);
        for (int i = 0; i < 3; ++i) {
            p.setBrush(i == 2 ? kAmber : QColor(0xf6, 0xe7, 0xc8));
            p.drawRoundedRect(QRectF(1.5 + 2 * i, 1.5 + 2 * i, 9, 9), 1.5, 1.5);
        }
        break;
    case kImageProgram: // a program: a window with a title bar
        p.setPen(ink);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(kSteel);
        p.drawRect(QRectF(1.5, 2.5, 13, 3));
        p.setPen(QPen(kSky, 1.0));
        p.drawLine(QPointF(4, 8.5), QPointF(12, 8.5));
        p.drawLine(QPointF(4, 10.5), QPointF(9, 10.5));
        break;
    case kImageHeading: { // the applications heading: a folder
        QPainterPath folder;
        folder.moveTo(1.5, 4);
        folder.lineTo(6, 4);
        folder.lineTo(7.5, 5.5);
        folder.lineTo(14.5, 5.5);
        folder.lineTo(14.5, 13.5);
        folder.lineTo(1.5, 13.5);
        folder.closeSubpath();
        p.setPen(ink);
        p.setBrush(QColor(0xf2, 0xc9, 0x6b));
        p.drawPath(folder);
        break;
    }
    case kImageComponent: // a member of a suite: one small card
        p.setPen(ink);
        p.setBrush(QColor(0xf6, 0xe7, 0xc8));
        p.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 1.5, 1.5);
        p.setPen(QPen(kAmber, 1.5));
        p.drawLine(QPointF(6, 8), QPointF(10, 8));
        break;
    case kImageError: // an error: a red disc with a white cross
        p.setPen(QPen(kAlarm.darker(130), 1.0));
        p.setBrush(kAlarm);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        break;
    default: break;
    }
}

// The lens of the icon over a server, in a 32-unit square.
void DrawIcon(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    DrawServer(p, QRectF(3, 2, 16, 26));
    DrawServer(p, QRectF(9, 5, 16, 26));
    QRadialGradient glass(QPointF(19, 17), 10);
    glass.setColorAt(0, QColor(255, 255, 255, 230));
    glass.setColorAt(1, QColor(0x8f, 0xc3, 0xec, 200));
    p.setPen(QPen(kInk, 2.5));
    p.setBrush(glass);
    p.drawEllipse(QPointF(19, 17), 7.5, 7.5);
    p.setPen(QPen(kInk, 4.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24.5, 22.5), QPointF(29.5, 27.5));
}

QPixmap Painted(int size, qreal units, void (*draw)(QPainter&, int), int index)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.scale(size / units, size / units);
    draw(p, index);
    return pixmap;
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(Painted(size, 32.0, [](QPainter& p, int) { DrawIcon(p); }, 0));
    return icon;
}

QPixmap BannerPixmap(qreal devicePixelRatio)
{
    const QSize logical(540, 84);
    QPixmap pixmap(logical * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, logical.width(), 0);
    sky.setColorAt(0, kInk);
    sky.setColorAt(0.6, kSteel);
    sky.setColorAt(1, kSky);
    p.fillRect(QRect(QPoint(0, 0), logical), sky);
    // A row of servers fading to the right, the copies the program writes to.
    for (int i = 0; i < 5; ++i) {
        p.setOpacity(1.0 - i * 0.16);
        DrawServer(p, QRectF(logical.width() - 140 + i * 25, 18 + (i % 2) * 6, 19, 44));
    }
    p.setOpacity(1.0);
    p.save();
    p.translate(14, 14);
    p.scale(56 / 32.0, 56 / 32.0);
    DrawIcon(p);
    p.restore();
    QFont title = p.font();
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(84, 14, 300, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Application Assistant"));
    QFont subtitle = p.font();
    subtitle.setPixelSize(13);
    subtitle.setBold(false);
    p.setFont(subtitle);
    p.setPen(kSky);
    p.drawText(QRectF(84, 44, 300, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Definitions and licences to every server"));
    return pixmap;
}

QPixmap TreeImageStrip(int size)
{
    QPixmap strip(size * kTreeImageCount, size);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < kTreeImageCount; ++i)
        p.drawPixmap(i * size, 0, Painted(size, 16.0, DrawTreeImage, i));
    return strip;
}

QIcon TreeImageIcon(int index)
{
    QIcon icon;
    for (const int size : {16, 32})
        icon.addPixmap(TreeImageStrip(size).copy(index * size, 0, size, size));
    return icon;
}

} // namespace pld
