#pragma once
// Which backend a run plays through. Above the backends it chooses between, so the backend
// interface knows none of its implementations.

#include <memory>

#include "platform/audio/audio_backend.h"

namespace hf {

/// The SDL_mixer backend when `want_device` is true and a device opens, otherwise the silent
/// one. The reason for falling back is logged. Blocks while the device opens; the game itself
/// opens it in the background (device_audio_backend.h).
std::unique_ptr<AudioBackend> make_audio_backend(bool want_device);

}  // namespace hf
