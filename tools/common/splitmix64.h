#pragma once
// The generators' own random numbers (splitmix64): tiny, fast and identical everywhere, unlike
// the standard library's distributions, whose output is left to each implementation. The
// committed scenes and sounds must come out the same on every machine.

#include <cstdint>

namespace hf_tools {

class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  uint64_t state_;
};

}  // namespace hf_tools
