#include "platform/kits/minimap/minimap.h"

#include <cmath>

#include <spdlog/spdlog.h>

namespace hf {

MinimapHooks& minimap_hooks() {
  static MinimapHooks hooks;
  return hooks;
}

void Minimap::reflect(Reflect<Minimap>& r) {
  r.field("tracked", &Minimap::tracked)
      .field("following", &Minimap::following)
      .field("height", &Minimap::height)
      .field("rotate_with_target", &Minimap::rotate_with_target)
      .field("range", &Minimap::range)
      .field("blip_tag", &Minimap::blip_tag);
}
HF_REGISTER_COMPONENT_AS(Minimap, "Minimap");

SceneObject* Minimap::target() const {
  if (following < 0 || following >= static_cast<int32_t>(tracked.size())) return nullptr;
  return tracked[static_cast<size_t>(following)].get();
}

glm::vec2 Minimap::to_map(glm::vec3 world) const {
  const SceneObject* t = target();
  if (t == nullptr || !(range > 0.0f)) return glm::vec2(0.0f);
  const glm::vec3 d = world - t->transform().position();
  glm::vec2 p{d.x, d.z};
  if (rotate_with_target) {
    const glm::vec3 f = t->transform().forward();
    const float heading = std::atan2(f.x, f.z);
    const float c = std::cos(heading);
    const float s = std::sin(heading);
    p = {c * d.x - s * d.z, s * d.x + c * d.z};
  }
  return p / range;
}

void Minimap::blips(std::vector<glm::vec2>& out) const {
  out.clear();
  if (target() == nullptr) return;
  for (SceneObject* o : engine().find_with_tag(blip_tag)) {
    if (o->parent() != nullptr) continue;
    const glm::vec2 p = to_map(o->transform().position());
    if (glm::length(p) <= 1.0f) out.push_back(p);
  }
}

void Minimap::on_late_frame() {
  if (minimap_hooks().choose_target) {
    if (std::optional<int> pick = minimap_hooks().choose_target(*this)) {
      if (*pick >= 0 && *pick < static_cast<int>(tracked.size())) following = *pick;
      else spdlog::warn("{}: asked to follow tracked object {}, but it tracks {}", object().path(), *pick, tracked.size());
    }
  }
  const SceneObject* t = target();
  if (t == nullptr) return;
  const glm::vec3 p = t->transform().position();
  transform().set_position({p.x, p.y + height, p.z});
  float yaw = 0.0f;
  if (rotate_with_target) {
    const glm::vec3 f = t->transform().forward();
    yaw = glm::degrees(std::atan2(f.x, f.z));
  }
  transform().set_rotation(quat_from_euler_degrees({90.0f, yaw, 0.0f}));
}

}  // namespace hf
