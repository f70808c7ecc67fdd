/*
 * Tries the mixer only when a device is wanted and otherwise settles for silence, so the caller
 * gets a backend object either way.
 */
#include "platform/audio/backend_choice.h"

#include <spdlog/spdlog.h>

#include "platform/audio/mixer_audio_backend.h"
#include "platform/audio/silent_audio_backend.h"

namespace hf {

std::unique_ptr<AudioBackend> make_audio_backend(bool want_device) {
  if (!want_device) {
    spdlog::info("audio: silent backend (no sound device requested)");
    return std::make_unique<SilentAudioBackend>();
  }
  MixerAudioBackend::OpenResult opened = MixerAudioBackend::open();
  // Null here means opening failed, with the reason in error.
  if (opened.backend) return std::move(opened.backend);
  spdlog::warn("audio: running silent: {}", opened.error);
  return std::make_unique<SilentAudioBackend>();
}

}  // namespace hf
