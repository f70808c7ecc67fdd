#pragma once
// People and birds.
//
// The soldier is about 1.8 m tall, faces +z with his boots on y = 0 and holds a rifle at the
// ready: "body" (root, pivot at the hips), "head" (pivot at the neck), "arm_l", "arm_r"
// (pivots at the shoulders), "leg_l", "leg_r" (pivots at the hips), "weapon" (child of
// "arm_r", pivot at the grip) and "muzzle" (child of "weapon", empty, at the muzzle).
//
// The bird glides with its wings spread, about 0.9 m across: "body" (root), "head", "tail",
// "wing_l", "wing_r" (pivots at the shoulders; flap by rotating about z).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/render/mesh_data.h"

namespace hf::art {

/// "soldier", "bird".
std::span<const std::string_view> character_names();

/// Builds a character by name; std::nullopt for an unknown name. The seed varies the soldier's
/// skin and camouflage tone and the bird's plumage.
std::optional<Model> make_character(std::string_view name, uint32_t seed = 0);

}  // namespace hf::art
