// A sound file (assets/sounds/*.wav) as the clip library decodes it.
#include "fuzz_support.h"
#include "platform/audio/audio_clip.h"

HF_FUZZ_QUIET_LOGGING

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)hf::decode_wav(std::span<const uint8_t>(data, size), "fuzz", "fuzz.wav");
  return 0;
}
