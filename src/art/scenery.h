#pragma once
// Scenery: trees, rocks, bushes and grass tufts. Each stands on y = 0 and varies with the
// seed, so a forest of one kind need not repeat. Trees have a "trunk" root and a "crown" child
// pivoting where the foliage starts, so wind can sway the crown; the small things are a single
// "base" part.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/render/mesh_data.h"

namespace hf::art {

/// "pine", "broadleaf", "rock", "bush", "grass".
std::span<const std::string_view> scenery_names();

/// Builds a scenery piece by name; std::nullopt for an unknown name.
std::optional<Model> make_scenery(std::string_view name, uint32_t seed = 0);

Model make_pine(uint32_t seed);       ///< Conifer, 5..9 m tall.
Model make_broadleaf(uint32_t seed);  ///< Round-crowned tree, 5..8 m tall.
Model make_rock(uint32_t seed);       ///< Boulder, 0.6..2 m across.
Model make_bush(uint32_t seed);       ///< Shrub, 0.6..1.3 m tall.
Model make_grass(uint32_t seed);      ///< Tuft of blades, 0.25..0.5 m tall.

}  // namespace hf::art
