#include "platform/audio/audio_backend.h"

#include <cmath>

#include <spdlog/spdlog.h>

#include "platform/audio/mixer_audio_backend.h"
#include "platform/audio/silent_audio_backend.h"

namespace hf {

float clamp_volume(float volume, std::string_view what) {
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

std::unique_ptr<AudioBackend> make_audio_backend(bool want_device) {
  if (!want_device) {
    spdlog::info("audio: silent backend (no sound device requested)");
    return std::make_unique<SilentAudioBackend>();
  }
  MixerAudioBackend::OpenResult opened = MixerAudioBackend::open();
  if (opened.backend) return std::move(opened.backend);
  spdlog::warn("audio: running silent: {}", opened.error);
  return std::make_unique<SilentAudioBackend>();
}

}  // namespace hf
