#include "platform/audio/mixer_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace hf {
namespace {

// 44.1 kHz stereo is what every desktop device runs natively; asking for it avoids a second
// resampling step inside SDL on top of ours.
constexpr int kWantedRate = 44100;
constexpr int kWantedChannels = 2;
// 1024 frames is about 23 ms at 44.1 kHz: short enough that a gunshot lands with the muzzle
// flash, long enough not to underrun on a loaded laptop.
constexpr int kBufferFrames = 1024;

bool g_mixer_open = false;

int to_mix_volume(float volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

}  // namespace

struct MixerAudioBackend::CachedChunk {
  std::shared_ptr<const AudioClip> clip;  ///< Keeps the key's address from being reused.
  std::vector<Uint8> pcm;                 ///< Device-format samples the chunk points into.
  Mix_Chunk* chunk = nullptr;             ///< Null when conversion failed (warned once).
  ~CachedChunk() {
    // Freeing a chunk halts every channel still playing it, so the samples can go next.
    if (chunk != nullptr) Mix_FreeChunk(chunk);
  }
};

MixerAudioBackend::OpenResult MixerAudioBackend::open() {
  if (g_mixer_open) return {nullptr, "an SDL_mixer backend is already open in this process"};
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return {nullptr, fmt::format("SDL audio would not start: {}", SDL_GetError())};
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  const std::string driver_name = driver ? driver : "none";
  if (Mix_OpenAudioDevice(kWantedRate, AUDIO_S16SYS, kWantedChannels, kBufferFrames, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
    std::string why = fmt::format("no audio device could be opened (driver '{}'): {}", driver_name, Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return {nullptr, std::move(why)};
  }
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0) {
    std::string why = fmt::format("audio device opened but reports no format: {}", Mix_GetError());
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return {nullptr, std::move(why)};
  }
  g_mixer_open = true;
  spdlog::info("audio: SDL_mixer on driver '{}', {} Hz, {} channel(s)", driver_name, rate, channels);
  return {std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(rate, format, channels, driver_name)), {}};
}

MixerAudioBackend::MixerAudioBackend(int rate, uint16_t format, int channels, std::string driver)
    : sources_(kMaxSources), device_rate_(rate), device_format_(format), device_channels_(channels),
      driver_(std::move(driver)) {
  owners_.resize(static_cast<size_t>(Mix_AllocateChannels(kInitialChannels)));
  Mix_MasterVolume(MIX_MAX_VOLUME);
}

MixerAudioBackend::~MixerAudioBackend() {
  Mix_HaltChannel(-1);
  chunks_.clear();
  Mix_CloseAudio();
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
      entry->chunk = Mix_QuickLoad_RAW(entry->pcm.data(), static_cast<Uint32>(entry->pcm.size()));
      if (entry->chunk == nullptr) spdlog::warn("audio: clip '{}' refused by the mixer: {}", clip->name(), Mix_GetError());
    }
  }
  it->second = std::move(entry);
  return it->second->chunk;
}

int MixerAudioBackend::start_channel(Mix_Chunk* chunk, int loops, float volume, Owner owner) {
  // Only this backend starts channels, so a channel found idle here stays idle until we start
  // it; picking it ourselves lets the volume be set before the first sample is mixed.
  int channel = -1;
  for (size_t i = 0; i < owners_.size(); ++i) {
    if (Mix_Playing(static_cast<int>(i)) == 0) {
      channel = static_cast<int>(i);
      break;
    }
  }
  if (channel < 0) {
    const int have = static_cast<int>(owners_.size());
    if (have >= kMaxChannels) {
      spdlog::debug("audio: all {} channels busy; sound dropped", have);
      return -1;
    }
    const int grown = Mix_AllocateChannels(std::min(std::max(have * 2, 1), kMaxChannels));
    owners_.resize(static_cast<size_t>(grown));
    if (grown <= have) return -1;
    channel = have;
  }
  Mix_Volume(channel, to_mix_volume(volume));
  if (Mix_PlayChannel(channel, chunk, loops) < 0) {
    spdlog::warn("audio: mixer would not play on channel {}: {}", channel, Mix_GetError());
    return -1;
  }
  owners_[static_cast<size_t>(channel)] = owner;
  return channel;
}

bool MixerAudioBackend::owns_own_channel(SourceId source, const Slot& slot) const {
  if (slot.channel < 0 || static_cast<size_t>(slot.channel) >= owners_.size()) return false;
  const Owner& o = owners_[static_cast<size_t>(slot.channel)];
  return o.own_clip && o.source == source;
}

void MixerAudioBackend::halt_own(SourceId source, Slot& slot) {
  if (owns_own_channel(source, slot)) {
    Mix_HaltChannel(slot.channel);
    owners_[static_cast<size_t>(slot.channel)] = Owner{};
  }
  slot.channel = -1;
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
      Mix_HaltChannel(static_cast<int>(i));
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
  if (owns_own_channel(source, *s)) Mix_Volume(s->channel, to_mix_volume(s->volume));
}

void MixerAudioBackend::set_loop(SourceId source, bool loop) {
  if (Slot* s = slot_or_warn(source, "set_loop")) s->loop = loop;
}

void MixerAudioBackend::play(SourceId source) {
  Slot* s = slot_or_warn(source, "play");
  if (s == nullptr) return;
  halt_own(source, *s);
  if (s->chunk == nullptr) return;
  s->channel = start_channel(s->chunk, s->loop ? -1 : 0, s->volume, Owner{source, true});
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
  return owns_own_channel(source, *s) && Mix_Playing(s->channel) != 0;
}

void MixerAudioBackend::play_one_shot(SourceId source, std::shared_ptr<const AudioClip> clip, float volume_scale) {
  Slot* s = slot_or_warn(source, "play_one_shot");
  if (s == nullptr || !clip) return;
  const float scale = clamp_volume(volume_scale, "play_one_shot scale");
  if (Mix_Chunk* chunk = chunk_for(clip)) start_channel(chunk, 0, s->volume * scale, Owner{source, false});
}

void MixerAudioBackend::set_master_volume(float volume) {
  master_ = clamp_volume(volume, "master volume");
  Mix_MasterVolume(to_mix_volume(master_));
}

}  // namespace hf
