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

// What the computer chose in one move: the cell for its "0", 1 to 9, or 0
// when no rule applies (a full board); and the verdict of the last admission
// draw it made, which the caller writes to Admitted (the state's own value
// when the move drew none).
struct ComputerChoice {
  int cell = 0;
  bool admitted = false;
};

// The computer's move: the ordered table of 79 board rules, with the
// character's admission draw before each of the gated rules 49-68.
//
// reciprocalmove() only chooses and changes nothing of the game. The caller
// places the "0" on the chosen cell with its own PlaceMark, which draws the
// mark and gives the turn to player 1, and keeps the admission verdict in
// Admitted. An answer to a move is followed by the outcome check; the
// opening move of a round is not, since one mark ends nothing.
class ComputerMove {
 public:
  // The game's draws: every draw reads the tick source afresh, reseeds the
  // generator with it and scales its first output (DrawBelow). The game passes
  // its desktop's tick counter; tests pass fixed ticks.
  explicit ComputerMove(TickSource tick);

  // Draws taken from `draw` instead, e.g. one fixed generator output for a
  // whole move when studying the rules over every possible output.
  static ComputerMove withDraws(DrawSource draw);

  // Draws a number below 101 into RandomPick and gives the verdict for the
  // character in state.Level; an unknown level keeps state.Admitted.
  bool admission(const GameState& state);

  // Runs the rules in order and gives the cell of the first that applies.
  ComputerChoice reciprocalmove(const GameState& state);

  // The last number drawn: an admission draw or a rule's choice.
  std::int32_t RandomPick() const { return randomPick_; }

 private:
  struct FromDraws {};
  ComputerMove(FromDraws, DrawSource draw);

  std::int32_t draw(std::int32_t bound);
  // The verdict for `level` of a number drawn; an unknown level keeps `last`.
  static bool verdict(const GameState& state, std::int32_t drawn, bool last);
  int answer(const ruletable::Answer& answer);
  // Draws the admission of a gated rule, keeping its verdict for the move.
  bool admitted(const GameState& state);
  int gatedRules(const GameState& state);
  int chooseCell(const GameState& state);

  DrawSource draw_;
  std::int32_t randomPick_ = 0;
  bool admitted_ = false;  // the verdict so far in the move being chosen
};

}  // namespace vkn
