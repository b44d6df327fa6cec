#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace vkn::strength {

// Just enough of a 256-bit unsigned integer for exact probabilities. Any
// overflow throws: a wrong figure must never be printed. Standard C++ only,
// on 64-bit limbs: no compiler has to offer a 128-bit integer type.
class UInt256 {
 public:
  constexpr UInt256() = default;
  constexpr explicit UInt256(std::uint64_t value) : limbs_{value, 0, 0, 0} {}

  static UInt256 powerOfTwo(int exponent) {
    UInt256 result;
    result.limbs_.at(static_cast<std::size_t>(exponent / 64)) = std::uint64_t{1} << (exponent % 64);
    return result;
  }

  UInt256& operator+=(const UInt256& other) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint64_t partial = limbs_[i] + other.limbs_[i];
      const std::uint64_t sum = partial + carry;
      carry = (partial < limbs_[i] ? 1u : 0u) + (sum < partial ? 1u : 0u);
      limbs_[i] = sum;
    }
    if (carry != 0) {
      throw std::overflow_error("UInt256 addition");
    }
    return *this;
  }

  UInt256 times(std::uint64_t factor) const {
    UInt256 result;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const Wide product = multiply(limbs_[i], factor);
      result.limbs_[i] = product.low + carry;
      carry = product.high + (result.limbs_[i] < carry ? 1u : 0u);
    }
    if (carry != 0) {
      throw std::overflow_error("UInt256 multiplication");
    }
    return result;
  }

  // Quotient and remainder.
  std::pair<UInt256, std::uint64_t> dividedBy(std::uint64_t divisor) const {
    if (divisor == 0) {
      throw std::domain_error("UInt256 division by zero");
    }
    UInt256 quotient;
    std::uint64_t remainder = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      quotient.limbs_[i] = divide({remainder, limbs_[i]}, divisor, remainder);
    }
    return {quotient, remainder};
  }

  UInt256 shiftedRight(int bits) const {
    UInt256 result;
    const auto whole = static_cast<std::size_t>(bits / 64);
    const int rest = bits % 64;
    for (std::size_t i = 0; i + whole < limbs_.size(); ++i) {
      std::uint64_t limb = limbs_[i + whole] >> rest;
      if (rest != 0 && i + whole + 1 < limbs_.size()) {
        limb |= limbs_[i + whole + 1] << (64 - rest);
      }
      result.limbs_[i] = limb;
    }
    return result;
  }

  // The value when it fits in 64 bits.
  std::uint64_t toU64() const {
    if (limbs_[1] != 0 || limbs_[2] != 0 || limbs_[3] != 0) {
      throw std::overflow_error("UInt256 to 64 bits");
    }
    return limbs_[0];
  }

  bool isZero() const { return *this == UInt256{}; }

  friend bool operator==(const UInt256&, const UInt256&) = default;
  friend std::strong_ordering operator<=>(const UInt256& a, const UInt256& b) {
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) {
        return a.limbs_[i] <=> b.limbs_[i];
      }
    }
    return std::strong_ordering::equal;
  }

 private:
  // A 128-bit value as two limbs.
  struct Wide {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
  };

  static constexpr std::uint64_t kHalf = std::uint64_t{1} << 32;
  static constexpr std::uint64_t kLowHalf = kHalf - 1;

  // The full product of two limbs, from four products of 32-bit halves.
  static Wide multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t aLow = a & kLowHalf, aHigh = a >> 32;
    const std::uint64_t bLow = b & kLowHalf, bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    // The middle column: three terms below 2^32 each, so the sum fits.
    const std::uint64_t middle = (lowLow >> 32) + (highLow & kLowHalf) + (lowHigh & kLowHalf);
    return {aHigh * bHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & kLowHalf)};
  }

  // (dividend.high · 2^64 + dividend.low) / divisor, for dividend.high <
  // divisor so that the quotient fits a limb; the remainder goes to
  // `remainder`. Long division in 32-bit digits on a normalised divisor
  // (Knuth's algorithm D for two digits).
  static std::uint64_t divide(Wide dividend, std::uint64_t divisor, std::uint64_t& remainder) {
    const int shift = std::countl_zero(divisor);
    divisor <<= shift;
    const std::uint64_t high =
        shift == 0 ? dividend.high : (dividend.high << shift) | (dividend.low >> (64 - shift));
    const std::uint64_t low = dividend.low << shift;
    const std::uint64_t divisorHigh = divisor >> 32, divisorLow = divisor & kLowHalf;

    // One 32-bit digit of the quotient of (top · 2^32 + next) by the
    // divisor, where top < divisor; top becomes the remainder.
    auto digit = [&](std::uint64_t& top, std::uint64_t next) {
      std::uint64_t estimate = top / divisorHigh;
      std::uint64_t rest = top % divisorHigh;
      while (estimate >= kHalf || estimate * divisorLow > ((rest << 32) | next)) {
        --estimate;
        rest += divisorHigh;
        if (rest >= kHalf) {
          break;
        }
      }
      top = (top << 32) + next - estimate * divisor;
      return estimate;
    };
    std::uint64_t top = high;
    const std::uint64_t quotientHigh = digit(top, low >> 32);
    const std::uint64_t quotientLow = digit(top, low & kLowHalf);
    remainder = top >> shift;
    return (quotientHigh << 32) | quotientLow;
  }

  std::array<std::uint64_t, 4> limbs_{};  // least significant first
};

}  // namespace vkn::strength
