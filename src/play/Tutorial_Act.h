#pragma once
// The fail cut-scene trigger: when its cut-scene says so (start_FailVideo, bound in the scene)
// the level is lost one frame later through the HUD.

#include "platform/core/engine.h"

class Tutorial_Act : public hf::Component {
 public:
  /// Bound to the cut-scene: the level is lost on the next frame.
  void start_FailVideo();
  /// Tells the HUD registered in the hub that the level is lost.
  void callGameOver();

  static void reflect(hf::Reflect<Tutorial_Act>& r);

 protected:
  void on_first_run() override;

 private:
  hf::Routine fail_next_frame();
};
