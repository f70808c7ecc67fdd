#pragma once
// The level-failed panel: stops time when it first runs. Its buttons go through the HUD's
// ButtonClicked, which runs on real time.

#include "platform/core/engine.h"

class LevelFailedPanel : public hf::Component {
 public:
  static void reflect(hf::Reflect<LevelFailedPanel>& r);

 protected:
  void on_first_run() override;
};
