#pragma once
// A projectile from a template: it flies straight along its own forward axis and removes
// itself after 2 s of real time, so a paused game still clears them away.

#include "platform/core/engine.h"

class Bullet : public hf::Component {
 public:
  float startTime = 0.0f;  ///< Real seconds since start when it first ran.

  static void reflect(hf::Reflect<Bullet>& r);

 protected:
  void on_first_run() override;
  void on_frame() override;
};
