#include "MoveCounts.h"

#include <algorithm>
#include <vector>

#include "ComputerMove.h"

namespace vkn::strength {

namespace {

// The least y > x with a different draw below `bound`: the start of the next
// piece of [0, 2^32) on which ⌊y · bound / 2^32⌋ is constant.
std::uint64_t nextChange(std::int32_t bound, std::uint64_t x) {
  const auto n = static_cast<std::uint64_t>(bound);
  const std::uint64_t next = (x * n >> 32) + 1;
  return (next * kOutputs + n - 1) / n;  // ⌈next · 2^32 / n⌉, 2^32 when next = n
}

}  // namespace

// Whether a draw below n is made, and so the next, depends only on the draws
// before it. So if every draw made at x keeps its value up to y, the whole run
// of the rules is the same for all of [x, y).
MoveCounts countMoves(const GameState& state) {
  MoveCounts counts{};
  std::vector<std::int32_t> bounds;
  std::uint64_t x = 0;
  ComputerMove move = ComputerMove::withDraws([&](std::int32_t bound) {
    bounds.push_back(bound);
    return ScaleBelow(bound, static_cast<std::uint32_t>(x));
  });
  while (x < kOutputs) {
    bounds.clear();
    const int cell = move.reciprocalmove(state).cell;
    std::uint64_t end = kOutputs;
    for (const std::int32_t bound : bounds) {
      end = std::min(end, nextChange(bound, x));
    }
    counts[static_cast<std::size_t>(cell)] += end - x;
    x = end;
  }
  return counts;
}

}  // namespace vkn::strength
