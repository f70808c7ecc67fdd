// The helicopter of a shipped level keeps one height rule, the altitude lever's climb rate:
// at rest it holds its height wherever it flies, pushed up or down it climbs or sinks at 10 m/s,
// and it stays between 30 and 90 m.

#include <gtest/gtest.h>

#include "content/content_fixture.h"
#include "platform/kits/joystick/joystick_events.h"
#include "platform/ui/slider.h"
#include "player/helicopter_flight.h"

namespace hf::test {
namespace {

constexpr int kHelicopter = 3;

TEST_F(ContentTest, TheHelicopterClimbsOnlyWhileTheLeverIsPushedAndStaysBetween30And90) {
  start_level(1, 1, kHelicopter);
  seconds(1.5);  // the introduction hands over after 1 s
  SceneObject* heli = engine().find_path("Helicopter");
  ASSERT_NE(heli, nullptr);
  ASSERT_TRUE(heli->active_in_hierarchy());
  auto* flight = heli->get_component<Helicopter_Flight>();
  auto* lever = engine().find_path("HUD/Gameplay/HeliSlider")->get_component<ui::ScrollBar>();
  ASSERT_TRUE(flight->being_flown());
  ASSERT_FLOAT_EQ(lever->value(), 0.5f);

  // Flown forward over the hills with the lever at rest, it neither climbs nor sinks.
  const glm::vec3 from = heli->transform().position();
  const float start = from.y;
  joystick::raise_move(joystick::JoystickMove{flight->stick_name, {0.0f, 1.0f}});
  seconds(3.0);
  joystick::raise_move_end(joystick::JoystickMove{flight->stick_name, {}});
  seconds(3.0);
  EXPECT_GT(glm::distance(heli->transform().position(), from), 30.0f);
  EXPECT_FLOAT_EQ(heli->transform().position().y, start);

  struct Push {
    float lever;
    double seconds;
    float low, high;
  };
  // Up for 2 s: 20 m higher; up for long: at 90 and no more (one frame's step over at most);
  // down for long: at 30.
  const float step = 10.0f / 60.0f;
  for (const Push& p : {Push{1.0f, 2.0, start + 20.0f - step, start + 20.0f + step}, Push{1.0f, 10.0, 90.0f, 90.0f + step},
                        Push{0.0f, 12.0, 30.0f - step, 30.0f}}) {
    lever->set_value(p.lever);
    seconds(p.seconds);
    const float y = heli->transform().position().y;
    EXPECT_GE(y, p.low) << "lever " << p.lever << " for " << p.seconds << " s";
    EXPECT_LE(y, p.high) << "lever " << p.lever << " for " << p.seconds << " s";
  }
  lever->set_value(0.5f);
  const float parked = heli->transform().position().y;
  seconds(2.0);
  EXPECT_FLOAT_EQ(heli->transform().position().y, parked) << "back at rest it holds its height";
  EXPECT_TRUE(warnings().empty()) << joined(warnings());
}

}  // namespace
}  // namespace hf::test
