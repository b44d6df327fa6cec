/*
 * Stateless arithmetic on Qt rectangles and margins, from which StartPlace::fit() gets its area,
 * frame and final position.
 */
#include "ScreenFit.h"

#include <algorithm>

namespace vkn {

namespace {

// The start of a span of the given length wanted at start, inside
// [areaStart, areaStart + areaLength).
int fitSpan(int start, int length, int areaStart, int areaLength) {
  const int latest = areaStart + areaLength - length;
  // The outer max must come last: a length of 1200 in 0 to 1000 makes latest -200, and the start
  // edge wins with 0.
  return std::max(areaStart, std::min(start, latest));
}

}  // namespace

QPoint fitInside(const QRect& frame, const QRect& area) {
  return {fitSpan(frame.x(), frame.width(), area.x(), area.width()),
          fitSpan(frame.y(), frame.height(), area.y(), area.height())};
}

QMargins toldFrame(const QMargins& reported, bool underX) {
  const bool unframed = reported.left() < 0 || reported.top() < 0 || reported.right() < 0 ||
                        reported.bottom() < 0 ||
                        (reported.left() == 0 && reported.top() == 0 &&
                         (reported.right() != 0 || reported.bottom() != 0));
  return unframed && underX ? QMargins() : reported;
}

QRect waylandArea(const QRect& output) {
  // Only the top edge moves, so an output 1080 high from 0 leaves 1036 from 44.
  return output.adjusted(0, kWaylandPanelRoom, 0, 0);
}

QMargins waylandFrame(const QMargins& reported) {
  QMargins frame = reported;
  // A reported top of 0 becomes 37; a larger one stays.
  frame.setTop(std::max(frame.top(), kWaylandTitleBarRoom));
  return frame;
}

}  // namespace vkn
