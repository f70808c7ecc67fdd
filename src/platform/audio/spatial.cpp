#include "platform/audio/spatial.h"

#include <algorithm>
#include <cmath>

namespace hf {

float distance_gain(float distance, float min_distance, float max_distance, Rolloff rolloff) {
  if (!std::isfinite(distance)) return 0.0f;
  const float lo = std::max(min_distance, 0.01f);
  const float hi = max_distance > lo ? max_distance : lo + 1.0f;
  if (distance <= lo) return 1.0f;
  if (distance >= hi) return 0.0f;
  if (rolloff == Rolloff::kLinear) return 1.0f - (distance - lo) / (hi - lo);
  // lo/d is the inverse-distance law; subtracting its value at hi and rescaling keeps its shape
  // (loud near, a long quiet tail) while reaching silence exactly at the maximum distance, so
  // a sound never cuts out with a step.
  const float at_far = lo / hi;
  return (lo / distance - at_far) / (1.0f - at_far);
}

StereoGains stereo_gains(float pan) {
  if (!std::isfinite(pan)) return {};
  pan = std::clamp(pan, -1.0f, 1.0f);
  StereoGains g;
  if (pan > 0.0f) g.left = 1.0f - kPanDepth * pan;
  if (pan < 0.0f) g.right = 1.0f + kPanDepth * pan;
  return g;
}

}  // namespace hf
