/*
 * Turns a hit on one collider into damage for the whole enemy. The zone looks up its fixed damage,
 * finds the object that receives damage, asks the level for blood and sends the amount on as a
 * message, so it needs no knowledge of the receiver's class. enemy_down answers separately, by
 * reading the controllers' own death state.
 */
#include "enemies/Enemy_Body.h"

#include "enemies/Animal_Walking_AI.h"
#include "enemies/DamageEnemy.h"
#include "enemies/Enemy_AI.h"
#include "enemies/enemy_links.h"
#include "play/Scene_Controller.h"

namespace {
// Two head or chest hits, or four anywhere on the body, kill anything at full health (100).
constexpr int32_t kHeadDamage = 50;
constexpr int32_t kChestDamage = 50;
constexpr int32_t kFullBodyDamage = 25;

const char* part_name(Enemy_Body::Body_Type part) {
  return hf::enum_name(part);
}
}  // namespace

void Enemy_Body::reflect(hf::Reflect<Enemy_Body>& r) {
  r.field("Selected_Body_Part", &Enemy_Body::Selected_Body_Part).method("Damage_Enemey", &Enemy_Body::Damage_Enemey);
}

std::optional<int32_t> Enemy_Body::damage_of(Body_Type part) {
  switch (part) {
    case Body_Type::Head: return kHeadDamage;
    case Body_Type::Chest: return kChestDamage;
    case Body_Type::FullBody: return kFullBodyDamage;
    case Body_Type::Legs:
    case Body_Type::None: return std::nullopt;
  }
  // Reached only by a value outside the enum, which then does no damage either.
  return std::nullopt;
}

void Enemy_Body::Damage_Enemey() {
  const auto damage = damage_of(Selected_Body_Part);
  hf::SceneObject& root = enemy_links::enemy_root(object());
  HF_TRACE("enemy_hit", {{"object", root.path()}, {"zone", part_name(Selected_Body_Part)}, {"damage", damage.value_or(0)}});
  // The trace above has already recorded the hit, with damage 0 for legs and unset zones; no blood
  // or message follows for those.
  if (!damage) return;
  // The level's blood splash marks every hit that hurts; the level controller owns its lifetime.
  if (Scene_Controller* level = enemy_links::level()) level->Instantiate_Blood(transform());
  root.send_message("ApplyDamage", *damage);
}

// The nearest object with a controller decides, and the search ends there even if that enemy is
// alive. A part with no controller above it counts as not down.
bool Enemy_Body::enemy_down(const hf::SceneObject& part) {
  for (const hf::SceneObject* o = &part; o != nullptr; o = o->parent()) {
    if (const Enemy_AI* ai = o->get_component<Enemy_AI>()) return ai->ref_enemyStatus == Enemy_AI::enemyStatus::death;
    if (const DamageEnemy* soldier = o->get_component<DamageEnemy>()) return soldier->isDie;
    if (const Animal_Walking_AI* animal = o->get_component<Animal_Walking_AI>())
      return animal->ref_enemyStatus == Animal_Walking_AI::enemyStatus::death;
  }
  return false;
}
