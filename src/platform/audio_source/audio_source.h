#pragma once
// Sound on scene objects: AudioSource plays clips through the platform's audio backend, and
// AudioClipRef is how scene data names a clip (by file stem under assets/sounds). With no
// backend (a tool, a test that does not care) every operation is a quiet no-op.
//
// A source marked spatial is a sound in the world: the audio mix (audio_mix.h) places it for
// the listener every frame, quieter with distance and to the side it comes from. A source that
// is not (the default) plays flat at its own volume: interface sounds, jingles, music.
//
// A source follows its object: play_on_awake starts its clip whenever it becomes enabled and
// active, and disabling it (or hiding its object) stops the clip, so a hidden car's engine is
// not heard. One-shots already sounding run to their end.
//
//   { "type": "AudioSource", "fields": { "clip": "car_engine_loop", "loop": true,
//     "play_on_awake": true, "spatial": true, "min_distance": 8, "max_distance": 90 } }

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio_source/audio_mix.h"
#include "platform/core/engine.h"

namespace hf {

struct AudioClipRef {
  std::string name;
  std::shared_ptr<const AudioClip> clip;  ///< Null when unnamed or the file did not load.
  bool is_set() const { return !name.empty(); }
};

/// Resolves a clip by name through the clip library in services(); null clip if none.
AudioClipRef audio_clip(std::string_view name);

template <>
struct FieldCodec<AudioClipRef> {
  static constexpr const char* kName = "audio clip";
  static bool read(const Json& j, AudioClipRef& v, LoadContext& c);
};

class AudioSource : public Component, public WorldSound {
 public:
  AudioClipRef clip;          ///< The source's own clip (music, engine loop, ...).
  float volume = 1.0f;        ///< [Limit: 0..1]
  bool loop = false;
  bool play_on_awake = false; ///< Starts the clip whenever the source becomes enabled and active.
  bool spatial = false;       ///< A sound in the world: placed for the listener by distance and direction.
  float min_distance = 2.0f;  ///< Full loudness up to here, m; spatial only. [Limit: > 0]
  float max_distance = 80.0f; ///< Silent from here on, m; spatial only. [Limit: > min_distance]
  Rolloff rolloff = Rolloff::kLogarithmic;  ///< How it fades between the two; spatial only.

  /// Plays the own clip from the beginning.
  void play();
  void stop();
  bool is_playing() const;
  /// Plays `c` once at volume × scale over whatever already plays.
  void play_one_shot(const AudioClipRef& c, float volume_scale = 1.0f);
  void set_clip(AudioClipRef c);
  void set_volume(float v);
  /// Playback rate of the own clip while it loops (an engine's revs). [Limit: kMinPitch..kMaxPitch]
  void set_pitch(float pitch);
  float pitch() const { return pitch_; }

  /// Gain and pan this source sounds at now: what the mix last placed it at (1 and 0 when flat).
  float placed_gain() const { return sent_gain_; }
  float placed_pan() const { return sent_pan_; }
  /// Places a spatial source for the listener now rather than at the end of the frame.
  void place() override;
  bool wants_placing() const override { return spatial && !destroyed() && active_and_enabled(); }

  AudioSource();
  ~AudioSource() override;
  static void reflect(Reflect<AudioSource>& r);
  /// Every live source in creation order, enabled or not.
  static const std::vector<AudioSource*>& all();

 protected:
  void on_created() override;
  void on_enabled() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  SourceId source_{};
  float pitch_ = 1.0f;
  float sent_gain_ = 1.0f;
  float sent_pan_ = 0.0f;
};

}  // namespace hf

HF_ENUM_NAMES(hf::Rolloff, {"logarithmic", 0}, {"linear", 1});
