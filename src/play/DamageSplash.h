#pragma once
// The pain splash: when shown its images fade towards transparent over 3 s of unscaled time
// (so it keeps fading behind a paused game) and the object hides itself 2 s of game time later.

#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class DamageSplash : public hf::Component {
 public:
  std::vector<hf::Ref<hf::ui::Image>> rf_imgs;  ///< The images that fade.

  void DisableMe();

  static void reflect(hf::Reflect<DamageSplash>& r);

 protected:
  void on_enabled() override;
};
