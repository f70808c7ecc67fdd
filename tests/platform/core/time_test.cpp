/*
 * Checks the engine's clocks and what waits on them: delayed calls, repeating calls and coroutine
 * routines, plus the seeded random generator. The clock tests step a fresh engine by a fixed 0.1 s
 * per frame and change the time scale between batches of frames, so each expected time or frame
 * number can be worked out by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/recorder.h"
#include "support/test_types.h"

namespace hf::test {

namespace {
constexpr float kDt = 0.1f;

/// Counts routine steps with the frame they happened in.
class Sequencer : public Component {
 public:
  std::vector<std::pair<std::string, uint64_t>> steps;
  void mark(const std::string& s) { steps.emplace_back(s, engine().time().frame); }
  // The three kinds of wait in a row: scaled time, real time, then a single frame. Each mark
  // records the frame in which its wait ended.
  Routine scaled_then_real() {
    mark("start");
    co_await wait_seconds(1.0f);
    mark("after 1s scaled");
    co_await wait_realtime(0.5f);
    mark("after 0.5s real");
    co_await next_frame();
    mark("next frame");
  }
  // It waits before it marks, so starting it adds no step and each frame after that adds one.
  Routine forever() {
    for (;;) {
      co_await next_frame();
      mark("tick");
    }
  }
};
HF_TEST_COMPONENT(Sequencer);
}  // namespace

TEST(Time, ScaledAndUnscaledClocksDivergeUnderTimeScale) {
  TestEngine t;
  t.frames(10, kDt);
  t.engine.set_time_scale(0.0f);
  t.frames(5, kDt);
  t.engine.set_time_scale(2.0f);
  t.frames(5, kDt);
  const Time& time = t.engine.time();
  // Ten frames at scale 1 give 1.0 s, five at 0 give nothing, five at 2 give 5 * 0.2 = 1.0 s. The
  // unscaled clocks count all twenty frames as 0.1 s each.
  EXPECT_NEAR(time.time, 1.0 + 0.0 + 1.0, 1e-5);
  EXPECT_NEAR(time.unscaled_time, 2.0, 1e-5);
  EXPECT_NEAR(time.realtime_since_startup, 2.0, 1e-5);
  EXPECT_NEAR(time.delta, 0.2f, 1e-6);
  EXPECT_EQ(time.frame, 20u);
}

TEST(Time, DelayedCallsFreezeWhileTheScaleIsZero) {
  TestEngine t;
  auto* r = t.engine.create_object("R")->add_component<Recorder>();
  r->invoke("Ping", 0.5f);
  t.frames(4, kDt);  // 0.4 s
  EXPECT_EQ(r->pings, 0);
  t.engine.set_time_scale(0.0f);
  t.frames(50, kDt);
  EXPECT_EQ(r->pings, 0);
  EXPECT_TRUE(r->is_invoking("Ping"));
  t.engine.set_time_scale(1.0f);
  // The call had 0.1 s left when the scale went to zero, so one frame at normal speed is enough to
  // fire it.
  t.frames(1, kDt);
  EXPECT_EQ(r->pings, 1);
  EXPECT_FALSE(r->is_invoking("Ping"));
}

TEST(Time, RepeatingCallsAndCancelByName) {
  TestEngine t;
  auto* r = t.engine.create_object("R")->add_component<Recorder>();
  r->invoke_repeating("Ping", 0.2f, 0.3f);  // at 0.2, 0.5, 0.8, ...
  r->invoke("Count", 0.35f, int32_t{7});
  t.frames(9, kDt);  // 0.9 s
  EXPECT_EQ(r->pings, 3);
  EXPECT_EQ(r->counts, 7);
  // The next ping was due at 1.1 s; the ten frames that follow run to 1.9 s and would show it.
  r->cancel_invoke("Ping");
  t.frames(10, kDt);
  EXPECT_EQ(r->pings, 3);
}

TEST(Time, RoutinesWaitOnScaledTimeAndRealTimeRunsDuringPause) {
  TestEngine t;
  auto* s = t.engine.create_object("S")->add_component<Sequencer>();
  s->start_routine(s->scaled_then_real());  // frame 0: start
  t.frames(5, kDt);
  t.engine.set_time_scale(0.0f);  // scaled wait frozen at 0.5 s
  t.frames(20, kDt);
  ASSERT_EQ(s->steps.size(), 1u);
  t.engine.set_time_scale(1.0f);
  // 5 + 20 + 5 frames make frame 30, while only the ten unpaused ones count for the scaled wait.
  t.frames(5, kDt);  // scaled reaches 1.0 at frame 30
  ASSERT_EQ(s->steps.size(), 2u);
  EXPECT_EQ(s->steps[1].second, 30u);
  t.engine.set_time_scale(0.0f);  // real-time wait runs while paused
  t.frames(5, kDt);
  ASSERT_EQ(s->steps.size(), 3u);
  EXPECT_EQ(s->steps[2].second, 35u);
  t.frames(1, kDt);
  ASSERT_EQ(s->steps.size(), 4u);
  EXPECT_EQ(s->steps[3].second, 36u);
  EXPECT_EQ(t.engine.running_routines(), 0u);
}

TEST(Time, RoutinesEndWithTheirComponentAndItsDeactivation) {
  TestEngine t;
  SceneObject* o = t.engine.create_object("S");
  auto* s = o->add_component<Sequencer>();
  s->start_routine(s->forever());
  t.frames(3, kDt);
  EXPECT_EQ(s->steps.size(), 3u);
  o->set_active(false);
  // No frame runs in between, so deactivation itself must end the routine.
  EXPECT_EQ(t.engine.running_routines(), 0u);
  o->set_active(true);
  t.frames(3, kDt);
  EXPECT_EQ(s->steps.size(), 3u) << "deactivation ended the routine for good";
  // Started while the object is active again, so this time destruction is what has to end it.
  s->start_routine(s->forever());
  t.engine.destroy(o);
  t.frames(2, kDt);
  EXPECT_EQ(t.engine.running_routines(), 0u);
}

TEST(Time, SeededRandomRepeats) {
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) {
    // Both generators must be asked for the same kinds of value in the same order, or their
    // sequences would drift apart.
    EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
    const float f = a.range(-2.0f, 3.0f);
    EXPECT_EQ(f, b.range(-2.0f, 3.0f));
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 3.0f);
  }
  EXPECT_EQ(a.range(5, 5), 5) << "an empty range gives its start";
}

}  // namespace hf::test
