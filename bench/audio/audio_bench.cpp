#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_clip_library.h"
#include "platform/audio/mixer_audio_backend.h"
#include "platform/audio/silent_audio_backend.h"

namespace {

const std::filesystem::path kSounds = std::filesystem::path(HF_SOURCE_DIR) / "assets" / "sounds";

std::vector<uint8_t> read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Decoding the largest shipped clip: the worst stall a lazy load can cause.
void BM_DecodeMusicLoop(benchmark::State& state) {
  const auto bytes = read(kSounds / "music_loop.wav");
  for (auto _ : state) benchmark::DoNotOptimize(hf::decode_wav(bytes, "music_loop", "music_loop.wav"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeMusicLoop);

// A cached lookup: what every play request through the library costs once warm.
void BM_LibraryCachedGet(benchmark::State& state) {
  hf::AudioClipLibrary lib(kSounds);
  for (const auto& n : lib.available()) lib.get(n);
  for (auto _ : state) benchmark::DoNotOptimize(lib.get("gun_rifle"));
}
BENCHMARK(BM_LibraryCachedGet);

void BM_SilentOneShot(benchmark::State& state) {
  hf::SilentAudioBackend audio;
  auto clip = hf::AudioClip::from_samples("c", std::vector<int16_t>(2205), 22050, 1).clip;
  auto s = audio.create_source();
  for (auto _ : state) {
    audio.play_one_shot(s, clip, 1.0f);
    audio.advance(0.016);
  }
}
BENCHMARK(BM_SilentOneShot);

// A one-shot on SDL_mixer's dummy driver, cached chunk, with 32 channels to scan.
void BM_MixerOneShot(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto opened = hf::MixerAudioBackend::open();
  if (!opened.backend) {
    state.SkipWithError(opened.error.c_str());
    return;
  }
  auto clip = hf::AudioClip::from_samples("c", std::vector<int16_t>(220), 22050, 1).clip;
  auto s = opened.backend->create_source();
  for (auto _ : state) opened.backend->play_one_shot(s, clip, 1.0f);
}
BENCHMARK(BM_MixerOneShot);

}  // namespace
