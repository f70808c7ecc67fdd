#include "platform/audio/mixer_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/core/late_library.h"

namespace hf {

namespace audio_detail {

// A looping clip played back at a variable rate. The mixer plays the clip's chunk as usual,
// which keeps the channel alive and timed; our effect then writes over each buffer with the
// clip read from its own position at `rate`, linearly interpolated. Only the mixer thread
// touches `phase`; the game thread only stores `rate`.
struct LoopVoice {
  const int16_t* samples = nullptr;  ///< Interleaved device-format frames of the whole clip.
  size_t frames = 0;                 ///< >= 1.
  int channels = 1;
  double phase = 0.0;                ///< Frame position, 0..frames.
  std::atomic<float> rate{1.0f};
};

}  // namespace audio_detail

namespace {

using audio_detail::LoopVoice;

// 44.1 kHz stereo is what every desktop device runs natively; asking for it avoids a second
// resampling step inside SDL on top of ours.
constexpr int kWantedRate = 44100;
constexpr int kWantedChannels = 2;
// 1024 frames is about 23 ms at 44.1 kHz: short enough that a gunshot lands with the muzzle
// flash, long enough not to underrun on a loaded laptop.
constexpr int kBufferFrames = 1024;

std::atomic<bool> g_mixer_open{false};

// SDL_mixer, and what it decodes and plays with (FluidSynth, JACK, GLib and a dozen decoders:
// some sixty libraries), loads when a device is first opened, on the thread that opens it:
// linked into the program it cost every start about 10 ms, and a machine with no sound card
// never opens a device at all.
#if defined(__ANDROID__)
constexpr const char* kMixerLibrary = "libSDL2_mixer.so";
#else
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";
#endif

#define HF_MIX_FUNCTIONS(X)                                                                                  \
  X(OpenAudioDevice) X(QuerySpec) X(CloseAudio) X(AllocateChannels) X(MasterVolume) X(HaltChannel) X(FreeChunk) \
  X(QuickLoad_RAW) X(Volume) X(SetPanning) X(Playing) X(RegisterEffect) X(PlayChannel) X(UnregisterAllEffects)

struct MixerLibrary : LateLibrary {
#define HF_MIX_FUNCTION(name) decltype(&::Mix_##name) name = nullptr;
  HF_MIX_FUNCTIONS(HF_MIX_FUNCTION)
#undef HF_MIX_FUNCTION
  MixerLibrary() : LateLibrary(kMixerLibrary) {
#define HF_MIX_FUNCTION(name) bind(name, "Mix_" #name);
    HF_MIX_FUNCTIONS(HF_MIX_FUNCTION)
#undef HF_MIX_FUNCTION
  }
};

const MixerLibrary& mixer() { return late_library<MixerLibrary>(); }

int to_mix_volume(float volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }
int to_pan_level(float gain) { return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * 255.0f)); }

void SDLCALL resample_loop(int, void* stream, int len, void* udata) {
  auto* v = static_cast<LoopVoice*>(udata);
  auto* out = static_cast<int16_t*>(stream);
  const size_t ch = static_cast<size_t>(v->channels);
  const size_t n = static_cast<size_t>(len) / (sizeof(int16_t) * ch);
  const double rate = v->rate.load(std::memory_order_relaxed);
  const double end = static_cast<double>(v->frames);
  double phase = v->phase;
  for (size_t i = 0; i < n; ++i) {
    const auto a = static_cast<size_t>(phase);
    const size_t b = a + 1 < v->frames ? a + 1 : 0;
    const auto t = static_cast<float>(phase - static_cast<double>(a));
    for (size_t c = 0; c < ch; ++c) {
      const float x = v->samples[a * ch + c];
      const float y = v->samples[b * ch + c];
      out[i * ch + c] = static_cast<int16_t>(x + (y - x) * t);
    }
    phase += rate;
    while (phase >= end) phase -= end;
  }
  v->phase = phase;
}

}  // namespace

MixerAudioBackend::Slot::Slot() = default;
MixerAudioBackend::Slot::~Slot() = default;
MixerAudioBackend::Slot::Slot(Slot&&) noexcept = default;
MixerAudioBackend::Slot& MixerAudioBackend::Slot::operator=(Slot&&) noexcept = default;

struct MixerAudioBackend::CachedChunk {
  std::shared_ptr<const AudioClip> clip;  ///< Keeps the key's address from being reused.
  std::vector<Uint8> pcm;                 ///< Device-format samples the chunk points into.
  Mix_Chunk* chunk = nullptr;             ///< Null when conversion failed (warned once).
  ~CachedChunk() {
    // Freeing a chunk halts every channel still playing it, so the samples can go next.
    if (chunk != nullptr) mixer().FreeChunk(chunk);
  }
};

MixerAudioBackend::OpenResult MixerAudioBackend::open() {
  if (g_mixer_open.exchange(true)) return {nullptr, "an SDL_mixer backend is already open in this process"};
  auto fail = [](std::string why) {
    g_mixer_open = false;
    return OpenResult{nullptr, std::move(why)};
  };
  if (std::string why = mixer().error(); !why.empty()) return fail(std::move(why));
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(fmt::format("SDL audio would not start: {}", SDL_GetError()));
  const char* driver = SDL_GetCurrentAudioDriver();
  const std::string driver_name = driver ? driver : "none";
  if (mixer().OpenAudioDevice(kWantedRate, AUDIO_S16SYS, kWantedChannels, kBufferFrames, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
    std::string why = fmt::format("no audio device could be opened (driver '{}'): {}", driver_name, Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(std::move(why));
  }
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  if (mixer().QuerySpec(&rate, &format, &channels) == 0) {
    std::string why = fmt::format("audio device opened but reports no format: {}", Mix_GetError());
    mixer().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(std::move(why));
  }
  spdlog::info("audio: SDL_mixer on driver '{}', {} Hz, {} channel(s)", driver_name, rate, channels);
  return {std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(rate, format, channels, driver_name)), {}};
}

MixerAudioBackend::MixerAudioBackend(int rate, uint16_t format, int channels, std::string driver)
    : sources_(kMaxSources), device_rate_(rate), device_format_(format), device_channels_(channels),
      driver_(std::move(driver)) {
  owners_.resize(static_cast<size_t>(mixer().AllocateChannels(kMaxVoices)));
  mixer().MasterVolume(MIX_MAX_VOLUME);
  if (device_format_ != AUDIO_S16SYS)
    spdlog::warn("audio: the device runs a sample format other than 16-bit; engine and rotor loops keep one pitch");
}

MixerAudioBackend::~MixerAudioBackend() {
  mixer().HaltChannel(-1);
  chunks_.clear();
  mixer().CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_mixer_open = false;
}

MixerAudioBackend::Slot* MixerAudioBackend::slot_or_warn(SourceId source, std::string_view op) {
  Slot* slot = sources_.find(source);
  if (slot == nullptr) spdlog::warn("audio: {} on unknown source {:#x}", op, source.value);
  return slot;
}

Mix_Chunk* MixerAudioBackend::chunk_for(const std::shared_ptr<const AudioClip>& clip) {
  if (!clip) return nullptr;
  auto [it, inserted] = chunks_.try_emplace(clip.get());
  if (!inserted) return it->second->chunk;

  auto entry = std::make_unique<CachedChunk>();
  entry->clip = clip;
  SDL_AudioCVT cvt;
  const size_t in_bytes = clip->samples().size() * sizeof(int16_t);
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels()), clip->sample_rate(),
                        device_format_, static_cast<Uint8>(device_channels_), device_rate_) < 0) {
    spdlog::warn("audio: clip '{}' cannot be converted for the device: {}", clip->name(), SDL_GetError());
  } else {
    entry->pcm.resize(in_bytes * static_cast<size_t>(cvt.len_mult));
    std::memcpy(entry->pcm.data(), clip->samples().data(), in_bytes);
    cvt.buf = entry->pcm.data();
    cvt.len = static_cast<int>(in_bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
      spdlog::warn("audio: clip '{}' conversion failed: {}", clip->name(), SDL_GetError());
    } else {
      entry->pcm.resize(cvt.needed ? static_cast<size_t>(cvt.len_cvt) : in_bytes);
      entry->chunk = mixer().QuickLoad_RAW(entry->pcm.data(), static_cast<Uint32>(entry->pcm.size()));
      if (entry->chunk == nullptr) spdlog::warn("audio: clip '{}' refused by the mixer: {}", clip->name(), Mix_GetError());
    }
  }
  it->second = std::move(entry);
  return it->second->chunk;
}

void MixerAudioBackend::apply_placement(int channel, const Slot& slot) {
  Owner& o = owners_[static_cast<size_t>(channel)];
  const int volume = to_mix_volume(o.base_volume * slot.gain);
  if (volume != o.applied_volume) {
    mixer().Volume(channel, volume);
    o.applied_volume = volume;
  }
  if (device_channels_ < 2) return;
  const StereoGains ears = stereo_gains(slot.pan);
  const int left = to_pan_level(ears.left);
  const int right = to_pan_level(ears.right);
  if (left == o.applied_left && right == o.applied_right) return;
  // 255 on both sides takes SDL_mixer's panning effect off the channel altogether.
  mixer().SetPanning(channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
  o.applied_left = left;
  o.applied_right = right;
}

int MixerAudioBackend::start_channel(Mix_Chunk* chunk, int loops, Owner owner, const Slot& slot) {
  std::array<VoiceInfo, kMaxVoices> playing{};
  std::array<int, kMaxVoices> channel_of{};
  size_t count = 0;
  int free_channel = -1;
  // Only this backend starts channels, so a channel found idle here stays idle until we start
  // it; picking it ourselves lets volume, panning and the resampler be set before the first
  // sample is mixed.
  for (size_t i = 0; i < owners_.size() && count < playing.size(); ++i) {
    if (mixer().Playing(static_cast<int>(i)) == 0) {
      if (free_channel < 0) free_channel = static_cast<int>(i);
      continue;
    }
    const Owner& o = owners_[i];
    const Slot* s = sources_.find(o.source);
    playing[count] = VoiceInfo{o.clip, o.own_clip, s != nullptr ? o.base_volume * s->gain : 0.0f, o.order};
    channel_of[count++] = static_cast<int>(i);
  }
  const VoiceVerdict verdict = admit_voice(std::span<const VoiceInfo>(playing.data(), count),
                                           VoiceInfo{owner.clip, owner.own_clip, owner.base_volume * slot.gain, next_order_});
  if (!verdict.admit) {
    if (owner.own_clip) spdlog::warn("audio: every voice is a looping clip; '{}' does not start", owner.clip->name());
    return -1;
  }
  int channel = free_channel;
  if (verdict.evict >= 0) {
    channel = channel_of[static_cast<size_t>(verdict.evict)];
    mixer().HaltChannel(channel);
    owners_[static_cast<size_t>(channel)] = Owner{};
  }
  if (channel < 0) return -1;

  owner.order = next_order_++;
  owners_[static_cast<size_t>(channel)] = owner;
  if (owner.own_clip && slot.loop_voice) mixer().RegisterEffect(channel, resample_loop, nullptr, slot.loop_voice.get());
  apply_placement(channel, slot);
  if (mixer().PlayChannel(channel, chunk, loops) < 0) {
    spdlog::warn("audio: mixer would not play on channel {}: {}", channel, Mix_GetError());
    mixer().UnregisterAllEffects(channel);
    owners_[static_cast<size_t>(channel)] = Owner{};
    return -1;
  }
  return channel;
}

bool MixerAudioBackend::owns_own_channel(SourceId source, const Slot& slot) const {
  if (slot.channel < 0 || static_cast<size_t>(slot.channel) >= owners_.size()) return false;
  const Owner& o = owners_[static_cast<size_t>(slot.channel)];
  return o.own_clip && o.source == source;
}

void MixerAudioBackend::halt_own(SourceId source, Slot& slot) {
  if (owns_own_channel(source, slot)) {
    mixer().HaltChannel(slot.channel);
    owners_[static_cast<size_t>(slot.channel)] = Owner{};
  }
  slot.channel = -1;
  // Halting took the resampler off the channel under the mixer's lock; it can go now.
  slot.loop_voice.reset();
}

SourceId MixerAudioBackend::create_source() {
  const SourceId id = sources_.create();
  if (!id.valid()) spdlog::warn("audio: all {} sources are in use; no new source", kMaxSources);
  return id;
}

void MixerAudioBackend::destroy_source(SourceId source) {
  if (sources_.find(source) == nullptr) {
    spdlog::warn("audio: destroy_source on unknown source {:#x}", source.value);
    return;
  }
  for (size_t i = 0; i < owners_.size(); ++i) {
    if (owners_[i].source == source) {
      mixer().HaltChannel(static_cast<int>(i));
      owners_[i] = Owner{};
    }
  }
  sources_.destroy(source);
}

void MixerAudioBackend::set_clip(SourceId source, std::shared_ptr<const AudioClip> clip) {
  Slot* s = slot_or_warn(source, "set_clip");
  if (s == nullptr) return;
  halt_own(source, *s);
  // Converting here rather than at play() keeps the cost of resampling a long music clip in
  // scene set-up, away from the frame that starts it.
  s->chunk = chunk_for(clip);
  s->clip = std::move(clip);
}

void MixerAudioBackend::set_volume(SourceId source, float volume) {
  Slot* s = slot_or_warn(source, "set_volume");
  if (s == nullptr) return;
  s->volume = clamp_volume(volume, "set_volume");
  if (owns_own_channel(source, *s)) {
    owners_[static_cast<size_t>(s->channel)].base_volume = s->volume;
    apply_placement(s->channel, *s);
  }
}

void MixerAudioBackend::set_loop(SourceId source, bool loop) {
  if (Slot* s = slot_or_warn(source, "set_loop")) s->loop = loop;
}

void MixerAudioBackend::play(SourceId source) {
  Slot* s = slot_or_warn(source, "play");
  if (s == nullptr) return;
  halt_own(source, *s);
  if (s->chunk == nullptr) return;
  if (s->loop && device_format_ == AUDIO_S16SYS && s->chunk->alen >= sizeof(int16_t) * device_channels_) {
    auto voice = std::make_unique<LoopVoice>();
    voice->samples = reinterpret_cast<const int16_t*>(s->chunk->abuf);
    voice->channels = device_channels_;
    voice->frames = s->chunk->alen / (sizeof(int16_t) * static_cast<size_t>(device_channels_));
    voice->rate = s->pitch;
    s->loop_voice = std::move(voice);
  }
  s->channel = start_channel(s->chunk, s->loop ? -1 : 0, Owner{source, true, s->clip.get(), s->volume}, *s);
  if (s->channel < 0) s->loop_voice.reset();
}

void MixerAudioBackend::stop(SourceId source) {
  if (Slot* s = slot_or_warn(source, "stop")) halt_own(source, *s);
}

bool MixerAudioBackend::is_playing(SourceId source) const {
  const Slot* s = sources_.find(source);
  if (s == nullptr) {
    spdlog::warn("audio: is_playing on unknown source {:#x}", source.value);
    return false;
  }
  return owns_own_channel(source, *s) && mixer().Playing(s->channel) != 0;
}

void MixerAudioBackend::play_one_shot(SourceId source, std::shared_ptr<const AudioClip> clip, float volume_scale) {
  Slot* s = slot_or_warn(source, "play_one_shot");
  if (s == nullptr || !clip) return;
  const float scale = clamp_volume(volume_scale, "play_one_shot scale");
  if (Mix_Chunk* chunk = chunk_for(clip)) start_channel(chunk, 0, Owner{source, false, clip.get(), s->volume * scale}, *s);
}

void MixerAudioBackend::set_placement(SourceId source, float gain, float pan) {
  Slot* s = slot_or_warn(source, "set_placement");
  if (s == nullptr) return;
  s->gain = clamp_volume(gain, "placement gain");
  s->pan = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
  for (size_t i = 0; i < owners_.size(); ++i)
    if (owners_[i].source == source && mixer().Playing(static_cast<int>(i)) != 0) apply_placement(static_cast<int>(i), *s);
}

void MixerAudioBackend::set_pitch(SourceId source, float pitch) {
  Slot* s = slot_or_warn(source, "set_pitch");
  if (s == nullptr) return;
  s->pitch = std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinPitch, kMaxPitch);
  if (s->loop_voice) s->loop_voice->rate.store(s->pitch, std::memory_order_relaxed);
}

int MixerAudioBackend::voice_count() const {
  int n = 0;
  for (size_t i = 0; i < owners_.size(); ++i) n += mixer().Playing(static_cast<int>(i)) != 0 ? 1 : 0;
  return n;
}

void MixerAudioBackend::set_master_volume(float volume) {
  master_ = clamp_volume(volume, "master volume");
  mixer().MasterVolume(to_mix_volume(master_));
}

}  // namespace hf
