// The input layer's frame latching, touches, axes and claims, through the scripted feeder.

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "support/recorder.h"

namespace hf {
namespace {

// One frame's three answers about a key, compared as a whole, so a mismatch in any of them fails
// the same expectation.
struct KeySeen {
  bool held, down, up;
  friend bool operator==(const KeySeen&, const KeySeen&) = default;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeySeen. Without it a failed comparison prints the raw bytes of the struct.
void PrintTo(const KeySeen& k, std::ostream* os) { *os << "{held " << k.held << ", down " << k.down << ", up " << k.up << "}"; }

KeySeen seen(const Input& in, const char* key) { return {in.key(key), in.key_down(key), in.key_up(key)}; }

// What is fed between frames, and what each of the following frames reads.
TEST(InputLatch, KeyEdgesLandInExactlyOneFrame) {
  // feed[f] is applied just before frame f, and frames[f] is what that frame must read.
  struct Case {
    const char* name;
    std::vector<std::vector<char>> feed;  ///< Before each frame: 'p' press, 'r' release.
    std::vector<KeySeen> frames;
  };
  // At most one edge of a key is handed out per frame, and the rest wait their turn. Feeding
  // press, release, press in one gap gives down in frame 0, up in frame 1, down again in frame 2
  // and plain held in frame 3, so a tap shorter than a frame is not lost.
  const Case cases[] = {
      {"press, hold, release",
       {{'p'}, {}, {}, {'r'}, {}},
       {{true, true, false}, {true, false, false}, {true, false, false}, {false, false, true}, {false, false, false}}},
      {"press and release between two frames",
       {{'p', 'r'}, {}, {}},
       {{true, true, false}, {false, false, true}, {false, false, false}}},
      {"press, release, press between two frames",
       {{'p', 'r', 'p'}, {}, {}, {}},
       {{true, true, false}, {false, false, true}, {true, true, false}, {true, false, false}}},
      {"a second press while held is no new press",
       {{'p'}, {'p'}, {}},
       {{true, true, false}, {true, false, false}, {true, false, false}}},
      {"a release of a key that is up changes nothing",
       {{'r'}, {}},
       {{false, false, false}, {false, false, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Input for each case, because a key left held by one case would turn the next case's
    // press into a repeat.
    Input in;
    for (size_t f = 0; f < c.frames.size(); ++f) {
      // A case may list fewer feeds than frames; the remaining frames then run with no new events.
      if (f < c.feed.size())
        for (char op : c.feed[f]) op == 'p' ? in.press_key("Space") : in.release_key("Space");
      in.begin_frame();
      EXPECT_EQ(seen(in, "Space"), c.frames[f]) << "frame " << f;
    }
  }
}

TEST(InputLatch, NothingFedIsVisibleBeforeTheFrame) {
  Input in;
  in.press_key("E");
  in.touch_down(0, {10, 10});
  in.set_axis("Joystick Move X", 0.5f);
  // Until begin_frame() runs, reads answer from the last latched state, which is still empty here.
  // Code that asks twice within one frame therefore gets the same answer, whatever has arrived in
  // between.
  EXPECT_FALSE(in.key("E"));
  EXPECT_EQ(in.touch_count(), 0);
  EXPECT_EQ(in.axis("Joystick Move X"), 0.0f);
  in.begin_frame();
  EXPECT_TRUE(in.key_down("E"));
  EXPECT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.axis("Joystick Move X"), 0.5f);
}

TEST(InputLatch, KeyNamesIgnoreCaseAndBackArrivesAsEscape) {
  for (const char* back : {"AC Back", "Gamepad Start"}) {
    // Built inside the loop so that the second name also produces a new press of Escape. On a
    // shared Input the key would still be held and key_down() would be false.
    Input in;
    in.press_key("left shift");
    in.press_key(back);
    in.begin_frame();
    EXPECT_TRUE(in.key("Left Shift"));
    EXPECT_TRUE(in.key_down("Escape")) << back;
    EXPECT_TRUE(in.key(back));  // the device's own name reads the same key
  }
}

TEST(InputLatch, UnknownNamesReadAsNothing) {
  Input in;
  in.press_key("Spcae");  // refused with a warning, not stored
  in.set_axis("Joystick Mvoe X", 1.0f);
  in.begin_frame();
  // An unknown name gives the same answer as an idle key or axis, false or 0, so a caller can't
  // tell the two apart from the result.
  EXPECT_FALSE(in.key("Spcae"));
  EXPECT_FALSE(in.key_down("Spcae"));
  EXPECT_EQ(in.axis("Joystick Mvoe X"), 0.0f);
  EXPECT_FALSE(in.key("Mouse 2"));  // known, never pressed
}

// ---------------------------------------------------------------------------------------------
// Touches

TEST(InputTouch, PhasesAndDeltasFollowTheFinger) {
  Input in;
  // The steps share one Input and one finger, so their order matters: each expected delta is
  // measured from the position the previous step ended at.
  struct Step {
    std::function<void()> feed;
    TouchPhase phase;
    glm::vec2 position, delta;
  };
  // Delta is the net movement over the frame, not the last event. Two moves from {110,190} by way
  // of {115,190} to {130,195} give {20,5}. A move out to {140,195} and back nets zero, so the
  // phase is stationary although events came in. The lift carries its own position, one unit
  // further on.
  const Step steps[] = {
      {[&] { in.touch_down(3, {100, 200}); }, TouchPhase::kBegan, {100, 200}, {0, 0}},
      {[&] { in.touch_move(3, {110, 190}); }, TouchPhase::kMoved, {110, 190}, {10, -10}},
      {[] {}, TouchPhase::kStationary, {110, 190}, {0, 0}},
      {[&] { in.touch_move(3, {115, 190}); in.touch_move(3, {130, 195}); }, TouchPhase::kMoved, {130, 195}, {20, 5}},
      {[&] { in.touch_move(3, {140, 195}); in.touch_move(3, {130, 195}); }, TouchPhase::kStationary, {130, 195}, {0, 0}},
      {[&] { in.touch_up(3, {131, 195}); }, TouchPhase::kEnded, {131, 195}, {1, 0}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].feed();
    in.begin_frame();
    ASSERT_EQ(in.touch_count(), 1) << "step " << i;
    const Touch& t = in.touch(0);
    EXPECT_EQ(t.id, 3);
    EXPECT_EQ(t.phase, steps[i].phase) << "step " << i;
    EXPECT_EQ(t.position, steps[i].position) << "step " << i;
    EXPECT_EQ(t.delta, steps[i].delta) << "step " << i;
    // The landing point stays fixed for the life of the touch, whatever moves follow.
    EXPECT_EQ(t.start_position, glm::vec2(100, 200));
  }
  // An ended touch is reported for a single frame, then dropped from the list.
  in.begin_frame();
  EXPECT_EQ(in.touch_count(), 0);
}

TEST(InputTouch, AQuickTapIsSeenDownThenUp) {
  Input in;
  in.touch_down(0, {5, 5});
  in.touch_move(0, {8, 5});
  in.touch_up(0, {9, 5});
  // The move is folded into the landing frame, which is why the first position is {8,5}. The lift
  // is held back with its own {9,5} for the next frame, so a reader polling once per frame sees
  // both phases.
  in.begin_frame();
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::kBegan);
  EXPECT_EQ(in.touch(0).position, glm::vec2(8, 5));
  in.begin_frame();
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::kEnded);
  EXPECT_EQ(in.touch(0).position, glm::vec2(9, 5));
  in.begin_frame();
  EXPECT_EQ(in.touch_count(), 0);
}

TEST(InputTouch, IdsComeBackAsNewLandings) {
  Input in;
  in.touch_down(0, {1, 1});
  in.begin_frame();
  // The id is reused by the next finger, so the serial is what tells one landing from another.
  const uint64_t first = in.touch(0).serial;
  in.touch_up(0);
  in.touch_down(0, {50, 50});  // lifted and put down again before the next frame
  in.begin_frame();
  // The lift and the new landing share an id and are spread over two frames. touch_up() without a
  // position ends the old touch where it was last seen, {1,1}, and not at the {50,50} already
  // waiting.
  EXPECT_EQ(in.touch(0).phase, TouchPhase::kEnded);
  EXPECT_EQ(in.touch(0).position, glm::vec2(1, 1));
  in.begin_frame();
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::kBegan);
  EXPECT_NE(in.touch(0).serial, first);
}

TEST(InputTouch, BadFingerEventsAreIgnored) {
  Input in;
  in.touch_move(7, {1, 1});  // never went down
  in.touch_up(8);
  in.begin_frame();
  EXPECT_EQ(in.touch_count(), 0);
  // Feeds ids 0 to kMaxTouches + 1, two more than fit. The surplus landings are dropped and the
  // earlier ones kept, so the last id can't be found below.
  for (int i = 0; i < kMaxTouches + 2; ++i) in.touch_down(i, {float(i), 0});
  in.begin_frame();
  EXPECT_EQ(in.touch_count(), kMaxTouches);
  // An index past the end is reported and answered with a cancelled stand-in.
  EXPECT_EQ(in.touch(kMaxTouches).id, -2);
  EXPECT_EQ(in.touch(-1).phase, TouchPhase::kCancelled);
  EXPECT_EQ(in.find_touch(kMaxTouches + 1), nullptr);
}

TEST(InputTouch, ClaimsKeepAFingerForOneOwnerUntilItLifts) {
  Input in;
  // Owners are compared by address alone; the values of these two ints play no part.
  int stick = 0, area = 0;
  in.touch_down(0, {1, 1});
  EXPECT_FALSE(in.claim_touch(0, &stick));  // not down until the frame takes it
  in.begin_frame();
  EXPECT_TRUE(in.claim_touch(0, &stick));
  EXPECT_FALSE(in.claim_touch(0, &area));
  EXPECT_EQ(in.touch(0).owner, &stick);
  in.release_touch(0, &area);  // not its claim
  EXPECT_EQ(in.touch(0).owner, &stick);
  // The lift gets a frame of its own before id 0 lands again. The claim ends with the old touch,
  // so the new one starts without an owner.
  in.touch_up(0);
  in.begin_frame();
  in.touch_down(0, {2, 2});
  in.begin_frame();
  EXPECT_EQ(in.touch(0).owner, nullptr);
}

TEST(InputTouch, ReleaseAllCancelsFingersAndLetsGoOfKeys) {
  Input in;
  in.touch_down(0, {1, 1});
  in.press_key("W");
  in.set_axis("Joystick Move X", 1.0f);
  in.begin_frame();
  in.release_all();
  // release_all() also takes effect through the latch: the cancelled phase and the key's up edge
  // appear in the next frame.
  in.begin_frame();
  EXPECT_EQ(in.touch(0).phase, TouchPhase::kCancelled);
  EXPECT_TRUE(in.key_up("W"));
  // W had been pushing this axis, so zero shows that the key's share went away with the key.
  EXPECT_EQ(in.axis("Joystick Move Y"), 0.0f);
  EXPECT_EQ(in.axis("Joystick Move X"), 1.0f);  // a script's axis is the script's to clear
}

// ---------------------------------------------------------------------------------------------
// Axes

TEST(InputAxes, HeldAxesAddUpAndClampDeltaAxesLastOneFrame) {
  Input in;
  in.set_axis("Joystick Move Y", 0.75f);
  in.press_key("W");
  in.set_axis("Mouse X", 1.5f);
  in.set_axis("Mouse X", 1.0f);
  in.begin_frame();
  // The set value and the held key are summed before clamping: 0.75 + 1 = 1.75, which becomes 1.
  EXPECT_EQ(in.axis("Joystick Move Y"), 1.0f);
  EXPECT_EQ(in.axis("Vertical"), 1.0f);
  EXPECT_EQ(in.axis("Mouse X"), 2.5f);  // motion is not clamped
  in.release_key("W");
  in.begin_frame();
  // The set value persists across frames, so releasing W leaves 0.75. Mouse motion is used up by
  // the frame that reported it.
  EXPECT_EQ(in.axis("Joystick Move Y"), 0.75f);
  EXPECT_EQ(in.axis("Mouse X"), 0.0f);
  in.press_key("S");
  in.press_key("Down");
  in.begin_frame();
  EXPECT_EQ(in.axis("Vertical"), -1.0f);  // two keys on one side still make one full push
  // The keys are reduced to one push before the set value is added: 0.75 - 1 = -0.25. Counting S
  // and Down separately would give -1.25, clamped to -1.
  EXPECT_EQ(in.axis("Joystick Move Y"), -0.25f);
}

TEST(InputAxes, OppositeKeysCancel) {
  Input in;
  // The two keys come from different pairs, a letter and an arrow, yet feed the same axis, so they
  // sum to zero.
  in.press_key("A");
  in.press_key("Right");
  in.begin_frame();
  EXPECT_EQ(in.axis("Joystick Move X"), 0.0f);
  EXPECT_EQ(in.axis("Horizontal"), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Listeners and the engine frame

TEST(InputFrame, ListenersSeeTheLatchedFrameAndMayLeaveInsideTheCall) {
  Input in;
  std::vector<std::string> calls;
  // Declared ahead of the first listener, which captures it by reference and reads the real id
  // when it runs.
  int second = 0;
  // The lambda refers to the variable it initialises. That works because it runs in begin_frame(),
  // after the id has been assigned.
  const int first = in.add_frame_listener([&](Input& i) {
    calls.push_back(i.key_down("F") ? "first saw F" : "first");
    i.remove_frame_listener(first);
    i.remove_frame_listener(second);
  });
  second = in.add_frame_listener([&](Input&) { calls.push_back("second"); });
  in.press_key("F");
  in.begin_frame();
  // The first call removed both listeners, so the second one is skipped even within that same
  // frame, and this frame calls nobody.
  in.begin_frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"first saw F"}));
}

TEST(InputFrame, ListenersRunByOrderThenAsAdded) {
  Input in;
  std::string calls;
  in.add_frame_listener([&](Input&) { calls += "b"; });
  in.add_frame_listener([&](Input& i) {
    calls += "c";
    // The size check stops the chain. In the first frame calls is "abc", length 3, so one listener
    // is added; in the second it is already "abcaxbc", so none is. The new listener shares the
    // order of "a" and runs right after it, ahead of the default order.
    if (calls.size() < 4) i.add_frame_listener([&](Input&) { calls += "x"; }, kControlListenerOrder);
  });
  in.add_frame_listener([&](Input&) { calls += "a"; }, kControlListenerOrder);
  in.begin_frame();
  EXPECT_EQ(calls, "abc") << "one added while they run waits for the next frame";
  in.begin_frame();
  EXPECT_EQ(calls, "abcaxbc");
}

/// Notes the frames in which it saw Space pressed and a finger land.
class PressWatcher : public Component {
 public:
  std::vector<uint64_t> space_frames, touch_frames;

 protected:
  // Reads the input service on each frame, so the service must be set before the engine's first
  // frame.
  void on_frame() override {
    const Input& in = *services().input;
    if (in.key_down("Space")) space_frames.push_back(engine().time().frame);
    for (const Touch& t : in.touches())
      if (t.phase == TouchPhase::kBegan) touch_frames.push_back(engine().time().frame);
  }
};

TEST(InputFrame, APressFedBeforeFrameNIsSeenByComponentsInFrameN) {
  test::TestEngine t;
  Input in;
  services().input = &in;
  // Latching in the Input phase lets components read, in their on_frame() of the same frame, what
  // was fed before it.
  t.engine.add_system(SystemPhase::Input, "input", [&](float) { in.begin_frame(); });
  auto* watcher = t.engine.create_object("watcher")->add_component<PressWatcher>();
  t.frames(3);
  // time().frame still names the frame that has finished, so the next one to run is one higher.
  const uint64_t n = t.engine.time().frame + 1;
  in.press_key("Space");
  in.release_key("Space");
  in.touch_down(0, {1, 1});
  t.frames(3);
  // Comparing the whole list also proves that the press was seen in no other frame, although three
  // were run.
  EXPECT_EQ(watcher->space_frames, std::vector<uint64_t>{n});
  EXPECT_EQ(watcher->touch_frames, std::vector<uint64_t>{n});
  // The service points at a local Input, so it is cleared before that object goes out of scope and
  // a later test could reach it.
  services() = Services{};
}

}  // namespace
}  // namespace hf
