#pragma once
// One seeded generator for the whole run, so a headless run with a seed repeats exactly.

#include <cstdint>
#include <random>

namespace hf {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(seed) {}
  void seed(uint64_t s) { gen_.seed(s); }
  /// Integer in [min, max_exclusive); min when the range is empty.
  int range(int min, int max_exclusive);
  /// Float in [min, max].
  float range(float min, float max);
  /// Float in [0, 1].
  float value() { return range(0.0f, 1.0f); }
  std::mt19937_64& generator() { return gen_; }

 private:
  std::mt19937_64 gen_;
};

/// The running engine's generator.
Random& random();

}  // namespace hf
