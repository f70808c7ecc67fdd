#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_clip_library.h"
#include "platform/audio/mixer_audio_backend.h"
#include "platform/audio/silent_audio_backend.h"
#include "platform/audio/voice_limits.h"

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
  auto clip = hf::AudioClip::from_samples("c", std::vector<int16_t>(2205), 22050, 1).value();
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
  auto clip = hf::AudioClip::from_samples("c", std::vector<int16_t>(220), 22050, 1).value();
  auto s = opened.backend->create_source();
  for (auto _ : state) opened.backend->play_one_shot(s, clip, 1.0f);
}
BENCHMARK(BM_MixerOneShot);

// The voice limits deciding on a one-shot with every voice taken: what each shot of a volley
// costs on top of starting it.
void BM_AdmitVoiceWhenFull(benchmark::State& state) {
  std::vector<hf::VoiceInfo> playing(hf::kMaxVoices);
  for (size_t i = 0; i < playing.size(); ++i)
    playing[i] = {reinterpret_cast<const hf::AudioClip*>(i % 7 + 1), i < 4, 0.1f + 0.02f * static_cast<float>(i), i};
  const hf::VoiceInfo incoming{reinterpret_cast<const hf::AudioClip*>(9), false, 0.5f, 100};
  for (auto _ : state) benchmark::DoNotOptimize(hf::admit_voice(playing, incoming));
}
BENCHMARK(BM_AdmitVoiceWhenFull);

// One frame of the mix for a busy level on SDL_mixer's dummy driver: 32 voices on 32 sources,
// every source moved a little. The game does this once a frame.
void BM_MixerPlaceEverySource(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto opened = hf::MixerAudioBackend::open();
  if (!opened.backend) {
    state.SkipWithError(opened.error.c_str());
    return;
  }
  hf::MixerAudioBackend& mixer = *opened.backend;
  auto clip = hf::AudioClip::from_samples("c", std::vector<int16_t>(22050 * 4), 22050, 1).value();
  std::vector<hf::SourceId> sources;
  for (int i = 0; i < hf::kMaxVoices; ++i) {
    sources.push_back(mixer.create_source());
    mixer.set_clip(sources.back(), clip);
    mixer.set_loop(sources.back(), true);
    mixer.play(sources.back());
  }
  float t = 0.0f;
  for (auto _ : state) {
    t += 0.01f;
    for (size_t i = 0; i < sources.size(); ++i)
      mixer.set_placement(sources[i], 0.5f + 0.4f * std::sin(t + static_cast<float>(i)), std::cos(t * 0.7f + static_cast<float>(i)));
  }
}
BENCHMARK(BM_MixerPlaceEverySource);

}  // namespace
