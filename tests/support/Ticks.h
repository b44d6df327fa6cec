#pragma once

#include <cstdint>
#include <optional>

#include "ComputerMove.h"

namespace vkn::testing {

// Whether a draw from this tick admits the sharper rules for a character of
// the game's default thresholds; level 1 is always admitted.
inline bool admittedAt(int level, std::uint32_t tick) {
  return level == 1 ||
         DrawBelow(101, tick) < DefaultLevelThresholds[static_cast<std::size_t>(level - 2)];
}

// The first tick from 0 that satisfies `wanted`, searched with the game's own
// generator rather than guessed.
template <typename Predicate>
std::optional<std::uint32_t> firstTick(Predicate wanted, std::uint32_t limit = 100000) {
  for (std::uint32_t tick = 0; tick < limit; ++tick) {
    if (wanted(tick)) {
      return tick;
    }
  }
  return std::nullopt;
}

// A tick source that counts its reads and returns one fixed tick.
struct FixedTick {
  std::uint32_t tick = 0;
  int reads = 0;
  TickSource source() {
    return [this] {
      ++reads;
      return tick;
    };
  }
};

}  // namespace vkn::testing
