#pragma once
// The sound output the game's audio sources talk to. A source is a handle with one clip of its
// own (played from the start, stopped, optionally looping: background music is a looping
// source) plus any number of fire-and-forget one-shots that overlap it. A null clip is silence,
// so clips that failed to load need no special casing by callers.
//
// A handle that was destroyed (or never created) is reported with a warning and ignored: a
// stale handle is a bug upstream, but not one worth losing the sound or the process over.
// Not thread-safe: call from the game thread.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/audio/audio_clip.h"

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
  /// source already plays and leaving its own clip alone.
  virtual void play_one_shot(SourceId source, std::shared_ptr<const AudioClip> clip,
                             float volume_scale) = 0;  ///< volume_scale: [Limit: 0..1, clamped]

  /// Scales everything the backend plays, including sounds already playing.
  virtual void set_master_volume(float volume) = 0;  ///< [Limit: 0..1, clamped]
  virtual float master_volume() const = 0;           ///< 0..1.

  virtual std::string_view name() const = 0;  ///< "mixer" or "silent", for logs.
};

/// Most sources alive at once. A level has a few dozen (one per animal, vehicle and gun plus
/// the sound manager); a thousand means handles are leaking, so creation fails loudly instead.
inline constexpr uint32_t kMaxSources = 1024;

/// The SDL_mixer backend when `want_device` is true and a device opens, otherwise the silent
/// one. The reason for falling back is logged.
std::unique_ptr<AudioBackend> make_audio_backend(bool want_device);

/// Clamps a caller's volume into 0..1, treating NaN as 0 and warning about anything outside.
/// `what` names the value in the warning ("set_volume", "master volume").
float clamp_volume(float volume, std::string_view what);

}  // namespace hf
