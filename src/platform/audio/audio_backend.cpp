/*
 * Forces volumes into range and lets valid ones through without a log line.
 */
#include "platform/audio/audio_backend.h"

#include <cmath>

#include <spdlog/spdlog.h>

namespace hf {

float clamp_volume(float volume, std::string_view what) {
  // Tested first because NaN fails both comparisons below and would be returned unchanged.
  if (std::isnan(volume)) {
    spdlog::warn("audio: {} is NaN; using 0", what);
    return 0.0f;
  }
  if (volume < 0.0f || volume > 1.0f) {
    const float clamped = volume < 0.0f ? 0.0f : 1.0f;
    spdlog::warn("audio: {} {} is outside 0..1; using {}", what, volume, clamped);
    return clamped;
  }
  return volume;
}

}  // namespace hf
