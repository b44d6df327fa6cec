/*
 * Judges a board by testing each line for both marks, then derives the result from the lines
 * collected.
 */
#include "WinLines.h"

#include <algorithm>

namespace vkn {

namespace {

// All three cells of the line occupied and holding the mark.
bool completes(const GameState& state, const WinLine& line, Mark mark) {
  return std::ranges::all_of(
      line.cells, [&](int cell) { return state.Occupied[cell] && state.Cells[cell] == mark; });
}

}  // namespace

RoundEnd roundEnd(const GameState& state) {
  RoundEnd end;
  for (const WinLine& line : WinLines) {
    for (const Mark mark : {Mark1, Mark2}) {
      if (completes(state, line, mark)) {
        // The pointer stays valid after the return, as the table has static storage.
        end.lines.push_back({&line, mark});
      }
    }
  }
  // Lines come before fullness: the full board "XXX00X0X0" is player 1's win, not a draw.
  if (!end.lines.empty()) {
    end.result = winOf(playerOf(end.lines.back().mark));
  } else if (state.boardFull()) {
    end.result = RoundResult::Draw;
  }
  return end;
}

}  // namespace vkn
