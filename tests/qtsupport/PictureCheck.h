#pragma once

#include <QLabel>
#include <QPixmap>

namespace pld::test {

// Whether the label shows a picture `size` logical pixels square, painted for the density of
// its screen rather than scaled up from a smaller one, with something drawn at its centre.
[[nodiscard]] inline bool ShowsSharpPicture(const QLabel& label, int size)
{
    const QPixmap picture = label.pixmap();
    return !picture.isNull() && picture.deviceIndependentSize() == QSizeF(size, size) &&
           picture.devicePixelRatio() == label.devicePixelRatioF() &&
           picture.toImage().pixelColor(picture.width() / 2, picture.height() / 2).alpha() == 255;
}

} // namespace pld::test
