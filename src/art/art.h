#pragma once
// Procedural low-poly art: every model in the game is built in code from a name and a seed, so
// there are no art files to ship or load. Models face +z with y up; anything that stands on the
// ground has its lowest point at y = 0. Sizes are in metres and roughly life-size.
//
// Families and their part names (animation poses a model by rotating named parts):
//   animals      see art/animals.h
//   vehicles     "body", "wheel_fl", "wheel_fr", "wheel_bl", "wheel_br"; the helicopter has
//                "body", "rotor", "tail_rotor"                           (art/vehicles.h)
//   characters   soldier: "body", "head", "arm_l", "arm_r", "leg_l", "leg_r", "weapon",
//                "muzzle"; bird: "body", "head", "wing_l", "wing_r", "tail" (art/characters.h)
//   props        weapons ("body", "muzzle"), muzzle flash, medikit, arrow, blood splash
//                                                                         (art/props.h)
//   scenery      trees, rocks, bushes, grass tufts ("trunk"/"crown" or "base") (art/scenery.h)
//   terrain      height field, its mesh and the water plane               (art/terrain.h)

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "art/animals.h"
#include "art/characters.h"
#include "art/mesh_builder.h"
#include "art/model_builder.h"
#include "art/props.h"
#include "art/scenery.h"
#include "art/terrain.h"
#include "art/vehicles.h"
#include "platform/render/mesh_data.h"

namespace hf::art {

/// Builds any model by name; std::nullopt (and a warning naming it) for an unknown name. The
/// same name and seed always give the same model. The game's own spellings "rhinoceros" and
/// "heli" are accepted too and give the "rhino" and the "helicopter".
std::optional<Model> make_model(std::string_view name, uint32_t seed = 0);

/// Every name make_model accepts, grouped by family in a stable order.
std::span<const std::string_view> model_names();

}  // namespace hf::art
