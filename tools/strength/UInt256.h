#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace vkn::strength {

__extension__ typedef unsigned __int128 Wide;

// Just enough of a 256-bit unsigned integer for exact probabilities. Any
// overflow throws: a wrong figure must never be printed.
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
      const Wide sum = Wide{limbs_[i]} + other.limbs_[i] + carry;
      limbs_[i] = static_cast<std::uint64_t>(sum);
      carry = static_cast<std::uint64_t>(sum >> 64);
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
      const Wide product = Wide{limbs_[i]} * factor + carry;
      result.limbs_[i] = static_cast<std::uint64_t>(product);
      carry = static_cast<std::uint64_t>(product >> 64);
    }
    if (carry != 0) {
      throw std::overflow_error("UInt256 multiplication");
    }
    return result;
  }

  // Quotient and remainder.
  std::pair<UInt256, std::uint64_t> dividedBy(std::uint64_t divisor) const {
    UInt256 quotient;
    Wide remainder = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      const Wide part = (remainder << 64) | limbs_[i];
      quotient.limbs_[i] = static_cast<std::uint64_t>(part / divisor);
      remainder = part % divisor;
    }
    return {quotient, static_cast<std::uint64_t>(remainder)};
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
  std::array<std::uint64_t, 4> limbs_{};  // least significant first
};

}  // namespace vkn::strength
