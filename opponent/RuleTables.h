#pragma once

// The computer's rule table as data. Cells are numbered 1 to 9 row by row;
// the comments give each group's rule numbers.

#include <array>
#include <cstdint>
#include <initializer_list>

namespace vkn::ruletable {

// A set of cells: bit k stands for cell k.
using CellSet = std::uint16_t;

constexpr CellSet cells(std::initializer_list<int> list) {
  unsigned set = 0;
  for (int cell : list) {
    set |= 1u << cell;
  }
  return static_cast<CellSet>(set);
}

inline constexpr CellSet kNoCells = 0;

// The computer's answer: `cells[0]` when count is 1, otherwise `cells[d]` for
// a draw d below count.
struct Answer {
  std::array<int, 5> cells;
  std::int32_t count;
};

constexpr Answer place(int cell) {
  return {{cell}, 1};
}

// A whole board: the listed cells hold "0" and "X", every other cell is free.
struct Position {
  CellSet zeros;
  CellSet crosses;
};

struct PositionRule {
  Position position;
  Answer answer;
};

// Rules 49-50: the opponent holds opposite corners round our centre.
inline constexpr std::array<PositionRule, 2> kOppositeCorners = {{
    {{cells({5}), cells({1, 9})}, {{2, 4, 6, 8}, 4}},
    {{cells({5}), cells({3, 7})}, {{2, 4, 6, 8}, 4}},
}};

// Rules 51-54 (our fork) and 55-58 (the opponent's fork corner). A1 is the far
// corner and A2 the middle of the side that ends at T; B1 is the middle and B2
// the far corner of the other side through T.
struct ForkCorner {
  int t;
  int a1;
  int a2;
  int b1;
  int b2;
};

inline constexpr std::array<ForkCorner, 4> kForkCorners = {{
    {3, 1, 2, 6, 9},
    {9, 3, 6, 8, 7},
    {7, 9, 8, 4, 1},
    {1, 7, 4, 2, 3},
}};

// Rules 59-64: centre and a corner against a blocked diagonal. Only the listed
// marks are required; the first alternative whose cells are all free answers.
struct Alternative {
  CellSet mustBeFree;
  int cell;
};

struct DiagonalRule {
  CellSet zeros;
  CellSet crosses;
  std::array<Alternative, 2> alternatives;
};

// The second alternative of 60 and 63 asks for 4, not the mirror image's 6.
inline constexpr std::array<DiagonalRule, 6> kDiagonalRules = {{
    {cells({1, 5}), cells({9}), {{{cells({2, 3, 7}), 3}, {cells({3, 4, 7}), 7}}}},
    {cells({3, 5}), cells({7}), {{{cells({1, 2, 9}), 1}, {cells({1, 4, 9}), 9}}}},
    {cells({5, 9}), cells({1}), {{{cells({3, 6, 7}), 3}, {cells({3, 7, 8}), 7}}}},
    {cells({9}), cells({1, 5}), {{{cells({2, 3, 7}), 3}, {cells({3, 4, 7}), 7}}}},
    {cells({7}), cells({3, 5}), {{{cells({1, 2, 9}), 1}, {cells({1, 4, 9}), 9}}}},
    {cells({1}), cells({5, 9}), {{{cells({3, 6, 7}), 3}, {cells({3, 7, 8}), 7}}}},
}};

// Rules 65-68: the opponent took the centre after our corner.
inline constexpr std::array<PositionRule, 4> kCentreAnswers = {{
    {{cells({1}), cells({5})}, {{6, 9, 8}, 3}},
    {{cells({3}), cells({5})}, {{4, 7, 8}, 3}},
    {{cells({7}), cells({5})}, {{2, 3, 6}, 3}},
    {{cells({9}), cells({5})}, {{4, 1, 2}, 3}},
}};

// Rules 69-78: the opponent's first mark, then the empty board. Not gated.
inline constexpr std::array<PositionRule, 10> kFirstMarks = {{
    {{kNoCells, cells({2})}, place(5)},
    {{kNoCells, cells({4})}, place(5)},
    {{kNoCells, cells({6})}, place(5)},
    {{kNoCells, cells({8})}, place(5)},
    {{kNoCells, cells({5})}, {{1, 3, 7, 9}, 4}},
    {{kNoCells, cells({1})}, place(5)},
    {{kNoCells, cells({3})}, place(5)},
    {{kNoCells, cells({7})}, place(5)},
    {{kNoCells, cells({9})}, place(5)},
    {{kNoCells, kNoCells}, {{5, 1, 3, 7, 9}, 5}},
}};

// Rule 79: the first free cell in this order.
inline constexpr std::array<int, 9> kFreeCellOrder = {5, 1, 2, 3, 4, 6, 7, 8, 9};

}  // namespace vkn::ruletable
