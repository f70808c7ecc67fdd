#pragma once
// Keeps an object turning towards a target, easing in: each frame it covers a share of the
// remaining turn proportional to the frame time.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"

class MoveTargetss : public hf::Component {
 public:
  hf::ObjectRef Target;        ///< What to face.
  float RotationSpeed = 1.0f;  ///< Share of the remaining turn per second. [Limit: >= 0]

  glm::quat _lookRotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< Rotation facing the target, last frame.
  glm::vec3 _direction{0.0f, 0.0f, 1.0f};           ///< Unit vector to the target, last frame.

  static void reflect(hf::Reflect<MoveTargetss>& r);

 protected:
  void on_frame() override;
};
