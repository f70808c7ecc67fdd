#pragma once
// Which sounds get to play when many overlap. Past a couple of dozen voices a mix is mush, and
// the same gunshot stacked ten deep is just louder, not clearer; so both backends hold the
// total to kMaxVoices and any one clip's one-shots to kMaxSameClip, and when a sound must give
// way it is the quietest (the farthest, or the one nearly faded out) that goes. A source's own
// clip (music, an engine or a rotor loop) is never pushed out by a one-shot: it would not come
// back.

#include <cstdint>
#include <span>

namespace hf {

class AudioClip;

/// Sounds playing at once on a backend, own clips and one-shots together.
inline constexpr int kMaxVoices = 32;
/// One-shots of the same clip sounding at once. Three reads as a volley; more only adds level.
inline constexpr int kMaxSameClip = 3;
/// Loudness under which a one-shot is not started at all: beyond its maximum distance it
/// would only take a voice from something that can be heard.
inline constexpr float kInaudible = 1e-3f;

/// A sound as the limits see it.
struct VoiceInfo {
  const AudioClip* clip = nullptr;
  bool own_clip = false;  ///< The source's own clip, not a one-shot.
  float loudness = 0.0f;  ///< Gain it sounds at now, 0..1.
  uint64_t order = 0;     ///< Start order; smaller started earlier.
};

struct VoiceVerdict {
  bool admit = false;
  int evict = -1;  ///< Index into `playing` of the voice to stop first; -1 for none.
};

/// Whether `incoming` may start while `playing` sound, and which of them must stop for it.
VoiceVerdict admit_voice(std::span<const VoiceInfo> playing, const VoiceInfo& incoming);

}  // namespace hf
