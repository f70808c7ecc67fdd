// A whole level played headless: the fixture mission's level 1 (waves 3, 4, 5: 12 enemies),
// 120 s at 60 frames a second, enemies that die a few seconds after they spawn. The game loop
// must not be what limits a headless run.

#include <fstream>

#include <benchmark/benchmark.h>

#include "platform/prefs/prefs.h"
#include "play/UIController.h"
#include "play/play_stand_ins.h"
#include "support/recorder.h"

namespace {

// Enough for the enemies to be seen alive by a few hundred frames each.
constexpr float kEnemyLifetimeSeconds = 4.0f;
constexpr int kFramesPerSecond = 60;
constexpr int kLevelSeconds = 120;

hf::Json fixture_scene() {
  std::ifstream in(std::string(HF_SOURCE_DIR) + "/tests/data/scenes/PlayMission.json");
  hf::Json scene = hf::Json::parse(in);
  for (hf::Json& o : scene["objects"])
    if (o["name"] == "LevelController") o["components"][0]["fields"]["ref_enemies_List"] = hf::Json::array();
  // Self-timed enemies, as a scene-local template so the fixture file stays as the tests use it.
  scene["templates"]["TimedEnemy"] = {
      {"name", "Enemy"},
      {"components", {{{"type", "Play_Stand_In_Enemy"}, {"fields", {{"die_after", kEnemyLifetimeSeconds}}}}}}};
  for (hf::Json& o : scene["objects"])
    if (o["name"] == "LevelController")
      for (int i = 0; i < 10; ++i) o["components"][0]["fields"]["ref_enemies_List"].push_back("TimedEnemy");
  return scene;
}

void BM_WholeLevelHeadless(benchmark::State& state) {
  const hf::Json scene = fixture_scene();
  int64_t frames = 0;
  for (auto _ : state) {
    hf::Prefs prefs = hf::Prefs::open_in_memory();
    hf::services().prefs = &prefs;
    hf::test::PlayServices play;
    {
      hf::test::TestEngine t;
      Game_Controller& hub = Game_Controller::Instance();
      hub.totalMissions = 2;
      hub.totalLevels = 3;
      hub.selected_Mission = 1;
      hub.selected_Level = 1;
      auto r = t.engine.load_scene_json(scene, "PlayMission", "PlayMission.json");
      if (!r.ok) {
        state.SkipWithError(r.message().c_str());
        break;
      }
      for (int f = 0; f < kLevelSeconds * kFramesPerSecond; ++f) t.engine.step(1.0f / kFramesPerSecond);
      frames += kLevelSeconds * kFramesPerSecond;
      if (prefs.get_int("Gold", 0) != 120) {
        state.SkipWithError("the level did not end won with 12 kills paid");
        break;
      }
    }
    hf::services().prefs = nullptr;
  }
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeLevelHeadless)->Unit(benchmark::kMillisecond);

}  // namespace
