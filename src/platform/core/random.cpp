/*
 * Turns the generator's output into bounded numbers; an empty range returns min without drawing,
 * so the sequence does not advance.
 */
#include "platform/core/random.h"

namespace hf {

int Random::range(int min, int max_exclusive) {
  if (max_exclusive <= min) return min;
  // This distribution includes both ends, so range(0, 3) draws 0, 1 or 2.
  return std::uniform_int_distribution<int>(min, max_exclusive - 1)(gen_);
}

float Random::range(float min, float max) {
  if (max <= min) return min;
  return std::uniform_real_distribution<float>(min, max)(gen_);
}

}  // namespace hf
