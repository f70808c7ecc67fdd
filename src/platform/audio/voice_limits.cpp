#include "platform/audio/voice_limits.h"

namespace hf {
namespace {

// The one-shot that matters least: the quietest, and of equally quiet ones the oldest (most of
// a one-shot's energy is at its start). `same_clip` narrows the choice to one clip's one-shots.
int quietest_one_shot(std::span<const VoiceInfo> playing, const AudioClip* same_clip) {
  int best = -1;
  for (size_t i = 0; i < playing.size(); ++i) {
    const VoiceInfo& v = playing[i];
    if (v.own_clip || (same_clip != nullptr && v.clip != same_clip)) continue;
    if (best < 0) {
      best = static_cast<int>(i);
      continue;
    }
    const VoiceInfo& b = playing[static_cast<size_t>(best)];
    if (v.loudness < b.loudness || (v.loudness == b.loudness && v.order < b.order)) best = static_cast<int>(i);
  }
  return best;
}

// An own clip takes the place of any one-shot; a one-shot only that of one no louder than
// itself. With no one-shot to give way (every voice an own clip) nothing new starts.
VoiceVerdict replace_if_quieter(std::span<const VoiceInfo> playing, int victim, const VoiceInfo& incoming) {
  if (victim < 0) return {};
  if (incoming.own_clip || playing[static_cast<size_t>(victim)].loudness <= incoming.loudness) return {true, victim};
  return {};
}

}  // namespace

VoiceVerdict admit_voice(std::span<const VoiceInfo> playing, const VoiceInfo& incoming) {
  if (!incoming.own_clip) {
    if (incoming.loudness < kInaudible) return {};
    int same = 0;
    for (const VoiceInfo& v : playing) same += !v.own_clip && v.clip == incoming.clip ? 1 : 0;
    if (same >= kMaxSameClip) return replace_if_quieter(playing, quietest_one_shot(playing, incoming.clip), incoming);
  }
  if (static_cast<int>(playing.size()) < kMaxVoices) return {true, -1};
  return replace_if_quieter(playing, quietest_one_shot(playing, nullptr), incoming);
}

}  // namespace hf
