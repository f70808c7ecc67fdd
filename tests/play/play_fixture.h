#pragma once
// A mission scene (tests/data/scenes/PlayMission.json) stepped at 60 frames a second, with the
// trace captured so a test can read when things happened.

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/Game_Controller.h"
#include "play/Scene_Controller.h"
#include "play/UIController.h"
#include "support/game_fixture.h"
#include "play/play_stand_ins.h"

namespace hf::test {

inline constexpr float kFrame = 1.0f / 60.0f;
/// Events land on the first frame at or after their time: one frame of slack.
inline constexpr double kFrameSlack = 1.5 / 60.0;

class PlayTest : public GameTest {
 protected:
  PlayTest() {
    engine().tracer().capture(true);
    services_.attach(engine());
  }

  Game_Controller& hub() { return Game_Controller::Instance(); }

  /// Chooses mission, level and vehicle as the menus would, and loads the mission scene.
  void start_level(int mission, int level, int car = 0) {
    hub().totalMissions = 2;
    hub().totalLevels = 3;
    hub().selected_Mission = mission;
    hub().selected_Level = level;
    hub().active_Car_no = car;
    load("PlayMission");
  }
  /// Steps whole frames until `seconds` of real time have passed.
  void run(double seconds) { frames(static_cast<int>(std::lround(seconds / kFrame))); }
  /// Steps until scaled time reaches `t`.
  void run_until(double t) {
    while (engine().time().time + 1e-6 < t) {
      if (engine().time_scale() <= 0.0f) {
        ADD_FAILURE() << "time stands still before " << t << " s";
        return;
      }
      engine().step(kFrame);
    }
  }

  UIController* hud() { return hub().ref_UIController.get(); }
  Scene_Controller* level() { return hub().ref_Scene_Controller.get(); }
  SceneObject* at(std::string_view path) {
    SceneObject* o = engine().find_path(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  bool shown(std::string_view path) {
    SceneObject* o = at(path);
    return o && o->active_in_hierarchy();
  }
  std::string text_of(std::string_view path) {
    SceneObject* o = at(path);
    auto* t = o ? o->get_component<ui::Text>() : nullptr;
    return t ? t->text : "<no text>";
  }

  /// Captured trace lines of one event, oldest first.
  std::vector<Json> events(std::string_view name) {
    std::vector<Json> out;
    for (const Json& line : engine().tracer().captured())
      if (line["event"] == name) out.push_back(line);
    return out;
  }
  /// Scaled time of the first event of that name, or -1.
  double first_time(std::string_view name) {
    auto e = events(name);
    return e.empty() ? -1.0 : e.front()["t"].get<double>();
  }
  /// One-shot clips the sound backend was asked to play, oldest first.
  std::vector<std::string> one_shots() {
    std::vector<std::string> out;
    for (const auto& e : services_.audio.events())
      if (e.kind == AudioEventKind::kOneShot) out.push_back(e.clip);
    return out;
  }
  int count_of(const std::vector<std::string>& clips, std::string_view clip) {
    int n = 0;
    for (const auto& c : clips) n += c == clip;
    return n;
  }
  void kill_all() {
    for (auto* enemy : live_enemies(engine())) enemy->Die();
  }

  PlayServices services_;
};

}  // namespace hf::test
