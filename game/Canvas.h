#pragma once

#include <QString>

#include "BoardGeometry.h"

namespace vkn {

// The drawing steps the round takes on the board's picture, in board pixels
// from its top-left corner. BoardCanvas takes them on the screen; a test
// records them.
class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void setPenWidth(int width) = 0;
  // The font of the text: the size whose text cell (ascent plus descent) is
  // the given height in pixels, so a mark drawn at a cell's text origin
  // stays in its row.
  virtual void setTextFont(const QString& family, int cellHeight) = 0;

  // Outlines the rectangle with the pen and fills its inside with the brush.
  virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  // Fills x1 ≤ x < x2, y1 ≤ y < y2 with the brush, no outline.
  virtual void FillRect(int x1, int y1, int x2, int y2) = 0;
  void FillRect(const Rect& rect) { FillRect(rect.x1, rect.y1, rect.x2, rect.y2); }
  // Draws the text with the top-left corner of its text cell at (x, y).
  virtual void TextOut(int x, int y, const QString& text) = 0;
};

}  // namespace vkn
