#pragma once
// What each shipped level is: its animal, waves, time, ground and extras. Everything else in a
// mission scene is derived from these lines, so tuning a level is an edit of plan.cpp and a
// rerun of the generator.

#include <cstdint>
#include <string>
#include <vector>

namespace levelgen {

inline constexpr int kMissions = 3;
inline constexpr int kLevelsPerMission = 11;

struct AnimalInfo {
  std::string name;      ///< Model name and the level list's word: "stag", "kingkong".
  std::string kind;      ///< LevelMeta.enemyType value; "none" for the dino.
  std::string templ;     ///< Creature template: "Creature_Stag".
  bool predator = false; ///< Attacks the player (templates decide; kept here for balance).
};

/// The level list's animals in level order: stag, lion, elephant, bear, giraffe, wolf, zebra,
/// rhino, bull, kingkong, dino.
const std::vector<AnimalInfo>& animals();
/// The level controller's template list, indexed by enemy kind minus one (bear first), the
/// dino eleventh.
const std::vector<std::string>& enemy_templates();
/// Position of the dino in enemy_templates(): the index a "none" level names itself.
inline constexpr int kDinoTemplateIndex = 10;

struct LevelPlan {
  int mission = 1;          ///< 1-based.
  int level = 1;            ///< 1-based.
  AnimalInfo animal;
  std::vector<int> waves;   ///< Enemies per wave. [Limit: each >= 1]
  float time_budget = 0;    ///< Seconds.
  uint32_t seed = 0;        ///< Seeds the ground and every placement of the level.
  float hill_height = 8;    ///< m.
  float hill_spacing = 140; ///< m.
  float water_level = 1.0f; ///< m.
  bool lakes = false;       ///< Water fills the lowest valleys; without, they are dry grass.
  int entries = 3;          ///< Enemy spawn entries (each with patrol, hiding and decoy points).
  int soldiers = 0;         ///< Soldier posts.
  int ambient = 0;          ///< Wandering deer.
  bool circling_birds = false;
  bool lamps = false;       ///< Blinking lamps on a hunting stand.
  bool windpump = false;    ///< A windpump whose rotor spins.
  int total_enemies() const;
};

std::vector<LevelPlan> mission_plan(int mission);

}  // namespace levelgen
