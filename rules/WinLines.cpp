/*
 * Finds the completed lines on a board and derives the round's result from them.
 */
#include "WinLines.h"

#include <algorithm>

namespace vkn {

bool completes(const GameState& state, const WinLine& line, Mark mark) {
  return std::ranges::all_of(
      line.cells, [&](int cell) { return state.Occupied[cell] && state.Cells[cell] == mark; });
}

std::vector<CompletedLine> completedLines(const GameState& state) {
  std::vector<CompletedLine> found;
  for (const WinLine& line : WinLines) {
    if (completes(state, line, Mark1)) {
      // The pointer refers to the constant WinLines table, so it stays valid after the return.
      found.push_back({&line, RoundResult::Player1Won});
    }
    if (completes(state, line, Mark2)) {
      found.push_back({&line, RoundResult::Player2Won});
    }
  }
  return found;
}

RoundResult roundResult(const GameState& state) {
  const std::vector<CompletedLine> completed = completedLines(state);
  if (!completed.empty()) {
    return completed.back().winner;
  }
  // Fullness is tested only after the lines, so a ninth mark that completes a line wins instead of
  // drawing.
  return state.boardFull() ? RoundResult::Draw : RoundResult::None;
}

}  // namespace vkn
