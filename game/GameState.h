#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vkn {

// A cell's mark. The text form of a board uses these characters, cells 1 to 9
// row by row: "X0-X-----".
enum class Mark : char { Empty = '-', X = 'X', O = '0' };

inline constexpr Mark Mark1 = Mark::X;  // player 1
inline constexpr Mark Mark2 = Mark::O;  // player 2, friend or computer

// An array indexed by cell number 1..9, the numbering every rule uses.
template <typename T>
struct ByCell {
  std::array<T, 9> values{};

  constexpr T& operator[](int cell) { return values[static_cast<std::size_t>(cell - 1)]; }
  constexpr const T& operator[](int cell) const {
    return values[static_cast<std::size_t>(cell - 1)];
  }
  friend constexpr bool operator==(const ByCell&, const ByCell&) = default;
};

enum class RoundResult : std::uint8_t { None = 0, Player1Won = 1, Player2Won = 2, Draw = 3 };

// The whole state of the game. Cells and Occupied always agree: every writer
// changes both together.
struct GameState {
  ByCell<Mark> Cells = {{Mark::Empty, Mark::Empty, Mark::Empty, Mark::Empty, Mark::Empty,
                         Mark::Empty, Mark::Empty, Mark::Empty, Mark::Empty}};
  ByCell<bool> Occupied{};
  bool Player1Turn = true;
  bool FriendMode = true;
  std::uint8_t Level = 1;  // 1 "Пухтик", 2 "Тигрёша", 3 "Лёва", 4 "Ляля"
  // Admission thresholds of levels 2, 3 and 4; fixed for the life of the game.
  std::array<std::int32_t, 3> LevelThreshold = {55, 75, 40};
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
      Cells[cell] = c == 'X' ? Mark::X : c == '0' ? Mark::O : Mark::Empty;
      Occupied[cell] = Cells[cell] != Mark::Empty;
    }
  }
};

}  // namespace vkn
