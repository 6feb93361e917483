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

// The backdrop of the page pictures, in a 64-unit square: a pale disc.
void DrawBackdrop(QPainter& p)
{
    QRadialGradient light(QPointF(24, 20), 44);
    light.setColorAt(0, Qt::white);
    light.setColorAt(1, kSky);
    p.setPen(QPen(kSky.darker(115), 1.0));
    p.setBrush(light);
    p.drawEllipse(QRectF(2.5, 2.5, 59, 59));
}

// A definition as a small window: a title bar of the given colour over two lines of text.
void DrawDefinitionCard(QPainter& p, const QRectF& box, const QColor& title)
{
    const qreal u = box.height() / 16.0;
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(box);
    p.setBrush(title);
    p.drawRect(QRectF(box.topLeft(), QSizeF(box.width(), 4.5 * u)));
    p.setPen(QPen(kSteel, 1.5 * u, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(box.left() + 3 * u, box.top() + 8.5 * u), QPointF(box.right() - 3 * u, box.top() + 8.5 * u));
    p.drawLine(QPointF(box.left() + 3 * u, box.top() + 12 * u), QPointF(box.center().x(), box.top() + 12 * u));
}

// An arrow from one point to another, its head at `to`.
void DrawArrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& colour)
{
    p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap));
    const QLineF shaft(from, to);
    const QLineF back = QLineF(to, from).unitVector();
    p.drawLine(QLineF(from, to - (to - from) / shaft.length() * 3.0));
    QLineF side = back;
    side.setLength(6.0);
    QPolygonF head;
    head << to;
    side.setAngle(back.angle() + 28);
    head << side.p2();
    side.setAngle(back.angle() - 28);
    head << side.p2();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
}

// A definition arriving at a server that holds one of its name already: the new card, the
// server with its local card, and a question mark over them.
void DrawDuplicatePicture(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    DrawBackdrop(p);
    DrawServer(p, QRectF(33, 13, 20, 40));
    DrawDefinitionCard(p, QRectF(27, 33, 20, 15), QColor(0xb8, 0xc6, 0xd3));
    DrawDefinitionCard(p, QRectF(8, 15, 20, 15), kSteel);
    DrawArrow(p, QPointF(18, 33), QPointF(24, 40), kLeaf);
    p.setPen(QPen(kAmber.darker(140), 1.0));
    p.setBrush(kAmber);
    p.drawEllipse(QRectF(41, 3, 18, 18));
    QFont mark = p.font();
    mark.setPixelSize(14);
    mark.setBold(true);
    p.setFont(mark);
    p.setPen(Qt::white);
    p.drawText(QRectF(41, 3, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
}

// One card of definitions sent out to three servers of a group.
void DrawDistributePicture(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    DrawBackdrop(p);
    DrawDefinitionCard(p, QRectF(5, 24, 20, 16), kSteel);
    for (int i = 0; i < 3; ++i) {
        const qreal top = 6 + i * 18.5;
        DrawServer(p, QRectF(44, top, 12, 15.5));
        DrawArrow(p, QPointF(27, 32), QPointF(41, top + 7.75), kLeaf);
    }
}

QPixmap PagePicture(qreal devicePixelRatio, void (*draw)(QPainter&))
{
    QPixmap pixmap(QSize(kPagePictureSize, kPagePictureSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.scale(kPagePictureSize / 64.0, kPagePictureSize / 64.0);
    draw(p);
    return pixmap;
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

QPixmap DuplicatePicture(qreal devicePixelRatio)
{
    return PagePicture(devicePixelRatio, DrawDuplicatePicture);
}

QPixmap DistributePicture(qreal devicePixelRatio)
{
    return PagePicture(devicePixelRatio, DrawDistributePicture);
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
