/*
 * Drives ClipAnimation components through simulated time and checks which clip plays, how far
 * along it is, what pose it reports and which events reach the EventSink on the same object. Five
 * of the six tests load one shared scene, then alternate commands with run(seconds) and read the
 * state back, so an expected value depends on the time run since the clip began. The last test
 * loads faulty clip data instead and checks the messages.
 */
#include <gmock/gmock.h>

#include "anim_fixture.h"

namespace hf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A creature's clips: looping walk and run, a death that ends (with an event at its end), a
// held pose, and a looping trot with footstep events.
constexpr const char* kDeer = R"({"objects": [{"name": "Deer", "components": [
  {"type": "EventSink"},
  {"type": "ClipAnimation", "fields": {"default_clip": "walk", "clips": [
    {"name": "walk", "length": 1.0, "loop": true},
    {"name": "run", "length": 0.5, "wrap": "loop"},
    {"name": "death", "length": 2.0, "events": [{"time": 2.0, "method": "Died"}]},
    {"name": "aim", "length": 0.5, "wrap": "clamp"},
    {"name": "trot", "length": 1.0, "loop": true, "events": [
      {"time": 0.0, "method": "Step", "arg": 1}, {"time": 0.5, "method": "Step", "arg": 2}]}]}}]}]})";

TEST_F(AnimTest, PlayingLoopsAndAskingForThePlayingClipAgainDoesNotRestartIt) {
  load_ok(kDeer);
  auto& anim = get<ClipAnimation>("Deer");
  EXPECT_TRUE(anim.is_playing("walk")) << "the default clip starts by itself";
  // 1.5 s of the 1 s walk is one full lap and a half, so the position wraps to 0.5.
  run(1.5f);
  EXPECT_NEAR(anim.normalized_time(), 0.5f, 1e-3) << "a loop wraps";
  ASSERT_TRUE(anim.play("walk"));
  EXPECT_NEAR(anim.normalized_time(), 0.5f, 1e-3);
  // The second argument forces a restart; without it the call above succeeded but kept the
  // position.
  anim.play("walk", true);
  EXPECT_FLOAT_EQ(anim.normalized_time(), 0.0f);
  EXPECT_FALSE(anim.play("fly"));
  EXPECT_TRUE(anim.is_playing("walk")) << "an unknown clip changes nothing";
}

TEST_F(AnimTest, CrossFadeBlendsFromTheOldClipToTheNewOne) {
  load_ok(kDeer);
  auto& anim = get<ClipAnimation>("Deer");
  run(0.25f);
  anim.cross_fade("run", 0.5f);
  // Half of the 0.5 s fade, hence weight 0.5. Walk had 0.25 s behind it and gains 0.25 s, so
  // previous_time is 0.5. The pose's time is in seconds: the 0.5 s run clip stands at 0.25, though
  // it is half done.
  run(0.25f);
  EXPECT_TRUE(anim.is_playing("walk"));
  EXPECT_TRUE(anim.is_playing("run"));
  AnimPose pose = anim.pose();
  EXPECT_EQ(pose.clip, "run");
  EXPECT_EQ(pose.previous, "walk");
  EXPECT_NEAR(pose.weight, 0.5f, 1e-3);
  EXPECT_NEAR(pose.previous_time, 0.5f, 1e-3) << "the old clip keeps running while it fades";
  EXPECT_NEAR(pose.time, 0.25f, 1e-3);

  // The fade's remaining 0.25 s: walk drops out of the pose and the weight ends at 1.
  run(0.25f);
  EXPECT_FALSE(anim.is_playing("walk"));
  pose = anim.pose();
  EXPECT_EQ(pose.previous, "");
  EXPECT_FLOAT_EQ(pose.weight, 1.0f);
  anim.cross_fade("run", 0.5f);
  EXPECT_EQ(anim.pose().previous, "") << "fading to the clip that plays does nothing";
}

TEST_F(AnimTest, OnceClipStopsAtItsEndAfterItsLastEventAndClampHolds) {
  load_ok(kDeer);
  auto& anim = get<ClipAnimation>("Deer");
  auto& sink = get<EventSink>("Deer");
  anim.cross_fade("death", 0.2f);
  // The clip's time counts from the start of the fade, so death is 0.1 s short of its 2 s end. The
  // next 0.2 s carries it past, and the event at exactly 2.0 s must still be delivered before the
  // clip stops.
  run(1.9f);
  EXPECT_TRUE(anim.is_playing("death"));
  EXPECT_TRUE(sink.heard.empty());
  run(0.2f);
  EXPECT_FALSE(anim.is_playing("death"));
  EXPECT_FALSE(anim.is_playing());
  EXPECT_EQ(anim.pose().clip, "") << "nothing plays";
  ASSERT_EQ(sink.heard.size(), 1u) << "the end event fires once";
  run(1.0f);
  EXPECT_EQ(sink.heard.size(), 1u);

  anim.play("aim");
  // Four times the length of aim: a clamped clip stays at 1.0 and still counts as playing, unlike
  // a finished once clip.
  run(2.0f);
  EXPECT_TRUE(anim.is_playing("aim"));
  EXPECT_FLOAT_EQ(anim.normalized_time(), 1.0f);
}

TEST_F(AnimTest, LoopEventsFireOncePerLap) {
  load_ok(kDeer);
  auto& anim = get<ClipAnimation>("Deer");
  auto& sink = get<EventSink>("Deer");
  anim.play("trot");
  // Steps fall due at 0, 0.5, 1, 1.5 and 2 s, five in all; the next would come at 2.5 s. The wrap
  // at 1 s must give the event at time 0 once, not twice.
  run(2.25f);
  EXPECT_THAT(sink.heard, ElementsAre("Step 1", "Step 2", "Step 1", "Step 2", "Step 1"));
}

TEST_F(AnimTest, UnscaledClipsRunWhileTheGameIsPaused) {
  load_ok(kDeer);
  auto& scaled = get<ClipAnimation>("Deer");
  SceneObject* menu = engine().create_object("Menu");
  auto* unscaled = menu->add_component<ClipAnimation>();
  unscaled->clips = scaled.clips;
  unscaled->update_mode = AnimUpdateMode::kUnscaled;
  unscaled->play("walk");
  engine().step(kDt);  // the new component's first frame
  const float before = scaled.normalized_time();
  // Both readings are taken after the step above, so that frame does not count towards the
  // differences below.
  const float menu_before = unscaled->normalized_time();
  engine().set_time_scale(0.0f);
  run(0.5f);
  EXPECT_FLOAT_EQ(scaled.normalized_time(), before);
  EXPECT_NEAR(unscaled->normalized_time() - menu_before, 0.5f, 1e-3);
}

TEST_F(AnimTest, BadClipDataIsRefusedAtLoad) {
  // Three clips with one fault each. The checks below want all three messages from a single load,
  // so loading has to go on collecting after the first fault.
  const SceneLoadResult r = load(R"({"objects": [{"name": "Deer", "components": [{"type": "ClipAnimation",
    "fields": {"clips": [{"name": "walk", "length": 0}, {"name": "run", "length": 1, "events": [{"time": 2, "method": "X"}]},
                         {"name": "hop", "length": 1, "wrap": "bounce"}]}}]}]})");
  EXPECT_FALSE(r.ok);
  EXPECT_THAT(r.message(), HasSubstr("field 'components[0].ClipAnimation.clips[0]': clip 'walk': length must be above 0"));
  EXPECT_THAT(r.message(), HasSubstr("clip 'run': event 'X' at 2 s lies past the clip's end at 1 s"));
  EXPECT_THAT(r.message(), HasSubstr("clips[2].wrap': unknown value \"bounce\" (known: once, loop, clamp, ping_pong)"));
}

}  // namespace
}  // namespace hf::test
