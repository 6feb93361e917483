#pragma once

#include <QIcon>
#include <QPixmap>

namespace pld {

// The program's own pictures, painted here so that they stay sharp at any density.

// The program icon: a lens over a stack of servers.
QIcon ProgramIcon();

// The banner across the top of the main window, for a screen of the given density.
QPixmap BannerPixmap(qreal devicePixelRatio);

// The pictures of the duplicate and distribute pages, kPagePictureSize logical pixels
// square, for a screen of the given density.
inline constexpr int kPagePictureSize = 64;
// A definition arriving at a server that already holds a local one of its name.
QPixmap DuplicatePicture(qreal devicePixelRatio);
// One set of definitions going out to every server of a group.
QPixmap DistributePicture(qreal devicePixelRatio);

// The seven tree images in the order of the strip: top item, server, suite, program,
// applications heading, suite component, error.
inline constexpr int kTreeImageCount = 7;
enum TreeImage { kImageTop, kImageServer, kImageSuite, kImageProgram, kImageHeading, kImageComponent, kImageError };

// The strip of the seven images, each `size` pixels square, side by side.
QPixmap TreeImageStrip(int size);
// One image of the strip, at 16 and 32 pixels.
QIcon TreeImageIcon(int index);

} // namespace pld
