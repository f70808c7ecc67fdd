// The whole level, frame by frame: selected mission and level, the introduction, the waves,
// the deaths, the won path and the complete panel's payout.

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "play/Introduction_Scene_Controller.h"
#include "play/play_fixture.h"
#include "support/recorder.h"

// A declared name is enough here, since the class serves only as the type argument of the
// reference built from a raw handle.
class Player_Handler;

namespace hf::test {

using ::testing::ElementsAre;

using LevelChain = PlayTest;

// Plays mission 1, level 1 with vehicle 0 from loading to payout on one clock. The steps depend on
// each other: every run_until target is an absolute scaled time, so moving one kill shifts the
// waves and the win that follow it.
TEST_F(LevelChain, FromTheSelectedLevelToTheCompletePanel) {
  // The player's car waits in the menu's persistent world for the level to place it.
  SceneObject* car = engine().create_object("Car");
  // This has to come before start_level, because loading the mission scene would otherwise take
  // the car away before the level can place it.
  engine().keep_across_loads(car);
  // The handle belongs to a Recorder and from_raw only retypes it, so ref_Player is good for
  // finding the car but must not be used here as a real Player_Handler.
  hub().ref_Player = Ref<Player_Handler>::from_raw(car->add_component<Recorder>()->handle());

  start_level(1, 1);
  frames(1);
  ASSERT_NE(level(), nullptr);
  ASSERT_NE(hud(), nullptr);
  EXPECT_TRUE(shown("Levels/World1"));
  EXPECT_FALSE(shown("Levels/World2"));
  EXPECT_EQ(car->transform().position(), glm::vec3(0, 0, -20)) << "placed at the level's start";
  EXPECT_EQ(level()->ref_Total_Enemies, 12);
  EXPECT_EQ(text_of("HUD/EnemiesLeft"), "0/12");
  EXPECT_EQ(text_of("HUD/Score"), "0");
  // The countdown shows whole seconds rounded down: one frame after 120 it stands at about 119.98,
  // which reads 119.
  EXPECT_EQ(text_of("HUD/RemainingTime"), "119");
  EXPECT_FALSE(shown("Gameplay")) << "the opening view shows alone";
  auto setup = events("level_set_up");
  ASSERT_EQ(setup.size(), 1u);
  EXPECT_EQ(setup[0]["waves"], Json::array({3, 4, 5}));
  EXPECT_EQ(setup[0]["enemies"], 12);
  EXPECT_EQ(setup[0]["time"], 120.0);

  // 6 s of opening view, then the HUD's Skip 0.1 s later starts wave 1: one spawn a second.
  run_until(5.9);
  EXPECT_TRUE(events("introduction_done").empty());
  run_until(6.05);
  EXPECT_NEAR(first_time("introduction_done"), 6.0, kFrameSlack);
  EXPECT_TRUE(shown("Gameplay"));
  EXPECT_TRUE(shown("Gameplay/CarControls"));
  EXPECT_FALSE(shown("Gameplay/HeliControls"));
  run_until(9.5);
  EXPECT_NEAR(first_time("wave_started"), 6.1, kFrameSlack);
  EXPECT_FALSE(shown("HUD/Skip"));
  auto spawns = events("enemy_spawned");
  ASSERT_EQ(spawns.size(), 3u);
  // The wave starts at 6.1 and its first spawn comes a full second later, which gives 7.1, 8.1 and
  // 9.1; the stop at 9.5 lies past the third.
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(spawns[i]["t"].get<double>(), 7.1 + i, kFrameSlack) << i;
  EXPECT_EQ(spawns[0]["position"], Json::array({10.0, 0.0, 10.0}));
  EXPECT_EQ(spawns[1]["position"], Json::array({-10.0, 0.0, 10.0}));

  // Each spawn got its entry's paths, root first.
  auto wave1 = live_enemies(engine());
  ASSERT_EQ(wave1.size(), 3u);
  EXPECT_TRUE(wave1[0]->got_paths);
  EXPECT_EQ(wave1[0]->paths.ref_Petroling_POS.size(), 3u);
  EXPECT_EQ(wave1[0]->paths.ref_Petroling_POS[0], glm::vec3(0, 0, 15));
  EXPECT_EQ(wave1[0]->paths.ref_Hiding_POS.size(), 2u);
  EXPECT_EQ(wave1[0]->paths.ref_Fake_Targets_POS.size(), 1u);

  // Wipe out each wave; the next begins one second after the last death of the one before.
  run_until(10.0);
  kill_all();
  run_until(15.0);
  // Wave 2 starts with the kill at 10 and spawns at 11, 12, 13 and 14, so it is complete by 15.
  // live_enemies skips the dead, so bodies left from wave 1 do not count.
  EXPECT_EQ(live_enemies(engine()).size(), 4u);
  kill_all();
  run_until(21.0);
  // Wave 3 starts at 15 and spawns from 16 to 20, one second before this stop.
  EXPECT_EQ(live_enemies(engine()).size(), 5u);
  kill_all();
  // Killing steps no frame, so this is the exact time of the final deaths, about 21 s; the win,
  // jingle and panel times below are measured from it.
  const double last_death = engine().time().time;
  // The flag is set by the last death itself, while the level_won event follows only 3 s later.
  EXPECT_TRUE(level()->is_GameComplete);

  spawns = events("enemy_spawned");
  ASSERT_EQ(spawns.size(), 12u);
  std::vector<int> entries;
  for (const auto& s : spawns) entries.push_back(s["entry"].get<int>());
  // The entry index is not reset between waves. Wave 1 uses 0, 1, 0, so wave 2 opens with entry 1
  // and runs 1, 0, 1, 0, and wave 3 opens with entry 1 again.
  EXPECT_THAT(entries, ElementsAre(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1)) << "round-robin across waves";
  auto waves = events("wave_started");
  ASSERT_EQ(waves.size(), 3u);
  EXPECT_NEAR(waves[1]["t"].get<double>(), 10.0, kFrameSlack);
  EXPECT_EQ(waves[2]["size"], 5);
  EXPECT_NEAR(spawns[3]["t"].get<double>(), 11.0, kFrameSlack);
  EXPECT_NEAR(spawns[6]["t"].get<double>(), 14.0, kFrameSlack);

  // Points are paid 0.8 s after a death, so one second is enough for the last five payments to
  // arrive.
  run(1.0);
  EXPECT_EQ(text_of("HUD/EnemiesLeft"), "12/12");
  EXPECT_EQ(text_of("HUD/Score"), "120") << "every kill paid 10, 0.8 s after it";
  EXPECT_EQ(events("score_changed").size(), 12u);

  // Won 3 s after the last death, the voice-over 2 s later, the panel 7 s later.
  run_until(last_death + 9.9);
  run(0.2);  // real time: the panel stops game time
  EXPECT_NEAR(first_time("level_won"), last_death + 3.0, kFrameSlack);
  ASSERT_EQ(events("panel_shown").size(), 1u);
  EXPECT_EQ(events("panel_shown")[0]["panel"], "complete");
  EXPECT_NEAR(first_time("panel_shown"), last_death + 10.0, kFrameSlack);
  std::vector<double> jingles;
  for (const auto& s : events("sound"))
    if (s["clip"] == "level_complete") jingles.push_back(s["t"].get<double>());
  ASSERT_EQ(jingles.size(), 1u);
  EXPECT_NEAR(jingles[0], last_death + 5.0, kFrameSlack);

  EXPECT_EQ(text_of("HUD/CompletePanel/Reward"), "120");
  EXPECT_EQ(text_of("HUD/CompletePanel/Bullets"), "0");
  EXPECT_EQ(text_of("HUD/CompletePanel/Killed"), "12");
  // The -1 defaults tell a missing key from a stored value: here they would expose gold that was
  // never saved, and for UnlockedMissions the -1 is itself the proof that nothing was written.
  EXPECT_EQ(prefs().get_int("Gold", -1), 120);
  EXPECT_EQ(prefs().get_int("Mission1Levels", -1), 2) << "level 2 unlocked";
  EXPECT_EQ(prefs().get_int("UnlockedMissions", -1), -1) << "no mission unlocked";
  EXPECT_EQ(engine().time_scale(), 0.0f);
  EXPECT_TRUE(events("level_failed").empty()) << "the countdown can no longer fail a won level";

  for (const char* e : {"level_set_up", "introduction_done", "wave_started", "enemy_spawned", "enemy_died",
                        "score_changed", "countdown_second", "level_won", "panel_shown", "time_scale_changed",
                        "button_acted"})
    EXPECT_FALSE(events(e).empty()) << "the trace tells of " << e;
  EXPECT_EQ(events("enemy_died").size(), 12u);

  // Time stands still behind the panel: nothing more is paid however long it stays up.
  run(5.0);
  EXPECT_EQ(prefs().get_int("Gold", -1), 120);
  EXPECT_EQ(events("gold_paid").size(), 1u);
}

// Checks both the text and the trace of the countdown, which reports a second when the shown
// number changes and not on each frame.
TEST_F(LevelChain, TheCountdownTicksInWholeSecondsFromTheLevelTime) {
  start_level(1, 2);  // 90 s
  frames(1);
  // Starting in the middle of a second keeps rounding over 60 frames from tipping the result: one
  // frame leads to about 90.68, shown as 90, and a further second to about 89.68, shown as 89.
  hud()->oxygen_Value = 90.7f;
  frames(1);
  EXPECT_EQ(text_of("HUD/RemainingTime"), "90");
  run(1.0);
  EXPECT_EQ(text_of("HUD/RemainingTime"), "89");
  std::vector<int> seconds;
  for (const auto& e : events("countdown_second")) seconds.push_back(e["seconds"].get<int>());
  // The first 89 comes from the opening frame, when 90 fell to about 89.98; the 90 comes from the
  // value set by hand, and the last 89 from the second that ran after it.
  EXPECT_THAT(seconds, ElementsAre(89, 90, 89)) << "one line per second shown";
}

// One way through the introduction. Vehicle 3 is the helicopter, which is handed over after 1 s
// where the car takes 6 s, and a skip hands over at the moment it is pressed.
struct IntroCase {
  const char* name;
  int car;
  double skip_at;      ///< < 0: nobody presses skip.
  double handed_over;  ///< Expected time of the hand-over.
};

class Introduction : public PlayTest, public ::testing::WithParamInterface<IntroCase> {};

// Whichever way the introduction ends, exactly one hand-over and one first wave may follow, with
// the player seated under the parent that fits the vehicle.
TEST_P(Introduction, HandsOverOnceAndTheWavesStartOnce) {
  const IntroCase c = GetParam();
  start_level(1, 1, c.car);
  const bool heli = c.car == 3;
  EXPECT_EQ(shown("Intro/BlackCover"), heli);
  EXPECT_TRUE(shown("Intro/SkipIntro"));
  if (c.skip_at >= 0) {
    run_until(c.skip_at);
    at("Intro")->get_component<Introduction_Scene_Controller>()->Skip_Button_Method();
  }
  run_until(c.handed_over + 0.05);
  EXPECT_NEAR(first_time("introduction_done"), c.handed_over, kFrameSlack);
  EXPECT_EQ(events("introduction_done")[0]["skipped"], c.skip_at >= 0);
  EXPECT_FALSE(shown("Intro/View"));
  EXPECT_FALSE(shown("Intro/SkipIntro"));
  EXPECT_EQ(shown("Gameplay/HeliControls"), heli);
  EXPECT_EQ(shown("Gameplay/CarControls"), !heli);
  SceneObject* player = engine().find("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->parent(), at(heli ? "HeliParent" : "CarParent"));
  EXPECT_EQ(player->transform().position(), at(heli ? "HeliParent/Seat" : "CarParent/Seat")->transform().position());
  EXPECT_EQ(at("HUD/Lever")->get_component<ui::ScrollBar>()->interactable, heli) << "the lever is the helicopter's";

  // The first enemy comes 1.1 s after the hand-over; the cancelled timer starts nothing more.
  run_until(c.handed_over + 1.05);
  EXPECT_TRUE(events("enemy_spawned").empty());
  // For the case skipped at 2 s this runs well past 6 s, where a timer left running would hand
  // over again and start a second wave. Nobody is killed, so no later wave can add to the count.
  run_until(12.0);
  EXPECT_NEAR(events("enemy_spawned").at(0)["t"].get<double>(), c.handed_over + 1.1, kFrameSlack);
  EXPECT_EQ(events("introduction_done").size(), 1u);
  EXPECT_EQ(events("wave_started").size(), 1u);
  EXPECT_FALSE(shown("Intro/BlackCover"));
}

INSTANTIATE_TEST_SUITE_P(Play, Introduction,
                         ::testing::Values(IntroCase{"Car", 0, -1.0, 6.0}, IntroCase{"Helicopter", 3, -1.0, 1.0},
                                           IntroCase{"CarSkippedAtTwo", 1, 2.0, 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelChain, TheHelicopterCoverLiftsJustAfterPlayBegins) {
  start_level(1, 1, 3);
  run_until(1.05);
  EXPECT_TRUE(shown("Intro/BlackCover"));
  EXPECT_TRUE(shown("Gameplay"));
  run_until(1.12);
  EXPECT_FALSE(shown("Intro/BlackCover"));
}

// A lever at 1 climbs, at 0 sinks and at 0.5 holds, at 10 units a second: from 40, two seconds at
// full lever reach 60.
TEST_F(LevelChain, TheAltitudeLeverKeepsTheHelicopterBetween30And90) {
  start_level(1, 1, 3);
  frames(1);
  auto* lever = at("HUD/Lever")->get_component<ui::ScrollBar>();
  Transform& heli = at("HeliParent")->transform();
  struct Case {
    // Lever value, height before the run and height expected two seconds later.
    float value, start, end;
  };
  // One step of 10/60 past a bound is allowed: the test is made before the step.
  for (Case c : {Case{1.0f, 89.9f, 89.9f + 10.0f / 60.0f}, Case{0.0f, 30.05f, 30.05f - 10.0f / 60.0f},
                 Case{0.5f, 50.0f, 50.0f}, Case{1.0f, 40.0f, 60.0f}}) {
    heli.set_position({0, c.start, 0});
    lever->set_value(c.value);
    run(2.0);
    EXPECT_NEAR(heli.position().y, c.end, 1e-3) << c.value << " from " << c.start;
  }
  // The last case left the lever at 1; letting go brings it back to the middle, the value that
  // holds the height.
  at("Intro")->get_component<Introduction_Scene_Controller>()->Deselect_Scroll_Bar();
  EXPECT_FLOAT_EQ(lever->value(), 0.5f);
}

// Asks for the waves three times, by two direct calls and the HUD button, and expects the later
// requests to change nothing.
TEST_F(LevelChain, AnotherStartGameNeverSpawnsASecondFirstWave) {
  start_level(1, 1);
  frames(1);
  level()->start_Game();
  hud()->ButtonClicked("Skip");  // the HUD's own Skip button on top
  run(0.5);
  level()->start_Game();
  // The wave dates from the first request, so its spawns fall at about 1, 2 and 3 s and are
  // complete by the 3.7 s reached here.
  run(3.2);
  EXPECT_EQ(events("wave_started").size(), 1u);
  EXPECT_EQ(live_enemies(engine()).size(), 3u);
  // The three deaths of the wave still start the second one.
  kill_all();
  // The four spawns of wave 2 take 4 s. The run ends near 7.9 s, past the 6 s at which a car
  // introduction left alone hands over, so that moment must not add a wave either.
  run(4.2);
  EXPECT_EQ(events("wave_started").size(), 2u);
  EXPECT_EQ(live_enemies(engine()).size(), 4u);
  EXPECT_FALSE(level()->is_GameComplete);
}

TEST_F(LevelChain, EnemyPointIsTheSetUpOneForFourSecondsThenFollowsTheIndex) {
  start_level(1, 1);
  frames(1);
  EXPECT_EQ(level()->get_Player_hit_PT().get(), at("Player/Chest"));
  // The index is changed while the point from set-up still holds, so the switch to the head must
  // wait for the fourth second.
  level()->hit_Index = 1;
  run_until(3.9);
  EXPECT_EQ(level()->get_Player_hit_PT().get(), at("Player/Chest"));
  run_until(4.1);
  EXPECT_EQ(level()->get_Player_hit_PT().get(), at("Player/Head"));
  level()->hit_Index = 7;  // outside the list: logged once, the last point stays
  run(1.0);
  EXPECT_EQ(level()->get_Player_hit_PT().get(), at("Player/Head"));
}

TEST_F(LevelChain, ADeathDuringThePauseWaitsForTimeToRunAgain) {
  start_level(1, 2);  // one wave of 2
  frames(1);
  level()->start_Game();
  // The two spawns come about 1 s and 2 s after start_Game, so both enemies are alive when time
  // stops.
  run(2.1);
  engine().set_time_scale(0.0f);
  kill_all();
  // This counts real frames, which go on at time scale 0; run_until would report a failure here.
  // The 3 s between the last death and the win run on scaled time and so make no progress.
  run(10.0);
  EXPECT_TRUE(events("level_won").empty());
  engine().set_time_scale(1.0f);
  run(3.1);
  EXPECT_EQ(events("level_won").size(), 1u);
}

// The two looks at 1.1 and 1.3 s bracket the lifetime of the blood, which appears at the position
// of the transform passed in.
TEST_F(LevelChain, BloodAppearsAtTheHitAndIsGoneAfterAMoment) {
  start_level(1, 1);
  frames(1);
  Transform& hit = at("Player/Head")->transform();
  level()->Instantiate_Blood(hit);
  auto spawned = events("spawned");
  ASSERT_FALSE(spawned.empty());
  EXPECT_EQ(spawned.back()["template"], "PlayBlood");
  EXPECT_NEAR(spawned.back()["position"][1].get<double>(), 1.7, 1e-5);
  EXPECT_NE(engine().find("Blood"), nullptr);
  run(1.1);
  EXPECT_NE(engine().find("Blood"), nullptr);
  run(0.2);
  EXPECT_EQ(engine().find("Blood"), nullptr);
}

struct RefusedCase {
  const char* name;
  int mission, level;
};

class RefusedLevel : public PlayTest, public ::testing::WithParamInterface<RefusedCase> {};

// Level data that cannot be played is refused as the scene starts: nothing spawns, whatever
// asks for the waves, and the process goes on.
TEST_P(RefusedLevel, IsRefusedAtSceneStartAndSpawnsNothing) {
  const RefusedCase c = GetParam();
  start_level(c.mission, c.level);
  frames(1);
  ASSERT_NE(level(), nullptr);
  EXPECT_TRUE(level()->level_refused());
  ASSERT_EQ(events("level_refused").size(), 1u);
  EXPECT_TRUE(events("level_set_up").empty());
  EXPECT_FALSE(shown("Levels/World4"));
  level()->start_Game();
  // Eight seconds reach past the 7.1 s at which a playable level would spawn its first enemy after
  // an unskipped introduction.
  run(8.0);
  EXPECT_TRUE(events("enemy_spawned").empty());
  EXPECT_TRUE(events("level_won").empty());
}

// The fixture sets 2 missions and 3 levels, so level 4, mission 3 and level 0 lie out of range,
// while level 3 is in range and is refused for its data.
INSTANTIATE_TEST_SUITE_P(Play, RefusedLevel,
                         ::testing::Values(RefusedCase{"NoTemplateForTheKind", 1, 3},
                                           RefusedCase{"NoSuchLevel", 1, 4}, RefusedCase{"NoSuchMission", 3, 1},
                                           RefusedCase{"LevelZero", 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Edits the scene's JSON before loading it, because the test-mode fields have to be in place when
// the controller starts. It bypasses start_level, so no mission or level is chosen through the
// hub.
TEST_F(LevelChain, TestModeShowsTheLevelAndPreparesNothing) {
  auto path = engine().scene_file("PlayMission");
  ASSERT_TRUE(path);
  std::ifstream in(*path);
  Json scene = Json::parse(in);
  for (Json& o : scene["objects"]) {
    if (o["name"] == "LevelController") {
      o["components"][0]["fields"]["isMock"] = true;
      // The index counts from 0, so 1 selects Level2, the second child of LevelData.
      o["components"][0]["fields"]["currentLevel"] = 1;
    }
    // Switched off beforehand so that seeing it active later proves the controller turned it on.
    if (o["name"] == "LevelData") o["children"][1]["active"] = false;  // Level2
  }
  auto r = engine().load_scene_json(scene, "PlayMission", path->string());
  ASSERT_TRUE(r.ok) << r.message();
  frames(1);
  EXPECT_TRUE(shown("LevelData/Level2"));
  EXPECT_EQ(level()->ref_currentLevelMeta.get(), at("LevelData/Level2")->get_component<LevelMeta>());
  EXPECT_TRUE(events("level_set_up").empty()) << "no waves, time or player placement";
  level()->start_Game();
  run(3.0);
  EXPECT_TRUE(events("enemy_spawned").empty()) << "a wave of 0";
}

}  // namespace hf::test
