#pragma once
// Sound through SDL_mixer. Every sound, music included, plays on a mixer channel: a looping
// source is a channel played with endless loops, which keeps music and effects under one
// volume model. There are kMaxVoices channels and voice_limits.h decides who gets one.
// A source's placement is the channel's volume (its distance gain) and SDL_mixer's panning
// effect; a looping own clip is resampled on the mixer thread by an effect of ours, which is
// what lets an engine rev without a restart or a click.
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
namespace audio_detail {
struct LoopVoice;
}

class MixerAudioBackend final : public AudioBackend {
 public:
  struct OpenResult {
    std::unique_ptr<MixerAudioBackend> backend;  ///< Null when no device could be opened.
    std::string error;                           ///< Why not; empty on success.
  };
  /// Opens the default output device. Honours SDL_AUDIODRIVER (e.g. "dummy" in tests). May be
  /// called from a worker thread; the backend is then used from the game thread only.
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
  void set_placement(SourceId source, float gain, float pan) override;
  void set_pitch(SourceId source, float pitch) override;
  int voice_count() const override;
  void set_master_volume(float volume) override;
  float master_volume() const override { return master_; }
  std::string_view name() const override { return "mixer"; }

  int allocated_channels() const { return static_cast<int>(owners_.size()); }
  int device_rate() const { return device_rate_; }          ///< Hz.
  int device_channels() const { return device_channels_; }  ///< Speaker count, >= 1.
  const std::string& driver() const { return driver_; }     ///< SDL audio driver in use.

 private:
  struct Slot {
    Slot();
    ~Slot();
    Slot(Slot&&) noexcept;
    Slot& operator=(Slot&&) noexcept;

    std::shared_ptr<const AudioClip> clip;
    Mix_Chunk* chunk = nullptr;  ///< The clip in device format; owned by chunks_.
    float volume = 1.0f;
    bool loop = false;
    float gain = 1.0f;
    float pan = 0.0f;
    float pitch = 1.0f;
    int channel = -1;  ///< Channel of the source's own clip, valid while owners_ says so.
    std::unique_ptr<audio_detail::LoopVoice> loop_voice;  ///< Resampler of the own clip while it loops.
  };
  /// Who started what is on each channel; stale once the channel is reused.
  struct Owner {
    SourceId source;
    bool own_clip = false;
    const AudioClip* clip = nullptr;
    float base_volume = 1.0f;  ///< Source volume x one-shot scale, before the placement gain.
    uint64_t order = 0;
    int applied_volume = -1;   ///< Mix_Volume last set, to skip unchanged updates.
    int applied_left = -1;     ///< Panning last set, 0..255 per ear.
    int applied_right = -1;
  };
  struct CachedChunk;

  MixerAudioBackend(int rate, uint16_t format, int channels, std::string driver);
  Slot* slot_or_warn(SourceId source, std::string_view op);
  Mix_Chunk* chunk_for(const std::shared_ptr<const AudioClip>& clip);
  /// Starts `chunk` on a channel the voice limits grant, or returns -1.
  int start_channel(Mix_Chunk* chunk, int loops, Owner owner, const Slot& slot);
  void apply_placement(int channel, const Slot& slot);
  bool owns_own_channel(SourceId source, const Slot& slot) const;
  void halt_own(SourceId source, Slot& slot);

  audio_detail::SourceTable<Slot> sources_;
  std::vector<Owner> owners_;
  std::unordered_map<const AudioClip*, std::unique_ptr<CachedChunk>> chunks_;
  uint64_t next_order_ = 1;
  float master_ = 1.0f;
  int device_rate_;
  uint16_t device_format_;
  int device_channels_;
  std::string driver_;
};

}  // namespace hf
