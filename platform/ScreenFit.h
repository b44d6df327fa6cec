#pragma once

#include <QPoint>
#include <QRect>

namespace vkn {

// Where a window's frame, wanted at frame.topLeft(), goes to lie inside area
// (a screen's available area): where it is wanted when it fits there;
// otherwise moved, never resized, just far enough. In a direction the frame is
// larger than the area, its top or left edge goes to the area's, so the title
// bar and the menu stay on the screen.
QPoint fitInside(const QRect& frame, const QRect& area);

}  // namespace vkn
