#pragma once

#include <array>
#include <cstddef>

namespace vkn {

// A cell's mark. The text form of a board uses these characters, cells 1 to 9
// row by row: "X0-X-----". Player 2's mark is the digit zero, never the
// letter O.
enum class Mark : char { Empty = '-', X = 'X', Zero = '0' };

inline constexpr Mark Mark1 = Mark::X;     // player 1
inline constexpr Mark Mark2 = Mark::Zero;  // player 2, friend or computer

// The player, 1 or 2, whose mark it is.
constexpr int playerOf(Mark mark) {
  return mark == Mark1 ? 1 : 2;
}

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

}  // namespace vkn
