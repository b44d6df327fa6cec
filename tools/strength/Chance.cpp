/*
 * Turns exact chances into percentages and weighted sums into chances: percent rounds only for the
 * text, and over refuses a division that leaves a remainder.
 */
#include "Chance.h"

#include <stdexcept>

namespace vkn::strength {

namespace {

constexpr int kTwoExponent = 160;
constexpr std::uint64_t kFactorial9 = 362880;

std::uint64_t powerOfTen(int exponent) {
  std::uint64_t value = 1;
  for (int i = 0; i < exponent; ++i) {
    value *= 10;
  }
  return value;
}

}  // namespace

Chance Chance::certain() {
  return Chance(UInt256::powerOfTwo(kTwoExponent).times(kFactorial9));
}

std::string Chance::percent(int decimals) const {
  // At 15 decimals the scaled numerator of a certain chance stays below 2^235, within 256 bits,
  // and units reaches at most 10^17, within 64.
  if (decimals < 0 || decimals > 15) {
    throw std::invalid_argument("Chance::percent: decimals");
  }
  // round(numerator · 100 · 10^decimals / (2^160 · 9!))
  UInt256 scaled = numerator_.times(100).times(powerOfTen(decimals));
  // Adds half the denominator, so that the truncating division below rounds half up.
  scaled += UInt256::powerOfTwo(kTwoExponent - 1).times(kFactorial9);
  const std::uint64_t units =
      scaled.dividedBy(kFactorial9).first.shiftedRight(kTwoExponent).toU64();
  const std::uint64_t unit = powerOfTen(decimals);
  std::string text = std::to_string(units / unit);
  if (decimals > 0) {
    std::string fraction = std::to_string(units % unit);
    // The zeros restore lost places: units 1205 with 2 decimals leaves the fraction "5", printed
    // as 12.05.
    text += '.' + std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
  }
  return text;
}

Chance WeightedMean::over(std::uint64_t total) const {
  const auto [quotient, remainder] = sum_.dividedBy(total);
  if (remainder != 0) {
    throw std::logic_error("WeightedMean: not exact");
  }
  return Chance(quotient);
}

}  // namespace vkn::strength
