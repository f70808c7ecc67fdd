/*
 * Turns stick events into the hold flags of InputControl, which its update_state later reads as
 * -1, 0 or +1 per axis. The component listens only while enabled, and each move event rewrites
 * just the flags whose range the axis falls in, so the state carries over from one event to the
 * next.
 */
#include "player/Joystic_Controller.h"

#include "player/InputControl.h"

void Joystic_Controller::reflect(hf::Reflect<Joystic_Controller>& r) {
  r.field("minX", &Joystic_Controller::minX)
      .field("maxX", &Joystic_Controller::maxX)
      .field("minY", &Joystic_Controller::minY)
      .field("maxY", &Joystic_Controller::maxY)
      .field("ref_input", &Joystic_Controller::ref_input);
}

void Joystic_Controller::on_enabled() {
  // Drops any earlier subscription first, so enabling twice cannot make each event run the
  // handlers twice.
  unsubscribe();
  // The handlers hold a checked reference instead of a raw this, so an event after the component
  // is gone does nothing.
  const hf::Ref<Joystic_Controller> self(this);
  move_id_ = hf::joystick::subscribe_move([self](const hf::joystick::JoystickMove& m) {
    if (Joystic_Controller* c = self.get()) c->On_JoystickMove(m);
  });
  end_id_ = hf::joystick::subscribe_move_end([self](const hf::joystick::JoystickMove& m) {
    if (Joystic_Controller* c = self.get()) c->On_JoystickMoveEnd(m);
  });
}

void Joystic_Controller::on_disabled() { unsubscribe(); }
void Joystic_Controller::on_destroyed() { unsubscribe(); }

void Joystic_Controller::unsubscribe() {
  hf::joystick::unsubscribe(move_id_);
  hf::joystick::unsubscribe(end_id_);
  move_id_ = end_id_ = 0;
}

void Joystic_Controller::On_JoystickMove(const hf::joystick::JoystickMove& move) {
  if (move.joystick_name != kStickName) return;
  apply_axis(move.axis);
}

void Joystic_Controller::apply_axis(glm::vec2 axis) {
  InputControl* in = ref_input.get();
  if (in == nullptr) return;
  const float x = axis.x;
  const float y = axis.y;
  // With the defaults, y = 0.5 walks forward, 0.9 also sprints and 0.1 changes nothing. The
  // comparisons are strict, so exactly 0.2 or 0.8 matches no branch. sprintHold is only ever set
  // in this method; On_JoystickMoveEnd clears it.
  if (minY < y && y < maxY) {
    in->forwardHold = true;
    in->backHold = false;
  } else if (y > maxY) {
    in->forwardHold = in->sprintHold = true;
    in->backHold = false;
  }
  // The same thresholds mirrored: y = -0.5 walks back and -0.9 also sprints.
  if (-maxY < y && y < -minY) {
    in->backHold = true;
    in->forwardHold = false;
  } else if (y < -maxY) {
    in->backHold = in->sprintHold = true;
    in->forwardHold = false;
  }
  // The stick walks the way it is pushed: positive x is to the right.
  if (minX < x && x < maxX) {
    in->rightHold = true;
    in->leftHold = false;
  } else if (x > maxX) {
    in->rightHold = in->sprintHold = true;
    in->leftHold = false;
  }
  if (-maxX < x && x < -minX) {
    in->leftHold = true;
    in->rightHold = false;
  } else if (x < -maxX) {
    in->leftHold = in->sprintHold = true;
    in->rightHold = false;
  }
}

void Joystic_Controller::On_JoystickMoveEnd(const hf::joystick::JoystickMove&) {
  InputControl* in = ref_input.get();
  if (in == nullptr) return;
  in->leftHold = in->rightHold = in->forwardHold = in->backHold = in->sprintHold = false;
}
