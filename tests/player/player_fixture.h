#pragma once
// A level scene with every piece of player control (tests/data/scenes/PlayerLevel.json) on a
// real physics world, with the input service latched in the Input phase and its touches handed
// to the widgets first, as the window frontend does.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/Game_Controller.h"
#include "core/Game_Controls.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/kits/car/car_kit.h"
#include "platform/kits/fps/fps_player.h"
#include "platform/kits/fps/fps_weapons.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/prefs.h"
#include "platform/scene_render/components.h"
#include "platform/ui/ui.h"
#include "platform/world/collider.h"
#include "platform/world/world.h"
#include "player/GPButtonsHandler.h"
#include "player/InputControl.h"
#include "player/UI_Controller.h"
#include "support/game_rig.h"

namespace hf::test {

inline constexpr int kScreenW = kRigScreenW;
inline constexpr int kScreenH = kRigScreenH;

class PlayerTest : public ::testing::Test, public GameRig {
 public:
  PlayerTest() : GameRig(config(), {.physics = true, .input = true}) {}
  static Engine::Config config() {
    Engine::Config c = TestEngine::config({"PlayerLevel"});
    c.template_dirs.push_back(std::string(HF_SOURCE_DIR) + "/assets/templates");
    return c;
  }

  void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }

  /// Loads the level as a car level (vehicle 0) or a helicopter level (vehicle 3).
  void load(bool helicopter) {
    Game_Controller::Instance().active_Car_no = helicopter ? 3 : 0;
    auto r = engine().load_scene_now("PlayerLevel");
    ASSERT_TRUE(r.ok) << r.message();
    frames(2);
    gp = engine().find("Switcher")->get_component<GPButtonsHandler>();
    ui_c = engine().find_path("HUD")->get_component<UI_Controller>();
    player = engine().find_path("FPSPlayer")->get_component<FpsPlayer>();
    in = engine().find_path("FPSPlayer")->get_component<InputControl>();
    weapons = engine().find_path("FPSWeapons")->get_component<FpsWeapons>();
  }

  SceneObject* at(std::string_view path) {
    SceneObject* o = engine().find_path(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  bool shown(std::string_view path) { return at(path)->active_self(); }
  bool camera(std::string_view path) { return at(path)->get_component<scene::Camera>()->enabled(); }

  /// The centre of a widget, in the input layer's bottom-left pixels.
  glm::vec2 centre_of(std::string_view path) {
    const glm::vec2 c = ui::rect_of(*at(path)).center();
    return {c.x, static_cast<float>(kScreenH) - c.y};
  }
  /// Puts a finger on a widget before the next frame (and keeps it there).
  void finger_down(int id, std::string_view path) { input().touch_down(id, centre_of(path)); }
  void finger_up(int id) { input().touch_up(id); }

  int traced(std::string_view event) {
    int n = 0;
    for (const Json& line : engine().tracer().captured())
      if (line.value("event", "") == event) ++n;
    return n;
  }
  /// Frame of the first trace line of `event` after `from_frame`, or 0.
  uint64_t first_frame_of(std::string_view event, uint64_t from_frame = 0) {
    for (const Json& line : engine().tracer().captured())
      if (line.value("event", "") == event && line.value("frame", uint64_t{0}) > from_frame)
        return line.value("frame", uint64_t{0});
    return 0;
  }

  GPButtonsHandler* gp = nullptr;
  UI_Controller* ui_c = nullptr;
  FpsPlayer* player = nullptr;
  InputControl* in = nullptr;
  FpsWeapons* weapons = nullptr;
};

}  // namespace hf::test
