#include "scenery/MoveTargetss.h"

#include <algorithm>
#include <cmath>

namespace {
// Closer than this the direction to the target is noise; the object keeps its heading.
constexpr float kMinTargetDistance = 1e-4f;
// Looking straight up or down has no defined roll; near there another up axis is used.
constexpr float kParallelToUp = 0.9999f;
}  // namespace

void MoveTargetss::reflect(hf::Reflect<MoveTargetss>& r) {
  r.field("Target", &MoveTargetss::Target).field("RotationSpeed", &MoveTargetss::RotationSpeed);
}

void MoveTargetss::on_frame() {
  hf::SceneObject* target = Target.get();
  if (target == nullptr) return;
  hf::Transform& t = transform();
  const glm::vec3 to_target = target->transform().position() - t.position();
  if (glm::length(to_target) < kMinTargetDistance) return;
  _direction = glm::normalize(to_target);
  const glm::vec3 up = std::abs(_direction.y) > kParallelToUp ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // quatLookAtLH turns +Z, the objects' forward, along the direction.
  _lookRotation = glm::quatLookAtLH(_direction, up);
  const float share = std::clamp(engine().time().delta * RotationSpeed, 0.0f, 1.0f);
  // No game time passed (a paused game): leave the rotation exactly as it is.
  if (share <= 0.0f) return;
  t.set_rotation(glm::slerp(t.rotation(), _lookRotation, share));
}
