#pragma once
// Keeps an object moving straight ahead along its own forward axis, at a walking or a running
// pace, on game time.

#include "platform/core/engine.h"

class moveforward : public hf::Component {
 public:
  static constexpr float kRunSpeed = 4.0f;   ///< m/s when running.
  static constexpr float kWalkSpeed = 2.0f;  ///< m/s otherwise.

  bool isrunning = false;  ///< Fast (true) or slow (false).

  static void reflect(hf::Reflect<moveforward>& r);

 protected:
  void on_frame() override;
};
