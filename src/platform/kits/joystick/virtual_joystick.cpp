/*
 * Turns one claimed finger into an axis pair and into move and move-end events. Enabling registers
 * step with the input service; step then drops a finger that has lifted, looks for a new one,
 * computes the axis, shifts the thumb and raises the event last. Disabling unregisters first and
 * then lets go, so a stick that was moving still ends its move. The service's serial, kept next to
 * its pointer, tells later calls whether they still face the service the listener was added to.
 */
#include "platform/kits/joystick/virtual_joystick.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/kits/joystick/joystick_events.h"
#include "platform/kits/joystick/screen_place.h"
#include "platform/ui/canvas.h"

namespace hf::joystick {

namespace {

// True for the same object, or when either is an ancestor of the other; siblings do not count.
bool related(const SceneObject& a, const SceneObject& b) {
  for (const SceneObject* o = &a; o != nullptr; o = o->parent())
    if (o == &b) return true;
  for (const SceneObject* o = &b; o != nullptr; o = o->parent())
    if (o == &a) return true;
  return false;
}

}  // namespace

void VirtualJoystick::reflect(Reflect<VirtualJoystick>& r) {
  r.field("joystick_name", &VirtualJoystick::joystick_name);
  r.field("radius", &VirtualJoystick::radius);
  r.field("dead_zone", &VirtualJoystick::dead_zone);
  r.field("thumb", &VirtualJoystick::thumb);
}

void VirtualJoystick::set_screen_rect(const ui::ScreenRect& rect, ui::TouchAnchor anchor) {
  placed_ = std::make_pair(rect, anchor);
}

ui::ScreenRect VirtualJoystick::screen_rect() const {
  const Input* in = services().input;
  const glm::vec2 screen = in ? glm::vec2(in->screen_size()) : ui::screen_size();
  if (placed_) return place_on_screen(placed_->first, placed_->second, screen);
  if (object().get_component<ui::UIRect>() != nullptr) {
    const ui::ScreenRect r = ui::rect_of(object());
    // At 2 UI pixels per input pixel, a rectangle at x 200 and 100 wide becomes x 100 and 50 wide.
    const glm::vec2 scale = in ? ui_per_input_pixel(*in) : glm::vec2(1.0f);
    return {r.x / scale.x, r.y / scale.y, r.width / scale.x, r.height / scale.y};
  }
  return {0.0f, 0.0f, screen.x, screen.y};
}

float VirtualJoystick::reach(const ui::ScreenRect& r) const {
  return radius > 0.0f ? radius : 0.5f * std::min(r.width, r.height);
}

void VirtualJoystick::on_enabled() { listen(); }

void VirtualJoystick::on_frame() {
  // The input service may arrive after the stick (a frontend that sets it up late).
  if (listened_ == nullptr) listen();
}

// let_go compares against listened_serial_, which stop_listening leaves in place for it.
void VirtualJoystick::on_disabled() {
  stop_listening();
  let_go(services().input);
}

void VirtualJoystick::listen() {
  Input* in = services().input;
  if (in == nullptr) {
    if (!warned_no_input_)
      spdlog::warn("VirtualJoystick '{}' on '{}': there is no input service; the stick waits for one", joystick_name,
                   object().path());
    warned_no_input_ = true;
    return;
  }
  if (listened_ == in && listened_serial_ == in->serial()) return;
  // A weak handle, so a listener left behind on an input service that outlived the stick
  // does nothing.
  listener_id_ = in->add_frame_listener(
      [self = Ref<VirtualJoystick>(this)](Input& i) {
        if (VirtualJoystick* s = self.get(); s != nullptr && !s->destroyed()) s->step(i);
      },
      kControlListenerOrder);
  listened_ = in;
  listened_serial_ = in->serial();
}

void VirtualJoystick::stop_listening() {
  Input* in = services().input;
  // The id belongs to the service that issued it, so a replacement, even one at the same address,
  // is left alone.
  if (in != nullptr && in == listened_ && in->serial() == listened_serial_) in->remove_frame_listener(listener_id_);
  listened_ = nullptr;
}

bool VirtualJoystick::takes_touch_at(const Input& in, glm::vec2 top_left) const {
  if (!screen_rect().contains(top_left)) return false;
  // A widget drawn over the stick keeps its press; the stick's own pictures (and the panel it
  // sits on) do not count as "over" it.
  const SceneObject* over = ui_object_at(in, top_left);
  return over == nullptr || related(*over, object());
}

void VirtualJoystick::let_go(Input* in) {
  if (holding_ && in != nullptr && in->serial() == listened_serial_) in->release_touch(finger_, this);
  // State is cleared before the event goes out: a handler sees a centred, free stick, and one that
  // disables it re-enters here without a second move end.
  holding_ = false;
  axis_ = glm::vec2(0.0f);
  show_thumb(reach(screen_rect()));
  if (moving_) {
    moving_ = false;
    raise_move_end(JoystickMove{joystick_name, glm::vec2(0.0f)});
  }
}

void VirtualJoystick::step(Input& in) {
  if (!active_and_enabled()) return;
  const ui::ScreenRect r = screen_rect();
  const float full = reach(r);
  if (full <= 0.0f) return;  // an empty rectangle takes no finger

  if (holding_) {
    const Touch* t = in.find_touch(finger_);
    // The serial catches a later touch that carries the same id.
    if (t == nullptr || t->serial != finger_serial_ || !t->down()) {
      let_go(&in);
      if (!active_and_enabled() || destroyed()) return;  // a move-end handler switched it off
    }
  }
  // Not an else: a stick that has just lost its finger may take another in the same step.
  if (!holding_) {
    for (const Touch& t : in.touches()) {
      // A finger that went down earlier and slides in is ignored.
      if (t.phase != TouchPhase::kBegan || t.owner != nullptr) continue;
      if (!takes_touch_at(in, in.to_top_left(t.start_position))) continue;
      if (!in.claim_touch(t.id, this)) continue;
      holding_ = true;
      finger_ = t.id;
      finger_serial_ = t.serial;
      break;
    }
  }
  if (!holding_) return;

  const Touch* t = in.find_touch(finger_);
  glm::vec2 offset = in.to_top_left(t->position) - r.center();
  offset.y = -offset.y;  // events are y up
  // With a reach of 50, a finger 60 right of and 80 below the centre gives (1.2, -1.6), length 2,
  // which is scaled back to (0.6, -0.8).
  glm::vec2 a = offset / full;
  const float length = glm::length(a);
  if (length > 1.0f) a /= length;
  // Nothing is rescaled past the dead zone: at 0.1 the axis jumps from zero straight to length
  // 0.1.
  if (length < std::clamp(dead_zone, 0.0f, 1.0f)) a = glm::vec2(0.0f);
  axis_ = a;
  show_thumb(full);

  // Last, as a handler may switch this stick off.
  if (a != glm::vec2(0.0f)) {
    moving_ = true;
    raise_move(JoystickMove{joystick_name, a});
  } else if (moving_) {
    moving_ = false;
    raise_move_end(JoystickMove{joystick_name, glm::vec2(0.0f)});
  }
}

void VirtualJoystick::show_thumb(float radius_px) {
  SceneObject* t = thumb.get();
  if (t == nullptr) return;
  auto* rect = t->get_component<ui::UIRect>();
  if (rect == nullptr) return;
  // Captured before the first shift; each later position is rest plus offset, so shifts never add
  // up.
  if (!thumb_rest_) thumb_rest_ = rect->anchored_position;
  const float scale = std::max(ui::canvas_scale_of(*t), 1e-6f);
  rect->anchored_position = *thumb_rest_ + glm::vec2(axis_.x, -axis_.y) * radius_px / scale;
}

}  // namespace hf::joystick
