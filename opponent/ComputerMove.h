#pragma once

#include <cstdint>
#include <functional>

#include "Draw.h"
#include "GameState.h"

namespace vkn {

namespace ruletable {
struct Answer;
}

// The millisecond tick counter (modulo 2^32) that seeds every draw.
using TickSource = std::function<std::uint32_t()>;

// Gives a number from 0 to bound - 1 for each draw the rules make.
using DrawSource = std::function<std::int32_t(std::int32_t bound)>;

// The computer's move: the ordered table of 79 board rules, with the
// character's admission draw before each of the gated rules 49-68.
//
// reciprocalmove() only chooses. The caller places the "0" on the returned
// cell with its own PlaceMark, which draws the mark and gives the turn to
// player 1. An answer to a move is followed by the outcome check; the opening
// move of a round is not, since one mark ends nothing.
class ComputerMove {
 public:
  // The game's draws: every draw reads the tick source afresh, reseeds the
  // generator with it and scales its first output (DrawBelow). The game passes
  // its platform's tick counter; tests pass fixed ticks.
  explicit ComputerMove(TickSource tick);

  // Draws taken from `draw` instead, e.g. one fixed generator output for a
  // whole move when studying the rules over every possible output.
  static ComputerMove withDraws(DrawSource draw);

  // Draws a number below 101 into RandomPick and sets state.Admitted from the
  // character in state.Level; an unknown level keeps the last result.
  void admission(GameState& state);

  // Runs the rules in order and returns the cell, 1 to 9, of the first that
  // applies, or 0 when none does (a full board). Writes only state.Admitted
  // (and RandomPick); the board and the turn are left as they are.
  int reciprocalmove(GameState& state);

  // The last number drawn: an admission draw or a rule's choice.
  std::int32_t RandomPick() const { return randomPick_; }

 private:
  struct FromDraws {};
  ComputerMove(FromDraws, DrawSource draw);

  std::int32_t draw(std::int32_t bound);
  int answer(const ruletable::Answer& answer);
  bool admitted(GameState& state);
  int gatedRules(GameState& state);

  DrawSource draw_;
  std::int32_t randomPick_ = 0;
};

}  // namespace vkn
