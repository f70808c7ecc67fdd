#pragma once
// The damage flash: each time its object is shown it takes the next sprite of its list, fades
// its image out over fade_duration and hides its object again, so successive hits cycle
// through the sprites.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"

class Image_Fader : public hf::Component {
 public:
  float fade_duration = 0.5f;         ///< Seconds of scaled time the flash takes to fade. [Limit: >= 0]
  std::vector<std::string> ref_imgs;  ///< Sprite names shown in turn.
  int32_t sprite_Index = 0;           ///< Next sprite of ref_imgs. [Limit: 0..ref_imgs - 1]

  static void reflect(hf::Reflect<Image_Fader>& r);

 protected:
  void on_enabled() override;

 private:
  hf::Routine DamgeFade();
};
