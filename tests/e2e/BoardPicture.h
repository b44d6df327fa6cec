#pragma once

#include "WinLines.h"

#include <QBitArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <optional>

namespace vkn::e2e {

// What a cell shows. Unknown: hidden (under a message box) or not clearly
// any of the three.
enum class Mark { Empty, X, O, Unknown };

char markLetter(Mark mark);  // '-', 'X', '0', '?'

// Cells 1..9 row by row, as in the game; points in pixels from the board's
// top-left corner (the corner of its black frame).
QPoint cellCentre(int cell);

// The eight lines of three, in the game's order, with their cells and the
// stroke drawn through a completed line.
inline const auto& lines() {
  return vkn::WinLines;
}

// The shapes of "X" and "0" as the program draws them: a cell interior's
// dark pixels, learnt from the board itself the first time each mark is put
// down. Comparing whole shapes, not single pixels, keeps the reading
// independent of the font and unshaken by a winning stroke across the cell.
class MarkShapes {
 public:
  // Learns the shape of mark in cell of board; returns an error text when
  // the shape is not what that mark must look like.
  QString learn(const QImage& board, int cell, Mark mark);
  bool complete() const { return x_.has_value() && o_.has_value(); }
  Mark read(const QImage& board, int cell) const;

 private:
  std::optional<QBitArray> x_, o_;
};

// One screenshot of the 300 x 300 board; hidden: a screen area over the
// board (a message box), in board coordinates, whose pixels are not the
// board's.
class BoardPicture {
 public:
  BoardPicture(QImage board, const MarkShapes& shapes, QRect hidden = {});

  // The board's black frame and four grid lines are where they belong.
  bool gridDrawn() const;
  Mark mark(int cell) const;
  // "X0-X0----" style, '?' for an unknown cell.
  QString text() const;
  int count(Mark mark) const;
  // Whether the stroke of line (0..7) is seen; nullopt when too much of it is
  // hidden to tell.
  std::optional<bool> struck(int line) const;
  // The lines whose stroke is seen, 0-based; lines too hidden are left out.
  QList<int> struckLines() const;
  const QImage& image() const { return board_; }

 private:
  bool visible(QPoint at) const { return !hidden_.contains(at); }
  QImage board_;
  const MarkShapes* shapes_;
  QRect hidden_;
  std::array<Mark, 9> marks_{};
};

}  // namespace vkn::e2e
