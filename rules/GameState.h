#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "Mark.h"
#include "RoundResult.h"

namespace vkn {

// Admission thresholds of the characters of levels 2, 3 and 4.
inline constexpr std::array<std::int32_t, 3> DefaultLevelThresholds = {55, 75, 40};

// Who opens a new round: the marks of "Игрок 1" and "Игрок 2" under "первым
// ходит", one bit each. The commands keep exactly one set; with neither the
// turn stays as the last move left it, and with both player 2 opens, as a
// new round reads player 1's mark first.
enum class FirstMover : std::uint8_t { Neither = 0, Player1 = 1, Player2 = 2, Both = 3 };

constexpr bool marksPlayer(FirstMover mover, int player) {
  return (static_cast<unsigned>(mover) & (player == 1 ? 1u : 2u)) != 0;
}

// The game state: the board, the turn, the settings, the last admission draw,
// the round's result and the score. The players' names are their boxes'
// text, and the board's picture is drawn step by step, never from this.
// Cells and Occupied always agree: every writer changes both together.
struct GameState {
  ByCell<Mark> Cells = {{Mark::Empty, Mark::Empty, Mark::Empty, Mark::Empty, Mark::Empty,
                         Mark::Empty, Mark::Empty, Mark::Empty, Mark::Empty}};
  ByCell<bool> Occupied{};
  bool Player1Turn = true;
  bool FriendMode = true;
  std::uint8_t Level = 1;  // the character's level, 1..4 (Characters.h)
  FirstMover firstMover = FirstMover::Player1;
  // Admission thresholds of levels 2, 3 and 4; fixed for the life of the game.
  std::array<std::int32_t, 3> LevelThreshold = DefaultLevelThresholds;
  bool Admitted = false;
  RoundResult Outcome = RoundResult::None;
  bool GameOver = false;
  std::int32_t Score1 = 0;
  std::int32_t Score2 = 0;

  // Writes the mark and passes the turn; the drawing is the board's business.
  void placeMark(int cell, Mark mark) {
    Cells[cell] = mark;
    Player1Turn = (mark == Mark2);
    Occupied[cell] = true;
  }

  void clearCells() {
    for (int cell = 1; cell <= 9; ++cell) {
      Cells[cell] = Mark::Empty;
      Occupied[cell] = false;
    }
  }

  bool boardFull() const {
    for (int cell = 1; cell <= 9; ++cell) {
      if (!Occupied[cell]) {
        return false;
      }
    }
    return true;
  }

  bool boardEmpty() const {
    for (int cell = 1; cell <= 9; ++cell) {
      if (Occupied[cell]) {
        return false;
      }
    }
    return true;
  }

  // The board in text form, "X0-X-----".
  std::string boardText() const {
    std::string text(9, '-');
    for (int cell = 1; cell <= 9; ++cell) {
      text[static_cast<std::size_t>(cell - 1)] = static_cast<char>(Cells[cell]);
    }
    return text;
  }

  // Sets Cells and Occupied from the text form; any character other than 'X'
  // and '0' is an empty cell. The turn is left alone.
  void setBoard(std::string_view text) {
    for (int cell = 1; cell <= 9; ++cell) {
      const auto index = static_cast<std::size_t>(cell - 1);
      const char c = index < text.size() ? text[index] : '-';
      Cells[cell] = c == 'X' ? Mark::X : c == '0' ? Mark::Zero : Mark::Empty;
      Occupied[cell] = Cells[cell] != Mark::Empty;
    }
  }
};

}  // namespace vkn
