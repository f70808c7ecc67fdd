#include "plan.h"

#include <numeric>

namespace levelgen {

const std::vector<AnimalInfo>& animals() {
  static const std::vector<AnimalInfo> list = {
      {"stag", "stag", "Creature_Stag", false},
      {"lion", "lion", "Creature_Lion", true},
      {"elephant", "elephant", "Creature_Elephant", false},
      {"bear", "bear", "Creature_Bear", true},
      {"giraffe", "giraffe", "Creature_Giraffe", false},
      {"wolf", "wolf", "Creature_Wolf", true},
      {"zebra", "zebra", "Creature_Zebra", false},
      {"rhino", "rhinoceros", "Creature_Rhinoceros", true},
      {"bull", "bull", "Creature_Bull", true},
      {"kingkong", "kingkong", "Creature_Kingkong", true},
      {"dino", "none", "Creature_Dino", true},
  };
  return list;
}

const std::vector<std::string>& enemy_templates() {
  static const std::vector<std::string> list = {
      "Creature_Bear", "Creature_Lion", "Creature_Elephant", "Creature_Wolf",    "Creature_Rhinoceros", "Creature_Stag",
      "Creature_Bull", "Creature_Kingkong", "Creature_Giraffe", "Creature_Zebra", "Creature_Dino",
  };
  return list;
}

int LevelPlan::total_enemies() const { return std::accumulate(waves.begin(), waves.end(), 0); }

namespace {

// First-mission waves per animal, in level order. Big, hard-hitting animals come one or two at
// a time; herds and packs come in threes.
const std::vector<std::vector<int>> kBaseWaves = {
    {2, 2},  // stag
    {1, 2},  // lion
    {2, 2},  // elephant
    {1, 2},  // bear
    {2, 2},  // giraffe
    {2, 3},  // wolf
    {2, 3},  // zebra
    {1, 2},  // rhino
    {2, 2},  // bull
    {1, 1},  // kingkong
    {1, 1},  // dino
};

// Seconds of countdown: a fixed allowance to find the herd plus a share per animal. Later
// missions give less time per animal, since their waves are bigger and the player is better.
struct TimeRule {
  float base;
  float per_enemy;
};
constexpr TimeRule kTime[kMissions] = {{120.0f, 30.0f}, {110.0f, 26.0f}, {100.0f, 22.0f}};

// Water this far under the valley floor (height 0) leaves no lake and no sand: the floor is
// grass, since sand only shows within a metre of the water.
constexpr float kDryWaterLevel = -1.5f;

}  // namespace

std::vector<LevelPlan> mission_plan(int mission) {
  std::vector<LevelPlan> plan;
  for (int i = 0; i < kLevelsPerMission; ++i) {
    LevelPlan p;
    p.mission = mission;
    p.level = i + 1;
    p.animal = animals()[static_cast<size_t>(i)];
    p.waves = kBaseWaves[static_cast<size_t>(i)];
    // Each later mission adds a wave as large as the last, then one more animal in it.
    for (int m = 2; m <= mission; ++m) p.waves.push_back(p.waves.back() + (m == 3 ? 1 : 0));
    const TimeRule& t = kTime[mission - 1];
    p.time_budget = t.base + t.per_enemy * static_cast<float>(p.total_enemies());
    p.seed = static_cast<uint32_t>(1000 * mission + 37 * p.level + 11);
    p.hill_height = 5.0f + static_cast<float>((i * 3) % 5) + 1.5f * static_cast<float>(mission - 1);
    p.hill_spacing = 120.0f + static_cast<float>((i * 17) % 60);
    // Lakes on some grounds only: the valley floors of the rest are open grass to drive on.
    p.lakes = i % 3 == 1 || i % 4 == 2;
    p.water_level = p.lakes ? 0.7f + 0.1f * static_cast<float>(i % 3) : kDryWaterLevel;
    p.entries = 3;
    // Soldiers guard some grounds from the second level of a mission on; more in later missions.
    const bool guarded = (i % 4 == 3) || (mission >= 2 && i % 3 == 2) || (mission == 3 && i % 5 == 1);
    p.soldiers = guarded ? (mission == 3 ? 2 : 1) : 0;
    p.ambient = (i % 2 == 1) ? 2 : (i % 3 == 0 ? 1 : 0);
    p.circling_birds = i % 3 != 1;
    p.lamps = i % 4 == 1;
    p.windpump = i % 3 == 0;
    plan.push_back(std::move(p));
  }
  return plan;
}

}  // namespace levelgen
