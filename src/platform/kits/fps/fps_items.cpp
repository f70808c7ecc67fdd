/*
 * Gives a pick-up's contents to the player by raising hit points, adding reserve rounds or
 * unlocking a weapon and taking it in hand. An item that has no effect stays in the world and
 * reports false, so it can be tried again later.
 */
#include "platform/kits/fps/fps_items.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "platform/kits/fps/fps_weapons.h"

namespace hf {

void FpsPickup::reflect(Reflect<FpsPickup>& r) {
  r.field("kind", &FpsPickup::kind)
      .field("amount", &FpsPickup::amount)
      .field("weapon_position", &FpsPickup::weapon_position)
      .field("destroy_on_pick", &FpsPickup::destroy_on_pick);
}

bool FpsPickup::pick_up(FpsPlayer& player) {
  FpsWeapons* weapons = player.weapons.get();
  bool taken = false;
  switch (kind) {
    case Kind::Health:
      // heal() returns what was added, so a player at 95 of 100 takes a 30-point item for 5
      // points, while one at 100 leaves it.
      taken = player.heal(static_cast<float>(amount)) > 0.0f;
      break;
    case Kind::Ammo: {
      if (weapons == nullptr) break;
      FpsWeapon* w = weapon_position < 0 ? weapons->in_hand()
                     : weapon_position < static_cast<int32_t>(weapons->weapons.size())
                         ? &weapons->weapons[static_cast<size_t>(weapon_position)]
                         : nullptr;
      if (w == nullptr) break;
      // A negative amount adds nothing instead of taking rounds away, yet the item still counts as
      // taken.
      w->reserve_ammo += std::max(amount, 0);
      taken = true;
      break;
    }
    case Kind::Weapon: {
      if (weapons == nullptr || weapon_position < 0 ||
          weapon_position >= static_cast<int32_t>(weapons->weapons.size())) {
        spdlog::warn("{}: weapon pick-up names position {}, which the player's weapon list lacks", object().path(),
                     weapon_position);
        break;
      }
      FpsWeapon& w = weapons->weapons[static_cast<size_t>(weapon_position)];
      w.have = true;
      w.reserve_ammo += std::max(amount, 0);
      weapons->select(weapon_position);
      taken = true;
      break;
    }
  }
  if (!taken) return false;
  HF_TRACE("pick_up", {{"object", object().path()}, {"kind", static_cast<int>(kind)}, {"amount", amount}});
  if (destroy_on_pick) engine().destroy(&object());
  return true;
}

}  // namespace hf
