#pragma once
// Hand-held and small things: the weapons, the muzzle flash, the medikit and ammunition
// pickups, the arrow and the blood splash.
//
// Weapons are built around the trigger hand: the origin is the grip, the barrel points along
// +z and y is up. Each has a "body" root and an empty "muzzle" child whose pivot marks where
// the flash and the shot leave the barrel (for the bow, the arrow rest; for the crossbow, the
// tip of the bolt).
// The muzzle flash points along +z from its origin, to be placed on a muzzle pivot.
// The medikit and the ammunition crate stand on y = 0. The arrow's origin is its nock and its tip is at +z.
// The blood splash is a "splash" root with droplet children "drop_0".."drop_N": an effect
// flies each droplet outward along its pivot direction.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/render/mesh_data.h"

namespace hf::art {

/// "pistol", "smg", "rifle", "shotgun", "sniper", "bow", "crossbow", "assault".
std::span<const std::string_view> weapon_names();

/// "muzzle_flash", "medikit", "ammo_box", "arrow", "blood".
std::span<const std::string_view> prop_names();

/// Builds a weapon or a prop by name; std::nullopt for an unknown name.
std::optional<Model> make_prop(std::string_view name, uint32_t seed = 0);

}  // namespace hf::art
