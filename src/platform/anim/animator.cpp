#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <spdlog/spdlog.h>

namespace hf {

namespace {
// States that end into each other are followed within one frame, so a long frame still lands
// in the right state; a bound on the hops keeps a cycle of tiny states from spinning.
constexpr int kMaxHopsPerFrame = 8;

template <class T>
const std::vector<FieldInfo>& fields_of() {
  static const std::vector<FieldInfo> fields = [] {
    std::vector<FieldInfo> f;
    hf::detail::record_fields<T>(f);
    return f;
  }();
  return fields;
}
}  // namespace

void AnimatorState::reflect(Reflect<AnimatorState>& r) {
  r.field("name", &AnimatorState::name)
      .field("length", &AnimatorState::length)
      .field("loop", &AnimatorState::loop)
      .field("next", &AnimatorState::next)
      .field("speed", &AnimatorState::speed)
      .field("events", &AnimatorState::events);
}

void AnimatorCondition::reflect(Reflect<AnimatorCondition>& r) {
  r.field("parameter", &AnimatorCondition::parameter)
      .field("mode", &AnimatorCondition::mode)
      .field("threshold", &AnimatorCondition::threshold);
}

void AnimatorTransition::reflect(Reflect<AnimatorTransition>& r) {
  r.field("from", &AnimatorTransition::from)
      .field("to", &AnimatorTransition::to)
      .field("trigger", &AnimatorTransition::trigger)
      .field("conditions", &AnimatorTransition::conditions)
      .field("duration", &AnimatorTransition::duration);
}

namespace anim_detail {

bool read_state(const Json& j, AnimatorState& out, LoadContext& ctx) {
  AnimatorState s;
  if (!hf::detail::read_record(fields_of<AnimatorState>(), &s, j, ctx, "state")) return false;
  bool ok = true;
  if (s.name.empty()) {
    ctx.error("the state has no name");
    ok = false;
  }
  if (s.length <= 0.0f) {
    ctx.error(fmt::format("state '{}': length must be above 0 seconds, not {}", s.name, s.length));
    ok = false;
  }
  if (s.speed < 0.0f) {
    ctx.error(fmt::format("state '{}': speed must be 0 or more, not {}", s.name, s.speed));
    ok = false;
  }
  for (const AnimEvent& e : s.events)
    if (e.time > s.length) {
      ctx.error(fmt::format("state '{}': event '{}' at {} s lies past the state's end at {} s", s.name, e.method,
                            e.time, s.length));
      ok = false;
    }
  if (ok) out = std::move(s);
  return ok;
}

bool read_transition(const Json& j, AnimatorTransition& out, LoadContext& ctx) {
  AnimatorTransition t;
  if (!hf::detail::read_record(fields_of<AnimatorTransition>(), &t, j, ctx, "transition")) return false;
  bool ok = true;
  if (t.to.empty()) {
    ctx.error("the transition names no state to go \"to\"");
    ok = false;
  }
  if (t.duration < 0.0f) {
    ctx.error(fmt::format("transition to '{}': duration must be 0 or more seconds", t.to));
    ok = false;
  }
  // Without a trigger or a condition it would fire the moment its state is entered (or, from
  // any state, every frame): a state that moves on by itself says so with "next".
  if (t.trigger.empty() && t.conditions.empty()) {
    ctx.error(fmt::format("transition to '{}' needs a trigger or a condition (a state moves on by itself with \"next\")",
                          t.to));
    ok = false;
  }
  if (ok) out = std::move(t);
  return ok;
}

}  // namespace anim_detail

// ---- lookups

int Animator::index_of(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

const AnimatorState* Animator::find_state(std::string_view name) const {
  const int i = index_of(name);
  return i < 0 ? nullptr : &states[static_cast<size_t>(i)];
}

namespace {
bool valid(int state, size_t count) { return state >= 0 && static_cast<size_t>(state) < count; }

std::string state_names(const std::vector<AnimatorState>& states) {
  std::vector<std::string_view> names;
  for (const auto& s : states) names.push_back(s.name);
  return names.empty() ? std::string("none") : fmt::format("{}", fmt::join(names, ", "));
}
}  // namespace

std::string_view Animator::current_state() const {
  return valid(current_.state, states.size()) ? std::string_view(states[static_cast<size_t>(current_.state)].name)
                                               : std::string_view();
}

float Animator::local_time(const Track& t) const {
  if (!valid(t.state, states.size())) return 0.0f;
  const AnimatorState& s = states[static_cast<size_t>(t.state)];
  return anim_detail::wrap_time(t.time, s.length, s.loop ? AnimWrap::kLoop : AnimWrap::kClamp);
}

float Animator::normalized_time() const {
  if (!valid(current_.state, states.size())) return 0.0f;
  return std::clamp(local_time(current_) / states[static_cast<size_t>(current_.state)].length, 0.0f, 1.0f);
}

AnimPose Animator::pose() const {
  AnimPose p;
  if (valid(current_.state, states.size())) {
    p.clip = states[static_cast<size_t>(current_.state)].name;
    p.time = local_time(current_);
    p.normalized_time = normalized_time();
  }
  if (valid(previous_.state, states.size())) {
    const AnimatorState& s = states[static_cast<size_t>(previous_.state)];
    p.previous = s.name;
    p.previous_time = local_time(previous_);
    p.previous_normalized_time = std::clamp(p.previous_time / s.length, 0.0f, 1.0f);
    p.weight = fade_seconds_ > 0.0f ? std::clamp(fade_elapsed_ / fade_seconds_, 0.0f, 1.0f) : 1.0f;
  }
  return p;
}

// ---- control

void Animator::enter(int state, double time, float fade) {
  ++generation_;
  if (fade > 0.0f && valid(current_.state, states.size())) {
    previous_ = current_;
    fade_seconds_ = fade;
    fade_elapsed_ = 0.0f;
  } else {
    previous_ = {};
    fade_seconds_ = fade_elapsed_ = 0.0f;
  }
  current_ = {state, time};
}

void Animator::enter_default() {
  int i = default_state.empty() ? 0 : index_of(default_state);
  if (i < 0) i = 0;
  if (!valid(i, states.size())) return;
  enter(i, 0.0, 0.0f);
}

bool Animator::play(std::string_view state, float normalized_time) {
  const int i = index_of(state);
  if (i < 0) {
    spdlog::warn("{}: Animator has no state '{}' (states: {})", object().path(), state, state_names(states));
    return false;
  }
  if (i == current_.state && normalized_time < 0.0f) return true;
  const double start = normalized_time < 0.0f ? 0.0 : std::clamp(normalized_time, 0.0f, 1.0f) * states[static_cast<size_t>(i)].length;
  enter(i, start, 0.0f);
  return true;
}

bool Animator::cross_fade(std::string_view state, float seconds) {
  const int i = index_of(state);
  if (i < 0) {
    spdlog::warn("{}: Animator has no state '{}' (states: {})", object().path(), state, state_names(states));
    return false;
  }
  if (i == current_.state) return true;
  enter(i, 0.0, std::max(seconds, 0.0f));
  return true;
}

void Animator::set_trigger(std::string_view name) {
  if (!is_trigger_set(name)) triggers_.emplace_back(name);
  const bool used = std::any_of(transitions.begin(), transitions.end(),
                                [&](const AnimatorTransition& t) { return t.trigger == name; });
  if (!used && std::find(warned_triggers_.begin(), warned_triggers_.end(), name) == warned_triggers_.end()) {
    warned_triggers_.emplace_back(name);
    spdlog::warn("{}: Animator has no transition that uses trigger '{}'", object().path(), name);
  }
}

void Animator::reset_trigger(std::string_view name) {
  std::erase_if(triggers_, [&](const std::string& t) { return t == name; });
}

bool Animator::is_trigger_set(std::string_view name) const {
  return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

void Animator::set_float(std::string_view name, float v) {
  if (auto it = parameters_.find(name); it != parameters_.end()) it->second = v;
  else parameters_.emplace(std::string(name), v);
}

float Animator::get_float(std::string_view name) const {
  auto it = parameters_.find(name);
  return it == parameters_.end() ? 0.0f : it->second;
}

// ---- the frame

bool Animator::conditions_hold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const float v = get_float(c.parameter);
    bool holds = false;
    switch (c.mode) {
      case AnimatorConditionMode::kIf: holds = v != 0.0f; break;
      case AnimatorConditionMode::kIfNot: holds = v == 0.0f; break;
      case AnimatorConditionMode::kGreater: holds = v > c.threshold; break;
      case AnimatorConditionMode::kLess: holds = v < c.threshold; break;
      case AnimatorConditionMode::kEquals: holds = v == c.threshold; break;
      case AnimatorConditionMode::kNotEqual: holds = v != c.threshold; break;
    }
    if (!holds) return false;
  }
  return true;
}

bool Animator::take_transition() {
  const std::string_view here = current_state();
  for (int pass = 0; pass < 2; ++pass) {
    for (const AnimatorTransition& t : transitions) {
      const bool any = t.from_any();
      if (pass == 0 ? !any : (any || t.from != here)) continue;
      const int to = index_of(t.to);
      if (to < 0) continue;
      if (!t.trigger.empty() && !is_trigger_set(t.trigger)) continue;
      if (!conditions_hold(t)) continue;
      if (!t.trigger.empty()) reset_trigger(t.trigger);
      enter(to, 0.0, t.duration);
      return true;
    }
  }
  return false;
}

void Animator::advance(float dt) {
  const Ref<Component> self(this);
  if (valid(previous_.state, states.size())) {
    const AnimatorState& p = states[static_cast<size_t>(previous_.state)];
    previous_.time += static_cast<double>(dt) * std::max(speed, 0.0f) * std::max(p.speed, 0.0f);
    fade_elapsed_ += dt;
    if (fade_elapsed_ >= fade_seconds_) previous_ = {};
  }
  double remaining = dt;
  for (int hop = 0; hop < kMaxHopsPerFrame && remaining > 0.0; ++hop) {
    if (!valid(current_.state, states.size())) return;
    const AnimatorState& s = states[static_cast<size_t>(current_.state)];
    const double rate = static_cast<double>(std::max(speed, 0.0f)) * std::max(s.speed, 0.0f);
    if (rate <= 0.0) return;
    const double from = current_.time;
    const double to = from + remaining * rate;
    const uint32_t generation = generation_;
    const bool same = anim_detail::fire_events(object(), s.name, s.events, s.length,
                                               s.loop ? AnimWrap::kLoop : AnimWrap::kClamp, from, to, [&] {
                                                 return self.alive() && !self->destroyed() && generation_ == generation;
                                               });
    if (!same) return;  // an event changed the state itself
    const int next = s.loop || s.next.empty() ? -1 : index_of(s.next);
    if (next < 0 || to < s.length) {
      current_.time = to;
      return;
    }
    remaining = (to - s.length) / rate;  // the rest of the frame, in seconds, goes to the next state
    enter(next, 0.0, 0.0f);
  }
}

void Animator::on_late_frame() {
  if (!valid(current_.state, states.size()) && !states.empty()) enter_default();
  const Time& t = engine().time();
  const float dt = update_mode == AnimUpdateMode::kUnscaled ? t.unscaled_delta : t.delta;
  take_transition();
  if (dt > 0.0f) advance(dt);
}

void Animator::on_enabled() {
  if (keep_state_on_disable && valid(current_.state, states.size())) return;
  triggers_.clear();
  parameters_.clear();
  enter_default();
}

void Animator::check_setup() const {
  const std::string path = object().path();
  for (size_t i = 0; i < states.size(); ++i) {
    for (size_t k = i + 1; k < states.size(); ++k)
      if (states[i].name == states[k].name)
        spdlog::warn("{}: Animator lists state '{}' twice; the first one is used", path, states[i].name);
    if (!states[i].next.empty() && index_of(states[i].next) < 0)
      spdlog::warn("{}: Animator state '{}' goes on to '{}', which is not a state ({})", path, states[i].name,
                   states[i].next, state_names(states));
  }
  if (!default_state.empty() && index_of(default_state) < 0)
    spdlog::warn("{}: Animator's default state '{}' is not a state ({})", path, default_state, state_names(states));
  for (const AnimatorTransition& t : transitions) {
    if (!t.from_any() && index_of(t.from) < 0)
      spdlog::warn("{}: Animator transition from '{}' names no state ({})", path, t.from, state_names(states));
    if (index_of(t.to) < 0)
      spdlog::warn("{}: Animator transition to '{}' names no state ({})", path, t.to, state_names(states));
  }
}

void Animator::on_first_run() {
  // Checked here rather than at load so that machines set up in code are checked too.
  check_setup();
  if (!valid(current_.state, states.size())) enter_default();
}

void Animator::reflect(Reflect<Animator>& r) {
  r.field("states", &Animator::states)
      .field("transitions", &Animator::transitions)
      .field("default_state", &Animator::default_state)
      .field("speed", &Animator::speed)
      .field("update_mode", &Animator::update_mode)
      .field("keep_state_on_disable", &Animator::keep_state_on_disable)
      .method("Play", &Animator::play_method)
      .method("CrossFade", &Animator::cross_fade_method)
      .method("SetTrigger", &Animator::set_trigger_method)
      .method("ResetTrigger", &Animator::reset_trigger_method)
      .method("SetSpeed", &Animator::set_speed);
}

}  // namespace hf
