#pragma once

#include <cstdint>

namespace vkn {

// ⌊x · n / 2^32⌋: the upper 32 bits of the 64-bit product, a number from 0 to
// n − 1 for n > 0.
constexpr std::int32_t ScaleBelow(std::int32_t n, std::uint32_t x) {
  return static_cast<std::int32_t>((std::uint64_t{x} * static_cast<std::uint64_t>(n)) >> 32);
}

// The first 32-bit output of MT19937 freshly seeded with `seed`.
std::uint32_t FirstOutput(std::uint32_t seed);

// The game's draw below n: reseed the generator with the tick, take its first
// output x and scale it. Equal ticks give equal draws, whatever the bound.
std::int32_t DrawBelow(std::int32_t n, std::uint32_t tick);

}  // namespace vkn
