#pragma once
// Two small watchers of the joystick kit's sticks that publish through the hub whether a stick
// is being moved: RotatingExample for the "Rotating Player" stick (the soldiers' aim assist
// waits while the player turns with it) and JoystickEvent for the helicopter stick (the
// helicopter camera re-centres once it is let go).

#include <string>

#include "enemies/enemy_links.h"
#include "platform/core/engine.h"
#include "platform/kits/joystick/joystick_events.h"

/// A component that follows one of the kit's sticks while it is enabled: `watch` subscribes to
/// the stick's moves and move-ends (each handler runs only while the component is alive), and
/// disabling or destroying the component ends both.
class StickWatcher : public hf::Component {
 protected:
  template <class T, class Move, class End>
  void watch(T* self, const std::string& name, Move on_move, End on_end);
  void on_disabled() override { stop(); }
  void on_destroyed() override { stop(); }

 private:
  void stop();
  hf::joystick::SubscriptionId move_id_ = 0;
  hf::joystick::SubscriptionId end_id_ = 0;
};

class RotatingExample : public StickWatcher, public Turn_Joystick_State {
 public:
  static constexpr const char* kStickName = "Rotating Player";
  bool canMOVE = true;  ///< False while the "Rotating Player" stick moves.

  bool joystick_canMOVE() const override { return canMOVE; }
  static void reflect(hf::Reflect<RotatingExample>& r);

 protected:
  void on_first_run() override;
  void on_enabled() override;
};

class JoystickEvent : public StickWatcher {
 public:
  std::string joystick_name = "HeliStick";  ///< The stick watched.

  static void reflect(hf::Reflect<JoystickEvent>& r);

 protected:
  void on_enabled() override;
};
