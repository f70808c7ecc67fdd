#pragma once
// The sound output the game's audio sources talk to. A source is a handle with one clip of its
// own (played from the start, stopped, optionally looping: background music is a looping
// source) plus any number of fire-and-forget one-shots that overlap it. A null clip is silence,
// so clips that failed to load need no special casing by callers.
//
// A source in the world also has a placement: a gain from its distance to the listener and a
// pan from its direction, which the backend applies to its own clip and to every one-shot it
// has sounding (spatial.h has the curves). Everything sounding at once is held to the limits
// of voice_limits.h, so a busy moment drops its quietest sounds rather than turning to mush.
//
// A handle that was destroyed (or never created) is reported with a warning and ignored: a
// stale handle is a bug upstream, but not one worth losing the sound or the process over.
// Not thread-safe: call from the game thread.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/audio/audio_clip.h"
#include "platform/audio/spatial.h"
#include "platform/audio/voice_limits.h"

namespace hf {

/// Handle of an audio source. Zero is "no source"; a destroyed handle is never handed out again
/// until its slot has been reused 65535 times.
struct SourceId {
  uint32_t value = 0;
  bool valid() const { return value != 0; }
  friend bool operator==(SourceId, SourceId) = default;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  /// A new source: no clip, volume 1, not looping. Invalid SourceId (and a warning) when
  /// kMaxSources are alive.
  virtual SourceId create_source() = 0;
  /// Stops the source's clip and its one-shots and frees the handle.
  virtual void destroy_source(SourceId source) = 0;

  /// Replaces the source's own clip; stops it if it was playing. Null clears it.
  virtual void set_clip(SourceId source, std::shared_ptr<const AudioClip> clip) = 0;
  /// Applies at once to the source's own clip; one-shots keep the volume they started with.
  virtual void set_volume(SourceId source, float volume) = 0;  ///< [Limit: 0..1, clamped]
  /// Takes effect at the next play().
  virtual void set_loop(SourceId source, bool loop) = 0;

  /// Starts the source's own clip from the beginning, restarting it if it was playing.
  virtual void play(SourceId source) = 0;
  /// Stops the source's own clip; its one-shots run to their end.
  virtual void stop(SourceId source) = 0;
  /// True while the source's own clip plays (always, once started, when looping). One-shots
  /// do not count.
  virtual bool is_playing(SourceId source) const = 0;

  /// Plays `clip` once at the source's volume times `volume_scale`, overlapping whatever the
  /// source already plays and leaving its own clip alone. Refused (silently: it is the mix
  /// working, not a fault) when the voice limits say it cannot be heard over the rest.
  virtual void play_one_shot(SourceId source, std::shared_ptr<const AudioClip> clip,
                             float volume_scale) = 0;  ///< volume_scale: [Limit: 0..1, clamped]

  /// Where the source sits for the listener: `gain` from its distance, `pan` from its
  /// direction. Applies at once to its own clip and its one-shots, playing or to come. A new
  /// source is centred at gain 1, as interface sounds and music want.
  virtual void set_placement(SourceId source, float gain, float pan) = 0;  ///< gain [0..1], pan [-1..1], clamped
  /// Playback rate of the source's own clip while it loops (an engine revving): 1 as recorded,
  /// 2 an octave up. Applies at once; one-shots and clips that do not loop play as recorded.
  virtual void set_pitch(SourceId source, float pitch) = 0;  ///< [Limit: kMinPitch..kMaxPitch, clamped]

  /// Sounds playing now, own clips and one-shots. [Limit: 0..kMaxVoices]
  virtual int voice_count() const = 0;

  /// Scales everything the backend plays, including sounds already playing.
  virtual void set_master_volume(float volume) = 0;  ///< [Limit: 0..1, clamped]
  virtual float master_volume() const = 0;           ///< 0..1.

  virtual std::string_view name() const = 0;  ///< "mixer" or "silent", for logs.
};

/// Most sources alive at once. A level has a few dozen (one per animal, vehicle and gun plus
/// the sound manager); a thousand means handles are leaking, so creation fails loudly instead.
inline constexpr uint32_t kMaxSources = 1024;

/// Clamps a caller's volume into 0..1, treating NaN as 0 and warning about anything outside.
/// `what` names the value in the warning ("set_volume", "master volume").
float clamp_volume(float volume, std::string_view what);

}  // namespace hf
