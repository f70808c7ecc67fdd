/*
 * Converts finger positions into values and values into anchors for the fill and handle. A pointer
 * event is measured along the track, turned into a value and passed to apply, which limits it,
 * stores it, moves the visuals and only then notifies. Setters called from code take the same
 * path, and on_created repeats the limiting and drawing for the starting value.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace hf::ui {

// Distances are not clamped: a finger before the start gives a negative one. On a rectangle with x
// 100 and width 200, a finger at 150 is 50 along left to right and 150 along right to left.
std::pair<float, float> along_track(const ScreenRect& r, glm::vec2 p, Direction d) {
  switch (d) {
    case Direction::kRightToLeft: return {r.x + r.width - p.x, r.width};
    case Direction::kBottomToTop: return {r.y + r.height - p.y, r.height};
    case Direction::kTopToBottom: return {p.y - r.y, r.height};
    case Direction::kLeftToRight:
    default: return {p.x - r.x, r.width};
  }
}

Direction on_screen(Direction d, const SceneObject& track) {
  if (!is_mirrored(track)) return d;
  if (d == Direction::kLeftToRight) return Direction::kRightToLeft;
  if (d == Direction::kRightToLeft) return Direction::kLeftToRight;
  return d;
}

// Only the anchors on the track's own axis are written; the other axis keeps its layout. Reversed
// directions flip and swap the ends: 0 to 0.3 right to left becomes anchors 0.7 to 1.
void set_track_span(UIRect& rect, Direction d, float lo, float hi) {
  switch (d) {
    case Direction::kRightToLeft:
      rect.anchor_min.x = 1.0f - hi;
      rect.anchor_max.x = 1.0f - lo;
      break;
    case Direction::kBottomToTop:  // y runs down, so the track starts at the bottom edge
      rect.anchor_min.y = 1.0f - hi;
      rect.anchor_max.y = 1.0f - lo;
      break;
    case Direction::kTopToBottom:
      rect.anchor_min.y = lo;
      rect.anchor_max.y = hi;
      break;
    case Direction::kLeftToRight:
    default:
      rect.anchor_min.x = lo;
      rect.anchor_max.x = hi;
      break;
  }
}

// ---- Slider

float Slider::constrain(float v) const {
  // The ends are sorted because std::clamp needs low before high, and min_value may be the larger
  // for a slider that runs downwards.
  const float lo = std::min(min_value, max_value);
  const float hi = std::max(min_value, max_value);
  v = std::clamp(v, lo, hi);
  return whole_numbers ? std::round(v) : v;
}

float Slider::normalized_value() const {
  // An empty range would divide by zero, so it reads as the start. A reversed range works: from 10
  // to 0, the value 7 gives (7 - 10) / (0 - 10) = 0.3.
  if (max_value == min_value) return 0.0f;
  return std::clamp((value_ - min_value) / (max_value - min_value), 0.0f, 1.0f);
}

void Slider::set_normalized_value(float n) { set_value(glm::mix(min_value, max_value, std::clamp(n, 0.0f, 1.0f))); }
void Slider::set_value(float v) { apply(v, true); }
void Slider::set_value_without_notify(float v) { apply(v, false); }

void Slider::apply(float v, bool notify) {
  const float c = constrain(v);
  // Compared after limiting, so dragging on past an end, or within one whole-number step, fires
  // nothing.
  if (c == value_) return;
  value_ = c;
  update_visuals();
  if (!notify) return;
  // Bindings run arbitrary handlers that may destroy the slider, so the reference is checked
  // before listeners_ is used.
  const Ref<Component> self(this);
  fire_all(on_value_changed, Value(value_), *this, "on_value_changed");
  if (!self.alive() || self->destroyed()) return;
  listeners_.emit(value_);
}

void Slider::update_visuals() {
  const float n = normalized_value();
  // Uses the plain direction, not on_screen: the layout mirrors these rectangles itself, and
  // turning them here too would cancel that out.
  if (UIRect* fill = fill_rect.get()) set_track_span(*fill, direction, 0.0f, n);
  if (UIRect* handle = handle_rect.get()) set_track_span(*handle, direction, n, n);
}

void Slider::on_created() {
  // Reflection binds value_ directly, bypassing set_value, so a loaded value is limited here; no
  // change is fired for it.
  value_ = constrain(value_);
  update_visuals();
}

void Slider::pointer_down(const PointerEvent& e) {
  const Ref<Component> self(this);
  Selectable::pointer_down(e);
  // A press also counts as a move, so the value jumps to the finger without waiting for a drag.
  if (self.alive() && !destroyed()) pointer_move(e);
}

void Slider::pointer_move(const PointerEvent& e) {
  const auto [at, length] = along_track(e.rect, e.position, on_screen(direction, object()));
  if (length <= 0.0f) return;
  set_normalized_value(at / length);
}

void Slider::reflect(Reflect<Slider>& r) {
  r.inherit<Selectable>()
      .field("min_value", &Slider::min_value)
      .field("max_value", &Slider::max_value)
      .field("value", &Slider::value_)
      .field("whole_numbers", &Slider::whole_numbers)
      .field("direction", &Slider::direction)
      .field("fill_rect", &Slider::fill_rect)
      .field("handle_rect", &Slider::handle_rect)
      .field("on_value_changed", &Slider::on_value_changed)
      .method("SetValue", &Slider::set_value);
}

// ---- ScrollBar

void ScrollBar::set_value(float v) { apply(v, true); }
void ScrollBar::set_value_without_notify(float v) { apply(v, false); }

void ScrollBar::set_size(float s) {
  size_ = std::clamp(s, 0.0f, 1.0f);
  update_visuals();
}

void ScrollBar::apply(float v, bool notify) {
  const float c = std::clamp(v, 0.0f, 1.0f);
  if (c == value_) return;
  value_ = c;
  update_visuals();
  // Nothing touches the bar after the bindings run, so no liveness check is needed here.
  if (notify) fire_all(on_value_changed, Value(value_), *this, "on_value_changed");
}

void ScrollBar::update_visuals() {
  UIRect* handle = handle_rect.get();
  if (handle == nullptr) return;
  // The handle can travel only the part of the track it does not cover. With value 0.5 and size
  // 0.2 it starts at 0.4 and ends at 0.6; with value 1 it ends exactly at 1.
  const float start = value_ * (1.0f - size_);
  set_track_span(*handle, direction, start, start + size_);
}

void ScrollBar::on_created() {
  value_ = std::clamp(value_, 0.0f, 1.0f);
  size_ = std::clamp(size_, 0.0f, 1.0f);
  update_visuals();
}

float ScrollBar::value_from(const PointerEvent& e) const {
  const auto [at, length] = along_track(e.rect, e.position, on_screen(direction, object()));
  const float handle = size_ * length;
  const float travel = length - handle;
  // A handle as long as the track has nowhere to go, so the value stays and the division by zero
  // is avoided.
  if (travel <= 0.0f) return value_;
  return (at - grab_offset_ - handle * 0.5f) / travel;
}

void ScrollBar::pointer_down(const PointerEvent& e) {
  const Ref<Component> self(this);
  Selectable::pointer_down(e);
  if (!self.alive() || destroyed()) return;
  // Grabbing the handle drags it from where it was taken; a tap on the track jumps it there.
  const auto [at, length] = along_track(e.rect, e.position, on_screen(direction, object()));
  const float handle = size_ * length;
  const float centre = value_ * (length - handle) + handle * 0.5f;
  // On a 100 pixel track with size 0.2 and value 0.5, the centre is at 50. A press at 55 stores 5,
  // and value_from gives (55 - 5 - 10) / 80 = 0.5, so nothing jumps. A press at 90 misses the
  // handle, stores 0 and gives 1.
  grab_offset_ = std::abs(at - centre) <= handle * 0.5f ? at - centre : 0.0f;
  set_value(value_from(e));
}

void ScrollBar::pointer_move(const PointerEvent& e) { set_value(value_from(e)); }

void ScrollBar::reflect(Reflect<ScrollBar>& r) {
  r.inherit<Selectable>()
      .field("value", &ScrollBar::value_)
      .field("size", &ScrollBar::size_)
      .field("direction", &ScrollBar::direction)
      .field("handle_rect", &ScrollBar::handle_rect)
      .field("on_value_changed", &ScrollBar::on_value_changed)
      .method("SetValue", &ScrollBar::set_value);
}

}  // namespace hf::ui
