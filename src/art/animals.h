#pragma once
// The eleven hunted animals. All face +z with y up and stand with their feet on y = 0, sized
// like the real thing. Quadrupeds share one set of part names so one set of animation clips
// moves all of them:
//   "body" (root, pivot at the middle of the trunk), "neck" (pivot where it leaves the body),
//   "head" (pivot at the top of the neck), "jaw" (pivot at the hinge), "tail" (pivot at its
//   root), "leg_fl", "leg_fr", "leg_bl", "leg_br" (pivot at shoulder or hip).
// The two bipeds (kingkong, dino) use "body", "neck", "head", "jaw", "arm_l", "arm_r",
// "leg_l", "leg_r" (and "tail" for the dino). Left is -x.
// Extras that only one animal has (the elephant's "trunk" and ears) are children of "head".

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/render/mesh_data.h"

namespace hf::art {

/// The animal kinds in the order of the game's animal name list: stag, lion, elephant, bear,
/// giraffe, wolf, zebra, rhino, bull, kingkong, dino.
std::span<const std::string_view> animal_names();

/// Builds an animal by name ("stag", "lion", ...); std::nullopt for an unknown name. Seed 0 is
/// the reference animal; other seeds vary size by a few percent and the coat slightly.
std::optional<Model> make_animal(std::string_view name, uint32_t seed = 0);

}  // namespace hf::art
