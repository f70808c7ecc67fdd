/*
 * Follows one finger in a screen rectangle and turns its motion into a smoothed drag. Both
 * smoothed_drag and refresh go through follow, which keeps the current finger or takes a new one;
 * only smoothed_drag moves the reference point of a finger already held.
 */
#include "platform/kits/joystick/touch_area.h"

#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/kits/joystick/screen_place.h"

namespace hf::joystick {

TouchArea::TouchArea(const ui::ScreenRect& rect, ui::TouchAnchor anchor) { set_rect(rect, anchor); }

void TouchArea::set_rect(const ui::ScreenRect& rect, ui::TouchAnchor anchor) {
  rect_ = rect;
  anchor_ = anchor;
}

ui::ScreenRect TouchArea::screen_rect() const {
  const Input* in = services().input;
  const glm::vec2 screen = in ? glm::vec2(in->screen_size()) : ui::screen_size();
  return place_on_screen(rect_, anchor_, screen);
}

const Touch* TouchArea::follow(Input& in) {
  if (tracking_) {
    const Touch* t = in.find_touch(finger_);
    // The id alone is not enough: both serials must match too, or the finger is dropped and the
    // search below runs in the same call.
    if (in.serial() == input_serial_ && t != nullptr && t->serial == finger_serial_ && t->down()) return t;
    tracking_ = false;
  }
  const ui::ScreenRect r = screen_rect();
  for (const Touch& t : in.touches()) {
    if (!t.down() || t.owner != nullptr) continue;
    const glm::vec2 landed = in.to_top_left(t.start_position);
    if (!r.contains(landed)) continue;
    if (ui_blocks_ && ui_object_at(in, landed) != nullptr) continue;
    tracking_ = true;
    finger_ = t.id;
    finger_serial_ = t.serial;
    input_serial_ = in.serial();
    // Starting from the finger's present position, not where it landed, avoids a jump when it is
    // taken late.
    trail_ = in.to_top_left(t.position);
    return &t;
  }
  return nullptr;
}

void TouchArea::refresh() {
  if (Input* in = services().input) follow(*in);
  else tracking_ = false;
}

glm::vec2 TouchArea::smoothed_drag() {
  Input* in = services().input;
  if (in == nullptr) {
    tracking_ = false;
    return glm::vec2(0.0f);
  }
  const Touch* t = follow(*in);
  if (t == nullptr) return glm::vec2(0.0f);
  return ui::smoothed_drag_step(screen_rect(), in->to_top_left(t->position), trail_);
}

}  // namespace hf::joystick
