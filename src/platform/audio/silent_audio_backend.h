#pragma once
// A backend that plays nothing and remembers what it was asked to play. Used when no sound
// device exists (CI, servers, headless runs) and by tests of the game's sound logic. Time only
// moves when the caller advances it, so a clip's end is as predictable as the frame loop that
// drives it.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/source_table.h"

namespace hf {

enum class AudioEventKind { kPlay, kOneShot, kStop };

/// One request the backend received.
struct AudioEvent {
  AudioEventKind kind;
  SourceId source;
  std::string clip;    ///< Clip name; empty when the source had no clip (play and stop only).
  float volume;        ///< Gain it would sound at: master x source volume x volume_scale. 0..1.
  float volume_scale;  ///< The one-shot's own scale; 1 for play and stop. 0..1.
  double time;         ///< Backend time of the request, s since construction.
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
  void set_master_volume(float volume) override;
  float master_volume() const override { return master_; }
  std::string_view name() const override { return "silent"; }

  /// Moves backend time forward; clips that reach their end stop playing.
  void advance(double seconds);  ///< [Limit: >= 0; negative is ignored with a warning]
  double now() const { return now_; }  ///< s since construction.

  /// One-shots of `source` still sounding at now().
  int active_one_shots(SourceId source) const;

  const std::vector<AudioEvent>& events() const { return events_; }  ///< Oldest first.
  size_t dropped_events() const { return dropped_; }  ///< Lost to the kMaxEvents bound.
  void clear_events() { events_.clear(); }

 private:
  struct Slot {
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    bool playing = false;
    bool playing_loops = false;  ///< Loop flag captured by play(), as set_loop waits for the next play.
    double started = 0.0;
    std::vector<double> one_shot_ends;  ///< End times of one-shots, pruned as time passes.
  };

  Slot* slot_or_warn(SourceId source, std::string_view op);
  const Slot* slot_or_warn(SourceId source, std::string_view op) const;
  void record(AudioEventKind kind, SourceId source, const AudioClip* clip, float volume, float scale);

  audio_detail::SourceTable<Slot> sources_;
  std::vector<AudioEvent> events_;
  size_t dropped_ = 0;
  double now_ = 0.0;
  float master_ = 1.0f;
};

}  // namespace hf
