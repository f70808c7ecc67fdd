#pragma once
// A state machine of animation states, as the soldiers, the menu camera and the dialogs use
// it. States have a length and either loop or end; an ending state may name the state that
// follows it. Transitions go from a state (or from any state) to another when a trigger is set
// and their conditions on bool, int and float parameters hold; a trigger stays set until a
// transition uses it or it is reset. Scene data:
//
//   { "type": "Animator", "fields": { "default_state": "Idle",
//       "states": [ { "name": "Idle", "length": 2, "loop": true },
//                   { "name": "Fire", "length": 0.8, "next": "Idle" } ],
//       "transitions": [ { "from": "Idle", "to": "Fire", "trigger": "canFire_Stand", "duration": 0.1 },
//                        { "from": "*", "to": "Idle", "trigger": "Idle1" } ] } }
//
// Each frame, after the components' frame step: the first transition that may fire does
// (any-state transitions before the current state's own, each in listed order), then time
// advances by the frame time (scaled or not) × speed × the state's speed.

#include <string>
#include <string_view>
#include <map>
#include <vector>

#include "platform/anim/anim_types.h"

namespace hf {

struct AnimatorState {
  std::string name;
  float length = 1.0f;            ///< Seconds at speed 1. [Limit: > 0]
  bool loop = false;              ///< Starts over at the end; otherwise holds the last pose.
  std::string next;               ///< Optional: state entered when a non-looping state ends.
  float speed = 1.0f;             ///< Multiplies the animator's speed. [Limit: >= 0]
  std::vector<AnimEvent> events;
  static void reflect(Reflect<AnimatorState>& r);
};

enum class AnimatorConditionMode : int32_t { kIf = 0, kIfNot = 1, kGreater = 2, kLess = 3, kEquals = 4, kNotEqual = 5 };

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::kIf;
  float threshold = 0.0f;  ///< Compared with the parameter for greater, less, equals, not_equal.
  static void reflect(Reflect<AnimatorCondition>& r);
};

struct AnimatorTransition {
  std::string from;        ///< State name; "*" or empty: any state.
  std::string to;
  std::string trigger;     ///< Optional trigger it uses up.
  std::vector<AnimatorCondition> conditions;  ///< All must hold.
  float duration = 0.0f;   ///< Cross-fade seconds. [Limit: >= 0]
  bool from_any() const { return from.empty() || from == "*"; }
  static void reflect(Reflect<AnimatorTransition>& r);
};

class Animator : public Component {
 public:
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string default_state;       ///< Entered when enabled; the first state when empty.
  float speed = 1.0f;              ///< Playback rate. [Limit: >= 0]
  AnimUpdateMode update_mode = AnimUpdateMode::kScaled;
  /// Keeps state and parameters while disabled; otherwise re-enabling starts over.
  bool keep_state_on_disable = false;

  /// Enters `state` now. Asking for the state already playing leaves it be unless
  /// `normalized_time` (0..1) says where to start. False, with a warning, for an unknown state.
  bool play(std::string_view state, float normalized_time = kKeepTime);
  /// Fades into `state` over `seconds`.
  bool cross_fade(std::string_view state, float seconds);
  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);
  bool is_trigger_set(std::string_view name) const;
  void set_bool(std::string_view name, bool v) { set_float(name, v ? 1.0f : 0.0f); }
  void set_int(std::string_view name, int32_t v) { set_float(name, static_cast<float>(v)); }
  void set_float(std::string_view name, float v);
  bool get_bool(std::string_view name) const { return get_float(name) != 0.0f; }
  int32_t get_int(std::string_view name) const { return static_cast<int32_t>(get_float(name)); }
  float get_float(std::string_view name) const;  ///< 0 for a parameter never set.
  void set_speed(float s) { speed = s; }

  /// The current state's name (empty before any).
  std::string_view current_state() const;
  bool is_in_state(std::string_view state) const { return !current_state().empty() && current_state() == state; }
  /// Share of the current state played: wraps for loops, holds at 1 at the end otherwise.
  float normalized_time() const;
  bool is_in_transition() const { return previous_.state >= 0; }
  AnimPose pose() const;
  const AnimatorState* find_state(std::string_view name) const;

  static constexpr float kKeepTime = -1.0f;
  /// Fade length for the "CrossFade" named method, which takes only the state.
  static constexpr float kDefaultFadeSeconds = 0.25f;

  static void reflect(Reflect<Animator>& r);

 protected:
  void on_enabled() override;
  void on_first_run() override;
  void on_late_frame() override;

 private:
  struct Track {
    int state = -1;
    double time = 0.0;  ///< Seconds of state time, not wrapped.
  };
  int index_of(std::string_view name) const;
  void enter_default();
  void enter(int state, double time, float fade);
  bool take_transition();
  bool conditions_hold(const AnimatorTransition& t) const;
  void advance(float dt);
  float local_time(const Track& t) const;
  void check_setup() const;
  void play_method(const std::string& s) { play(s); }
  void cross_fade_method(const std::string& s) { cross_fade(s, kDefaultFadeSeconds); }
  void set_trigger_method(const std::string& s) { set_trigger(s); }
  void reset_trigger_method(const std::string& s) { reset_trigger(s); }

  Track current_;
  Track previous_;  ///< Fading out, or state -1.
  float fade_seconds_ = 0.0f;
  float fade_elapsed_ = 0.0f;
  std::vector<std::string> triggers_;  ///< Set and not yet used.
  std::map<std::string, float, std::less<>> parameters_;
  mutable std::vector<std::string> warned_triggers_;  ///< Unknown triggers already reported.
  uint32_t generation_ = 0;
};

namespace anim_detail {
bool read_state(const Json& j, AnimatorState& out, LoadContext& ctx);
bool read_transition(const Json& j, AnimatorTransition& out, LoadContext& ctx);
}  // namespace anim_detail

template <>
struct FieldCodec<AnimatorState> {
  static constexpr const char* kName = "animator state";
  static bool read(const Json& j, AnimatorState& v, LoadContext& c) { return anim_detail::read_state(j, v, c); }
};
template <>
struct FieldCodec<AnimatorTransition> {
  static constexpr const char* kName = "animator transition";
  static bool read(const Json& j, AnimatorTransition& v, LoadContext& c) { return anim_detail::read_transition(j, v, c); }
};

}  // namespace hf

HF_ENUM_NAMES(hf::AnimatorConditionMode, {"if", 0}, {"if_not", 1}, {"greater", 2}, {"less", 3}, {"equals", 4},
              {"not_equal", 5});
