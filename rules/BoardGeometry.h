#pragma once

namespace vkn {

// Pixels on the 300 × 300 board, from its top-left corner.
struct Point {
  int x;
  int y;
};

// Corners of a rectangle; for filling, the right and bottom edges are excluded.
struct Rect {
  int x1;
  int y1;
  int x2;
  int y2;
};

struct CellGeometry {
  Rect hitArea;      // both bounds excluded: grid lines and border hit nothing
  Point textOrigin;  // top-left of the mark's text cell
  Rect clearing;     // blanks the cell but leaves frame and grid lines
};

inline constexpr int BoardSize = 300;
inline constexpr int CellSize = 100;

// The cell's geometry, for cells 1..9.
constexpr CellGeometry cellGeometry(int cell) {
  const int left = CellSize * ((cell - 1) % 3);
  const int top = CellSize * ((cell - 1) / 3);
  return {{left, top, left + CellSize, top + CellSize},
          {left + 25, top + 3},
          {left + 1, top + 1, left + 99, top + 99}};
}

// The cell whose hit area holds the point, or 0 when it lies on a grid line,
// on the border or outside the board.
constexpr int cellAt(int x, int y) {
  for (int cell = 1; cell <= 9; ++cell) {
    const Rect area = cellGeometry(cell).hitArea;
    if (area.x1 < x && x < area.x2 && area.y1 < y && y < area.y2) {
      return cell;
    }
  }
  return 0;
}

}  // namespace vkn
