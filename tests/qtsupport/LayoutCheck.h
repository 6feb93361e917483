#pragma once

#include <QString>

class QWidget;

namespace pld::test {

// Shrinks the window to the smallest size its layout allows and lays it out.
void ShrinkToMinimum(QWidget& window);

// The widgets of the window that a layout placed partly outside its parent or inside the
// parent's layout margins (cut off, or touching what borders the parent), one a line;
// empty when every one lies whole within its place.
QString WidgetsOutsideTheirLayouts(const QWidget& window);

} // namespace pld::test
