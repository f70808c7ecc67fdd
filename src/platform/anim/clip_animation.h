#pragma once
// Clip-based animation, as the creatures use it: a set of named clips, one playing (two while
// cross-fading). Playing the clip that already plays carries on without a restart, so a state
// machine may ask for "run" every frame. Clips are data in the scene:
//
//   { "type": "ClipAnimation", "fields": { "default_clip": "walk", "clips": [
//       { "name": "walk", "length": 1.2, "loop": true },
//       { "name": "death", "length": 2.0, "events": [ { "time": 2.0, "method": "Died" } ] } ] } }

#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/anim_types.h"

namespace hf {

struct AnimClip {
  std::string name;
  float length = 1.0f;                ///< Seconds at speed 1. [Limit: > 0]
  AnimWrap wrap = AnimWrap::kOnce;
  bool loop = false;                  ///< Shorthand for wrap "loop".
  float speed = 1.0f;                 ///< Multiplies the component's speed. [Limit: >= 0]
  std::vector<AnimEvent> events;      ///< In any order.

  AnimWrap effective_wrap() const { return loop ? AnimWrap::kLoop : wrap; }
  static void reflect(Reflect<AnimClip>& r);
};

class ClipAnimation : public Component {
 public:
  std::vector<AnimClip> clips;
  std::string default_clip;        ///< Played when enabled if play_automatically.
  bool play_automatically = true;
  float speed = 1.0f;              ///< Playback rate of every clip. [Limit: >= 0]
  AnimUpdateMode update_mode = AnimUpdateMode::kScaled;

  /// Plays `name` at once, stopping every other clip. A clip that already plays carries on
  /// unless `restart`. False (and a warning naming the clips it has) for an unknown name.
  bool play(std::string_view name, bool restart = false);
  /// Fades from what plays now to `name` over `seconds`; the clip already playing carries on.
  bool cross_fade(std::string_view name, float seconds = kDefaultFadeSeconds);
  void stop();
  void stop(std::string_view name);
  bool is_playing() const;
  bool is_playing(std::string_view name) const;
  /// The clip last started (empty before any), playing or not.
  std::string_view current_clip() const;
  /// Share of the current clip played. [Limit: 0..1]
  float normalized_time() const;
  const AnimClip* find_clip(std::string_view name) const;
  AnimPose pose() const;

  /// Cross-fade length when a binding or an event names no other.
  static constexpr float kDefaultFadeSeconds = 0.3f;

  static void reflect(Reflect<ClipAnimation>& r);

 protected:
  void on_enabled() override;
  void on_first_run() override;
  void on_late_frame() override;

 private:
  struct Track {
    int clip = -1;
    double time = 0.0;  ///< Play time in clip seconds, not wrapped.
    bool playing = false;
  };
  int index_of(std::string_view name) const;
  void advance(Track& track, float dt, bool fire);
  float local_time(const Track& t) const;
  void play_method(const std::string& name) { play(name); }
  void cross_fade_method(const std::string& name) { cross_fade(name); }
  void stop_method() { stop(); }
  void auto_play();

  Track current_;
  Track previous_;        ///< Fading out while fade_elapsed_ < fade_seconds_.
  float fade_seconds_ = 0.0f;
  float fade_elapsed_ = 0.0f;
  uint32_t generation_ = 0;  ///< Bumped whenever what plays is changed from outside a step.
};

namespace anim_detail {
bool read_clip(const Json& j, AnimClip& out, LoadContext& ctx);
}

template <>
struct FieldCodec<AnimClip> {
  static constexpr const char* kName = "animation clip";
  static bool read(const Json& j, AnimClip& v, LoadContext& c) { return anim_detail::read_clip(j, v, c); }
};

}  // namespace hf
