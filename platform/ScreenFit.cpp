#include "ScreenFit.h"

#include <algorithm>

namespace vkn {

namespace {

// The start of a span of the given length wanted at start, inside
// [areaStart, areaStart + areaLength).
int fitSpan(int start, int length, int areaStart, int areaLength) {
  const int latest = areaStart + areaLength - length;
  return std::max(areaStart, std::min(start, latest));
}

}  // namespace

QPoint fitInside(const QRect& frame, const QRect& area) {
  return {fitSpan(frame.x(), frame.width(), area.x(), area.width()),
          fitSpan(frame.y(), frame.height(), area.y(), area.height())};
}

}  // namespace vkn
