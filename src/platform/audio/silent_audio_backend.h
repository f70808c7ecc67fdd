#pragma once
// A backend that plays nothing and remembers what it was asked to play. Used when no sound
// device exists (CI, servers, headless runs) and by tests of the game's sound logic. Time only
// moves when the caller advances it, so a clip's end is as predictable as the frame loop that
// drives it. It keeps the same voice limits as a device would, and knows each source's
// placement, so a test can ask what a player would hear in each ear.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/source_table.h"

namespace hf {

enum class AudioEventKind {
  kPlay,
  kOneShot,
  kStop,
  kRefused,  ///< A play or one-shot the voice limits turned away (or too far off to hear).
};

/// One request the backend received.
struct AudioEvent {
  AudioEventKind kind;
  SourceId source;
  std::string clip;    ///< Clip name; empty when the source had no clip (play and stop only).
  float volume;        ///< Gain it would sound at: master x source volume x volume_scale x placement gain. 0..1.
  float volume_scale;  ///< The one-shot's own scale; 1 for play and stop. 0..1.
  float pan;           ///< The source's pan when asked, -1 left .. 1 right.
  double time;         ///< Backend time of the request, s since construction.

  float left() const { return volume * stereo_gains(pan).left; }    ///< Left-ear gain, 0..1.
  float right() const { return volume * stereo_gains(pan).right; }  ///< Right-ear gain, 0..1.
};

/// A sound playing now, as the listener hears it.
struct VoiceState {
  SourceId source;
  std::string clip;
  bool own_clip = false;
  float volume = 0.0f;  ///< Master x source volume x scale x placement gain now. 0..1.
  float pan = 0.0f;     ///< -1 left .. 1 right.
  float pitch = 1.0f;   ///< Playback rate; 1 for one-shots and clips that do not loop.

  float left() const { return volume * stereo_gains(pan).left; }
  float right() const { return volume * stereo_gains(pan).right; }
};

/// What a source is set to.
struct SourceSettings {
  std::shared_ptr<const AudioClip> clip;
  float volume = 1.0f;
  bool loop = false;
  float gain = 1.0f;  ///< Placement gain, 0..1.
  float pan = 0.0f;   ///< Placement pan, -1..1.
  float pitch = 1.0f;
};

/// A source as it is now, for handing its sound over to a device that opens later.
struct SourceState {
  SourceSettings settings;
  bool looping_now = false;  ///< Its own clip is sounding and loops.
};

class SilentAudioBackend final : public AudioBackend {
 public:
  /// Events kept before the oldest half is dropped. A headless session running for hours must
  /// not grow without bound, and no test looks back further than a few hundred requests.
  static constexpr size_t kMaxEvents = 4096;

  SilentAudioBackend();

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
  std::string_view name() const override { return "silent"; }

  /// Moves backend time forward; clips that reach their end stop playing.
  void advance(double seconds);  ///< [Limit: >= 0; negative is ignored with a warning]
  double now() const { return now_; }  ///< s since construction.

  /// One-shots of `source` still sounding at now().
  int active_one_shots(SourceId source) const;
  /// Everything sounding at now(), oldest first.
  std::vector<VoiceState> voices() const;
  /// Every live source and its settings.
  std::vector<std::pair<SourceId, SourceState>> sources() const;

  const std::vector<AudioEvent>& events() const { return events_; }  ///< Oldest first.
  size_t dropped_events() const { return dropped_; }  ///< Lost to the kMaxEvents bound.
  void clear_events() { events_.clear(); }

 private:
  using Slot = SourceSettings;
  struct Voice {
    SourceId source;
    std::shared_ptr<const AudioClip> clip;
    bool own_clip = false;
    bool loops = false;   ///< Loop flag captured at play(), as set_loop waits for the next play.
    float scale = 1.0f;   ///< The one-shot's own scale; 1 for an own clip.
    double end = 0.0;     ///< Backend time it falls silent; infinity while looping.
    uint64_t order = 0;
  };

  Slot* slot_or_warn(SourceId source, std::string_view op);
  const Slot* slot_or_warn(SourceId source, std::string_view op) const;
  void record(AudioEventKind kind, SourceId source, const AudioClip* clip, float volume, float scale, float pan);
  /// Starts a voice if the limits allow, stopping the one they pick to make room.
  bool start_voice(Voice v, const Slot& slot);
  float loudness(const Voice& v) const;
  void stop_own(SourceId source);

  audio_detail::SourceTable<Slot> sources_;
  std::vector<Voice> voices_;
  std::vector<AudioEvent> events_;
  size_t dropped_ = 0;
  uint64_t next_order_ = 1;
  double now_ = 0.0;
  float master_ = 1.0f;
};

}  // namespace hf
