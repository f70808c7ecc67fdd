/*
 * Loads a small state machine from JSON, steps the engine at 60 frames a second and checks the
 * state, time and blend the animator reports. Parameters and triggers set between steps take
 * effect when the engine next steps, while play() changes the state at once. Ammo matters
 * throughout: Idle leaves for Reload whenever it is below 1, so tests that step through Idle first
 * set it to 30.
 */
#include <gmock/gmock.h>

#include "anim_fixture.h"

namespace hf::test {
namespace {

using ::testing::HasSubstr;

// A soldier's machine: idle and walk loop, a shot that ends back in idle, a reload that holds.
constexpr const char* kSoldier = R"({"objects": [{"name": "Soldier", "components": [
  {"type": "Animator", "fields": {"default_state": "Idle",
    "states": [
      {"name": "Idle", "length": 2.0, "loop": true},
      {"name": "Walk", "length": 1.0, "loop": true},
      {"name": "Fire", "length": 0.8, "next": "Idle"},
      {"name": "Reload", "length": 1.0}],
    "transitions": [
      {"from": "Idle", "to": "Walk", "trigger": "canWalk"},
      {"from": "*", "to": "Fire", "trigger": "canFire_Stand", "duration": 0.1},
      {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "stop", "mode": "if"}]},
      {"from": "Idle", "to": "Reload", "conditions": [{"parameter": "ammo", "mode": "less", "threshold": 1}]}]}}]}]})";

TEST_F(AnimTest, TriggersMoveBetweenStatesAndWaitUntilATransitionCanUseThem) {
  load_ok(kSoldier);
  auto& a = get<Animator>("Soldier");
  a.set_int("ammo", 30);
  EXPECT_EQ(a.current_state(), "Idle");

  a.set_trigger("canWalk");
  run(0.1f);
  EXPECT_EQ(a.current_state(), "Walk");
  EXPECT_FALSE(a.is_trigger_set("canWalk")) << "the transition used it up";

  a.set_trigger("canWalk");  // nothing leaves Walk on it: it waits
  run(0.1f);
  EXPECT_EQ(a.current_state(), "Walk");
  EXPECT_TRUE(a.is_trigger_set("canWalk"));
  a.set_bool("stop", true);
  // Single steps show the order: the first takes Walk to Idle on stop, and the trigger still
  // waiting is used only in the second.
  engine().step(kDt);
  EXPECT_EQ(a.current_state(), "Idle");
  engine().step(kDt);
  EXPECT_EQ(a.current_state(), "Walk") << "the waiting trigger fires from Idle";

  a.set_bool("stop", false);
  a.set_trigger("canWalk");
  // Without the reset, canWalk would still be pending on reaching Idle, where its transition
  // competes with the one to Reload.
  a.reset_trigger("canWalk");
  a.set_int("ammo", 0);
  a.set_bool("stop", true);
  run(0.1f);
  EXPECT_EQ(a.current_state(), "Reload") << "Walk to Idle, then Idle to Reload on the ammo condition";
}

TEST_F(AnimTest, AnyStateTransitionCrossFadesAndAnEndingStateGoesOnToItsNext) {
  load_ok(kSoldier);
  auto& a = get<Animator>("Soldier");
  a.set_int("ammo", 30);
  a.set_trigger("canWalk");
  engine().step(kDt);
  a.set_trigger("canFire_Stand");
  run(0.05f);
  EXPECT_EQ(a.current_state(), "Fire");
  ASSERT_TRUE(a.is_in_transition());
  AnimPose pose = a.pose();
  EXPECT_EQ(pose.previous, "Walk");
  // Three frames make 0.05 s of the 0.1 s fade, hence one half. A single frame is worth about 0.17
  // of weight, so the tolerance catches a fade that is one frame off.
  EXPECT_NEAR(pose.weight, 0.5f, 0.02f);
  run(0.1f);
  EXPECT_FALSE(a.is_in_transition());

  run(0.7f);  // 0.85 s into a 0.8 s shot
  EXPECT_EQ(a.current_state(), "Idle");
  // Fire has had 3 + 6 + 42 = 51 frames, or 0.85 s, which leaves 0.05 s for Idle. The tolerance is
  // just over one frame of 0.0167 s.
  EXPECT_NEAR(a.pose().time, 0.05f, 0.02f) << "the rest of the frame carries into the next state";
}

TEST_F(AnimTest, SpeedScalesStateTimeAndPlayRestartsOnlyWhenAskedTo) {
  load_ok(kSoldier);
  auto& a = get<Animator>("Soldier");
  a.set_int("ammo", 30);
  a.speed = 2.0f;
  a.play("Fire");
  run(0.3f);
  EXPECT_EQ(a.current_state(), "Fire");
  // 0.3 s at double speed is 0.6 s of state time, and 0.6 / 0.8 = 0.75.
  EXPECT_NEAR(a.normalized_time(), 0.75f, 1e-3);
  run(0.15f);
  EXPECT_EQ(a.current_state(), "Idle") << "0.8 s of shot at double speed is over in 0.4 s";

  a.speed = 1.0f;
  a.play("Reload");
  run(2.0f);
  EXPECT_EQ(a.current_state(), "Reload");
  EXPECT_FLOAT_EQ(a.normalized_time(), 1.0f) << "a state with nothing next holds its end";
  // Without a start time, playing the current state leaves it where it is; an explicit 0 rewinds
  // it.
  a.play("Reload");
  EXPECT_FLOAT_EQ(a.normalized_time(), 1.0f);
  a.play("Reload", 0.0f);
  EXPECT_FLOAT_EQ(a.normalized_time(), 0.0f);
  EXPECT_FALSE(a.play("Dance"));
}

TEST_F(AnimTest, UnscaledAnimatorRunsUnderAStoppedClockAndReenablingStartsOver) {
  load_ok(kSoldier);
  auto& a = get<Animator>("Soldier");
  a.update_mode = AnimUpdateMode::kUnscaled;
  a.play("Fire");
  engine().set_time_scale(0.0f);
  run(0.4f);
  // The stopped clock does not count here: 0.4 s of real frame time over a length of 0.8 s gives
  // 0.5.
  EXPECT_NEAR(a.normalized_time(), 0.5f, 1e-3);

  a.set_enabled(false);
  a.set_enabled(true);
  // Read before any further step, because ammo is not set in this test and a step in Idle would
  // evaluate its Reload condition.
  EXPECT_EQ(a.current_state(), "Idle");
  EXPECT_FLOAT_EQ(a.normalized_time(), 0.0f);
}

// One load reports all three mistakes, each with the path of the field at fault, so loading does
// not stop at the first. The second transition has a valid trigger and is still refused for its
// condition's mode.
TEST_F(AnimTest, BadAnimatorDataIsRefusedAtLoad) {
  const SceneLoadResult r = load(R"({"objects": [{"name": "S", "components": [{"type": "Animator", "fields": {
    "states": [{"name": "Idle", "length": -1}],
    "transitions": [{"from": "*", "to": "Idle"}, {"from": "Idle", "to": "Idle", "trigger": "t",
                     "conditions": [{"parameter": "x", "mode": "bigger"}]}]}}]}]})");
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.message(), HasSubstr("Animator.states[0]': state 'Idle': length must be above 0 seconds"));
  EXPECT_THAT(r.message(), HasSubstr("Animator.transitions[0]': transition to 'Idle' needs a trigger or a condition"));
  EXPECT_THAT(r.message(), HasSubstr("transitions[1].conditions[0].mode': unknown value \"bigger\""));
}

}  // namespace
}  // namespace hf::test
