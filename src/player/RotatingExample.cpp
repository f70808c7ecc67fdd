/*
 * Keeps a flag up to date with whether a given stick is in motion. The shared watch filters the
 * kit's events by stick name and hands the matching ones to the small lambdas below; one component
 * stores the result in itself, the other in Game_Controller.
 */
#include "player/RotatingExample.h"

#include "core/Game_Controller.h"

template <class T, class Move, class End>
void StickWatcher::watch(T* self, const std::string& name, Move on_move, End on_end) {
  stop();
  const hf::Ref<T> ref(self);
  // The name is captured by value, so changing joystick_name later has no effect until the
  // component is enabled again and subscribes anew.
  move_id_ = hf::joystick::subscribe_move([ref, name, on_move](const hf::joystick::JoystickMove& m) {
    if (T* t = ref.get(); t != nullptr && m.joystick_name == name) on_move(*t);
  });
  end_id_ = hf::joystick::subscribe_move_end([ref, name, on_end](const hf::joystick::JoystickMove& m) {
    if (T* t = ref.get(); t != nullptr && m.joystick_name == name) on_end(*t);
  });
}

void StickWatcher::stop() {
  hf::joystick::unsubscribe(move_id_);
  hf::joystick::unsubscribe(end_id_);
  // Zeroed so that a second stop, as when disabling is followed by destroying, does not pass the
  // old ids again.
  move_id_ = end_id_ = 0;
}

void RotatingExample::reflect(hf::Reflect<RotatingExample>& r) { r.field("canMOVE", &RotatingExample::canMOVE); }

void JoystickEvent::reflect(hf::Reflect<JoystickEvent>& r) { r.field("joystick_name", &JoystickEvent::joystick_name); }

void RotatingExample::on_first_run() {
  Game_Controller::Instance().ref_RotatingExample = hf::Ref<RotatingExample>(this);
}

void RotatingExample::on_enabled() {
  watch(this, kStickName, [](RotatingExample& r) { r.canMOVE = false; },
        [](RotatingExample& r) { r.canMOVE = true; });
}

void JoystickEvent::on_enabled() {
  watch(this, joystick_name,
        [](JoystickEvent&) { Game_Controller::Instance().is_heli_Camera_reset = false; },
        [](JoystickEvent&) { Game_Controller::Instance().is_heli_Camera_reset = true; });
}
