#include "enemies/soldier_gun.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "enemies/DamageEnemy.h"
#include "enemies/enemy_links.h"
#include "platform/core/random.h"
#include "platform/core/trace.h"
#include "platform/world/world.h"
#include "play/UIController.h"

namespace {
/// Where a soldier holds the rifle when no muzzle object is named: chest high, an arm ahead.
constexpr glm::vec3 kMuzzleOffset{0.0f, 1.4f, 0.6f};
/// A line of sight ends this short of the target, so the player's own body never blocks it.
constexpr float kTargetClearance = 0.6f;
/// Ray casts skip past the soldier's own hit zones at most this many times.
constexpr int kMaxSkips = 4;
}  // namespace

void Soldier_Gun::reflect(hf::Reflect<Soldier_Gun>& r) {
  r.field("ref_anim", &Soldier_Gun::ref_anim)
      .field("ref_player_pos", &Soldier_Gun::ref_player_pos)
      .field("muzzle", &Soldier_Gun::muzzle)
      .field("tracer", &Soldier_Gun::tracer)
      .field("shot_sound", &Soldier_Gun::shot_sound)
      .field("firing_states", &Soldier_Gun::firing_states)
      .field("shots_per_second", &Soldier_Gun::shots_per_second)
      .field("damage", &Soldier_Gun::damage)
      .field("range", &Soldier_Gun::range)
      .field("hit_chance_near", &Soldier_Gun::hit_chance_near)
      .field("hit_chance_far", &Soldier_Gun::hit_chance_far);
}

void Soldier_Gun::on_first_run() {
  if (!ref_anim.alive()) {
    if (hf::Animator* a = object().get_component<hf::Animator>()) ref_anim = hf::Ref<hf::Animator>(a);
    else spdlog::warn("{} (Soldier_Gun): no Animator to say when to fire; it never fires", object().path());
  }
  if (!ref_player_pos.alive()) {
    if (hf::SceneObject* pivot = enemy_links::find_named("FPS_Player_Pivot")) ref_player_pos = pivot->ref();
  }
  if (!(shots_per_second > 0.0f)) {
    spdlog::warn("{} (Soldier_Gun): shots_per_second {} is not positive; using 1", object().path(), shots_per_second);
    shots_per_second = 1.0f;
  }
}

bool Soldier_Gun::firing() const {
  const hf::Animator* a = ref_anim.get();
  if (a == nullptr) return false;
  const std::string_view state = a->current_state();
  return std::find(firing_states.begin(), firing_states.end(), state) != firing_states.end();
}

glm::vec3 Soldier_Gun::muzzle_point() const {
  if (const hf::SceneObject* m = muzzle.get()) return m->transform().position();
  return transform().position() + transform().rotation() * kMuzzleOffset;
}

bool Soldier_Gun::clear_line(glm::vec3 from, glm::vec3 to, hf::SceneObject& target) const {
  const glm::vec3 span = to - from;
  const float length = glm::length(span);
  if (length <= kTargetClearance) return true;
  const glm::vec3 dir = span / length;
  // The soldier's own body is its enemy root (its post), not the level it stands in: the
  // level's terrain and rocks must stop a shot.
  const hf::SceneObject& own = enemy_links::enemy_root(object());
  const hf::SceneObject* target_root = &target.root();
  glm::vec3 origin = from;
  float left = length - kTargetClearance;
  for (int skip = 0; skip <= kMaxSkips; ++skip) {
    const std::optional<hf::WorldHit> hit = hf::ray_cast(origin, dir, left);
    if (!hit) return true;
    if (hit->root() == target_root) return true;
    if (hit->object == nullptr || !enemy_links::is_part_of(*hit->object, own)) return false;
    // One of the soldier's own hit zones: look on from just past it.
    const float step = hit->distance + 0.05f;
    origin += dir * step;
    left -= step;
    if (left <= 0.0f) return true;
  }
  return false;
}

void Soldier_Gun::fire(glm::vec3 from, const hf::SceneObject& target) {
  const glm::vec3 to = target.transform().position();
  const float distance = glm::distance(from, to);
  ++shots_;
  if (shot_sound.clip) {
    if (hf::AudioSource* source = object().get_component<hf::AudioSource>()) source->play_one_shot(shot_sound);
  }
  if (tracer.is_set()) {
    if (hf::SceneObject* t = engine().spawn(tracer, from)) t->transform().look_at(to);
  }
  const float share = std::clamp(distance / range, 0.0f, 1.0f);
  const float chance = std::clamp(hit_chance_near + (hit_chance_far - hit_chance_near) * share, 0.0f, 1.0f);
  const bool landed = hf::random().value() < chance;
  if (landed) {
    ++hits_;
    if (UIController* hud = enemy_links::hud()) hud->damage_HealthBAR(damage);
  }
  HF_TRACE("soldier_shot", {{"object", object().path()}, {"distance", distance}, {"landed", landed}});
}

void Soldier_Gun::on_frame() {
  const float dt = engine().time().delta;
  if (dt <= 0.0f) return;  // paused, or the level's end panel stopped time
  cooldown_ = std::max(0.0f, cooldown_ - dt);
  if (cooldown_ > 0.0f || !firing()) return;
  if (const DamageEnemy* hp = enemy_links::enemy_root(object()).get_component<DamageEnemy>(); hp != nullptr && hp->isDie)
    return;
  hf::SceneObject* target = ref_player_pos.get();
  if (target == nullptr || !target->active_in_hierarchy()) return;
  const glm::vec3 from = muzzle_point();
  if (glm::distance(from, target->transform().position()) > range) return;
  if (!clear_line(from, target->transform().position(), *target)) return;
  fire(from, *target);
  cooldown_ = 1.0f / shots_per_second;
}
