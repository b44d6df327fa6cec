#pragma once

#include <array>
#include <cstdint>

#include "GameState.h"

namespace vkn::strength {

inline constexpr std::uint64_t kOutputs = std::uint64_t{1} << 32;

// For each cell (index 0: no move), how many of the 2^32 generator outputs x
// make the computer answer there, when every draw of the move reads that one
// x. The counts add up to 2^32.
using MoveCounts = std::array<std::uint64_t, 10>;

// Exact, not sampled: the range of x is cut wherever one of the draws the move
// actually makes changes value, and the rules run once per piece.
MoveCounts countMoves(const GameState& state);

}  // namespace vkn::strength
