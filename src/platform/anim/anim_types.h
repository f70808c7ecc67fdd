#pragma once
// Shared pieces of the two animation components: which clock they run on, the pose they report
// for the renderer, and animation events (a named method called on the object when playback
// passes a time in a clip, as cut-scenes use to hand back to the game).

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace hf {

/// Which clock advances an animation.
enum class AnimUpdateMode : int32_t {
  kScaled = 0,    ///< Game time: frozen while the time scale is 0.
  kUnscaled = 1,  ///< Real frame time: menus and pause panels that animate while time stands still.
};

/// How a clip's time runs past its end.
enum class AnimWrap : int32_t {
  kOnce = 0,      ///< Stops at the end (no longer playing).
  kLoop = 1,      ///< Starts over.
  kClamp = 2,     ///< Holds the last pose and counts as playing until stopped.
  kPingPong = 3,  ///< Runs back and forth.
};

/// What an animation shows this frame, for a renderer to sample: one clip or state and, during
/// a cross-fade, the one it fades from.
struct AnimPose {
  std::string_view clip;            ///< Clip or state name; empty when nothing plays.
  float time = 0.0f;                ///< Seconds into it, wrapped by its wrap mode. [Limit: 0..length]
  float normalized_time = 0.0f;     ///< time / length. [Limit: 0..1]
  std::string_view previous;        ///< Clip or state faded out; empty when not fading.
  float previous_time = 0.0f;       ///< Seconds into `previous`.
  float previous_normalized_time = 0.0f;
  float weight = 1.0f;              ///< Share of `clip`; `previous` has 1 - weight. [Limit: 0..1]
};

/// Calls `method` on the animated object's components when playback passes `time`.
struct AnimEvent {
  float time = 0.0f;   ///< Seconds into the clip. [Limit: 0..length]
  std::string method;  ///< A named method of some component on the same object.
  Value arg;           ///< Optional argument.
};

namespace anim_detail {
bool read_event(const Json& j, AnimEvent& out, LoadContext& ctx);

/// Clip-local time for a play time `t` (>= 0) of a clip of `length` seconds.
float wrap_time(double t, float length, AnimWrap wrap);

/// Fires the events passed while the play time went from `from` to `to` (from <= to) and
/// returns false if `still_same` stopped being true after some event (the handler changed
/// what plays, so the rest of this step no longer applies).
template <class StillSame>
bool fire_events(SceneObject& object, std::string_view clip, const std::vector<AnimEvent>& events, float length,
                 AnimWrap wrap, double from, double to, StillSame&& still_same);
void send_event(SceneObject& object, std::string_view clip, const AnimEvent& e);
}  // namespace anim_detail

template <>
struct FieldCodec<AnimEvent> {
  static constexpr const char* kName = "animation event";
  static bool read(const Json& j, AnimEvent& v, LoadContext& c) { return anim_detail::read_event(j, v, c); }
};

// ---- template implementation

namespace anim_detail {

// A frame long enough to cross many loops of a short clip fires only the last few laps: the
// earlier ones are long past and replaying them all in one frame helps nobody.
inline constexpr int kMaxLapsPerStep = 4;

template <class StillSame>
bool fire_events(SceneObject& object, std::string_view clip, const std::vector<AnimEvent>& events, float length,
                 AnimWrap wrap, double from, double to, StillSame&& still_same) {
  if (events.empty() || length <= 0.0f || to <= from) return true;
  auto fire = [&](const AnimEvent& e) {
    send_event(object, clip, e);
    return still_same();
  };
  if (wrap == AnimWrap::kOnce || wrap == AnimWrap::kClamp) {
    if (from >= length) return true;
    const double hi = std::min(to, static_cast<double>(length));
    const bool reached_end = to >= length;
    for (const AnimEvent& e : events)
      if (e.time >= from && (e.time < hi || (reached_end && e.time <= hi)))
        if (!fire(e)) return false;
    return true;
  }
  const double len = length;
  long first = static_cast<long>(std::floor(from / len));
  const long last = static_cast<long>(std::floor(to / len));
  first = std::max(first, last - kMaxLapsPerStep);
  for (long lap = first; lap <= last; ++lap) {
    const double lo = std::max(from - lap * len, 0.0);
    const double hi = std::min(to - lap * len, len);
    if (hi <= lo) continue;
    const bool backwards = wrap == AnimWrap::kPingPong && (lap % 2) != 0;
    for (const AnimEvent& e : events) {
      const double et = std::min(static_cast<double>(e.time), len);
      // Going backwards the clip time runs from len - lo down to len - hi. Each turning point
      // belongs to the lap that starts there, so a ping-pong event at either end fires once.
      bool passed = false;
      if (backwards) passed = et <= len - lo && et > len - hi;
      else if (wrap == AnimWrap::kPingPong) passed = et >= lo && et < hi;
      else passed = et >= lo && (et < hi || (et >= len && hi >= len));
      if (passed && !fire(e)) return false;
    }
  }
  return true;
}

}  // namespace anim_detail

}  // namespace hf

HF_ENUM_NAMES(hf::AnimUpdateMode, {"scaled", 0}, {"unscaled", 1});
HF_ENUM_NAMES(hf::AnimWrap, {"once", 0}, {"loop", 1}, {"clamp", 2}, {"ping_pong", 3});
