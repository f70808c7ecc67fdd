#pragma once
// Two lights that blink together, a second on and a second off, on game time (they freeze in
// whatever state they are in while the game is paused). The second light follows the first.

#include "platform/core/engine.h"

class Light_Effects : public hf::Component {
 public:
  static constexpr float kBlinkSeconds = 1.0f;  ///< Each on and each off phase.

  hf::ObjectRef Light1;  ///< Leads: its state decides the next one of both.
  hf::ObjectRef Light2;

  /// Switches both lights off when Light1 is on, else both on.
  void LightsPlease();

  static void reflect(hf::Reflect<Light_Effects>& r);

 protected:
  void on_first_run() override;
};
