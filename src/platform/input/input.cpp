/*
 * Turns fed key, touch, axis and sensor input into a picture that holds still for one frame.
 * Feeder calls append events to a pending list or store a latest value, and begin_frame then
 * applies the events in order, latches the stored values, recomputes the axes and calls the frame
 * listeners. A key or finger changes state at most once per frame in the normal path, so an event
 * that comes too early is carried into the next frame. Key, touch and axis queries read the state
 * left by the last begin_frame, so something fed now shows up only after the next one.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <memory>
#include <utility>

#include <spdlog/spdlog.h>

#include "platform/input/input_mapping.h"

namespace hf {

namespace {

// Starts at 1, so the first Input gets serial 1. It is atomic so that objects built on different
// threads still get different serials.
std::atomic<uint64_t> g_next_input_serial{1};

/// Events fed between two frames without a frame to take them (a frontend that stopped
/// stepping): beyond this many the oldest keep their place and new ones are dropped.
constexpr size_t kMaxPendingEvents = 1024;

bool contains(const std::vector<int32_t>& v, int32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Stands in for a touch that does not exist. The cancelled phase and an id of -2 let a caller of
// touch() read it without taking it for a live finger.
Touch make_absent_touch() {
  Touch t;
  t.id = -2;
  t.phase = TouchPhase::kCancelled;
  return t;
}

}  // namespace

Input::Input() : serial_(g_next_input_serial.fetch_add(1)) {
  pending_.reserve(256);
  waiting_.reserve(64);
  keys_.reserve(64);
  const size_t axes = input_map::kAxisCount;
  // Each per-axis array gets kAxisCount entries, so an index from axis_index that is not negative
  // fits all of them without a further check.
  axes_.assign(axes, 0.0f);
  for (auto& source : held_sources_) source.assign(axes, 0.0f);
  pending_delta_.assign(axes, 0.0f);
  from_keys_.assign(axes, 0.0f);
  trigger_down_.assign(std::size(input_map::kGamepadAxes), false);
  for (const auto& b : input_map::kKeyAxes) {
    const int axis = input_map::axis_index(b.axis);
    assert(axis >= 0 && "kKeyAxes names an axis missing from kAxes");
    // The binding stores an index into keys_, not a pointer, because keys_ can reallocate as it
    // grows. Where asserts are compiled out, a binding with an unknown axis is skipped.
    if (axis >= 0) key_axis_.push_back(KeyAxis{intern_key(b.key), axis, b.value});
  }
}

Input::~Input() = default;

// ---------------------------------------------------------------------------------------------
// The frame

void Input::begin_frame() {
  assert(listener_depth_ == 0 && "begin_frame called from a frame listener");
  ++frame_;

  // Lifted fingers were seen for one frame; the rest start the frame still.
  int kept = 0;
  // Closes the gaps in place; kept never passes i, so no unread slot is overwritten. With three
  // fingers and the middle one lifted, slot 2 moves to slot 1. A finger's index can therefore
  // change between frames, while its id does not.
  for (int i = 0; i < touch_count_; ++i) {
    if (!touches_[i].down()) continue;
    Touch t = touches_[i];
    t.phase = TouchPhase::kStationary;
    t.delta = glm::vec2(0.0f);
    touches_[kept++] = t;
  }
  touch_count_ = kept;
  // Only the edge flags are cleared; held carries over. This must come before the events are
  // applied, since changed is what makes a second change of a key wait.
  for (KeyState& k : keys_) k.pressed = k.released = k.changed = false;

  // Apply what was fed, in order. Once an event of a key or finger has to wait for the next
  // frame, every later event of that key or finger waits behind it, so order is kept.
  waiting_.clear();
  waiting_keys_.clear();
  waiting_touches_.clear();
  for (const Pending& p : pending_) {
    const bool is_key = p.kind == EventKind::kKeyDown || p.kind == EventKind::kKeyUp;
    const bool is_touch = !is_key && p.kind != EventKind::kReleaseAll;
    if ((is_key && contains(waiting_keys_, p.index)) || (is_touch && contains(waiting_touches_, p.index))) {
      waiting_.push_back(p);
      continue;
    }
    // A tap fed whole between two frames shows the rule: the press applies now and the release
    // waits, so pressed is seen in this frame and released in the next.
    if (apply(p) == Applied::kWait) {
      waiting_.push_back(p);
      if (is_key) waiting_keys_.push_back(p.index);
      if (is_touch) waiting_touches_.push_back(p.index);
    }
  }
  // Events left waiting now head the list and new ones queue up behind them. Listeners run after
  // this swap, so whatever they feed is taken in the next frame.
  pending_.swap(waiting_);

  mouse_position_ = fed_mouse_position_;
  // The flag is reset as it is read, so one loss of focus is reported for exactly one frame.
  focus_lost_ = std::exchange(fed_focus_lost_, false);
  accelerometer_ = fed_accelerometer_;
  // Has to follow the event loop, because key bindings read the held flags just set.
  update_axes();

  // While the depth is above zero, adding and removing listeners leaves listeners_ itself
  // unchanged, which keeps this loop's iterators valid.
  ++listener_depth_;
  for (const auto& l : listeners_)
    if (l->active) l->fn(*this);
  --listener_depth_;
  // Listeners added during the walk first run in the next frame. They are inserted before the
  // cleanup so that one added and removed within the same walk is dropped too.
  for (auto& l : added_while_running_) insert_listener(std::move(l));
  added_while_running_.clear();
  drop_removed_listeners();
}

// Returns the id that remove_frame_listener takes. Lower orders run first.
int Input::add_frame_listener(std::function<void(Input&)> fn, int order) {
  auto l = std::make_unique<Listener>(Listener{next_listener_, order, std::move(fn), true});
  // Inserting in the middle would shift the list being walked; wait for the walk to end.
  if (listener_depth_ > 0) added_while_running_.push_back(std::move(l));
  else insert_listener(std::move(l));
  return next_listener_++;
}

void Input::insert_listener(std::unique_ptr<Listener> l) {
  // upper_bound places a new listener after those of equal order, so ties run in the order they
  // were inserted. Adding order 5 to 1, 5, 9 gives 1, 5, 5, 9 with the new one third.
  const auto at = std::upper_bound(listeners_.begin(), listeners_.end(), l->order,
                                   [](int order, const auto& other) { return order < other->order; });
  listeners_.insert(at, std::move(l));
}

// Marks first and erases later, so a listener may remove itself or another during the walk without
// destroying a function that is still running. An unknown id changes nothing.
void Input::remove_frame_listener(int id) {
  for (auto& l : listeners_)
    if (l->id == id) l->active = false;
  for (auto& l : added_while_running_)
    if (l->id == id) l->active = false;
  drop_removed_listeners();
}

void Input::drop_removed_listeners() {
  if (listener_depth_ == 0) std::erase_if(listeners_, [](const auto& l) { return !l->active; });
}

// The meaning of index depends on the kind: a position in keys_ for key events, a finger id for
// touch events.
Input::Applied Input::apply(const Pending& p) {
  switch (p.kind) {
    case EventKind::kKeyDown: return apply_key(keys_[p.index], true);
    case EventKind::kKeyUp: return apply_key(keys_[p.index], false);
    case EventKind::kReleaseAll: apply_release_all(); return Applied::kDone;
    default: return apply_touch(p);
  }
}

Input::Applied Input::apply_key(KeyState& k, bool down) {
  // Tested before changed, so an event that would alter nothing is used up at once instead of
  // being carried to the next frame.
  if (k.held == down) return Applied::kDone;  // a repeated press or a stray release
  // One change per frame: down, up, down fed together takes three frames to play out.
  if (k.changed) return Applied::kWait;
  k.held = down;
  (down ? k.pressed : k.released) = true;
  k.changed = true;
  return Applied::kDone;
}

Input::Applied Input::apply_touch(const Pending& p) {
  Touch* t = find_touch_mut(p.index);
  switch (p.kind) {
    case EventKind::kTouchDown: {
      // The old touch keeps its slot until the next begin_frame drops it. Waiting lets the new
      // contact start as a fresh touch with its own serial.
      if (t != nullptr && t->phase == TouchPhase::kEnded) return Applied::kWait;  // lifted this frame
      if (t != nullptr && t->phase == TouchPhase::kCancelled) return Applied::kWait;
      if (t != nullptr) {
        spdlog::warn("input: finger {} went down again without lifting; taken as a move", p.index);
        Pending move = p;
        move.kind = EventKind::kTouchMove;
        return apply_touch(move);
      }
      // Returning kDone discards the landing for good. Later moves and the lift of that finger
      // find no touch and are ignored.
      if (touch_count_ >= kMaxTouches) {
        spdlog::warn("input: finger {} ignored: {} fingers are already down", p.index, kMaxTouches);
        return Applied::kDone;
      }
      Touch& n = touches_[touch_count_++];
      n = Touch{};
      n.id = p.index;
      n.phase = TouchPhase::kBegan;
      n.position = n.start_position = p.position;
      // Finger ids can be reused; the serial tells one contact from a later one with the same id.
      n.serial = next_touch_serial_++;
      return Applied::kDone;
    }
    case EventKind::kTouchMove: {
      if (t == nullptr) {
        spdlog::debug("input: move of finger {} that is not down; ignored", p.index);
        return Applied::kDone;
      }
      if (!t->down()) return Applied::kWait;
      // Recovers where the finger was when the frame began, so several moves add up to one delta.
      // From x 10, a move to 14 gives delta 4; a second move to 11 gives 14 - 4 = 10 as the start
      // and delta 1.
      const glm::vec2 before = t->position - t->delta;
      t->position = p.position;
      // A finger that landed this frame stays kBegan even if it moves, so the landing is not
      // hidden. Its position is updated but its delta is left alone.
      if (t->phase != TouchPhase::kBegan) {
        t->delta = t->position - before;
        t->phase = t->delta == glm::vec2(0.0f) ? TouchPhase::kStationary : TouchPhase::kMoved;
      }
      return Applied::kDone;
    }
    case EventKind::kTouchUp:
    case EventKind::kTouchCancel: {
      if (t == nullptr) {
        spdlog::debug("input: finger {} lifted but was not down; ignored", p.index);
        return Applied::kDone;
      }
      // A finger seen landing and lifting in one frame would never be seen down.
      if (t->phase == TouchPhase::kBegan || !t->down()) return Applied::kWait;
      // A lift without coordinates and a cancel both carry an empty position, which must not
      // overwrite the last real one.
      if (p.kind == EventKind::kTouchUp && !p.keep_position) {
        const glm::vec2 before = t->position - t->delta;
        t->position = p.position;
        t->delta = t->position - before;
      }
      t->phase = p.kind == EventKind::kTouchUp ? TouchPhase::kEnded : TouchPhase::kCancelled;
      return Applied::kDone;
    }
    default: return Applied::kDone;
  }
}

// Skips the one-change-per-frame rule: a key pressed in this same frame ends up with both pressed
// and released set. Cancelled touches stay listed until the next begin_frame.
void Input::apply_release_all() {
  for (KeyState& k : keys_)
    if (k.held) {
      k.held = false;
      k.released = true;
      k.changed = true;
    }
  for (int i = 0; i < touch_count_; ++i)
    if (touches_[i].down()) touches_[i].phase = TouchPhase::kCancelled;
}

void Input::update_axes() {
  using input_map::AxisKind;
  using input_map::kAxes;
  std::vector<float>& from_keys = from_keys_;
  std::fill(from_keys.begin(), from_keys.end(), 0.0f);
  for (const KeyAxis& b : key_axis_)
    if (keys_[b.key].held) from_keys[b.axis] += b.value;

  // Held axes: scripted, gamepad, keys and this frame's mouse look add up. Delta axes carry
  // only what moved since the previous frame.
  for (int a = 0; a < input_map::kAxisCount; ++a) {
    if (kAxes[a].kind == AxisKind::kHeld) {
      // Keys are clamped on their own before the sum. Two keys worth 1 each count as 1, so a
      // gamepad at -0.5 brings the axis to 0.5; without this clamp it would stay at 1.
      const float keys = std::clamp(from_keys[a], -1.0f, 1.0f);
      const float sum = held_sources_[kScripted][a] + held_sources_[kGamepad][a] + keys + pending_delta_[a];
      axes_[a] = std::clamp(sum, -1.0f, 1.0f);
    } else {
      axes_[a] = pending_delta_[a];
    }
  }
  // Movement counts for one frame only; left in place, it would be added again in the next.
  std::fill(pending_delta_.begin(), pending_delta_.end(), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Queries

const Touch& Input::touch(int index) const {
  static const Touch absent = make_absent_touch();
  if (index < 0 || index >= touch_count_) {
    spdlog::error("input: touch {} asked for, but {} touches are down", index, touch_count_);
    return absent;
  }
  // The reference names a slot, not a finger. The next begin_frame may put another finger there,
  // so keep the id and look it up again.
  return touches_[index];
}

const Touch* Input::find_touch(int32_t id) const {
  for (int i = 0; i < touch_count_; ++i)
    if (touches_[i].id == id) return &touches_[i];
  return nullptr;
}

Touch* Input::find_touch_mut(int32_t id) {
  return const_cast<Touch*>(static_cast<const Input*>(this)->find_touch(id));
}

float Input::axis(std::string_view name) const {
  const int i = input_map::axis_index(name);
  if (i < 0) {
    warn_unknown("axis", name);
    return 0.0f;
  }
  return axes_[i];
}

// Gives the gamepad's share alone, before keys and scripted values are added and the sum is
// clamped. Delta axes read as 0 here.
float Input::gamepad_axis(std::string_view name) const {
  const int i = input_map::axis_index(name);
  if (i < 0) {
    warn_unknown("axis", name);
    return 0.0f;
  }
  return input_map::kAxes[i].kind == input_map::AxisKind::kHeld ? held_sources_[kGamepad][i] : 0.0f;
}

void Input::set_pointer_lock(bool on) {
  // The left button may be acting as a finger; it is cancelled so that it does not stay down once
  // the lock is on. The cancel is queued and shows in the next frame.
  if (on && left_touching_) {
    left_touching_ = false;
    touch_cancel(kMouseTouchId);
  }
  pointer_lock_ = on;
}

int Input::key_index(std::string_view name) const {
  for (size_t i = 0; i < keys_.size(); ++i)
    if (input_map::same_name(keys_[i].name, name)) return static_cast<int>(i);
  return -1;
}

// Maps the name first, so different device names for one key share a slot. Adding a key may move
// the KeyState objects, but nothing here erases from keys_, so indices stay valid.
int Input::intern_key(std::string_view name) const {
  const std::string_view key = input_map::key_for_device_name(name);
  if (int i = key_index(key); i >= 0) return i;
  keys_.push_back(KeyState{std::string(key)});
  return static_cast<int>(keys_.size() - 1);
}

int Input::known_key(std::string_view name) const {
  // Looks among interned keys first, so a name that came in through queue_key is accepted even if
  // is_known_key would refuse it.
  if (int i = key_index(input_map::key_for_device_name(name)); i >= 0) return i;
  if (input_map::is_known_key(name)) return intern_key(name);
  warn_unknown("key", name);
  return -1;
}

bool Input::key(std::string_view name) const {
  const int i = known_key(name);
  return i >= 0 && keys_[i].held;
}

bool Input::key_down(std::string_view name) const {
  const int i = known_key(name);
  return i >= 0 && keys_[i].pressed;
}

bool Input::key_up(std::string_view name) const {
  const int i = known_key(name);
  return i >= 0 && keys_[i].released;
}

void Input::warn_unknown(std::string_view what, std::string_view name) const {
  // The tag includes the kind, so the same wrong name is reported once as an axis and once as a
  // key, however often it is asked for.
  std::string tag = std::string(what) + ":" + std::string(name);
  if (std::find(warned_.begin(), warned_.end(), tag) != warned_.end()) return;
  warned_.push_back(std::move(tag));
  spdlog::warn("input: no {} is named '{}'; it reads as {}", what, name, what == "axis" ? "0" : "not pressed");
}

// The first owner keeps the finger, and claiming it again as the same owner succeeds. The pointer
// is only compared, not followed. The claim moves with the touch from frame to frame.
bool Input::claim_touch(int32_t id, const void* owner) {
  Touch* t = find_touch_mut(id);
  if (t == nullptr || !t->down()) return false;
  if (t->owner != nullptr && t->owner != owner) return false;
  t->owner = owner;
  return true;
}

void Input::release_touch(int32_t id, const void* owner) {
  Touch* t = find_touch_mut(id);
  if (t != nullptr && t->owner == owner) t->owner = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Scripted feeder

void Input::queue(const Pending& p) {
  if (pending_.size() >= kMaxPendingEvents) {
    if (!warned_full_)
      spdlog::warn("input: {} events are waiting for a frame; further events are dropped", kMaxPendingEvents);
    warned_full_ = true;
    return;
  }
  // Room again ends the full spell, so the next overflow logs one new warning rather than one per
  // dropped event.
  warned_full_ = false;
  pending_.push_back(p);
}

void Input::feed_key(std::string_view name, bool down) {
  const int i = known_key(name);
  if (i < 0) return;
  queue(Pending{down ? EventKind::kKeyDown : EventKind::kKeyUp, i, {}, false});
}

// Unlike feed_key, this accepts a name not seen before and gives it a slot instead of warning.
void Input::queue_key(std::string_view name, bool down) {
  queue(Pending{down ? EventKind::kKeyDown : EventKind::kKeyUp, intern_key(name), {}, false});
}

void Input::press_key(std::string_view name) { feed_key(name, true); }
void Input::release_key(std::string_view name) { feed_key(name, false); }

void Input::touch_down(int32_t id, glm::vec2 position) { queue(Pending{EventKind::kTouchDown, id, position, false}); }
void Input::touch_move(int32_t id, glm::vec2 position) { queue(Pending{EventKind::kTouchMove, id, position, false}); }
void Input::touch_up(int32_t id, glm::vec2 position) { queue(Pending{EventKind::kTouchUp, id, position, false}); }
void Input::touch_up(int32_t id) { queue(Pending{EventKind::kTouchUp, id, {}, true}); }
void Input::touch_cancel(int32_t id) { queue(Pending{EventKind::kTouchCancel, id, {}, true}); }

void Input::set_axis(std::string_view name, float value) {
  const int i = input_map::axis_index(name);
  if (i < 0) {
    spdlog::warn("input: no axis is named '{}'; set_axis ignored", name);
    return;
  }
  // A held axis keeps the value until it is set again, while a delta axis collects: calls with 3
  // and 4 read as 7 for one frame.
  if (input_map::kAxes[i].kind == input_map::AxisKind::kHeld) held_sources_[kScripted][i] = value;
  else pending_delta_[i] += value;
}

void Input::set_screen_size(int width, int height) {
  if (width < 1 || height < 1) {
    spdlog::warn("input: screen size {}x{} ignored; keeping {}x{}", width, height, screen_.x, screen_.y);
    return;
  }
  screen_ = {width, height};
}

void Input::lose_focus() {
  fed_focus_lost_ = true;
  release_all();  // keys let go while another window has focus never arrive here
}

void Input::set_accelerometer(glm::vec3 reading) { fed_accelerometer_ = reading; }

// An empty result means no reading has been supplied, which differs from 0, a device held level.
// Positive means turned clockwise.
std::optional<float> Input::tilt() const {
  if (!accelerometer_) return std::nullopt;
  const glm::vec3 a = *accelerometer_;
  // "Up" in the screen's frame: the device's axes turned with the picture.
  float across = a.x;
  switch (orientation_) {
    case ScreenOrientation::kLandscape: across = -a.y; break;
    case ScreenOrientation::kLandscapeFlipped: across = a.y; break;
    case ScreenOrientation::kPortraitFlipped: across = -a.x; break;
    case ScreenOrientation::kPortrait:
    case ScreenOrientation::kUnknown: break;
  }
  const float g = glm::length(a);
  // Also keeps the division by g below away from zero.
  if (g < input_map::kTiltMinimumGravity) return 0.0f;  // falling, or a sensor reading nothing
  // Turning the device clockwise (right edge down) leans "up" towards the screen's left. The
  // angle is the roll alone: how far the device is tipped back does not change it.
  const float roll = glm::degrees(std::asin(std::clamp(-across / g, -1.0f, 1.0f)));
  // Subtracting the dead zone makes the result grow from 0 at its edge instead of jumping. A roll
  // halfway between dead zone and full lock gives 0.5, and anything past full lock gives 1.
  const float beyond = std::max(std::abs(roll) - input_map::kTiltDeadZoneDegrees, 0.0f);
  const float share = beyond / (input_map::kTiltFullLockDegrees - input_map::kTiltDeadZoneDegrees);
  return std::copysign(std::min(share, 1.0f), roll);
}

void Input::release_all() {
  // Keys and touches are let go at the next begin_frame, when this event is applied; the feeder
  // state below is reset at once.
  queue(Pending{EventKind::kReleaseAll, 0, {}, false});
  // Only the gamepad's share is zeroed. Values set through set_axis on held axes stay.
  std::fill(held_sources_[kGamepad].begin(), held_sources_[kGamepad].end(), 0.0f);
  std::fill(trigger_down_.begin(), trigger_down_.end(), false);
  right_button_down_ = false;
  left_touching_ = false;
  for (FingerSlot& f : fingers_) f.used = false;
}

}  // namespace hf
