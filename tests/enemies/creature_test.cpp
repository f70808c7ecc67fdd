// The creature's rules that are not a single row of the state table: the kind a helicopter
// level forces, the first second, the attack-sound block, death and score, the stand-still
// rule, and the one first-kill cut-scene per level.

#include <gtest/gtest.h>

#include "core/pref_keys.h"
#include "enemy_fixture.h"
#include "platform/world/nav_agent.h"

namespace hf::test {
namespace {

using Status = Enemy_AI::enemyStatus;
using Mode = Enemy_AI::enemyMode;
using Kind = Enemy_AI::enemyType;

// The kind is read one frame after the spawn, as a mix of the hub's car number and the template's
// own flag.
TEST_F(EnemyTest, TheHelicopterMakesEveryCreatureFlee) {
  struct Case {
    int32_t car;
    bool template_attacks;
    Kind kind;
  };
  // Car 3 is the one value here that overrides the template: an attacking template comes out
  // non_attacking with it, while cars 0 and 2 leave an attacking template as it is.
  const Case cases[] = {{0, true, Kind::attacking}, {0, false, Kind::non_attacking}, {3, true, Kind::non_attacking},
                        {3, false, Kind::non_attacking}, {2, true, Kind::attacking}};
  load_level();
  for (const Case& c : cases) {
    // Set before the spawn, so the number is already in place when the creature runs its first
    // frame.
    hub().active_Car_no = c.car;
    Enemy_AI* ai = spawn({20, 0, 20}, c.template_attacks);
    frames(1);
    EXPECT_EQ(ai->ref_enemyType, c.kind) << "car " << c.car << ", template attacks " << c.template_attacks;
    engine().destroy(&ai->object());
  }
}

TEST_F(EnemyTest, DuringTheFirstSecondTheTemplateDistanceStands) {
  load_level();
  // A creature 30 m from the player whose template says 5 m: alarmed at once.
  place_player({50, 1, 20});
  Enemy_AI* fooled = spawn({20, 0, 20});
  // Overwritten before the first frame, so the alarm rule sees 5 m although the creature stands at
  // x 20 and the player at x 50.
  fooled->dist = 5.0f;
  // One 3 m from the player whose template says 1000 m: calm until the distance is measured.
  Enemy_AI* unaware = spawn({47, 0, 20});
  frames(2);
  EXPECT_EQ(fooled->ref_enemyMode, Mode::aggressive);
  EXPECT_EQ(unaware->ref_enemyMode, Mode::happy);
  EXPECT_FLOAT_EQ(unaware->dist, 1000.0f);
  seconds(0.9f);  // 0.95 s since the level loaded
  EXPECT_EQ(unaware->ref_enemyMode, Mode::happy);
  // This step crosses the one second mark (0.95 + 0.1 = 1.05 s), so both distances are now the
  // real ones.
  seconds(0.1f);
  EXPECT_EQ(unaware->ref_enemyMode, Mode::aggressive) << "measured after the first second";
  EXPECT_LT(unaware->dist, 5.0f);
  EXPECT_GT(fooled->dist, 25.0f) << "and the fooled one is measured too";
}

TEST_F(EnemyTest, TheAttackSoundPlaysAtMostOnceEveryThreeSeconds) {
  load_level();
  install_sound_manager();
  Enemy_AI* ai = spawn({20, 0, 20});
  frames(2);
  // Ten calls within one frame: the first plays and the other nine are refused.
  for (int i = 0; i < 10; ++i) ai->playattacksound();
  EXPECT_EQ(plays_of("bear_attack"), 1);
  seconds(2.9f);
  ai->playattacksound();
  EXPECT_EQ(plays_of("bear_attack"), 1);
  // Now 3.05 s after the first play but only 0.15 s after the refused call. The sound plays, so a
  // refused call does not restart the block.
  seconds(0.15f);
  ai->playattacksound();
  EXPECT_EQ(plays_of("bear_attack"), 2);

  // A strike beside the player: one sound however many frames the attack clip plays.
  ai->ref_enemyMode = Mode::aggressive;
  ai->ref_enemyStatus = Status::chasing;
  // Lets the block left by the second play lapse before the player is brought within reach,
  // otherwise the strike would be silent.
  seconds(3.1f);
  place_player(ai->transform().position() + glm::vec3(1.5f, 0, 0));
  seconds(1.0f);
  EXPECT_EQ(count("creature_strike"), 1u);
  // The count runs over the whole test: two direct calls and one from the strike.
  EXPECT_EQ(plays_of("bear_attack"), 3);
  EXPECT_EQ(plays_of("cage_hit"), 1) << "the strike sound of the sound manager";
}

TEST_F(EnemyTest, WithoutASoundManagerTheBlockStillApplies) {
  load_level();
  Enemy_AI* ai = spawn({20, 0, 20});
  frames(2);
  ai->playattacksound();
  EXPECT_EQ(plays_of("bear_attack"), 0);
  // The flag is false while the block holds and turns true once the 3 s are over.
  EXPECT_FALSE(ai->soundisplayed);
  seconds(3.05f);
  EXPECT_TRUE(ai->soundisplayed);
}

TEST_F(EnemyTest, DeathPaysTheScoreAndTheBodyGoesFiveSecondsLater) {
  load_level();
  Enemy_AI* ai = spawn({20, 0, 20});
  frames(2);
  const int32_t enemies = level().total_enemies;
  // A reference that can still be asked whether the body lives after it is destroyed, when the
  // plain pointer would dangle.
  const ObjectRef body = ai->object().ref();
  SceneObject* popup = object("HUD/AnimatedScore");
  SceneObject* blood = ai->ref_boold.get();
  ASSERT_NE(blood, nullptr);
  EXPECT_FALSE(blood->active_self()) << "hidden from creation";

  ai->ApplyDamage(100);
  EXPECT_EQ(ai->ref_enemyStatus, Status::death);
  EXPECT_EQ(level().total_enemies, enemies - 1) << "enemie_Died was called";
  EXPECT_EQ(level().ref_adding_Die_Enemies, 1);
  EXPECT_TRUE(popup->active_self());
  EXPECT_EQ(popup->get_component<ui::Text>()->text, "150");
  // The popup shows the 150 at once, but the score receives it only between 0.75 and 0.85 s after
  // the hit.
  EXPECT_EQ(level().ref_gameplay_score, 0);
  EXPECT_TRUE(blood->active_self());
  EXPECT_EQ(plays_of("bear_death"), 1);
  EXPECT_TRUE(ai->ref_anim->is_playing("death"));
  ASSERT_EQ(count("creature_death"), 1u);
  EXPECT_EQ(traced("creature_death")[0]["score"], 150);

  seconds(0.75f);
  EXPECT_EQ(level().ref_gameplay_score, 0);
  seconds(0.1f);
  EXPECT_EQ(level().ref_gameplay_score, 150);
  EXPECT_FALSE(popup->active_self());
  EXPECT_EQ(object("HUD/Score")->get_component<ui::Text>()->text, "150");

  // 4.85 s after the hit in total; the next 0.2 s make 5.05 and carry it past the removal at 5 s.
  seconds(4.0f);
  EXPECT_TRUE(body.alive());
  seconds(0.2f);
  EXPECT_FALSE(body.alive());
  EXPECT_EQ(level().ref_gameplay_score, 150) << "paid once";
}

TEST_F(EnemyTest, StandingStillSendsACreatureToTheCommonDestinationWithoutFloodingTheTimers) {
  load_level();
  Enemy_AI* ai = spawn({20, 0, 20});
  frames(2);  // the first frames of a spawn find the agent at rest
  EXPECT_TRUE(ai->isgotsecondposition);
  EXPECT_EQ(ai->current_Target, object("commonDestination1")->transform().position());
  ai->Test();  // held still: the flag is raised again every frame
  // About 600 frames, each raising the flag again; one engine call per frame would leave far more
  // than ten pending.
  seconds(10.0f);
  EXPECT_TRUE(ai->isgotsecondposition);
  EXPECT_LT(engine().pending_calls(), 10u) << "the re-armed 3 s clear is not an engine call per frame";
  ai->Test2();
  // The last raise comes around the release, so 5 s leaves room for the creature to pick up speed
  // and for the 3 s clear to run out.
  seconds(5.0f);
  EXPECT_FALSE(ai->isgotsecondposition) << "walking again, the flag cleared 3 s after it was last raised";
  EXPECT_NE(ai->ref_agent->velocity(), glm::vec3(0.0f));
}

// --- the first-kill cut-scene

class CutScene : public EnemyTest {
 protected:
  void SetUp() override {
    load_level();
    switcher = &install_switcher();
    car = object("PlayerCar")->get_component<Rigidbody>();
    for (int i = 0; i < 3; ++i) herd.push_back(spawn({10.0f + 8.0f * i, 0, 20}));
    frames(2);
  }
  // A key that was never written reads as 0, so a 0 here does not prove that a write took place.
  int32_t pref(const char* key) { return prefs().get_int(key, 0); }
  CutScene_Switcher* switcher = nullptr;
  Rigidbody* car = nullptr;
  std::vector<Enemy_AI*> herd;
};

TEST_F(CutScene, TheFirstKillRunsItAndEndsWithThePlayerOnFoot) {
  // Fire is held down first, so that canFire being false later shows the cut-scene let go of it.
  hud().firePressed();
  herd[0]->ApplyDamage(100);
  EXPECT_EQ(count("cutscene_start"), 0u) << "it starts in the dead creature's next step";
  frames(1);
  EXPECT_EQ(count("cutscene_start"), 1u);
  EXPECT_EQ(switcher->deactivated, 1);
  EXPECT_TRUE(car->is_kinematic);
  EXPECT_FALSE(hud().canFire) << "fire released";
  EXPECT_TRUE(switcher->weapons->enabled());
  EXPECT_TRUE(herd[0]->effect_camera->active_self());
  EXPECT_EQ(pref(pref_keys::resetstate), 1);
  EXPECT_EQ(pref(pref_keys::effect), 0);

  herd[1]->ApplyDamage(100);
  // The end falls between 4.4 and 4.5 s after the start: not yet traced here, traced after the
  // next 0.1 s.
  seconds(4.4f);
  EXPECT_EQ(count("cutscene_start"), 1u) << "one cut-scene per level";
  EXPECT_EQ(switcher->shooter, 0);
  seconds(0.1f);
  EXPECT_EQ(count("cutscene_end"), 1u);
  EXPECT_EQ(switcher->shooter, 1);
  EXPECT_EQ(pref(pref_keys::effect), 1);
  EXPECT_TRUE(switcher->black->active_self());
  EXPECT_TRUE(switcher->camera->active_self());
  EXPECT_FALSE(herd[1]->effect_camera->active_self()) << "the second death showed no camera";

  // Until a pedal is pressed every living creature holds the car.
  car->set_kinematic(false);
  frames(1);
  EXPECT_TRUE(car->is_kinematic);
  prefs().set_int(pref_keys::resetstate, 0);  // the pedal press
  car->set_kinematic(false);
  frames(1);
  EXPECT_FALSE(car->is_kinematic);

  herd[2]->ApplyDamage(100);
  // Longer than a whole cut-scene, so a second one would have had time both to start and to end.
  seconds(5.0f);
  EXPECT_EQ(count("cutscene_start"), 1u) << "a kill after the pedal press starts nothing either";
  EXPECT_EQ(switcher->shooter, 1);
}

// Both creatures die before any frame runs, so both reach their next step with no cut-scene
// started yet, and only one may start it.
TEST_F(CutScene, TwoDeathsInOneFrameStillMakeOneCutScene) {
  herd[0]->ApplyDamage(100);
  herd[1]->ApplyDamage(100);
  seconds(5.0f);
  EXPECT_EQ(count("cutscene_start"), 1u);
  EXPECT_EQ(count("cutscene_end"), 1u);
  EXPECT_EQ(switcher->deactivated, 1);
}

TEST_F(EnemyTest, WithoutAModeSwitcherTheCutSceneOnlySetsItsFlags) {
  load_level();
  Enemy_AI* ai = spawn({20, 0, 20});
  frames(2);
  ai->ApplyDamage(100);
  seconds(5.0f);
  EXPECT_EQ(prefs().get_int(pref_keys::resetstate, 0), 1);
  EXPECT_EQ(prefs().get_int(pref_keys::effect, 0), 1);
  // The end is traced even with no switcher to hand control to, and both flags are left at 1.
  EXPECT_EQ(count("cutscene_end"), 1u);
}

}  // namespace
}  // namespace hf::test
