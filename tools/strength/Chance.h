#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "UInt256.h"

namespace vkn::strength {

// An exact probability: a numerator over the fixed denominator 2^160 · 9!.
// Every chance of the game model has that form: each computer move weighs its
// answers by counts out of 2^32 (at most five such moves in a round), and the
// random player's choices over f free cells multiply to 9·7·5·3·1 or 8·6·4·2,
// both divisors of 9!.
class Chance {
 public:
  Chance() = default;  // impossible

  static Chance impossible() { return Chance(); }
  static Chance certain();

  bool isZero() const { return numerator_.isZero(); }

  // As a percentage rounded half up to `decimals` digits (at most 15).
  std::string percent(int decimals) const;

  friend bool operator==(const Chance&, const Chance&) = default;
  friend std::strong_ordering operator<=>(const Chance&, const Chance&) = default;

 private:
  friend class WeightedMean;
  explicit Chance(UInt256 numerator) : numerator_(numerator) {}

  UInt256 numerator_;
};

// Sum of weight · chance, divided by a total at the end. The division must come
// out exact, or the model has left the form above: that throws.
class WeightedMean {
 public:
  void add(const Chance& chance, std::uint64_t weight) { sum_ += chance.numerator_.times(weight); }
  Chance over(std::uint64_t total) const;

 private:
  UInt256 sum_;
};

}  // namespace vkn::strength
