#include "enemies/EnemyLiner.h"

#include <cmath>

#include "enemies/DamageEnemy.h"
#include "enemies/enemy_links.h"

namespace {
/// |dot| of two rotations at or below this means more than about 57.7 degrees of rotation
/// between them: the player is looking elsewhere and the assist must not yank the view.
constexpr float kAimGate = 0.876f;
/// The assist works on enemies nearer than this to the player's body, m.
constexpr float kAssistRange = 20.0f;

/// The rotation that turns an object's +Z onto `forward` with +Y as near up as it can be,
/// the same convention as Transform::look_at.
glm::quat look_rotation(glm::vec3 forward) {
  forward = glm::normalize(forward);
  glm::vec3 up(0.0f, 1.0f, 0.0f);
  if (std::fabs(glm::dot(forward, up)) > 0.9999f) up = glm::vec3(0.0f, 0.0f, 1.0f);
  const glm::vec3 right = glm::normalize(glm::cross(up, forward));
  const glm::vec3 true_up = glm::cross(forward, right);
  return glm::quat_cast(glm::mat3(right, true_up, forward));
}
}  // namespace

void EnemyLiner::reflect(hf::Reflect<EnemyLiner>& r) { r.field("RotationSpeed", &EnemyLiner::RotationSpeed); }

void EnemyLiner::on_created() {
  hf::SceneObject* camera = engine().find("FPS Camera");
  ref_Player = camera != nullptr ? camera->ref() : hf::ObjectRef();
}

bool EnemyLiner::ScanForLocalPlayer() {
  const hf::SceneObject* body = enemy_links::find_named("FPS Player");
  return body != nullptr && glm::distance(body->transform().position(), transform().position()) < kAssistRange;
}

void EnemyLiner::on_frame() {
  hf::SceneObject* camera = ref_Player.get();
  if (camera == nullptr) return;
  const glm::quat current = camera->transform().rotation();
  diff = std::fabs(glm::dot(current, _lookRotation));

  if (const auto* damage = enemy_links::enemy_root(object()).get_component<DamageEnemy>();
      damage != nullptr && damage->isDie)
    return;
  if (!enemy_links::joystick_canMOVE()) return;
  // Exactly 0 is the first frame, before any look rotation was taken: the assist may act.
  if (diff > 0.0f && diff <= kAimGate) return;
  if (!ScanForLocalPlayer()) return;

  _direction = glm::normalize(camera->transform().position() - transform().position());
  _lookRotation = look_rotation(-_direction);
  const float t = std::min(1.0f, engine().time().delta * RotationSpeed);
  camera->transform().set_rotation(glm::slerp(current, _lookRotation, t));
}
