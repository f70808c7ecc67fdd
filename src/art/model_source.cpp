/*
 * Connects the scene renderer's requests to the art generators. model_source fills a
 * scene::ModelSource with callbacks that capture nothing, so it can be copied and kept freely.
 * Ground requests pass through terrain_desc on their way to make_terrain, while models and water
 * go straight to their generators.
 */
#include "art/model_source.h"

#include <algorithm>
#include <array>

#include "art/art.h"

namespace hf::art {

namespace {

using scene::ModelKind;

// Matches whole names, and whatever is not listed becomes kStatic, even a name no generator has.
// Use knows to test whether a model exists.
ModelKind kind_of(std::string_view n) {
  static constexpr std::array<std::string_view, 9> kQuadrupeds = {"stag",  "lion",  "elephant", "bear", "giraffe",
                                                                   "wolf",  "zebra", "rhino",    "bull"};
  for (std::string_view q : kQuadrupeds)
    if (n == q) return ModelKind::kQuadruped;
  if (n == "kingkong" || n == "dino") return ModelKind::kBiped;
  if (n == "soldier") return ModelKind::kSoldier;
  if (n == "bird") return ModelKind::kBird;
  if (n == "jeep" || n == "legojeep" || n == "rubicon") return ModelKind::kCar;
  if (n == "helicopter") return ModelKind::kHelicopter;
  if (n == "pine" || n == "broadleaf") return ModelKind::kTree;
  return ModelKind::kStatic;
}

}  // namespace

// Copies field by field, so a setting added to TerrainShape reaches the generator only once it is
// copied here too.
TerrainDesc terrain_desc(const scene::TerrainShape& s) {
  TerrainDesc d;
  d.seed = s.seed;
  d.size = s.size;
  d.resolution = s.resolution;
  d.hill_height = s.hill_height;
  d.hill_spacing = s.hill_spacing;
  d.rim_height = s.rim_height;
  d.water_level = s.water_level;
  return d;
}

scene::ModelSource model_source() {
  scene::ModelSource s;
  s.model = [](std::string_view name, uint32_t seed) { return make_model(name, seed); };
  s.knows = [](std::string_view name) {
    const auto names = model_names();
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  s.kind = kind_of;
  s.terrain = [](const scene::TerrainShape& shape) { return make_terrain(terrain_desc(shape)); };
  s.water = [](float size, float level, int resolution) { return make_water(size, level, resolution); };
  return s;
}

}  // namespace hf::art
