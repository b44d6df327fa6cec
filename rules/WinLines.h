#pragma once

#include <array>
#include <vector>

#include "BoardGeometry.h"
#include "GameState.h"

namespace vkn {

struct WinLine {
  std::array<int, 3> cells;
  Point strokeFrom;
  Point strokeTo;
};

// The eight lines in the order they are tested, each with the stroke drawn
// through its three cells. The computer's rules take the lines in this order
// too.
inline constexpr std::array<WinLine, 8> WinLines = {{
    {{1, 2, 3}, {5, 50}, {295, 50}},
    {{4, 5, 6}, {5, 150}, {295, 150}},
    {{7, 8, 9}, {5, 250}, {295, 250}},
    {{1, 4, 7}, {50, 5}, {50, 295}},
    {{2, 5, 8}, {150, 5}, {150, 295}},
    {{3, 6, 9}, {250, 5}, {250, 295}},
    {{1, 5, 9}, {5, 5}, {295, 295}},
    {{3, 5, 7}, {295, 5}, {5, 295}},
}};

struct CompletedLine {
  const WinLine* line;
  Mark mark;  // Mark1 or Mark2: whose three they are
};

// How a board stands, by the one rule every part of the game reads.
struct RoundEnd {
  // A completed line wins for its mark (the last one in table order, were
  // both marks to have one; play never gets there); else a full board is a
  // draw; else the round goes on (None).
  RoundResult result = RoundResult::None;
  // Every completed line, in table order, each stroked as the round ends.
  std::vector<CompletedLine> lines;
};

RoundEnd roundEnd(const GameState& state);

}  // namespace vkn
