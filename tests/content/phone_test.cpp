// What a phone does that a desktop does not, met in the shipped scenes: leaving the game pauses
// the level being played (and nothing in the menus), a backgrounded app pauses before the
// system stops its loop, tilting the phone steers the car, the HUD keeps clear of a notch, and
// the splash turns on rotation between the two landscapes.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/lifecycle.h"
#include "content_fixture.h"
#include "platform/android/fake_java_bridge.h"
#include "platform/input/input_mapping.h"
#include "platform/kits/car/car_kit.h"
#include "platform/kits/localisation/localisation.h"
#include "player/GPButtonsHandler.h"

namespace hf::test {
namespace {

constexpr const char* kPausePanel = "HUD/PausePanel";

SDL_Event event_of(uint32_t type, SDL_WindowEventID window = SDL_WINDOWEVENT_NONE) {
  SDL_Event e{};
  e.type = type;
  e.window.event = static_cast<uint8_t>(window);
  return e;
}

class Phone : public ContentTest {
 protected:
  // The app makes the text kit before any scene, as the splash would.
  Phone() { Localisation::instance(); }

  Input& input() { return *services().input; }
  bool active(const char* path) {
    const SceneObject* o = engine().find_path(path);
    return o != nullptr && o->active_in_hierarchy();
  }
  int paused_events() {
    int n = 0;
    for (const Json& line : engine().tracer().captured()) n += line["event"] == "level_paused" ? 1 : 0;
    return n;
  }
  /// Mission 1, level 1 in the jeep, past its introduction.
  void play_first_level() {
    start_level(1, 1, 0);
    seconds(7.5);
    ASSERT_EQ(engine().time_scale(), 1.0f);
    ASSERT_FALSE(active(kPausePanel));
  }
};

TEST_F(Phone, LeavingALevelOrSendingTheAppAwayPausesItBehindItsPausePanel) {
  play_first_level();
  input().feed_sdl_event(event_of(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST));
  seconds(kFrame);
  EXPECT_TRUE(active(kPausePanel));
  EXPECT_EQ(engine().time_scale(), 0.0f);
  const double stopped_at = engine().time().time;
  seconds(2.0);
  EXPECT_EQ(engine().time().time, stopped_at) << "the level waits for the player";
  EXPECT_EQ(engine().time_scale(), 0.0f);

  // Coming back and leaving again (minimised this time) keeps the one pause.
  input().feed_sdl_event(event_of(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED));
  input().feed_sdl_event(event_of(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED));
  seconds(0.5);
  EXPECT_EQ(paused_events(), 1);

  // The player comes back to the game's own pause: Resume plays on.
  ASSERT_TRUE(ui::click("HUD/PausePanel/Box/Resume").ok());
  seconds(1.0);
  EXPECT_EQ(engine().time_scale(), 1.0f);
  EXPECT_FALSE(active(kPausePanel));
  EXPECT_GT(engine().time().time, stopped_at);

  // A phone sent to the background pauses inside the event: the system holds the loop after it.
  const SDL_Event e = event_of(SDL_APP_WILLENTERBACKGROUND);
  input().feed_sdl_event(e);
  EXPECT_TRUE(app::handle_app_event(e, engine(), prefs()));
  // No frame after the event: the pause happened inside it.
  EXPECT_TRUE(active(kPausePanel));
  EXPECT_EQ(engine().time_scale(), 0.0f);
  EXPECT_EQ(paused_events(), 2);
  const SDL_Event later = event_of(SDL_APP_DIDENTERBACKGROUND);
  input().feed_sdl_event(later);
  EXPECT_TRUE(app::handle_app_event(later, engine(), prefs()));
  seconds(0.5);
  EXPECT_EQ(paused_events(), 2);
  EXPECT_FALSE(app::handle_app_event(event_of(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST), engine(), prefs()))
      << "a desktop's focus loss goes through the input alone";
  EXPECT_TRUE(warnings().empty()) << joined(warnings());
}

TEST_F(Phone, InTheMenusLeavingChangesNothing) {
  ASSERT_TRUE(engine().load_scene_now("Main_MenuS").ok);
  seconds(1.0);
  ASSERT_TRUE(active("MenuCanvas/MainMenu"));
  input().feed_sdl_event(event_of(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST));
  seconds(0.5);
  EXPECT_EQ(engine().time_scale(), 1.0f);
  EXPECT_TRUE(active("MenuCanvas/MainMenu"));
  EXPECT_EQ(paused_events(), 0);
}

TEST_F(Phone, TiltingThePhoneSteersTheJeepAndTheHudKeepsClearOfItsNotch) {
  play_first_level();
  CarController* car = engine().find_path("PlayerCar")->get_component<CarController>();
  ASSERT_NE(car, nullptr);
  struct Restore {
    ~Restore() {
      GPButtonsHandler::istilt = false;
      ui::set_safe_insets({});
    }
  } restore;
  GPButtonsHandler::isSteering = false;
  GPButtonsHandler::istilt = true;

  // A desktop: no accelerometer, so the keys are the tilt.
  input().press_key("Right");
  seconds(kFrame);
  EXPECT_EQ(car->active_steering(), SteeringMode::kTilt);
  EXPECT_FLOAT_EQ(car->last_input().steer, 1.0f);
  input().release_key("Right");

  // A phone held in landscape and turned 20 degrees to the right, tipped back as players hold it.
  input().set_orientation(ScreenOrientation::kLandscape);
  const float roll = glm::radians(20.0f);
  const float pitch = glm::radians(35.0f);
  constexpr float g = 9.81f;
  // Landscape: the screen's right is the device's -y and its up the device's +x.
  input().set_accelerometer({std::cos(roll) * std::cos(pitch) * g, std::sin(roll) * g, std::cos(roll) * std::sin(pitch) * g});
  seconds(kFrame);
  const float expected = (20.0f - input_map::kTiltDeadZoneDegrees) /
                         (input_map::kTiltFullLockDegrees - input_map::kTiltDeadZoneDegrees);
  EXPECT_NEAR(car->last_input().steer, expected, 1e-3f);
  // Held the other way round, the same turn of the screen steers the same way.
  input().set_orientation(ScreenOrientation::kLandscapeFlipped);
  input().set_accelerometer({-std::cos(roll) * std::cos(pitch) * g, -std::sin(roll) * g, std::cos(roll) * std::sin(pitch) * g});
  seconds(kFrame);
  EXPECT_NEAR(car->last_input().steer, expected, 1e-3f);

  // The same phone has a notch on its left: the HUD keeps clear of it.
  auto outside = [](const ui::ScreenRect& safe) {
    int n = 0;
    for (const ui::DrawCommand& d : ui::collect_draw_list()) {
      const bool inside = d.rect.x >= safe.x - 0.5f && d.rect.y >= safe.y - 0.5f &&
                          d.rect.x + d.rect.width <= safe.x + safe.width + 0.5f &&
                          d.rect.y + d.rect.height <= safe.y + safe.height + 0.5f;
      n += inside ? 0 : 1;
    }
    return n;
  };
  const ui::ScreenRect notch{120.0f, 0.0f, 1280.0f - 180.0f, 720.0f - 30.0f};
  ASSERT_GT(outside(notch), 0) << "without insets the HUD reaches into where the notch would be";
  ui::set_safe_insets({120.0f, 0.0f, 60.0f, 30.0f});
  seconds(kFrame);
  EXPECT_EQ(outside(notch), 0);
}

TEST_F(Phone, TheSplashTurnsOnRotationBetweenTheTwoLandscapes) {
  MainQueue queue;
  FakeJavaBridge phone(queue);
  JavaBridge* before = set_java_bridge(&phone);
  ASSERT_TRUE(engine().load_scene_now("Splash").ok);
  seconds(0.1);
  set_java_bridge(before);
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_ORIENTATIONS), "LandscapeLeft LandscapeRight");
  int asked = 0;
  for (const JavaCall& c : phone.calls())
    if (c.class_name == "org.libsdl.app.SDLActivity" && c.method == "setOrientation" &&
        c.args.size() == 4 && c.args[3] == JavaArg{std::string("LandscapeLeft LandscapeRight")})
      ++asked;
  EXPECT_EQ(asked, 1);
  SDL_ResetHint(SDL_HINT_ORIENTATIONS);
}

}  // namespace
}  // namespace hf::test
