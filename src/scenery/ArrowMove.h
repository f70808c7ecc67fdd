#pragma once
// Scrolls a surface's texture along its length, like the guiding arrows on the track: the
// offset follows game time, so the arrows stop while the game is paused.

#include "platform/core/engine.h"
#include "platform/scene_render/components.h"

class ArrowMove : public hf::Component {
 public:
  float scrollSpeed = -0.5f;          ///< Texture units per second of game time; negative runs backwards.
  hf::Ref<hf::scene::MeshRenderer> rend;  ///< Whose material texture scrolls.

  static void reflect(hf::Reflect<ArrowMove>& r);

 protected:
  void on_frame() override;
};
