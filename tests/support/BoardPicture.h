#pragma once

#include <QBitArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <optional>

namespace vkn::testing {

// What a cell shows. Unknown: hidden (under a message box) or not clearly
// any of the three.
enum class Mark { Empty, X, Zero, Unknown };

char markLetter(Mark mark);  // '-', 'X', '0', '?'

// Cells 1..9 row by row, as in the game; points in pixels from the board's
// top-left corner (the corner of its black frame).
QPoint cellCentre(int cell);

// A line of three cells and the stroke through it: from 5 pixels inside the
// frame at one end to 5 pixels inside at the other, through the cells'
// centres.
struct Line {
  std::array<int, 3> cells;
  QPoint strokeFrom;
  QPoint strokeTo;
};

// The eight lines in the order the game tests them. Written out here rather
// than taken from the game, so that a wrong table in the game shows.
inline const std::array<Line, 8>& lines() {
  static const std::array<Line, 8> all = {{
      {{1, 2, 3}, {5, 50}, {295, 50}},
      {{4, 5, 6}, {5, 150}, {295, 150}},
      {{7, 8, 9}, {5, 250}, {295, 250}},
      {{1, 4, 7}, {50, 5}, {50, 295}},
      {{2, 5, 8}, {150, 5}, {150, 295}},
      {{3, 6, 9}, {250, 5}, {250, 295}},
      {{1, 5, 9}, {5, 5}, {295, 295}},
      {{3, 5, 7}, {295, 5}, {5, 295}},
  }};
  return all;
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

}  // namespace vkn::testing
