#pragma once
// Things in the world the shooter kit's player deals with besides enemies: items picked up
// with the use button, and the kit's own shootable targets (bottles, signs) that keep their
// hit points without any game code.

#include <cstdint>

#include "platform/core/engine.h"

namespace hf {

class FpsPlayer;

class FpsPickup : public Component {
 public:
  enum class Kind : int32_t { Ammo = 0, Health = 1, Weapon = 2 };
  Kind kind = Kind::Ammo;
  int32_t amount = 30;          ///< Rounds (Ammo, Weapon) or hit points (Health). [Limit: >= 0]
  int32_t weapon_position = -1; ///< Weapon the rounds are for, or that is given; -1 the one in hand.
  bool destroy_on_pick = true;  ///< The object goes once picked up.

  /// Gives the item to `player`; false when it would do nothing (full health, no such weapon).
  bool pick_up(FpsPlayer& player);

  static void reflect(Reflect<FpsPickup>& r);
};

class FpsTarget : public Component {
 public:
  float health = 50.0f;  ///< Hit points left. [Limit: >= 0]
  bool destroy_when_dead = true;

  /// Takes one hit of `damage`. Returns true if that hit broke it.
  bool take_hit(float damage);
  bool broken() const { return health <= 0.0f; }

  static void reflect(Reflect<FpsTarget>& r);
};

}  // namespace hf

HF_ENUM_NAMES(hf::FpsPickup::Kind, {"ammo", 0}, {"health", 1}, {"weapon", 2});
