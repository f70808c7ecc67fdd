// The predators of the shipped levels are a threat: a player who sits in the car at the start
// of a predator level is found, chased and struck in most of them, and can lose the level to
// the strikes long before the countdown runs out.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/content_fixture.h"
#include "play/UIController.h"

namespace hf::test {
namespace {

// Mission 1's predator levels: lion, bear, wolf, rhino, bull, kingkong, dino.
const int kPredatorLevels[] = {2, 4, 6, 8, 9, 10, 11};
// The introduction hands over after 6 s; then the player waits two minutes.
constexpr double kIntroSeconds = 6.0;
constexpr double kWaitSeconds = 120.0;
constexpr double kStepSeconds = 2.0;

class Predators : public ContentTest {
 protected:
  struct Wait {
    int strikes = 0;
    bool lost_to_strikes = false;
    float health_left = 1.0f;
  };

  /// Sits in the car at the start of `level` and does nothing until the wait is over or the
  /// level is lost; with `until_lost` false, only until the first strike.
  Wait sit_in_the_car(int level, bool until_lost) {
    start_level(1, level, 0);
    engine().tracer().clear_captured();
    Wait w;
    for (double t = 0.0; t < kIntroSeconds + kWaitSeconds; t += kStepSeconds) {
      seconds(kStepSeconds);
      w = {};
      for (const auto& line : engine().tracer().captured()) {
        const std::string event = line.value("event", "");
        if (event == "creature_strike") ++w.strikes;
        if (event == "level_failed" && line.value("reason", "") == "health") w.lost_to_strikes = true;
      }
      w.health_left = hud()->health();
      if (hud()->ref_gameStatus == UIController::GameStatus::Complete) break;
      if (w.strikes > 0 && !until_lost) break;
    }
    return w;
  }
  UIController* hud() { return hub().ref_UIController.get(); }
};

TEST_F(Predators, APlayerWhoWaitsInTheCarIsStruckInMostPredatorLevelsAndCanLoseToIt) {
  int struck = 0, lost = 0;
  std::string report;
  for (int level : kPredatorLevels) {
    // Once one level has been lost to its predators, the others need only show the first strike.
    const Wait w = sit_in_the_car(level, lost == 0);
    report += "  level " + std::to_string(level) + ": " + std::to_string(w.strikes) + " strikes, health " +
              std::to_string(w.health_left) + (w.lost_to_strikes ? ", lost" : "") + "\n";
    if (w.strikes > 0) {
      ++struck;
      EXPECT_LT(w.health_left, 1.0f) << "level " << level << ": each strike takes its bite out of the health bar";
    }
    if (w.lost_to_strikes) {
      ++lost;
      EXPECT_GT(hud()->oxygen_Value, 0.0f) << "level " << level << ": lost to the strikes, not the countdown";
    }
  }
  EXPECT_GE(struck, 5) << report;
  EXPECT_GE(lost, 1) << report;
}

}  // namespace
}  // namespace hf::test
