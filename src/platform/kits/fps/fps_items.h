#pragma once
// Things in the world the shooter kit's player deals with besides enemies: items picked up
// with the use button, and the kit's own shootable targets (fps_target.h). A pick-up gives
// itself to the player and its weapons, so it stands above both; the player finds it through
// the interface it owns (FpsUsable).

#include <cstdint>

#include "platform/core/engine.h"
#include "platform/kits/fps/fps_player.h"
#include "platform/kits/fps/fps_target.h"

namespace hf {

class FpsPickup : public Component, public FpsUsable {
 public:
  enum class Kind : int32_t { Ammo = 0, Health = 1, Weapon = 2 };
  Kind kind = Kind::Ammo;
  int32_t amount = 30;          ///< Rounds (Ammo, Weapon) or hit points (Health). [Limit: >= 0]
  int32_t weapon_position = -1; ///< Weapon the rounds are for, or that is given; -1 the one in hand.
  bool destroy_on_pick = true;  ///< The object goes once picked up.

  /// Gives the item to `player`; false when it would do nothing (full health, no such weapon).
  bool pick_up(FpsPlayer& player);
  bool use_by(FpsPlayer& player) override { return pick_up(player); }

  static void reflect(Reflect<FpsPickup>& r);
};

}  // namespace hf

HF_ENUM_NAMES(hf::FpsPickup::Kind, {"ammo", 0}, {"health", 1}, {"weapon", 2});
