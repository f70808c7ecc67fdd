// The HUD as referee and the panels: losing, winning, whichever comes first, the health bar,
// the time bonus, pause and resume, the back key, and the buttons that leave the level.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "play/GameCompletePanel.h"
#include "play/GamePlayCanvasPanel.h"
#include "play/Tutorial_Act.h"
#include "play/player_health.h"
#include "play/play_fixture.h"
#include "support/recorder.h"

// The declaration must stand in the global namespace; inside hf::test it would name a different
// type. The incomplete type is enough, as the tests only form a Ref to it.
class Store_Inventroy;

namespace hf::test {

using Hud = PlayTest;

// The reason does double duty: it picks the way to lose in lose() and is the text expected in the
// level_failed event. The name becomes the test's suffix, where gtest does not allow the dash of
// "cut-scene".
struct LostCase {
  const char* name;
  const char* reason;
};

class Lost : public PlayTest, public ::testing::WithParamInterface<LostCase> {
 protected:
  // The countdown is left half a second to run, so that loss comes later than the other two. 100
  // damage empties a full health bar.
  void lose(std::string_view how) {
    if (how == "time") hud()->oxygen_Value = 0.5f;
    if (how == "health") hud()->damage_HealthBAR(100.0f);
    if (how == "cut-scene") hub().ref_gameFailedVideo->start_FailVideo();
  }
};

TEST_P(Lost, ShowsTheFailedPanelAndStopsTime) {
  const LostCase c = GetParam();
  start_level(1, 1);
  frames(1);
  ASSERT_TRUE(hub().ref_gameFailedVideo.alive());
  const double t0 = engine().time().time;
  lose(c.reason);
  // Health gone plays the hunter's fall first; its end, a frame later, brings the panel.
  const bool falls = std::string_view(c.reason) == "health";
  const double fall = falls ? hub().ref_gameFailedVideo->fall_seconds + kFrame : 0.0;
  // One second covers the slowest case: 0.5 s of countdown plus 0.24 s until the panel makes 0.74
  // s. The hunter's fall comes on top where it plays.
  run(1.0 + fall);
  auto failed = events("level_failed");
  ASSERT_EQ(failed.size(), 1u) << "only the first losing call counts";
  EXPECT_EQ(failed[0]["reason"], c.reason);
  EXPECT_EQ(events("fail_cut_scene").size(), falls ? 1u : 0u);
  auto panels = events("panel_shown");
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0]["panel"], "failed");
  const double lost_at = failed[0]["t"].get<double>();
  EXPECT_NEAR(panels[0]["t"].get<double>(), lost_at + fall + 0.24, 2 * kFrameSlack);
  // The countdown case is left out because it loses only after its remaining half second.
  if (std::string_view(c.reason) != "time") {
    EXPECT_NEAR(lost_at, t0, 2 * kFrame) << "lost at once (next frame)";
  }
  EXPECT_EQ(engine().time_scale(), 0.0f);
  // Complete means that the level is over, lost as well as won, and it is this status that a lost
  // level ends with.
  EXPECT_EQ(hud()->ref_gameStatus, UIController::GameStatus::Complete);

  // A win reported now is ignored, and the pause cannot open over the panel.
  hud()->GameCompleted();
  hud()->ButtonClicked("Pause");
  // The failed panel stopped game time. It has to run again, or a win wrongly started above might
  // just stand still and go unnoticed. The 8 s outlast the way to the complete panel, which the
  // next test sees within 7.5 s.
  engine().set_time_scale(1.0f);
  run(8.0);
  EXPECT_TRUE(events("level_won").empty());
  EXPECT_FALSE(shown("HUD/CompletePanel"));
  EXPECT_FALSE(shown("HUD/PausePanel"));
}

INSTANTIATE_TEST_SUITE_P(Play, Lost,
                         ::testing::Values(LostCase{"ByCountdown", "time"}, LostCase{"ByHealth", "health"},
                                           LostCase{"ByFailCutScene", "cut-scene"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Hud, AWonLevelCanNoLongerBeLost) {
  start_level(1, 1);
  frames(1);
  hud()->GameCompleted();
  // Both ways to lose are tried after the win: the countdown would end after 0.2 s, well inside
  // the 1 s run, and 150 damage is more than a full bar, which stops at 0.
  hud()->oxygen_Value = 0.2f;
  hud()->damage_HealthBAR(150.0f);
  run(1.0);
  EXPECT_TRUE(events("level_failed").empty());
  EXPECT_FLOAT_EQ(hud()->health(), 0.0f) << "the bar still drops";
  EXPECT_EQ(at("HUD/HealthBar")->get_component<ui::Image>()->color, glm::vec4(1, 0, 0, 1));
  run(6.5);
  EXPECT_TRUE(shown("HUD/CompletePanel"));
  EXPECT_FALSE(shown("HUD/FailedPanel"));
}

TEST_F(Hud, HealthBarColoursByBandAndThePainShowsForTwoSeconds) {
  start_level(1, 1);
  frames(1);
  auto* bar = at("HUD/HealthBar")->get_component<ui::Image>();
  EXPECT_EQ(bar->color, glm::vec4(0, 1, 0, 1));
  // The fill is set directly, so the bar starts at 0.75 without a hit. 10 damage takes off 0.10
  // and leaves 0.65, yellow; 30 more leaves 0.35, red.
  PlayerHealth::of(*bar).set_fill(0.75f);
  struct Case {
    float damage, fill;
    glm::vec4 colour;
  };
  const glm::vec4 yellow(1, 1, 0, 1), red(1, 0, 0, 1);
  for (Case c : {Case{10, 0.65f, yellow}, Case{30, 0.35f, red}}) {
    hud()->damage_HealthBAR(c.damage);
    EXPECT_NEAR(bar->fill_amount(), c.fill, 1e-5) << c.damage;
    EXPECT_EQ(bar->color, c.colour) << c.damage << ": only a reset makes it green again";
  }
  EXPECT_TRUE(shown("HUD/Pain"));
  EXPECT_TRUE(shown("HUD/DamageFlash"));
  // Just past the 2 s the pain splash stays up.
  run(2.1);
  EXPECT_FALSE(shown("HUD/Pain"));
  EXPECT_EQ(events("health_changed").size(), 2u);
  hud()->reset_HealthBAR();
  EXPECT_FLOAT_EQ(bar->fill_amount(), 1.0f);
  EXPECT_EQ(bar->color, glm::vec4(0, 1, 0, 1));
  EXPECT_TRUE(events("level_failed").empty());
}

// The case without the key must come first: the later cases write Madikit, and nothing here
// removes it again.
TEST_F(Hud, TimeBonusNeedsAKitAndAHurtPlayerAndSpendsNothing) {
  struct Case {
    int kits;  ///< < 0: the key is absent (reads 1 in a level).
    bool hurt;
    float added;
  };
  for (Case c : {Case{-1, true, 15.0f}, Case{2, true, 15.0f}, Case{0, true, 0.0f}, Case{2, false, 0.0f}}) {
    SCOPED_TRACE(::testing::Message() << "kits " << c.kits << (c.hurt ? " hurt" : " full"));
    if (c.kits >= 0) prefs().set_int("Madikit", c.kits);
    start_level(1, 1);
    frames(1);
    // A full bar gets no bonus even with two kits, so the hurt cases are cut to half first.
    if (c.hurt) PlayerHealth::of(*at("HUD/HealthBar")->get_component<ui::Image>()).set_fill(0.5f);
    const float before = hud()->oxygen_Value;
    hud()->consume_Health();
    EXPECT_EQ(shown("HUD/AnimatedTime"), c.added > 0);
    if (c.added > 0) {
      EXPECT_EQ(text_of("HUD/AnimatedTime"), "15");
    }
    run(1.05);
    // The countdown goes on during the 1.05 s, so a bonus case ends at before + 15 - 1.05 and the
    // others at before - 1.05.
    EXPECT_NEAR(hud()->oxygen_Value, before + c.added - 1.05f, 0.02f);
    EXPECT_FALSE(shown("HUD/AnimatedTime"));
    if (c.kits >= 0) {
      // The bonus needs a kit but does not use it up: two kits are still two afterwards.
      EXPECT_EQ(prefs().get_int("Madikit", -1), c.kits);
    }
    EXPECT_EQ(text_of("HUD/Kits"), std::to_string(c.kits < 0 ? 1 : c.kits));
  }
}

// The click acts after 0.1 s and time stops a second after that, at about 1.1 s. The runs end at
// 0.05, 0.15 and 1.15 s, one on each side of both steps.
TEST_F(Hud, PauseStopsTimeASecondLaterAndResumeRunsOnRealTime) {
  start_level(1, 1);
  frames(1);
  ASSERT_TRUE(ui::click("HUD/Pause").ok());
  run(0.05);
  EXPECT_FALSE(shown("HUD/PausePanel")) << "the action follows the click by 0.1 s";
  run(0.1);
  EXPECT_TRUE(shown("HUD/PausePanel"));
  EXPECT_EQ(engine().time_scale(), 1.0f) << "the game runs on behind the panel for a second";
  run(1.0);
  EXPECT_EQ(engine().time_scale(), 0.0f);
  const double frozen = engine().time().time;
  auto* dialog = at("HUD/PausePanel")->get_component<Animator>();
  EXPECT_EQ(dialog->current_state(), "Pause") << "slid in 0.3 s after it was shown";
  EXPECT_FLOAT_EQ(dialog->speed, 2.0f);

  ASSERT_TRUE(ui::click("HUD/PausePanel/Resume").ok());
  run(0.15);
  EXPECT_EQ(engine().time_scale(), 1.0f) << "the button acted though game time stood still";
  // Of the 0.15 s, the first 0.1 s pass while game time still stands, so the game clock gains only
  // 0.05 s.
  EXPECT_NEAR(engine().time().time, frozen + 0.05, 2 * kFrame);
  EXPECT_EQ(dialog->current_state(), "Pauser");
  EXPECT_TRUE(shown("HUD/PausePanel")) << "it slides out first";
  run(0.5);
  EXPECT_FALSE(shown("HUD/PausePanel"));
  EXPECT_EQ(count_of(one_shots(), "button_click"), 2);
}

TEST_F(Hud, PauseTwiceShowsThePanelOnceAndResumeInsideTheSecondKeepsTimeRunning) {
  start_level(1, 1);
  frames(1);
  // Both clicks are waiting out their 0.1 s together, so the second one must be turned away when
  // it acts and not when it is made.
  hud()->ButtonClicked("Pause");
  hud()->ButtonClicked("Pause");
  run(0.2);
  EXPECT_EQ(events("panel_shown").size(), 1u);
  hud()->ButtonClicked("Resume");
  // The stop was due about a second after the panel opened. Two seconds go well beyond it, so a
  // stop still pending would show as a time scale of 0.
  run(2.0);
  EXPECT_EQ(engine().time_scale(), 1.0f) << "the pending stop went with the Resume";
  EXPECT_FALSE(shown("HUD/PausePanel"));
}

TEST_F(Hud, TheBackKeyPausesAtOnceButNotOverAFinishedLevel) {
  start_level(1, 1);
  frames(1);
  // The key stays down until release_key. Unlike the button, it opens the panel and stops time
  // within a single frame.
  services_.input.press_key("Escape");
  frames(1);
  EXPECT_EQ(engine().time_scale(), 0.0f);
  EXPECT_TRUE(shown("HUD/PausePanel"));
  frames(2);
  EXPECT_EQ(events("panel_shown").size(), 1u) << "held, it clicks but opens nothing more";
  services_.input.release_key("Escape");
  hud()->ButtonClicked("Resume");
  // Long enough for the 0.1 s click delay and the panel's slide out, so the second half starts
  // with time running and no panel open.
  run(0.8);
  ASSERT_EQ(engine().time_scale(), 1.0f);

  hud()->GameCompleted();
  // The earlier presses have clicked too, so the count is taken here and only the difference is
  // compared.
  const int clicks = count_of(one_shots(), "button_click");
  services_.input.press_key("Escape");
  frames(3);
  EXPECT_EQ(count_of(one_shots(), "button_click"), clicks + 3) << "a click on every frame it is held";
  EXPECT_EQ(engine().time_scale(), 1.0f);
  EXPECT_FALSE(shown("HUD/PausePanel"));
}

TEST_F(Hud, RestartReloadsTheLevelWithTimeRunning) {
  start_level(1, 1);
  frames(1);
  UIController* first = hud();
  // Restart is pressed as from a pause, with time stopped. The reloaded level must not inherit
  // that.
  engine().set_time_scale(0.0f);
  first->ButtonClicked("Restart");
  run(0.2);
  EXPECT_EQ(engine().time_scale(), 1.0f);
  EXPECT_EQ(events("scene_loaded").size(), 2u);
  // The old HUD pointer is only compared from here on, not used.
  EXPECT_NE(hud(), first) << "a fresh HUD registered";
  EXPECT_EQ(hud()->ref_gameStatus, UIController::GameStatus::None);
  EXPECT_EQ(events("level_set_up").size(), 2u);
}

TEST_F(Hud, HomeShowsTheLoadingScreen) {
  start_level(1, 1);
  frames(1);
  engine().set_time_scale(0.0f);
  hud()->ButtonClicked("Home");
  run(0.2);
  EXPECT_TRUE(shown("HUD/Loading"));
  EXPECT_EQ(engine().time_scale(), 1.0f);
  // The only load is the level's own: after 0.2 s the loading screen is up but no other scene has
  // loaded yet.
  EXPECT_EQ(events("scene_loaded").size(), 1u);
}

// One row per press of Next: the level it starts from, the level selected afterwards, and whether
// a level scene loads again. After a mission's last level the selection stays put, 3 in the second
// row, and the loading screen leads home.
struct NextCase {
  const char* name;
  int mission, level;
  int selected_after;
  bool reloads;
};

class Next : public PlayTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(Next, GoesToTheNextLevelOrHomeAfterTheLast) {
  const NextCase c = GetParam();
  start_level(c.mission, c.level);
  frames(1);
  hud()->ButtonClicked("Next");
  run(0.2);
  EXPECT_EQ(hub().selected_Level, c.selected_after);
  EXPECT_EQ(events("scene_loaded").size(), c.reloads ? 2u : 1u);
  if (c.reloads) {
    // The newest event tells which level the reloaded scene really set up, not just which one the
    // hub has selected.
    EXPECT_EQ(events("level_set_up").back()["level"], c.selected_after);
  } else {
    EXPECT_TRUE(shown("HUD/Loading")) << "the way home";
  }
}

INSTANTIATE_TEST_SUITE_P(Play, Next,
                         ::testing::Values(NextCase{"AfterLevel1", 1, 1, 2, true},
                                           NextCase{"AfterTheMissionsLastLevel", 2, 3, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Hud, UnknownButtonNamesDoNothingButClick) {
  start_level(1, 1);
  frames(1);
  hud()->ButtonClicked("pause");  // names compare exactly
  run(0.2);
  // The click sound comes before the name is matched to an action, so an unknown name is heard but
  // sets off no button_acted event.
  EXPECT_TRUE(events("button_acted").empty());
  EXPECT_FALSE(shown("HUD/PausePanel"));
  EXPECT_EQ(count_of(one_shots(), "button_click"), 1);
}

TEST_F(Hud, WeaponChangeLocksTheModeButtonAndJumpHasACoolDown) {
  start_level(1, 1);
  frames(1);
  auto* mode = at("HUD/ChangeMode")->get_component<ui::Button>();
  auto* cross = at("HUD/CrossHair")->get_component<ui::Image>();
  // Zooming hides the cross-hair, which gives the weapon change something to restore.
  hud()->zoom();
  EXPECT_FALSE(cross->enabled());
  hud()->weaponChange();
  EXPECT_TRUE(cross->enabled());
  EXPECT_FALSE(mode->interactable);
  EXPECT_EQ(hud()->weaponIndex, 1);
  // The mode button is locked for 2 s.
  run(2.05);
  EXPECT_TRUE(mode->interactable);

  hud()->jump();
  EXPECT_TRUE(hud()->can_Jump);
  hud()->jump();  // within the cool-down: nothing
  // A jump holds two flags for different times: can_Jump has dropped after 0.15 s, while can_Click
  // stays false until about a second after the jump, 0.15 + 0.9 = 1.05 s here.
  run(0.15);
  EXPECT_FALSE(hud()->can_Jump);
  EXPECT_FALSE(hud()->can_Click);
  run(0.9);
  EXPECT_TRUE(hud()->can_Click);

  hud()->set_Ammos_Status(12, 60);
  EXPECT_EQ(text_of("HUD/Ammo"), "12/60");
  hud()->set_UIStatus(false);
  EXPECT_FALSE(shown("HUD/Controls"));
  // The controls are shown again first, so that the check after the fail video call sees that call
  // hide them and not the one before.
  hud()->set_UIStatus(true);
  hud()->disableObjectsForGameFail_VIDEO();
  EXPECT_FALSE(shown("HUD/Controls"));
  hud()->set_Basic_Refrences();
  EXPECT_EQ(hud()->ref_FPSPlayer.get(), at("Player"));
}

TEST_F(Hud, TheLevelStartClearsTheCutSceneFlagsAndStopsTheMusic) {
  // Both flags are set to 1 beforehand, so the zeros read later must have been written by the
  // level start.
  prefs().set_int("effect", 1);
  prefs().set_int("resetstate", 1);
  start_level(1, 1);
  frames(1);
  EXPECT_EQ(prefs().get_int("effect", -1), 0);
  EXPECT_EQ(prefs().get_int("resetstate", -1), 0);
  bool stopped = false;
  for (const auto& e : services_.audio.events()) stopped |= e.kind == AudioEventKind::kStop && e.clip == "music_loop";
  EXPECT_TRUE(stopped);
}

// The complete panel on its own: the hub's level decides the unlocks; the menu's store does not.
class CompletePanel : public PlayTest {
 protected:
  // No level is started: the hub's mission, level and totals are filled in by hand, and the panel
  // stays off until a test shows it. The score of 50 is the gold the panel pays out.
  void SetUp() override {
    SceneObject* level_obj = engine().create_object("Level");
    level_obj->set_active(false);  // a stand-in that never runs: it only holds the score
    auto* sc = level_obj->add_component<Scene_Controller>();
    sc->ref_gameplay_score = 50;
    hub().ref_Scene_Controller = Ref<Scene_Controller>(sc);
    panel_obj = engine().create_object("Panel");
    panel_obj->set_active(false);
    panel_obj->add_component<GameCompletePanel>();
    hub().totalMissions = 3;
    hub().totalLevels = 10;
    hub().selected_Mission = 1;
    hub().selected_Level = 5;
    prefs().set_int("Mission1Levels", 5);
  }
  void store_alive() {
    store = engine().create_object("Store")->add_component<Recorder>();
    // The Recorder's handle goes into a Ref of another type just to make the hub's store read as
    // alive. Nothing may call the store through it.
    hub().ref_Store_Inventory = Ref<Store_Inventroy>::from_raw(store->handle());
  }
  SceneObject* panel_obj = nullptr;
  Recorder* store = nullptr;
};

TEST_F(CompletePanel, AtLevelFiveTheSecondUnlockRaisesTheLevelsWithOrWithoutTheStore) {
  // The round without a store has to come first, since nothing takes the store away again. The
  // second round needs a panel of its own, because one that has paid does not pay again.
  for (bool with_store : {false, true}) {
    SCOPED_TRACE(with_store ? "store alive" : "no store");
    prefs().set_int("UnlockedMissions", 1);
    prefs().set_int("Mission1Levels", 5);
    prefs().set_int("Gold", 7);
    if (with_store) store_alive();
    if (with_store) {
      panel_obj = engine().create_object("Panel2");
      panel_obj->set_active(false);
      panel_obj->add_component<GameCompletePanel>();
    }
    panel_obj->set_active(true);
    EXPECT_EQ(prefs().get_int("UnlockedMissions", -1), 1) << "nothing is stored before the pay-out";
    frames(1);
    EXPECT_EQ(prefs().get_int("UnlockedMissions", -1), 2) << "the next mission opens with the pay-out";
    EXPECT_EQ(prefs().get_int("Mission1Levels", -1), 6) << "level 6 opens with the next mission";
    // The 7 gold held before plus the score of 50.
    EXPECT_EQ(prefs().get_int("Gold", -1), 57);
    EXPECT_EQ(engine().time_scale(), 0.0f);
    // The panel stops time when it pays, so the next round has to start it again.
    engine().set_time_scale(1.0f);
  }
}

TEST_F(CompletePanel, PaysTheGoldOnceHoweverOftenItIsShown) {
  panel_obj->set_active(true);
  frames(1);
  panel_obj->set_active(false);
  // Hiding and showing the panel again must not repeat the pay-out: gold stays at 50 and does not
  // become 100.
  panel_obj->set_active(true);
  frames(2);
  EXPECT_EQ(prefs().get_int("Gold", -1), 50);
  EXPECT_EQ(events("gold_paid").size(), 1u);
}

// The second gameplay canvas: the same panels, no level status, time stopped at once.
class CanvasPanel : public PlayTest {
 protected:
  void SetUp() override {
    load("PlaySound");
    SceneObject* canvas = engine().create_object("Canvas");
    for (const char* name : {"Pause", "Complete", "Failed", "Loading"}) {
      SceneObject* o = engine().create_object(name, canvas);
      o->set_active(false);
    }
    panel = canvas->add_component<GamePlayCanvasPanel>();
    panel->ref_LoadingScreen = at("Canvas/Loading")->ref();
    // The list is filled in the order pause, complete, failed, and the tests below expect each
    // call to open the panel of its own name. Keep the order.
    for (const char* name : {"Canvas/Pause", "Canvas/Complete", "Canvas/Failed"})
      panel->ref_gameStatusPanel.push_back(at(name)->ref());
    // One frame lets the canvas register itself with the hub.
    frames(1);
  }
  GamePlayCanvasPanel* panel = nullptr;
};

TEST_F(CanvasPanel, PauseResumeAndRestartFromThePause) {
  EXPECT_EQ(hub().ref_GamePlayCanvas.get(), panel);
  panel->ButtonClicked("Pause");
  // The runs of 0.12 s sit just past the 0.1 s between a click and its action.
  run(0.12);
  EXPECT_EQ(engine().time_scale(), 0.0f) << "at once, unlike the HUD";
  EXPECT_TRUE(shown("Canvas/Pause"));
  panel->ButtonClicked("Resume");
  run(0.12);
  EXPECT_EQ(engine().time_scale(), 1.0f);
  EXPECT_FALSE(shown("Canvas/Pause"));
  panel->ButtonClicked("Home");
  run(0.12);
  EXPECT_TRUE(shown("Canvas/Loading"));
  // Paused once more so that time stands still when Restart is pressed; otherwise the check for a
  // running clock would prove nothing.
  panel->ButtonClicked("Pause");
  run(0.12);
  panel->ButtonClicked("Restart");
  run(0.12);
  EXPECT_EQ(engine().time_scale(), 1.0f) << "a reload must not start frozen";
  // One load from SetUp and one from Restart; Home only showed its loading screen.
  EXPECT_EQ(events("scene_loaded").size(), 2u);
}

// The HUD would ignore the win after the loss. This canvas keeps no such status, so the failed
// panel comes up within 0.3 s and the complete panel within 7.3 s, with its sound played once.
TEST_F(CanvasPanel, WonAndLostShowTheirPanelsAndGuardNothing) {
  panel->GameFailed();
  panel->GameCompleted();
  run(0.3);
  EXPECT_TRUE(shown("Canvas/Failed"));
  run(7.0);
  EXPECT_TRUE(shown("Canvas/Complete")) << "no level status: both paths run";
  EXPECT_EQ(count_of(one_shots(), "level_complete"), 1);
}

}  // namespace hf::test
