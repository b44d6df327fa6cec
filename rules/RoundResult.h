#pragma once

#include <cstdint>

namespace vkn {

// How a round ended; None while it goes on.
enum class RoundResult : std::uint8_t { None = 0, Player1Won = 1, Player2Won = 2, Draw = 3 };

// The result of a round player 1 or 2 won.
constexpr RoundResult winOf(int player) {
  return player == 1 ? RoundResult::Player1Won : RoundResult::Player2Won;
}

}  // namespace vkn
