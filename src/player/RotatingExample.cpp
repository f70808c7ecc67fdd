#include "player/RotatingExample.h"

#include "core/Game_Controller.h"

namespace {
// Subscribes `on_move` and `on_end` for the stick called `name`; each runs with `self` alive.
template <class T, class Move, class End>
void watch(T* self, const std::string& name, hf::joystick::SubscriptionId& move_id,
           hf::joystick::SubscriptionId& end_id, Move on_move, End on_end) {
  hf::joystick::unsubscribe(move_id);
  hf::joystick::unsubscribe(end_id);
  const hf::Ref<T> ref(self);
  move_id = hf::joystick::subscribe_move([ref, name, on_move](const hf::joystick::JoystickMove& m) {
    if (T* t = ref.get(); t != nullptr && m.joystick_name == name) on_move(*t);
  });
  end_id = hf::joystick::subscribe_move_end([ref, name, on_end](const hf::joystick::JoystickMove& m) {
    if (T* t = ref.get(); t != nullptr && m.joystick_name == name) on_end(*t);
  });
}

void stop(hf::joystick::SubscriptionId& move_id, hf::joystick::SubscriptionId& end_id) {
  hf::joystick::unsubscribe(move_id);
  hf::joystick::unsubscribe(end_id);
  move_id = end_id = 0;
}
}  // namespace

void RotatingExample::reflect(hf::Reflect<RotatingExample>& r) { r.field("canMOVE", &RotatingExample::canMOVE); }

void JoystickEvent::reflect(hf::Reflect<JoystickEvent>& r) { r.field("joystick_name", &JoystickEvent::joystick_name); }

void RotatingExample::on_first_run() {
  Game_Controller::Instance().ref_RotatingExample = hf::Ref<RotatingExample>(this);
}

void RotatingExample::on_enabled() {
  watch(this, kStickName, move_id_, end_id_, [](RotatingExample& r) { r.canMOVE = false; },
        [](RotatingExample& r) { r.canMOVE = true; });
}
void RotatingExample::on_disabled() { stop(move_id_, end_id_); }
void RotatingExample::on_destroyed() { stop(move_id_, end_id_); }

void JoystickEvent::on_enabled() {
  watch(this, joystick_name, move_id_, end_id_,
        [](JoystickEvent&) { Game_Controller::Instance().is_heli_Camera_reset = false; },
        [](JoystickEvent&) { Game_Controller::Instance().is_heli_Camera_reset = true; });
}
void JoystickEvent::on_disabled() { stop(move_id_, end_id_); }
void JoystickEvent::on_destroyed() { stop(move_id_, end_id_); }
