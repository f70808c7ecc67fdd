#pragma once
// Sound through SDL_mixer. Every sound, music included, plays on a mixer channel: a looping
// source is a channel played with endless loops, which keeps music and effects under one
// volume model. Channels are added on demand when every one is busy.
// Each clip is converted to the device's format the first time it is set or played and kept
// (with the clip) for the backend's lifetime; the game's whole sound folder is a few MB.
// SDL_mixer is a process-wide singleton, so at most one MixerAudioBackend exists at a time.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/source_table.h"

struct Mix_Chunk;

namespace hf {

class MixerAudioBackend final : public AudioBackend {
 public:
  /// Channels opened up front: enough for a busy firefight without growing mid-level.
  static constexpr int kInitialChannels = 32;
  /// Channel ceiling. Past a few hundred overlapping sounds nothing is audible but mush, so new
  /// one-shots are dropped rather than grown for.
  static constexpr int kMaxChannels = 256;

  struct OpenResult {
    std::unique_ptr<MixerAudioBackend> backend;  ///< Null when no device could be opened.
    std::string error;                           ///< Why not; empty on success.
  };
  /// Opens the default output device. Honours SDL_AUDIODRIVER (e.g. "dummy" in tests).
  static OpenResult open();

  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  SourceId create_source() override;
  void destroy_source(SourceId source) override;
  void set_clip(SourceId source, std::shared_ptr<const AudioClip> clip) override;
  void set_volume(SourceId source, float volume) override;
  void set_loop(SourceId source, bool loop) override;
  void play(SourceId source) override;
  void stop(SourceId source) override;
  bool is_playing(SourceId source) const override;
  void play_one_shot(SourceId source, std::shared_ptr<const AudioClip> clip, float volume_scale) override;
  void set_master_volume(float volume) override;
  float master_volume() const override { return master_; }
  std::string_view name() const override { return "mixer"; }

  int allocated_channels() const { return static_cast<int>(owners_.size()); }
  int device_rate() const { return device_rate_; }          ///< Hz.
  int device_channels() const { return device_channels_; }  ///< Speaker count, >= 1.
  const std::string& driver() const { return driver_; }     ///< SDL audio driver in use.

 private:
  struct Slot {
    std::shared_ptr<const AudioClip> clip;
    Mix_Chunk* chunk = nullptr;  ///< The clip in device format; owned by chunks_.
    float volume = 1.0f;
    bool loop = false;
    int channel = -1;  ///< Channel of the source's own clip, valid while owners_ says so.
  };
  /// Who started what is on each channel; stale once the channel is reused.
  struct Owner {
    SourceId source;
    bool own_clip = false;
  };
  struct CachedChunk;

  MixerAudioBackend(int rate, uint16_t format, int channels, std::string driver);
  Slot* slot_or_warn(SourceId source, std::string_view op);
  Mix_Chunk* chunk_for(const std::shared_ptr<const AudioClip>& clip);
  int start_channel(Mix_Chunk* chunk, int loops, float volume, Owner owner);
  bool owns_own_channel(SourceId source, const Slot& slot) const;
  void halt_own(SourceId source, Slot& slot);

  audio_detail::SourceTable<Slot> sources_;
  std::vector<Owner> owners_;
  std::unordered_map<const AudioClip*, std::unique_ptr<CachedChunk>> chunks_;
  float master_ = 1.0f;
  int device_rate_;
  uint16_t device_format_;
  int device_channels_;
  std::string driver_;
};

}  // namespace hf
