// The player's controls as the shipped mission scene wires them: mission 1 level 1 played by
// keyboard, mouse and pad in the jeep and on foot, and in the helicopter. Each test loads the
// whole mission, so each plays one session through many behaviours.

#include <cmath>
#include <functional>

#include <SDL.h>
#include <glm/gtx/quaternion.hpp>
#include <gtest/gtest.h>

#include "content_fixture.h"
#include "core/pref_keys.h"
#include "platform/input/input_mapping.h"
#include "platform/kits/car/car_kit.h"
#include "platform/kits/fps/fps_player.h"
#include "platform/kits/fps/fps_weapons.h"
#include "platform/kits/localisation/localisation.h"
#include "platform/scene_render/components.h"
#include "platform/ui/selectable.h"
#include "play/UIController.h"
#include "player/desktop_controls.h"
#include "player/GPButtonsHandler.h"
#include "player/InputControl.h"
#include "player/player_links.h"

namespace hf::test {
namespace {

// Plays the shipped mission through simulated devices and checks what the player would see or
// feel: turned views, shots, cameras and HUD flags. The fixture class feeds keys, pad events and
// finger drags into the input layer, steps time so the game can react, then reads results back
// from scene objects, trace lines and stored settings. The tests measure change, taking a value
// first, acting, and comparing. Order matters inside a test, because each block starts from the
// state the one before it left, such as on foot after leaving the jeep.
constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};

class ShippedControls : public ContentTest {
 protected:
  // The extra frame after the release lets the game see the key up before the caller's next step,
  // so two calls in a row count as two presses.
  void key(const char* name, double hold = 0.1) {
    input().press_key(name);
    seconds(hold);
    input().release_key(name);
    seconds(kFrame);
  }
  // `value` is a fraction of the full deflection, from -1 to 1; more could overflow the 16-bit
  // field. SDL reports an axis only when it changes, so a stick stays pushed until the test sends
  // 0.
  void pad_axis(SDL_GameControllerAxis axis, float value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<uint8_t>(axis);
    e.caxis.value = static_cast<int16_t>(value * input_map::kGamepadAxisRange);
    input().feed_sdl_event(e);
  }
  void pad_button(SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    // The event type alone tells a press from a release here; the event's own state field stays
    // zero in both.
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<uint8_t>(button);
    input().feed_sdl_event(e);
  }
  void pad_press(SDL_GameControllerButton button) {
    pad_button(button, true);
    seconds(0.1);
    pad_button(button, false);
    seconds(kFrame);
  }
  /// A finger at window pixel `from` (top left) drags by `by` over six frames and lifts.
  void drag(glm::vec2 from, glm::vec2 by) {
    input().touch_down(7, input().to_top_left(from));
    seconds(kFrame);
    for (int i = 1; i <= 6; ++i) {
      // Moves carry absolute positions, not steps. A drag by 200 pixels passes 33, 67, 100 and so
      // on up to 200, so the game sees motion in each frame instead of one jump. The finger id
      // must match the one put down, here 7.
      input().touch_move(7, input().to_top_left(from + by * (static_cast<float>(i) / 6.0f)));
      seconds(kFrame);
    }
    input().touch_up(7);
    seconds(kFrame);
  }
  // Returns copies in the order they were captured, so `back()` is the latest event and a size
  // taken earlier can be compared with a later one. Lines without an event name are passed over.
  std::vector<Json> traced(std::string_view event) {
    std::vector<Json> out;
    for (const Json& line : engine().tracer().captured())
      if (line.value("event", "") == event) out.push_back(line);
    return out;
  }
  glm::vec4 colour(const char* path) { return engine().find_path(path)->get_component<ui::Image>()->color; }
  glm::quat rotation(const char* path) { return engine().find_path(path)->transform().local_rotation(); }
  /// Degrees the object at `path` has turned, against its own parent, since it was at `before`.
  float turned(const char* path, glm::quat before) {
    // The inverse of the old rotation times the new one leaves just the turn between them.
    // Normalising first keeps rounding errors out of the angle. The result is a size with no
    // direction, so a turn left and a turn right read alike.
    return glm::degrees(glm::angle(glm::normalize(glm::inverse(before) * rotation(path))));
  }
  FpsPlayer& shooter() { return *player_links::kit_player(); }
  GPButtonsHandler& modes() { return *hub().ref_gpButtonsHandler.get(); }
  /// Turns the shooter to look at `point`, as a player's mouse would end up.
  void look_at(glm::vec3 point) {
    const glm::vec3 d = point - shooter().eye_position();
    // Yaw is measured from +z towards +x, and pitch from the horizontal distance, positive
    // upwards. For d = (3, 5, 4) the horizontal distance is 5, giving a yaw of about 36.9 degrees
    // and a pitch of 45.
    shooter().set_look(glm::degrees(std::atan2(d.x, d.z)), glm::degrees(std::atan2(d.y, glm::length(glm::vec2(d.x, d.z)))));
  }
  /// The name of the camera on the screen: the enabled one of highest depth that films no texture.
  static std::string screen_camera() {
    const scene::Camera* shown = nullptr;
    // Cameras that draw into a texture are skipped because they are not what the player sees
    // directly. At equal depth the one listed first wins.
    for (const scene::Camera* c : scene::Camera::all())
      if (c->active_and_enabled() && c->target_texture.empty() && (shown == nullptr || c->depth > shown->depth)) shown = c;
    return shown != nullptr ? shown->object().name() : "none";
  }
  // The tag alone is not enough: the object must also be active and carry the stag's name. Returns
  // null when none is out yet, so callers check before use.
  SceneObject* first_stag() {
    for (SceneObject* o : engine().find_with_tag("Enemy"))
      if (o->active_in_hierarchy() && o->name() == "Creature_Stag") return o;
    return nullptr;
  }
};

TEST_F(ShippedControls, MissionOneByKeyboardMouseAndPadInTheJeepAndOnFoot) {
  // The menus make the text tables long before a level; made by the pause panel's first label
  // instead, they would start time again under it.
  Localisation::instance();
  // The last argument picks the vehicle: 0 is the jeep, and the helicopter test passes 3.
  start_level(1, 1, 0);
  seconds(0.5);
  {
    SCOPED_TRACE("a drag over the opening view looks round the hunting ground");
    const glm::quat before = rotation("PlayerCar/IntroPivot/IntroLook");
    drag({500, 300}, {200, 0});
    EXPECT_GT(turned("PlayerCar/IntroPivot/IntroLook", before), 1.0f);
  }
  ASSERT_TRUE(ui::click("HUD/SkipIntro").ok());
  seconds(0.5);
  {
    SCOPED_TRACE("the pad's left stick drives; the trace follows the jeep and its height");
    // Counted before the drive so that lines from the opening view are not taken for lines written
    // while driving; two seconds must then add at least two.
    const size_t lines = traced("position").size();
    pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);  // pushed forward
    seconds(2.0);
    pad_axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    EXPECT_GT(engine().find_path("PlayerCar")->get_component<CarController>()->speed_kmh(), 5.0f);
    const std::vector<Json> lines_now = traced("position");
    ASSERT_GE(lines_now.size(), lines + 2) << "a line a second";
    const Json& last = lines_now.back();
    EXPECT_EQ(last.at("mode"), "driving");
    EXPECT_TRUE(last.contains("vehicle"));
    EXPECT_GT(last.at("height").get<float>(), 0.3f) << "the chassis rides over the ground";
    EXPECT_LT(last.at("height").get<float>(), 2.0f);
    seconds(1.5);
  }
  {
    SCOPED_TRACE("the pad's B gets out; the position line of the change has no vehicle");
    pad_press(SDL_CONTROLLER_BUTTON_B);
    // Climbing out takes 1.5 s, so the layout is checked only after that.
    seconds(1.7);
    ASSERT_EQ(modes().layout(), GPButtonsHandler::Layout::OnFootCar);
    const Json change = traced("position").back();
    EXPECT_EQ(change.at("mode"), "on_foot");
    EXPECT_FALSE(change.contains("vehicle"));
    EXPECT_TRUE(desktop_controls::shooter_in_play()) << "a desktop frontend now captures the pointer";
  }
  {
    SCOPED_TRACE("the pad's right stick turns the view, its right trigger fires");
    const float yaw = shooter().yaw();
    pad_axis(SDL_CONTROLLER_AXIS_RIGHTX, 1.0f);
    seconds(0.5);
    pad_axis(SDL_CONTROLLER_AXIS_RIGHTX, 0.0f);
    seconds(kFrame);
    // The remainder wraps the difference into -180 to 180, so crossing north does no harm: from
    // 350 to 15 degrees is -335 raw and 25 wrapped. The check has a sign, so a turn to the left
    // would fail.
    EXPECT_GT(std::remainder(shooter().yaw() - yaw, 360.0f), 20.0f);
    const FpsWeapons& weapons = *shooter().weapons.get();
    const int shots = weapons.shots_fired();
    pad_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    // Held long enough to be noticed but short enough for a single round; the check wants exactly
    // one more shot, not at least one.
    seconds(0.1);
    pad_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    seconds(0.1);
    EXPECT_EQ(weapons.shots_fired(), shots + 1);
  }
  {
    SCOPED_TRACE("the crosshair is red while it rests on an animal, green off it");
    SceneObject* stag = first_stag();
    ASSERT_NE(stag, nullptr) << "the first wave has come";
    look_at(stag->transform().find_child("Chest")->position());
    seconds(kFrame);
    EXPECT_EQ(colour("HUD/Gameplay/AimMark/Crosshair"), kRed);
    EXPECT_EQ(glm::vec3(colour("HUD/Gameplay/AimMark/Crosshair/Up")), glm::vec3(kRed)) << "ticks and all";
    // A quarter turn aside and 30 degrees up takes the aim off the stag and towards the sky.
    shooter().set_look(shooter().yaw() + 90.0f, 30.0f);
    seconds(kFrame);
    EXPECT_EQ(colour("HUD/Gameplay/AimMark/Crosshair"), kGreen);
  }
  {
    SCOPED_TRACE("the pause panel's slider sets the look sensitivity, which counts from the resume");
    const float yaw = shooter().yaw();
    input().set_axis("Mouse X", 50.0f * input_map::kMouseAxisPerPixel);
    seconds(kFrame);
    // Kept as the yardstick for the same 50-pixel move after the slider has been changed.
    const float normal_turn = shooter().yaw() - yaw;
    EXPECT_NEAR(normal_turn, 50.0f * shooter().look_sensitivity, 1e-3f);

    key("Escape");
    ASSERT_TRUE(engine().find_path("HUD/PausePanel")->active_in_hierarchy());
    EXPECT_FALSE(desktop_controls::shooter_in_play()) << "the pointer is let go on the pause panel";
    EXPECT_EQ(screen_camera(), "MapView") << "paused, the level is seen from above";
    const glm::vec3 map_at = engine().find_path("HUD/PausePanel/MapView")->transform().position();
    drag({1100, 650}, {-300, 0});
    // Read again after the drag, while the level is still paused, so the map has to move without
    // game time running.
    const glm::vec3 map_now = engine().find_path("HUD/PausePanel/MapView")->transform().position();
    EXPECT_GT(glm::distance(map_at, map_now), 10.0f) << "a finger drags the map along";
    EXPECT_NEAR(map_now.y, map_at.y, 1e-3f) << "over the ground, not into it";
    auto& slider = *engine().find_path("HUD/PausePanel/Box/Sensitivity")->get_component<ui::Slider>();
    EXPECT_FLOAT_EQ(slider.value(), pref_keys::Rotation_SensitivityDefault) << "it shows the stored setting";
    slider.set_value(1.0f);  // as a finger drags it
    EXPECT_FLOAT_EQ(prefs().get_float(pref_keys::Rotation_Sensitivity), 1.0f) << "the change is stored at once";
    ASSERT_TRUE(ui::click("HUD/PausePanel/Box/Resume").ok());
    // Time starts again some frames after the click, and the turn can be measured only once it
    // runs. The limit of 30 frames keeps a resume that never comes from hanging the test.
    for (int i = 0; i < 30 && engine().time_scale() == 0.0f; ++i) engine().step(kFrame);
    seconds(kFrame);
    const float yaw2 = shooter().yaw();
    input().set_axis("Mouse X", 50.0f * input_map::kMouseAxisPerPixel);
    seconds(kFrame);
    EXPECT_NEAR(shooter().yaw() - yaw2, 2.0f * normal_turn, 1e-3f) << "the highest setting turns twice as far";
    seconds(0.6);  // the panel slides away
  }
  {
    SCOPED_TRACE("the VIEW button turns to the third-person view behind the hunter and back");
    // Pressed by a real touch at the button's centre instead of `ui::click`, so the finger's path
    // through the input layer is tested as well.
    const glm::vec2 view = ui::rect_of(*engine().find_path("HUD/Gameplay/ShooterButtons/View")).center();
    input().touch_down(8, input().to_top_left(view));
    seconds(0.2);
    input().touch_up(8);
    seconds(kFrame);
    EXPECT_TRUE(shooter().third_person());
    EXPECT_TRUE(engine().find_path("PlayerCar/FPS Player/Body")->active_in_hierarchy());
    EXPECT_EQ(screen_camera(), "ThirdPersonView") << "it is the camera on the screen";
    key("V");
    EXPECT_FALSE(shooter().third_person());
    EXPECT_FALSE(engine().find_path("PlayerCar/FPS Player/Body")->active_in_hierarchy());
  }
  EXPECT_TRUE(warnings().empty()) << joined(warnings());
}

TEST_F(ShippedControls, OnFootEachKeyAndPadButtonDoesAllItsOnScreenButtonDoes) {
  Localisation::instance();
  start_level(1, 1, 0);
  seconds(0.5);
  ASSERT_TRUE(ui::click("HUD/SkipIntro").ok());
  seconds(0.5);
  key("F");
  seconds(1.7);
  ASSERT_EQ(modes().layout(), GPButtonsHandler::Layout::OnFootCar);
  UIController& hud = *hub().ref_UIController.get();
  const auto& vehicle_switch = *engine().find_path("HUD/Gameplay/SwitchButton")->get_component<ui::Selectable>();
  auto locked = [&] { return !vehicle_switch.interactable; };
  auto keyboard = [&](const char* name) {
    // `name` is captured by value because the returned function outlives this call; a reference to
    // the parameter would dangle by the time a case runs.
    return [this, name](bool down) { down ? input().press_key(name) : input().release_key(name); };
  };
  auto pad = [&](SDL_GameControllerButton b) { return [this, b](bool down) { pad_button(b, down); }; };
  auto trigger = [&](SDL_GameControllerAxis a) { return [this, a](bool down) { pad_axis(a, down ? 1.0f : 0.0f); }; };
  // A wheel has no press or release, so "down" sets the axis and "up" must put it back to 0.
  auto wheel = [this](bool down) { input().set_axis("Mouse ScrollWheel", down ? 1.0f : 0.0f); };
  struct Case {
    const char* what;
    std::function<void(bool)> device;
    // Asked twice per case: it must be false before the input and true while it is held. Without
    // the first check, a lock left over from the previous case would let a dead key pass.
    std::function<bool()> told_while_held;  // what the on-screen button tells the HUD's referee
  };
  const Case cases[] = {
      {"Q changes the weapon and locks the vehicle switch", keyboard("Q"), locked},
      {"the pad's Y likewise", pad(SDL_CONTROLLER_BUTTON_Y), locked},
      {"the mouse wheel likewise", wheel, locked},
      {"the right trigger holds the HUD's fire flag", trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), [&] { return hud.canFire; }},
      {"Space starts the HUD's jump timer", keyboard("Space"), [&] { return !hud.can_Click; }},
      {"the pad's A likewise", pad(SDL_CONTROLLER_BUTTON_A), [&] { return !hud.can_Click; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.told_while_held()) << "the last case's timers have run out";
    c.device(true);
    seconds(kFrame);
    EXPECT_TRUE(c.told_while_held());
    c.device(false);
    seconds(kFrame);
    seconds(2.2);  // the switch's lock (2 s) and the jump's (1 s) run out
  }
  EXPECT_FALSE(hud.canFire) << "letting go of fire tells the HUD too";
  EXPECT_TRUE(warnings().empty()) << joined(warnings());
}

TEST_F(ShippedControls, InTheHelicopterThePilotsViewTurnsByDragAndStickOnlyWhileFlying) {
  start_level(1, 1, 3);
  // The helicopter's introduction hands over by itself after 1 s, so nothing is clicked to skip
  // it.
  seconds(1.5);
  ASSERT_TRUE(modes().flying());
  const glm::quat look = rotation("Helicopter/HeliLook");
  drag({300, 250}, {150, 0});
  EXPECT_GT(turned("Helicopter/HeliLook", look), 5.0f) << "a drag on the left";
  // HeliPad sits under HeliLook and is measured against it, so the drag just made on the parent
  // does not count towards the stick's turn.
  const glm::quat pad = rotation("Helicopter/HeliLook/HeliPad");
  pad_axis(SDL_CONTROLLER_AXIS_RIGHTX, 1.0f);
  seconds(0.5);
  pad_axis(SDL_CONTROLLER_AXIS_RIGHTX, 0.0f);
  seconds(kFrame);
  const float by_stick = turned("Helicopter/HeliLook/HeliPad", pad);
  EXPECT_GT(by_stick, 20.0f) << "the right stick";
  seconds(0.5);
  // Still compared with the angle before the stick was pushed, so the total must stay where it was
  // when the stick was let go.
  EXPECT_NEAR(turned("Helicopter/HeliLook/HeliPad", pad), by_stick, 0.5f) << "a stick let go stops turning";

  key("F");
  ASSERT_FALSE(modes().flying());
  const glm::quat look_on_foot = rotation("Helicopter/HeliLook");
  const float yaw = shooter().yaw();
  // The same drag that turned the pilot's view above, so only the change from flying to walking
  // can account for a different result.
  drag({300, 250}, {150, 0});
  EXPECT_LT(turned("Helicopter/HeliLook", look_on_foot), 1e-3f) << "on foot the pilot's view keeps still";
  EXPECT_GT(std::fabs(std::remainder(shooter().yaw() - yaw, 360.0f)), 5.0f) << "and the drag turns the hunter";
  EXPECT_TRUE(warnings().empty()) << joined(warnings());
}

}  // namespace
}  // namespace hf::test
