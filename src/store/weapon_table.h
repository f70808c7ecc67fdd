#pragma once
// The game's one list of weapons. The store sells weapon i and every level carries it at
// position i, so the weapon a player buys ("Weapon_Sub_Item" + i) is the one the level hands
// over, and the weapon chosen in the store is the one a level starts with. The store fills its
// weapon items from this list when it is created, and tools/levelgen writes the levels' weapon
// lists from it. Header-only and free of the engine, so the generator can read it too.

#include <array>
#include <cstdint>
#include <string_view>

struct WeaponRow {
  std::string_view kit_name;   ///< The level's name of it ("rifle"): its look in hand, its traces.
  std::string_view store_key;  ///< The store item's name and its ownership key in the preferences.
  std::string_view caption;    ///< Text name of its caption ("weapon_rifle").
  int32_t price;               ///< Gold. [Limit: >= 0] 0 for the weapons every start hands out.
  bool arrow;                  ///< Shoots an arrow that flies under gravity, not an instant ray.
  float damage;                ///< Points per hit. [Limit: >= 0]
  float fire_rate;             ///< Shots per second at most. [Limit: > 0]
  bool automatic;              ///< Keeps firing while the trigger is held.
  int32_t magazine;            ///< Rounds per magazine. [Limit: >= 1]
  int32_t reserve;             ///< Rounds carried besides the magazine. [Limit: >= 0]
  float reload_seconds;        ///< [Limit: >= 0]
  float zoom_fov;              ///< Vertical field of view while zoomed, degrees. [Limit: 1..179]
  bool scope = false;          ///< Zooming looks through a telescopic sight (the HUD shows the scope).
};

// The sniper rifle and the elephant gun zoom through telescopic sights.
// The first eight are handed out at every start (Store_Inventroy::kStartingWeapons): their
// price is 0. Positions 0 and 1 are the car's and the helicopter's first weapon. The Magnum
// hits like a shotgun at pistol size; the elephant gun is the one gun that drops a charging
// elephant or rhino in two hits, at the price of a two-round magazine and a slow reload.
inline constexpr std::array<WeaponRow, 10> kWeaponTable{{
    {"rifle", "Weapon_Rifle", "weapon_rifle", 0, false, 35.0f, 5.0f, false, 30, 150, 1.6f, 30.0f},
    {"sniper", "Weapon_Sniper", "weapon_sniper", 0, false, 100.0f, 1.2f, false, 5, 40, 2.2f, 18.0f, true},
    {"shotgun", "Weapon_Shotgun", "weapon_shotgun", 0, false, 70.0f, 1.2f, false, 6, 36, 2.0f, 45.0f},
    {"smg", "Weapon_SMG", "weapon_smg", 0, false, 20.0f, 11.0f, true, 40, 200, 1.4f, 45.0f},
    {"pistol", "Weapon_Pistol", "weapon_pistol", 0, false, 25.0f, 4.0f, false, 12, 72, 1.2f, 45.0f},
    {"bow", "Weapon_Bow", "weapon_bow", 0, true, 60.0f, 1.0f, false, 1, 30, 0.8f, 35.0f},
    {"crossbow", "Weapon_Crossbow", "weapon_crossbow", 0, true, 80.0f, 0.8f, false, 1, 24, 1.2f, 25.0f},
    {"assault", "Weapon_Assault_Rifle", "weapon_assault", 0, false, 30.0f, 9.0f, true, 30, 180, 1.8f, 35.0f},
    {"magnum", "Weapon_Magnum", "weapon_magnum", 1500, false, 70.0f, 2.0f, false, 6, 36, 1.8f, 40.0f},
    {"elephant_gun", "Weapon_Elephant_Gun", "weapon_elephant_gun", 3000, false, 160.0f, 0.8f, false, 2, 20, 2.6f, 22.0f, true},
}};

inline constexpr int32_t kWeaponCount = static_cast<int32_t>(kWeaponTable.size());

/// The vertical field of view of every level while not zoomed, degrees: the shooter's
/// normal_fov that tools/levelgen writes. A weapon's zoom magnifies by how much narrower its
/// zoom_fov is.
inline constexpr float kUnzoomedFov = 60.0f;

/// The row at `position`, or null outside the table.
constexpr const WeaponRow* weapon_at(int32_t position) {
  return position >= 0 && position < kWeaponCount ? &kWeaponTable[static_cast<size_t>(position)] : nullptr;
}
