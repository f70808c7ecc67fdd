#pragma once
// One level's world: its ground (drawn, collided with and walked on by the animals), scenery,
// the player's start, the common destination, the enemies' spawn, patrol, hiding and decoy
// points, and the extras of its plan (soldier posts, deer, circling birds, lamps, windpump).

#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "art/terrain.h"
#include "plan.h"
#include "scene_json.h"

namespace levelgen {

/// Templates copied into worlds as scene objects (soldiers are part of a level, not spawned),
/// and what placement needs to know of the creature templates.
struct Templates {
  J soldier;  ///< Enemy_Soldier.
  J deer;     ///< Ambient_Animal.
  /// Each creature template's alarm distance (Enemy_AI.alert_Threshold), m, by template name.
  std::map<std::string, float> alarm;
  /// The alarm distance of a creature template; the design's 15 m where it sets none.
  float alarm_of(const std::string& templ) const;
};

/// Side of every level's square of ground, m, and its grid: 64 cells a side is 8192 triangles,
/// enough for low-poly hills while the software renderer keeps its frame rate.
inline constexpr float kGroundSize = 340.0f;
inline constexpr int kGroundCells = 64;

struct EntryPoints {
  std::string spawn, patrol, hide, decoy;  ///< Scene paths.
};

struct World {
  J object;
  std::string path;                 ///< "Levels/World3".
  std::string start;                ///< The player's start point.
  std::vector<EntryPoints> entries;
  glm::vec3 start_position{0.0f};
};

/// The shared material of every level's trees; the terrain's Change_Texture retextures it.
inline constexpr const char* kTreeMaterial = "trees";

/// The materials the levels' scenery names (the trees, the two looks of the ground, grass,
/// bushes and crates, the guiding arrow, the deer's coats), as one MaterialLibrary object.
J level_materials();

hf::art::TerrainDesc ground_of(const LevelPlan& plan);
World build_world(const LevelPlan& plan, const Templates& templates);
/// The LevelMeta object for a world.
J level_meta(const LevelPlan& plan, const World& world);

/// Copies a template's root object into a scene under `path`, rewriting its references
/// (template-relative paths, "." for the root) into scene paths.
J inline_template(const J& templ, const std::string& name, const std::string& path);

}  // namespace levelgen
