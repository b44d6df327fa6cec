/*
 * Computes draws as pure functions of the tick: no generator state outlives a call.
 */
#include "Draw.h"

#include <random>

namespace vkn {

std::uint32_t FirstOutput(std::uint32_t seed) {
  std::mt19937 generator(seed);
  return static_cast<std::uint32_t>(generator());
}

std::int32_t DrawBelow(std::int32_t n, std::uint32_t tick) {
  return ScaleBelow(n, FirstOutput(tick));
}

}  // namespace vkn
