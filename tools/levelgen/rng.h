#pragma once
// The level generator's random numbers, drawn from the tools' one generator.

#include <cstdint>

#include "../common/splitmix64.h"

namespace levelgen {

class Rng : public hf_tools::SplitMix64 {
 public:
  using SplitMix64::SplitMix64;
  /// [0, 1) with 24 bits, exact in a float.
  float unit() { return static_cast<float>(next() >> 40) / 16777216.0f; }
  float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
  /// [0, n) for n >= 1.
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
};

}  // namespace levelgen
