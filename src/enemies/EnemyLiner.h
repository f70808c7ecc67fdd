#pragma once
// Aim assist: when the player's camera already points roughly at a live enemy that is near,
// it eases the camera onto the enemy. It stays out of the way while the player turns with the
// "Rotating Player" joystick, and once the camera has been turned well away from the last look
// rotation it stays idle until the player points back near it.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"

class EnemyLiner : public hf::Component {
 public:
  hf::ObjectRef ref_Player;      ///< The player's camera, "FPS Camera", found when created.
  float RotationSpeed = 2.0f;    ///< Share of the way turned per second of frame time. [Limit: >= 0]
  glm::quat _lookRotation{0.0f, 0.0f, 0.0f, 0.0f};  ///< Camera rotation onto the enemy, from the last active frame.
  glm::vec3 _direction{0.0f};    ///< Unit vector from the enemy to the camera, from the last active frame.
  float diff = 0.0f;             ///< |dot| of the camera rotation and _lookRotation.

  /// The player's body, "FPS Player", is within reach of the assist.
  bool ScanForLocalPlayer();

  static void reflect(hf::Reflect<EnemyLiner>& r);

 protected:
  void on_created() override;
  void on_frame() override;
};
