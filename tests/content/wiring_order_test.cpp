// The shipped scenes behave the same whatever order their objects stand in. Each scene is
// loaded as shipped and again with its root objects, the children of the objects that hold
// managers (and the managers' siblings) and the components of those objects shuffled by a
// seed, and the same stretch of play must trace the same events. Within one frame the order of
// lines may follow the order objects run in, so each frame's lines are compared as a sorted set.

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content_fixture.h"

namespace hf::test {
namespace {

// Every component that the hub, Game_Controls or a static instance hands to the others.
const std::set<std::string> kManagers = {
    "ActionHandler",     "Constants",          "Dialouge_Anims",   "FpsPlayer",
    "GameCompletePanel", "GamePlayCanvasPanel", "GPButtonsHandler", "InputControl",
    "Introduction_Scene_Controller", "Language_Handler", "Level_SelectionUI", "LevelFailedPanel",
    "MainMenuUI",        "Mission_SelectionUI", "Player_Handler",   "RotatingExample",
    "Scene_Controller",  "Sound_Controller",    "Store_Inventroy",  "Store_ScreenUI",
    "TopBarUI",          "Tutorial_Act",        "UI_Controller",    "UI_Theme",
    "UIController",      "UIScreens",           "WeaponsHandler"};

bool holds_manager(const Json& object) {
  if (!object.contains("components")) return false;
  for (const Json& c : object.at("components"))
    if (kManagers.contains(c.value("type", ""))) return true;
  return false;
}

bool names_unique(const Json& list) {
  std::set<std::string> names;
  for (const Json& o : list)
    if (!names.insert(o.value("name", "")).second) return false;
  return true;
}

// Paths name objects by their names, so siblings that share a name keep their order.
void shuffle_list(Json& list, std::mt19937& rng) {
  if (!list.is_array() || list.size() < 2 || !names_unique(list)) return;
  std::vector<Json> items(list.begin(), list.end());
  std::shuffle(items.begin(), items.end(), rng);
  list = Json(items);
}

void shuffle_components(Json& object, std::mt19937& rng) {
  if (!holds_manager(object) || !object.contains("components")) return;
  std::vector<Json> comps(object["components"].begin(), object["components"].end());
  std::shuffle(comps.begin(), comps.end(), rng);
  object["components"] = Json(comps);
}

void shuffle_below(Json& object, std::mt19937& rng) {
  if (!object.contains("children")) return;
  Json& children = object["children"];
  bool manager_child = false;
  for (const Json& c : children) manager_child = manager_child || holds_manager(c);
  if (holds_manager(object) || manager_child) shuffle_list(children, rng);
  shuffle_components(object, rng);
  for (Json& c : children) shuffle_below(c, rng);
}

Json shuffled(Json scene, unsigned seed) {
  std::mt19937 rng(seed);
  shuffle_list(scene["objects"], rng);
  for (Json& o : scene["objects"]) {
    shuffle_components(o, rng);
    shuffle_below(o, rng);
  }
  return scene;
}

Json scene_file(const std::string& name) {
  std::ifstream in(kAssets / "scenes" / (name + ".json"));
  return Json::parse(in);
}

struct Stretch {
  std::string scene;
  int mission = 0, level = 0, vehicle = 0;  // mission 0: the menu scene
  double seconds = 0;
};

using Trace = std::map<uint64_t, std::multiset<std::string>>;

// One load in an engine of its own: the persistent managers of one load would meet the next.
class OrderRun : public ContentTest {
 public:
  void TestBody() override {}
  using ContentTest::warnings;
  using ContentTest::joined;

  /// Per frame, the sorted lines of the trace; timings masked.
  Trace play(const Json& scene, const Stretch& s) {
    engine().tracer().capture(true);
    engine().set_time_scale(1.0f);
    hub().totalMissions = 3;
    hub().totalLevels = 11;
    hub().selected_Mission = s.mission == 0 ? 1 : s.mission;
    hub().selected_Level = s.mission == 0 ? 1 : s.level;
    hub().active_Car_no = s.vehicle;
    const SceneLoadResult r = engine().load_scene_json(scene, s.scene, s.scene + ".json");
    EXPECT_TRUE(r.ok) << r.message();
    seconds(s.seconds);
    Trace out;
    for (Json line : engine().tracer().captured()) {
      if (line.contains("ms")) line["ms"] = 0;
      const uint64_t frame = line.value("frame", uint64_t{0});
      line.erase("frame");
      line.erase("time");
      out[frame].insert(line.dump());
    }
    return out;
  }
};

std::string differences(const Trace& want, const Trace& got) {
  std::string text;
  int shown = 0;
  std::set<uint64_t> frames;
  for (const auto& [f, _] : want) frames.insert(f);
  for (const auto& [f, _] : got) frames.insert(f);
  for (uint64_t f : frames) {
    const auto w = want.contains(f) ? want.at(f) : std::multiset<std::string>{};
    const auto g = got.contains(f) ? got.at(f) : std::multiset<std::string>{};
    for (const std::string& l : w)
      if (!g.contains(l) && shown++ < 12) text += "  frame " + std::to_string(f) + " only as shipped: " + l + "\n";
    for (const std::string& l : g)
      if (!w.contains(l) && shown++ < 12) text += "  frame " + std::to_string(f) + " only shuffled:   " + l + "\n";
  }
  return text;
}

class WiringOrder : public ::testing::TestWithParam<Stretch> {};

TEST_P(WiringOrder, ShuffledObjectsPlayAsShipped) {
  const Stretch& s = GetParam();
  const Json shipped = scene_file(s.scene);
  Trace want;
  {
    OrderRun run;
    want = run.play(shipped, s);
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(run.warnings().empty()) << "as shipped:\n" << OrderRun::joined(run.warnings());
  }
  for (unsigned seed : {1u, 2u}) {
    SCOPED_TRACE("shuffled with seed " + std::to_string(seed));
    OrderRun run;
    const Trace got = run.play(shuffled(shipped, seed), s);
    EXPECT_TRUE(got == want) << differences(want, got);
    EXPECT_TRUE(run.warnings().empty()) << OrderRun::joined(run.warnings());
  }
}

// Long enough for the introduction's hand-over and the first wave's spawns (the helicopter's
// opening view is the short one); the menu runs past its screens' first frames.
INSTANTIATE_TEST_SUITE_P(ShippedScenes, WiringOrder,
                         ::testing::Values(Stretch{"Mission1", 1, 1, 3, 3.0}, Stretch{"Mission2", 2, 6, 0, 7.5},
                                           Stretch{"Mission3", 3, 6, 3, 3.0}, Stretch{"Main_MenuS", 0, 0, 0, 2.0}),
                         [](const ::testing::TestParamInfo<Stretch>& info) { return info.param.scene; });

// The level controller reaches its HUD through its own field: a mission scene that leaves it
// out, or names an object without the HUD, is refused whole with the object and the field named.
TEST(WiringFields, AMissingOrWrongHudRefusesTheScene) {
  struct Case {
    const char* what;
    Json hud;  // null: the field left out
    const char* message;
  };
  const Case cases[] = {{"left out", nullptr, "required reference is not set"},
                        {"not a HUD", "Levels", "has no UIController component"}};
  const Json shipped = scene_file("Mission1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json scene = shipped;
    for (Json& o : scene["objects"])
      if (o.value("name", "") == "LevelController") {
        Json& fields = o["components"][0]["fields"];
        if (c.hud.is_null()) fields.erase("hud");
        else fields["hud"] = c.hud;
      }
    OrderRun run;
    const SceneLoadResult r = run.engine().load_scene_json(scene, "Mission1", "Mission1.json");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message().find("LevelController"), std::string::npos) << r.message();
    EXPECT_NE(r.message().find("Scene_Controller.hud"), std::string::npos) << r.message();
    EXPECT_NE(r.message().find(c.message), std::string::npos) << r.message();
    EXPECT_TRUE(run.engine().roots().empty()) << "nothing of a refused scene is made";
  }
}

}  // namespace
}  // namespace hf::test
