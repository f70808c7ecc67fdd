// Progress through the shipped scenes: what a won level opens is what the level screen offers.

#include <gtest/gtest.h>

#include "content/content_fixture.h"

namespace hf::test {
namespace {

using Progress = ContentTest;

TEST_F(Progress, WinningLevelFiveOfTheNewestMissionOpensTheNextMissionAndLevelSix) {
  prefs().set_int("UnlockedMissions", 1);
  prefs().set_int("Mission1Levels", 5);
  start_level(1, 5, 0);
  seconds(0.1);
  // The level is won: the interface shows its complete panel.
  engine().find_path("HUD/CompletePanel")->set_active(true);
  seconds(0.05);
  EXPECT_EQ(prefs().get_int("UnlockedMissions", -1), 2);
  EXPECT_EQ(prefs().get_int("Mission1Levels", -1), 6) << "won once, level 6 is open";

  // Back in the menu, mission 1's row offers level 6.
  engine().set_time_scale(1.0f);
  ASSERT_TRUE(engine().load_scene_now("Main_MenuS").ok);
  seconds(0.1);
  for (const char* button : {"MenuCanvas/MainMenu/Play", "MenuCanvas/Levels/Missions/Mission1",
                             "MenuCanvas/Levels/LevelRow/Level6"}) {
    const ui::ClickResult r = ui::click(button);
    ASSERT_TRUE(r.ok()) << r.message;
    seconds(0.15);
  }
  EXPECT_TRUE(engine().find_path("MenuCanvas/Levels/LevelRow/Next")->active_in_hierarchy());
  EXPECT_EQ(hub().selected_Level, 6);
}

}  // namespace
}  // namespace hf::test
