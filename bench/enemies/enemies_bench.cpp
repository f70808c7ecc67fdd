// A hunting ground at full size: a 500 m x 500 m rolling terrain (a mesh collider, so physics
// and navigation both see it), the level controller, the HUD, the player's car in the middle,
// N creatures of every kind spread over the ground (one in ten near the player) and 20
// soldier posts. One iteration is one
// whole frame at 60 fps: every creature's and soldier's step, the crowd and the physics step.
// The timed frames start 10 s in, once the spawn rush (every creature re-planning on its first
// frames) is over, so they show a level in play.
//
// Also: the navigation mesh of that ground built when the level loads, and loaded from a bake.

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "enemies/enemy_links.h"
#include "enemies/Enemy_AI.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/prefs.h"
#include "platform/world/collider.h"
#include "platform/world/nav_surface.h"
#include "platform/world/world.h"

#include "../common/hunting_ground.h"

namespace hf {
namespace {

using bench::ground_height;
using bench::Lcg;

constexpr float kLevelSize = bench::kGroundSize;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSoldiers = 20;
constexpr int kWarmUpFrames = 600;
/// The disc round the common destination the herd lives in (inside its 150 m arrival radius).
constexpr float kHerdRadius = 145.0f;
/// The first second after a spawn: every creature is found standing and re-plans each frame.
constexpr int kRushFrames = 60;

const char* const kCreatures[] = {"Creature_Bear",  "Creature_Lion",     "Creature_Elephant", "Creature_Wolf",
                                  "Creature_Rhinoceros", "Creature_Stag", "Creature_Bull",     "Creature_Kingkong",
                                  "Creature_Giraffe", "Creature_Zebra",  "Creature_Dino"};

struct Ground {
  std::vector<glm::vec3> vertices;
  std::vector<int32_t> triangles;
};

const Ground& ground() {
  static const Ground g = [] {
    Ground out;
    bench::GroundGrid grid = bench::ground_grid();
    out.vertices = std::move(grid.vertices);
    out.triangles.assign(grid.indices.begin(), grid.indices.end());
    return out;
  }();
  return g;
}

const std::string& bake_path() {
  static const std::string p =
      (std::filesystem::temp_directory_path() / ("hf_bench_enemies_" + std::to_string(::getpid()) + ".navbake"))
          .string();
  return p;
}

const char* kScene = R"({ "objects": [
  { "name": "HUD", "components": [ { "type": "UIController", "fields": { "oxygen_Value": 1000000.0 } } ] },
  { "name": "LevelController", "components": [ { "type": "Scene_Controller", "fields": {
      "ref_enemies_List": ["Creature_Bear"], "ref_Player_Hit_Pts": ["PlayerHit"], "hit_Index": 0, "hud": "HUD",
      "ref_modes": ["Missions/Unused", "Missions/Mission1"] } } ] },
  { "name": "Level", "components": [ { "type": "NavMeshSurface" } ],
    "children": [ { "name": "Start", "position": [250, 8, 250] } ] },
  { "name": "commonDestination1", "position": [250, 0, 250] },
  { "name": "PlayerCar", "position": [250, 8, 250], "components": [ { "type": "Player_Handler" } ] },
  { "name": "PlayerHit", "position": [250, 9, 250] },
  { "name": "FPS Player", "position": [250, 8, 250], "children": [
      { "name": "FPS_Player_Pivot", "position": [0, 1.6, 0] }, { "name": "FPS Camera", "position": [0, 1.6, 0] } ] },
  { "name": "LevelData", "children": [ { "name": "Level1", "components": [ { "type": "LevelMeta", "fields": {
      "ref_SelectedEnemy": "bear", "ref_World": "Level", "ref_PlayerPOS": "Level/Start", "ref_LevelTime": 1000000.0,
      "ref_desire_Level": { "ref_total_Waves": [1000], "ref_TotalEnemeis": [ { "ref_desire_enemy_Meta": {
        "ref_StartingPOS": "Level/Start" } } ] } } } ] } ] },
  { "name": "Missions", "children": [
      { "name": "Unused", "components": [ { "type": "MissionMetas" } ] },
      { "name": "Mission1", "components": [ { "type": "MissionMetas", "fields": { "ref_levelMetas": ["LevelData/Level1"] } } ] } ] }
] })";

/// One level with its services; torn down in the order the scene objects need.
class Level {
 public:
  explicit Level(bool use_bake) : prefs_(Prefs::open_in_memory()) {
    services().prefs = &prefs_;
    services().physics = &physics_;
    Engine::Config c;
    c.template_dirs = {std::string(HF_SOURCE_DIR) + "/assets/templates"};
    engine_ = std::make_unique<Engine>(c);
    install_world(*engine_);
    const auto r = engine_->load_scene_json(Json::parse(kScene), "BenchLevel", "bench_level.json");
    if (!r.ok) {
      spdlog::error("{}", r.message());
      std::abort();
    }
    SceneObject* level = engine_->find("Level");
    surface_ = level->get_component<NavMeshSurface>();
    if (use_bake) surface_->bake_file = bake_path();
    SceneObject* terrain = engine_->create_object("Terrain", level);
    terrain->add_component<Collider>()->set_mesh(ground().vertices, ground().triangles);
  }
  ~Level() {
    engine_->load_scene_json(Json{{"objects", Json::array()}}, "Empty", "empty.json");
    engine_.reset();
    services() = Services{};
  }
  Engine& engine() { return *engine_; }
  NavMeshSurface& surface() { return *surface_; }

  void populate(int creatures) {
    Lcg rng{17};
    // Where a level's creatures live: every one found standing still (each fresh spawn is)
    // walks to commonDestination1 until it is within 150 m of it, so after the first minute
    // the herd spreads over that disc whatever the spawn points were.
    auto somewhere = [&] {
      const float a = rng.next() * 6.2832f, r = kHerdRadius * std::sqrt(rng.next());
      const float x = 250.0f + r * std::cos(a), z = 250.0f + r * std::sin(a);
      return glm::vec3(x, ground_height(x, z), z);
    };
    auto near_player = [&] {
      const float a = rng.next() * 6.2832f, r = 6.0f + rng.next() * 8.0f;
      const float x = 250.0f + r * std::cos(a), z = 250.0f + r * std::sin(a);
      return glm::vec3(x, ground_height(x, z), z);
    };
    for (int i = 0; i < creatures; ++i) {
      const Template* t = engine_->find_template(kCreatures[i % std::size(kCreatures)]);
      // One in ten starts within alarm range of the player, so chases, strikes and flights
      // run alongside the patrols.
      const glm::vec3 at = i % 10 == 0 ? near_player() : somewhere();
      creatures_.push_back(engine_->spawn(*t, at)->get_component<Enemy_AI>());
    }
    const Template* soldier = engine_->find_template("Enemy_Soldier");
    for (int i = 0; i < kSoldiers; ++i) engine_->spawn(*soldier, somewhere());
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->step(kFrame);
  }
  const std::vector<Enemy_AI*>& creatures() const { return creatures_; }

 private:
  std::vector<Enemy_AI*> creatures_;
  Prefs prefs_;
  PhysicsWorld physics_;
  std::unique_ptr<Engine> engine_;
  NavMeshSurface* surface_ = nullptr;
};

/// Makes sure a bake of the ground exists, so level set-ups in the frame benchmark are quick.
void ensure_bake() {
  if (std::filesystem::exists(bake_path())) return;
  Level level(false);
  level.frames(1);
  std::string error;
  if (!level.surface().save_bake(bake_path(), error)) {
    spdlog::error("bake: {}", error);
    std::abort();
  }
}

void BM_LevelFrame(benchmark::State& state) {
  spdlog::set_level(spdlog::level::err);
  ensure_bake();
  const int creatures = static_cast<int>(state.range(0));
  Level level(true);
  level.populate(creatures);
  level.frames(kWarmUpFrames);
  for (auto _ : state) level.engine().step(kFrame);
  int moving = 0, alarmed = 0;
  for (Enemy_AI* ai : level.creatures()) {
    moving += glm::length(ai->ref_agent->velocity()) > 0.1f;
    alarmed += ai->ref_enemyMode == Enemy_AI::enemyMode::aggressive;
  }
  state.counters["moving"] = moving;
  state.counters["alarmed"] = alarmed;
  state.counters["creatures"] = creatures;
  state.counters["soldiers"] = kSoldiers;
  // Wall time of one frame divided by the creatures in it (soldiers, physics and the player
  // included), so a flat figure across the counts means the cost grows linearly.
  if (creatures > 0)
    state.counters["per_creature_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * creatures * 1e-6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The frames right after a wave spawned, when every creature of it re-plans each frame.
// One creature's look at the cut-scene flags in its frame step, in a store holding a player's
// keys: arg 0 reads both from the store, as every creature did every frame, arg 1 asks the
// kept copy.
void BM_CutSceneFlags(benchmark::State& state) {
  Prefs store = Prefs::open_in_memory();
  for (int i = 0; i < 60; ++i) store.set_int("Mission" + std::to_string(i) + "Levels", i);
  store.set_int(pref_keys::effect, 0);
  store.set_int(pref_keys::resetstate, 0);
  const bool kept = state.range(0) == 1;
  for (auto _ : state) {
    if (kept) {
      benchmark::DoNotOptimize(enemy_links::cut_scene_flags(store).resetstate);
    } else {
      benchmark::DoNotOptimize(store.get_int(pref_keys::effect, 0));
      benchmark::DoNotOptimize(store.get_int(pref_keys::resetstate, 0));
    }
  }
}
BENCHMARK(BM_CutSceneFlags)->ArgName("kept")->Arg(0)->Arg(1);

void BM_SpawnRushFrame(benchmark::State& state) {
  spdlog::set_level(spdlog::level::err);
  ensure_bake();
  const int creatures = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto level = std::make_unique<Level>(true);
    level->populate(creatures);
    level->frames(2);
    state.ResumeTiming();
    level->frames(kRushFrames);
    state.PauseTiming();
    level.reset();
    state.ResumeTiming();
  }
  state.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRushFrames * 1e3,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpawnRushFrame)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_NavMeshAtLevelLoad(benchmark::State& state) {
  spdlog::set_level(spdlog::level::err);
  Level level(false);
  for (auto _ : state) {
    if (!level.surface().rebuild()) state.SkipWithError(level.surface().last_error().c_str());
  }
  state.counters["polygons"] = level.surface().mesh() ? level.surface().mesh()->polygon_count() : 0;
}
BENCHMARK(BM_NavMeshAtLevelLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_NavMeshFromBake(benchmark::State& state) {
  spdlog::set_level(spdlog::level::err);
  ensure_bake();
  Level level(true);
  for (auto _ : state) {
    level.surface().rebuild();
    if (!level.surface().loaded_from_bake()) state.SkipWithError(level.surface().last_error().c_str());
  }
}
BENCHMARK(BM_NavMeshFromBake)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace hf
