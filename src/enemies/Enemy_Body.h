#pragma once
// A hit zone on an enemy's collider. The shooter kit's hit processing calls Damage_Enemey on
// the zone's object when a shot hits a collider on the character layer (13); the zone sends
// its fixed damage to the enemy's root object as the message "ApplyDamage", which every
// damage receiver on that root takes (Enemy_AI, DamageEnemy, Animal_Walking_AI). The enemy's
// root is the object that carries its receiver (enemy_links::enemy_root), not the top of the
// hierarchy: placed soldiers and deer live inside their level's world.

#include <cstdint>
#include <optional>

#include "platform/core/engine.h"

class Enemy_Body : public hf::Component {
 public:
  enum class Body_Type : int32_t { None = 0, Head = 1, Chest = 2, Legs = 3, FullBody = 4 };

  Body_Type Selected_Body_Part = Body_Type::None;

  /// Damage this zone sends, or nothing (legs and unset zones do no damage).
  static std::optional<int32_t> damage_of(Body_Type part);
  void Damage_Enemey();
  /// Whether the enemy `part` belongs to is down: the nearest creature, soldier or wandering
  /// animal controller at or above it. Its body lies there until it is removed.
  static bool enemy_down(const hf::SceneObject& part);

  static void reflect(hf::Reflect<Enemy_Body>& r);
};

HF_ENUM_NAMES(Enemy_Body::Body_Type, {"None", 0}, {"Head", 1}, {"Chest", 2}, {"Legs", 3}, {"FullBody", 4});
