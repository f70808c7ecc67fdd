#pragma once
// The on-screen walking stick: turns the joystick kit's moves of the stick named "MovingPlayer"
// into the shooter kit's direction and sprint flags. Between minY and maxY the stick walks,
// past maxY it also sprints (likewise sideways); the flags stay as they are inside a dead band
// and all of them clear when the stick is let go.

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/kits/joystick/joystick_events.h"

class InputControl;

class Joystic_Controller : public hf::Component {
 public:
  static constexpr const char* kStickName = "MovingPlayer";

  float minX = 0.2f;  ///< Sideways walk starts above this. [Limit: 0..maxX]
  float maxX = 0.8f;  ///< Sideways sprint starts above this. [Limit: minX..1]
  float minY = 0.2f;  ///< Forward or backward walk starts above this. [Limit: 0..maxY]
  float maxY = 0.8f;  ///< Sprint starts above this. [Limit: minY..1]
  hf::Ref<InputControl> ref_input;  ///< The state it writes.

  void On_JoystickMove(const hf::joystick::JoystickMove& move);
  void On_JoystickMoveEnd(const hf::joystick::JoystickMove& move);
  /// The flag rules for one axis pair (what a move event does).
  void apply_axis(glm::vec2 axis);

  static void reflect(hf::Reflect<Joystic_Controller>& r);

 protected:
  void on_enabled() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  void unsubscribe();
  hf::joystick::SubscriptionId move_id_ = 0;
  hf::joystick::SubscriptionId end_id_ = 0;
};
