// The shipped scenes and templates: each loads without a word of warning, each mission scene
// carries its eleven levels in the level list's order with a world, a start and enemy points
// on its ground, and every level of mission 1 set up as a direct start reaches play and
// spawns its first wave on its navigation mesh.

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "art/model_source.h"
#include "art/terrain.h"
#include "enemies/Enemy_AI.h"
#include "levels/LevelMeta.h"
#include "play/Scene_Controller.h"
#include "play/UIController.h"
#include "platform/scene_render/components.h"
#include "platform/scene_render/model_cache.h"
#include "platform/world/collider.h"
#include "platform/world/nav_agent.h"
#include "platform/world/nav_surface.h"
#include "content/content_fixture.h"

namespace hf::test {
namespace {

// The level list's animals, in level order, and the enemy kind each level names.
struct Hunt {
  // Also becomes part of a test name, so it may hold only letters, digits and underscores.
  const char* animal;
  LevelMeta::enemyType kind;
  const char* templ;
};
// Row l belongs to level l + 1, and the tests look rows up by that position, so the order matters.
// The dino's kind is none, so its template index cannot be worked out from the kind.
const Hunt kHunts[] = {
    {"stag", LevelMeta::enemyType::stag, "Creature_Stag"},
    {"lion", LevelMeta::enemyType::lion, "Creature_Lion"},
    {"elephant", LevelMeta::enemyType::elephant, "Creature_Elephant"},
    {"bear", LevelMeta::enemyType::bear, "Creature_Bear"},
    {"giraffe", LevelMeta::enemyType::giraffe, "Creature_Giraffe"},
    {"wolf", LevelMeta::enemyType::wolf, "Creature_Wolf"},
    {"zebra", LevelMeta::enemyType::zebra, "Creature_Zebra"},
    {"rhino", LevelMeta::enemyType::rhinoceros, "Creature_Rhinoceros"},
    {"bull", LevelMeta::enemyType::bull, "Creature_Bull"},
    {"kingkong", LevelMeta::enemyType::kingkong, "Creature_Kingkong"},
    {"dino", LevelMeta::enemyType::none, "Creature_Dino"},
};
constexpr int kLevels = 11;
constexpr int kMissions = 3;
constexpr int kDinoIndex = 10;

std::vector<std::string> stems(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".json" && e.path().stem() != "build_list") out.push_back(e.path().stem().string());
  // A directory iterator promises no order. Sorting makes the scenes load in the same sequence on
  // every machine.
  std::sort(out.begin(), out.end());
  return out;
}

// Walks up the parents comparing addresses, so root counts as inside itself and an object in
// another tree ends at the null parent.
bool inside(const Transform& t, const Transform& root) {
  for (const Transform* p = &t; p != nullptr; p = p->parent())
    if (p == &root) return true;
  return false;
}

// The ground a shipped terrain draws, as the art makes it for the render system.
art::TerrainDesc desc_of(const scene::TerrainParams& t) { return art::terrain_desc(scene::terrain_shape(t)); }

TEST_F(ContentTest, EveryShippedSceneChecksAndLoadsWithoutAWarning) {
  const std::vector<std::string> scenes = stems(kAssets / "scenes");
  // An empty folder would otherwise let the loop below pass without loading anything.
  ASSERT_FALSE(scenes.empty());
  // Checked one way only: each listed name needs a scene file, but a scene file may be left out of
  // the list.
  for (const std::string& name : shipped_build_list())
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), name), scenes.end()) << "the build list names " << name;
  for (const std::string& name : scenes) {
    SCOPED_TRACE(name);
    // A mission scene is opened for its own mission, as the loader opens it.
    if (name.rfind("Mission", 0) == 0 && name.size() == 8) hub().selected_Mission = name[7] - '0';
    const SceneLoadResult checked = engine().check_scene(name);
    EXPECT_TRUE(checked.ok) << checked.message();
    const SceneLoadResult loaded = engine().load_scene_now(name);
    ASSERT_TRUE(loaded.ok) << loaded.message();
    seconds(0.1);  // the first runs: managers register, the level sets itself up
    EXPECT_EQ(engine().active_scene(), name);
  }
  // The captured log is not cleared between loads, so one check after the loop looks back over the
  // scenes as far as its 512 lines reach.
  EXPECT_TRUE(warnings().empty()) << joined(warnings());
}

TEST_F(ContentTest, EveryShippedTemplateLoadsWithoutAWarning) {
  const std::vector<std::string> templates = stems(kAssets / "templates");
  ASSERT_FALSE(templates.empty());
  // A failed lookup does not stop the loop, so one run names every template that is not found.
  for (const std::string& name : templates) EXPECT_NE(engine().find_template(name), nullptr) << name;
  EXPECT_TRUE(warnings().empty()) << joined(warnings());
}

TEST_F(ContentTest, EachMissionHoldsItsElevenHuntsEachOnItsOwnGround) {
  for (int m = 1; m <= kMissions; ++m) {
    SCOPED_TRACE("Mission" + std::to_string(m));
    start_level(m, 1, 0);
    // The level controller reaches entry m of its list; the other entries hold no levels.
    const auto* controller = engine().find_path("LevelController")->get_component<Scene_Controller>();
    ASSERT_NE(controller, nullptr);
    // Missions count from 1 and index this list directly, so it has one entry more than there are
    // missions and entry 0 stays without levels.
    ASSERT_EQ(controller->ref_modes.size(), static_cast<size_t>(kMissions + 1));
    for (int e = 0; e <= kMissions; ++e)
      EXPECT_EQ(controller->ref_modes[static_cast<size_t>(e)]->ref_levelMetas.size(), e == m ? size_t{kLevels} : size_t{0});
    // Templates by enemy kind minus one, the dino eleventh.
    ASSERT_EQ(controller->ref_enemies_List.size(), size_t{kDinoIndex + 1});
    for (const Hunt& h : kHunts) {
      // Kind value 1 lands at index 0. The dino has no kind to subtract from, so it takes its
      // fixed index.
      const int index = h.kind == LevelMeta::enemyType::none ? kDinoIndex : static_cast<int>(h.kind) - 1;
      EXPECT_EQ(controller->ref_enemies_List[static_cast<size_t>(index)].name, h.templ);
      EXPECT_TRUE(controller->ref_enemies_List[static_cast<size_t>(index)].is_set());
    }

    // Made anew for each mission, because the pointers belong to the scene loaded just now.
    std::set<const SceneObject*> worlds;
    const auto& levels = controller->ref_modes[static_cast<size_t>(m)]->ref_levelMetas;
    for (int l = 0; l < static_cast<int>(levels.size()); ++l) {
      SCOPED_TRACE(std::string("level ") + std::to_string(l + 1) + " (" + kHunts[l].animal + ")");
      const LevelMeta* level = levels[static_cast<size_t>(l)].get();
      ASSERT_NE(level, nullptr);
      EXPECT_EQ(level->ref_SelectedEnemy, kHunts[l].kind);
      // Follows the level's own index to a template, which is also how the dino level is told
      // apart, its kind being none.
      EXPECT_EQ(controller->ref_enemies_List[static_cast<size_t>(level->ref_selected_enemyIndex)].name, kHunts[l].templ);
      EXPECT_GT(level->ref_LevelTime, 0.0f);
      const auto& waves = level->ref_desire_Level.ref_total_Waves;
      // Mission 1 needs at least 2 waves, mission 3 at least 4.
      EXPECT_GE(waves.size(), static_cast<size_t>(m + 1)) << "later missions add waves";
      for (int32_t w : waves) EXPECT_GE(w, 1);
      ASSERT_FALSE(level->ref_desire_Level.ref_TotalEnemeis.empty());

      SceneObject* world = level->ref_World.get();
      ASSERT_NE(world, nullptr);
      // insert reports false when the pointer is already there, which means two levels share a
      // world.
      EXPECT_TRUE(worlds.insert(world).second) << "each level has a world of its own";
      EXPECT_FALSE(world->active_self()) << "worlds wait for the level controller";
      EXPECT_NE(world->get_component<NavMeshSurface>(), nullptr);
      EXPECT_NE(world->transform().find_child("commonDestination1"), nullptr);
      Transform* terrain = world->transform().find_child("Terrain");
      ASSERT_NE(terrain, nullptr);
      const auto* drawn = terrain->object().get_component<scene::MeshRenderer>();
      const auto* ground = terrain->object().get_component<Collider>();
      ASSERT_NE(drawn, nullptr);
      ASSERT_NE(ground, nullptr);
      ASSERT_EQ(drawn->primitive, scene::Primitive::kTerrain);
      // The collider is the drawn ground: the same grid, its heights to the centimetre.
      ASSERT_EQ(ground->shape, ColliderShape::Heightfield);
      // The resolution counts cells and the collider stores corner points, one more per side: 64
      // cells need 65 columns.
      const int columns = drawn->terrain.resolution + 1;
      EXPECT_EQ(ground->grid_columns, columns);
      ASSERT_EQ(ground->heights.size(), static_cast<size_t>(columns * columns));
      EXPECT_FLOAT_EQ(ground->cell_size, drawn->terrain.size / static_cast<float>(drawn->terrain.resolution));
      // Two triangles per cell. The limits below admit resolutions from 64 (8192 triangles) to 89
      // (15842).
      const size_t triangles = static_cast<size_t>(2 * drawn->terrain.resolution * drawn->terrain.resolution);
      EXPECT_GE(triangles, 8000u);
      EXPECT_LE(triangles, 16000u);
      {
        const art::TerrainDesc d = desc_of(drawn->terrain);
        // The grid is centred on the terrain's origin, so the first sample lies half the size to
        // the negative side in both x and z.
        const float x0 = -0.5f * drawn->terrain.size;
        // Samples the first point, one along the first row, one past the middle and the last. With
        // 65 columns, k = 2119 is column 39 of row 32.
        for (int k : {0, columns / 3, columns * columns / 2 + 7, columns * columns - 1}) {
          // Heights are stored row by row with x running fastest; swapping the remainder and the
          // quotient would mirror the ground across its diagonal.
          const float x = x0 + static_cast<float>(k % columns) * ground->cell_size;
          const float z = x0 + static_cast<float>(k / columns) * ground->cell_size;
          // Rounding to a centimetre can move a height by 0.005; the rest is room for float error.
          EXPECT_NEAR(ground->heights[static_cast<size_t>(k)], art::terrain_surface_height(d, x, z), 0.006f) << k;
        }
      }

      // The start and every enemy point stand on that ground (the start a little above it, so
      // the car settles onto its wheels) and on dry land.
      const art::TerrainDesc d = desc_of(drawn->terrain);
      // World positions go in unchanged, so this relies on the terrain standing at the world
      // origin without rotation or scale.
      auto ground_at = [&](glm::vec3 p) { return art::terrain_surface_height(d, p.x, p.z); };
      const glm::vec3 start = level->ref_PlayerPOS->transform().position();
      EXPECT_NEAR(start.y - ground_at(start), 1.2f, 0.1f);
      EXPECT_GT(ground_at(start), d.water_level);
      for (const auto& entry : level->ref_desire_Level.ref_TotalEnemeis) {
        const LevelMeta::Enemy_Meta& e = entry.ref_desire_enemy_Meta;
        for (const ObjectRef* root : {&e.ref_StartingPOS, &e.ref_Petroling_POS_Root, &e.ref_Hiding_POS_Root,
                                      &e.ref_Fake_Targets_POS_Root}) {
          // Stops the test before the null root would be dereferenced on the next line.
          ASSERT_NE(root->get(), nullptr);
          // Points outside their own world would not be switched on and off with it.
          EXPECT_TRUE(inside(root->get()->transform(), world->transform())) << root->get()->path();
          for (const glm::vec3& p : path_points(*root)) {
            EXPECT_NEAR(p.y, ground_at(p), 0.05f);
            EXPECT_GT(p.y, d.water_level);
          }
        }
        EXPECT_GT(glm::distance(e.ref_StartingPOS->transform().position(), start), 30.0f)
            << "animals start out of the alarm radius of the car";
      }
    }
  }
  EXPECT_TRUE(warnings().empty()) << joined(warnings());
}

// The level counts from 1. Vehicle 3 is the helicopter, with its shorter introduction, and 0 is a
// car.
struct LevelCase {
  int level;
  int vehicle;
};

// Each parameter gets a fresh fixture, so no level inherits the engine state or log lines of the
// one before.
class FirstWave : public ContentTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(FirstWave, TheLevelReachesPlayAndSpawnsItsFirstWaveOnTheMesh) {
  const LevelCase c = GetParam();
  const Hunt& hunt = kHunts[c.level - 1];
  // A failed assertion inside start_level ends only that call and the test goes on, so the
  // pointers are still checked below.
  start_level(1, c.level, c.vehicle);
  // The introduction hands over after 6 s (1 s in the helicopter), the Skip it presses starts
  // the waves 0.1 s later and the first animal comes 1 s after that.
  seconds(c.vehicle == 3 ? 2.3 : 7.3);
  Scene_Controller* controller = hub().ref_Scene_Controller.get();
  UIController* hud = hub().ref_UIController.get();
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(hud, nullptr);
  const LevelMeta* level = controller->ref_currentLevelMeta.get();
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->object().name(), "Level" + std::to_string(c.level));
  EXPECT_TRUE(level->ref_World->active_in_hierarchy());
  // The chosen world must be the only one switched on; a second would put another level's ground
  // in the same place.
  for (const Transform* w : engine().find_path("Levels")->transform().children())
    if (&w->object() != level->ref_World.get()) {
      EXPECT_FALSE(w->object().active_self()) << w->object().name();
    }
  EXPECT_NE(services().nav_mesh, nullptr) << "the level's world built its navigation mesh";
  // Being below the full time shows the countdown has started. The 8 s limit leaves room over the
  // longest wait of 7.3 s.
  EXPECT_LT(hud->oxygen_Value, level->ref_LevelTime);
  EXPECT_GT(hud->oxygen_Value, level->ref_LevelTime - 8.0f);
  EXPECT_EQ(hud->ref_gameStatus, UIController::GameStatus::None);

  const int32_t first_wave = level->ref_desire_Level.ref_total_Waves.front();
  // The rest of the wave comes one animal a second. For a wave of 3 by car they arrive at about
  // 7.1, 8.1 and 9.1 s, and the count is taken at 9.5 s, before a fourth could come.
  seconds(static_cast<double>(first_wave - 1) + 0.2);
  int creatures = 0;
  // Only top-level objects are searched, so a spawned animal has to be a root of the scene to be
  // counted.
  for (SceneObject* root : engine().roots()) {
    const Enemy_AI* ai = root->get_component<Enemy_AI>();
    if (ai == nullptr) continue;
    ++creatures;
    EXPECT_EQ(root->name(), hunt.templ);
    const NavMeshAgent* agent = root->get_component<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->is_on_nav_mesh()) << root->name() << " at " << root->transform().position().x << ", "
                                         << root->transform().position().z;
  }
  // An exact count catches a missing animal as well as one too many.
  EXPECT_EQ(creatures, first_wave);
  EXPECT_EQ(controller->waves_Counter, 1);
  EXPECT_TRUE(warnings().empty()) << joined(warnings());
}

// Gives 14 cases: all eleven levels by car, then the first, a middle and the last by helicopter.
std::vector<LevelCase> first_wave_cases() {
  std::vector<LevelCase> cases;
  for (int l = 1; l <= kLevels; ++l) cases.push_back({l, 0});
  for (int l : {1, 6, 11}) cases.push_back({l, 3});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(MissionOne, FirstWave, ::testing::ValuesIn(first_wave_cases()),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                           // Test names must be unique within the suite. Level 6 runs twice, as
                           // wolf_by_car and wolf_by_helicopter, so the vehicle has to be part of
                           // the name.
                           return std::string(kHunts[info.param.level - 1].animal) +
                                  (info.param.vehicle == 3 ? "_by_helicopter" : "_by_car");
                         });

}  // namespace
}  // namespace hf::test
