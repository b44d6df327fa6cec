#pragma once

#include <string_view>

#include "Game.h"

namespace vkn::testing {

// Puts a position on the game's state that play in the window cannot reach
// (the computer to move at a click) or reaches only by a long detour. The
// board's picture is left as it is: tests that use this look at the state and
// at what the game says.
class GameTestAccess {
 public:
  static void setPosition(Game& game, std::string_view board, bool player1Turn) {
    game.state_.setBoard(board);
    game.state_.Player1Turn = player1Turn;
  }
  static void setAdmitted(Game& game, bool admitted) { game.state_.Admitted = admitted; }
};

}  // namespace vkn::testing
