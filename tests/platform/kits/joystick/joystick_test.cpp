// The joystick kit: its global events, the virtual sticks and the touch-area widget, stepped
// through a real engine frame with the input service fed by script (fingers and the mouse).

#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/kits/joystick/joystick_events.h"
#include "platform/kits/joystick/touch_area.h"
#include "platform/kits/joystick/virtual_joystick.h"
#include "platform/ui/ui.h"
#include "support/recorder.h"

namespace hf::joystick {
namespace {

constexpr int kScreenW = 1200;
constexpr int kScreenH = 600;

/// Everything the events said, in order.
struct EventLog {
  struct Entry {
    std::string kind;  ///< "move" or "end".
    std::string name;
    glm::vec2 axis;
    uint64_t frame;
  };
  std::vector<Entry> entries;
  SubscriptionId move = 0, end = 0;

  EventLog() {
    move = subscribe_move([this](const JoystickMove& m) { add("move", m); });
    end = subscribe_move_end([this](const JoystickMove& m) { add("end", m); });
  }
  ~EventLog() {
    unsubscribe(move);
    unsubscribe(end);
  }
  void add(const char* kind, const JoystickMove& m) {
    const Engine* e = Engine::current_or_null();
    entries.push_back({kind, std::string(m.joystick_name), m.axis, e ? e->time().frame : 0});
  }
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.kind);
    return out;
  }
};

class KitTest : public ::testing::Test {
 protected:
  KitTest() {
    input.set_screen_size(kScreenW, kScreenH);
    ui::set_screen_size(kScreenW, kScreenH);
    services().input = &input;
    t.engine.add_system(SystemPhase::Input, "input", [this](float) { input.begin_frame(); });
  }
  ~KitTest() override {
    ui::reset();
    services() = Services{};
  }

  /// Top-left pixels (as the widgets and the tests think) to the input's bottom-left ones.
  static glm::vec2 bl(float x, float y) { return {x, kScreenH - y}; }
  void down(int id, float x, float y) { input.touch_down(id, bl(x, y)); }
  void move(int id, float x, float y) { input.touch_move(id, bl(x, y)); }
  void up(int id) { input.touch_up(id); }
  void frame() { t.frames(1); }
  uint64_t frame_no() const { return t.engine.time().frame; }

  /// A stick of radius 100 centred on (150, 450), top-left pixels: the bottom-left of the screen.
  VirtualJoystick* make_stick(const char* name = "MovingPlayer", float dead_zone = 0.1f) {
    auto* s = t.engine.create_object(name)->add_component<VirtualJoystick>();
    s->joystick_name = name;
    s->dead_zone = dead_zone;
    s->set_screen_rect({50, -50, 200, 200}, ui::TouchAnchor::kBottomLeft);
    return s;
  }

  Input input;  // before the engine, so it outlives every stick
  test::TestEngine t;
};

// ---------------------------------------------------------------------------------------------
// Events

TEST(JoystickEvents, HandlersMayUnsubscribeThemselvesAndOthersDuringDelivery) {
  std::vector<std::string> heard;
  SubscriptionId a = 0, b = 0, c = 0, late = 0;
  a = subscribe_move([&](const JoystickMove&) {
    heard.push_back("a");
    unsubscribe(a);
    unsubscribe(b);  // not yet called in this delivery: must not be
    late = subscribe_move([&](const JoystickMove&) { heard.push_back("late"); });
  });
  b = subscribe_move([&](const JoystickMove&) { heard.push_back("b"); });
  c = subscribe_move_end([&](const JoystickMove& m) { heard.push_back("end " + std::string(m.joystick_name)); });
  raise_move({"S", {1, 0}});
  raise_move({"S", {1, 0}});
  raise_move_end({"S", {0, 0}});
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "late", "end S"}));
  EXPECT_EQ(subscription_count(), 2);
  unsubscribe(late);
  unsubscribe(c);
  unsubscribe(c);  // twice, as a component does when disabled and then destroyed
  unsubscribe(0);
  EXPECT_EQ(subscription_count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Sticks

TEST_F(KitTest, StickAxisFromTheFingerOffset) {
  struct Case {
    const char* what;
    glm::vec2 offset;  ///< Top-left pixels from the stick's centre.
    glm::vec2 axis;
  };
  const Case cases[] = {
      {"inside the dead zone", {6, -6}, {0, 0}},
      {"on its edge is out", {10, 0}, {0.1f, 0}},
      {"half right", {50, 0}, {0.5f, 0}},
      {"up is positive y", {0, -50}, {0, 0.5f}},
      {"down-left", {-30, 40}, {-0.3f, -0.4f}},
      {"beyond the rim stays on it", {300, -400}, {0.6f, 0.8f}},
  };
  VirtualJoystick* stick = make_stick();
  EXPECT_EQ(stick->screen_rect(), (ui::ScreenRect{50, 350, 200, 200}));
  const glm::vec2 centre{150, 450};
  down(0, centre.x, centre.y);
  frame();
  ASSERT_TRUE(stick->is_held());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    move(0, centre.x + c.offset.x, centre.y + c.offset.y);
    frame();
    EXPECT_NEAR(stick->axis().x, c.axis.x, 1e-5);
    EXPECT_NEAR(stick->axis().y, c.axis.y, 1e-5);
  }
}

TEST_F(KitTest, StickMovesEveryFrameOffCentreAndEndsOnceBackOrLifted) {
  EventLog log;
  make_stick();
  down(0, 150, 450);  // on the centre: no move yet
  frame();
  move(0, 150, 400);
  frame();
  frame();  // held still off centre: still moving
  move(0, 152, 451);  // back into the dead zone
  frame();
  frame();
  move(0, 250, 450);
  frame();
  up(0);
  frame();
  frame();
  EXPECT_EQ(log.kinds(), (std::vector<std::string>{"move", "move", "end", "move", "end"}));
  EXPECT_EQ(log.entries[0].name, "MovingPlayer");
  EXPECT_EQ(log.entries[0].axis, glm::vec2(0, 0.5f));
  EXPECT_EQ(log.entries[2].axis, glm::vec2(0, 0));
  EXPECT_EQ(log.entries[3].axis, glm::vec2(1, 0));
}

TEST_F(KitTest, StickTakesOnlyFingersThatLandOnIt) {
  EventLog log;
  VirtualJoystick* stick = make_stick();
  down(0, 600, 300);  // lands elsewhere ...
  frame();
  move(0, 200, 450);  // ... and slides over the stick
  frame();
  EXPECT_FALSE(stick->is_held());
  down(1, 200, 450);
  frame();
  EXPECT_EQ(stick->finger(), 1);
  move(1, 900, 100);  // followed anywhere once taken
  frame();
  EXPECT_NEAR(stick->axis().x, 750 / glm::length(glm::vec2(750, 350)), 1e-5);
  EXPECT_NEAR(stick->axis().y, 350 / glm::length(glm::vec2(750, 350)), 1e-5);
  EXPECT_EQ(input.find_touch(1)->owner, stick);
  EXPECT_EQ(input.find_touch(0)->owner, nullptr);
}

TEST_F(KitTest, TwoSticksTwoFingersTwoNames) {
  EventLog log;
  make_stick("MovingPlayer");
  auto* look = make_stick("Rotating Player");
  look->set_screen_rect({-50, -50, 200, 200}, ui::TouchAnchor::kBottomRight);  // centre (1050, 450)
  down(0, 200, 450);
  down(1, 1000, 450);
  frame();
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[0].name, "MovingPlayer");
  EXPECT_EQ(log.entries[0].axis, glm::vec2(0.5f, 0));
  EXPECT_EQ(log.entries[1].name, "Rotating Player");
  EXPECT_EQ(log.entries[1].axis, glm::vec2(-0.5f, 0));
}

TEST_F(KitTest, ASwitchedOffStickEndsItsMoveAndDrivesNothing) {
  EventLog log;
  VirtualJoystick* stick = make_stick();
  down(0, 250, 450);
  frame();
  stick->object().set_active(false);
  EXPECT_EQ(log.kinds(), (std::vector<std::string>{"move", "end"}));
  EXPECT_EQ(input.find_touch(0)->owner, nullptr) << "the finger is given back";
  move(0, 240, 450);
  frame();
  stick->object().set_active(true);
  frame();
  EXPECT_EQ(log.kinds().size(), 2u) << "a finger already down is not taken on waking";
}

TEST_F(KitTest, AHandlerSwitchingTheStickOffInsideItsMoveIsSafe) {
  VirtualJoystick* stick = make_stick();
  int moves = 0, ends = 0;
  const SubscriptionId m = subscribe_move([&](const JoystickMove&) {
    ++moves;
    stick->object().set_active(false);
  });
  const SubscriptionId e = subscribe_move_end([&](const JoystickMove&) { ++ends; });
  down(0, 250, 450);
  frame();
  frame();
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(ends, 1);
  unsubscribe(m);
  unsubscribe(e);
}

TEST_F(KitTest, SticksClaimTheirFingersBeforeOtherListenersLookWhicheverCameFirst) {
  // A router that hands unclaimed fingers to something else, added before the stick exists.
  std::vector<int32_t> unclaimed;
  const int router = input.add_frame_listener([&](Input& in) {
    for (const Touch& t : in.touches())
      if (t.phase == TouchPhase::kBegan && t.owner == nullptr) unclaimed.push_back(t.id);
  });
  make_stick();
  down(0, 200, 450);
  down(1, 700, 300);
  frame();
  EXPECT_EQ(unclaimed, std::vector<int32_t>{1});
  input.remove_frame_listener(router);
}

TEST_F(KitTest, TheMouseDrivesAStick) {
  EventLog log;
  make_stick();
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 150;
  e.button.y = 350;  // the top rim
  input.feed_sdl_event(e);
  frame();
  e.type = SDL_MOUSEBUTTONUP;
  input.feed_sdl_event(e);
  frame();
  EXPECT_EQ(log.kinds(), (std::vector<std::string>{"move", "end"}));
  EXPECT_EQ(log.entries[0].axis, glm::vec2(0, 1));
}

/// A canvas covering the screen with one button at `rect` (canvas units equal pixels here).
SceneObject* make_button(Engine& engine, glm::vec2 centre, glm::vec2 size) {
  SceneObject* canvas = engine.create_object("HUD");
  auto* c = canvas->add_component<ui::Canvas>();
  c->reference_resolution = {kScreenW, kScreenH};
  SceneObject* button = engine.create_object("Jump", canvas);
  auto* r = button->add_component<ui::UIRect>();
  r->anchor_min = r->anchor_max = {0, 0};
  r->pivot = {0.5f, 0.5f};
  r->anchored_position = centre;
  r->size_delta = size;
  button->add_component<ui::Button>();
  return button;
}

TEST_F(KitTest, AButtonOverTheStickKeepsItsPress) {
  EventLog log;
  VirtualJoystick* stick = make_stick();
  make_button(t.engine, {230, 530}, {40, 40});
  down(0, 230, 530);  // on the button, inside the stick's rectangle
  frame();
  EXPECT_FALSE(stick->is_held());
  down(1, 200, 450);
  frame();
  EXPECT_EQ(stick->finger(), 1);
}

TEST_F(KitTest, TheThumbFollowsTheAxis) {
  VirtualJoystick* stick = make_stick();
  SceneObject* canvas = t.engine.create_object("HUD");
  canvas->add_component<ui::Canvas>()->reference_resolution = {kScreenW, kScreenH};
  SceneObject* thumb = t.engine.create_object("Thumb", canvas);
  auto* rect = thumb->add_component<ui::UIRect>();
  rect->anchored_position = {10, 20};
  stick->thumb = thumb->ref();
  down(0, 150, 450);
  move(0, 210, 370);
  frame();
  frame();
  EXPECT_EQ(rect->anchored_position, glm::vec2(10 + 60, 20 - 80));
  up(0);
  frame();
  EXPECT_EQ(rect->anchored_position, glm::vec2(10, 20));
}

class KitDensityTest : public KitTest, public ::testing::WithParamInterface<int> {};

// Fingers come in window pixels; on a high-density screen the UI lays out in twice as many.
TEST_P(KitDensityTest, AStickFromSceneDataSitsWhereItsRectSaysInTheHud) {
  ui::set_screen_size(kScreenW * GetParam(), kScreenH * GetParam());
  // Authored at half the window size, so the canvas scales it by two (or four).
  const Json scene = Json::parse(R"({"objects": [
    {"name": "HUD", "components": [{"type": "Canvas", "fields": {"reference_resolution": [600, 300]}}],
     "children": [
      {"name": "Stick", "components": [
         {"type": "UIRect", "fields": {"anchor_min": [0, 1], "anchor_max": [0, 1], "pivot": [0, 1],
                                        "anchored_position": [20, -20], "size_delta": [100, 100]}},
         {"type": "VirtualJoystick", "fields": {"joystick_name": "MovingPlayer", "dead_zone": 0.2,
                                                "thumb": "HUD/Stick/Thumb"}}],
       "children": [{"name": "Thumb", "components": [{"type": "UIRect"}]}]}]}]})");
  const SceneLoadResult r = t.engine.load_scene_json(scene, "Hud", "hud.json");
  ASSERT_TRUE(r.ok) << r.message();
  auto* stick = t.engine.find("Stick")->get_component<VirtualJoystick>();
  ASSERT_NE(stick, nullptr);
  EXPECT_EQ(stick->screen_rect(), (ui::ScreenRect{40, 360, 200, 200}));
  EXPECT_EQ(stick->dead_zone, 0.2f);
  EventLog log;
  down(0, 140 + 50, 460);  // half the reach to the right of the centre
  frame();
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].axis, glm::vec2(0.5f, 0));
}

TEST_P(KitDensityTest, ButtonsKeepTheirFingersAtAnyDensity) {
  ui::set_screen_size(kScreenW * GetParam(), kScreenH * GetParam());
  TouchArea aim({0, 0, 1000, float(kScreenH)});
  VirtualJoystick* stick = make_stick();
  make_button(t.engine, {230, 530}, {40, 40});  // over the stick's corner
  make_button(t.engine, {700, 300}, {80, 80});  // in the aim area
  down(0, 230, 530);
  down(1, 700, 300);
  frame();
  EXPECT_FALSE(stick->is_held());
  aim.smoothed_drag();
  EXPECT_FALSE(aim.is_touched());
  down(2, 640, 300);  // just beside the button
  frame();
  aim.smoothed_drag();
  EXPECT_EQ(aim.finger(), 2);
}

INSTANTIATE_TEST_SUITE_P(Density, KitDensityTest, ::testing::Values(1, 2));

// ---------------------------------------------------------------------------------------------
// The touch-area widget

TEST_F(KitTest, TouchAreaDragHalvesEveryQueryOnceTheFingerStops) {
  // The shooter's aim area: five sixths of the width, the whole height, from the top-left.
  const float scwidth = kScreenW * 0.5f + kScreenW / 3.0f;
  TouchArea aim({0, 0, scwidth, float(kScreenH)});
  EXPECT_EQ(aim.smoothed_drag(), glm::vec2(0, 0)) << "no finger";
  down(0, 300, 300);
  frame();
  EXPECT_EQ(aim.smoothed_drag(), glm::vec2(0, 0)) << "the reference point starts on the finger";
  move(0, 340, 280);
  frame();
  const glm::vec2 expected[] = {{40, -20}, {20, -10}, {10, -5}, {5, -2.5f}};
  for (const glm::vec2& e : expected) {
    EXPECT_EQ(aim.smoothed_drag(), e);
    frame();
  }
  move(0, 345, 280);  // moving again adds to what is left of the trail
  frame();
  EXPECT_EQ(aim.smoothed_drag(), glm::vec2(7.5f, -1.25f));
  up(0);
  frame();
  EXPECT_EQ(aim.smoothed_drag(), glm::vec2(0, 0)) << "a lifted finger is forgotten";
  EXPECT_FALSE(aim.is_touched());
}

TEST_F(KitTest, TouchAreaIgnoresFingersThatLandOutsideAndStopsAtItsEdge) {
  TouchArea aim({0, 0, 1000, float(kScreenH)});
  down(0, 1100, 300);  // the right sixth: the fire button's side
  frame();
  move(0, 900, 300);
  frame();
  EXPECT_EQ(aim.smoothed_drag(), glm::vec2(0, 0));

  down(1, 950, 300);
  frame();
  aim.smoothed_drag();
  move(1, 1100, 300);  // out past the edge
  frame();
  EXPECT_EQ(aim.smoothed_drag(), glm::vec2(0, 0));
  move(1, 1150, 300);
  frame();
  EXPECT_EQ(aim.smoothed_drag(), glm::vec2(0, 0));
  // Back in: only this frame's motion counts, not the whole way it went outside.
  move(1, 990, 300);
  frame();
  EXPECT_EQ(aim.smoothed_drag(), glm::vec2(-160, 0));
  frame();
  EXPECT_EQ(aim.smoothed_drag(), glm::vec2(-80, 0));
}

TEST_F(KitTest, TouchAreaLeavesSticksAndButtonsTheirFingers) {
  TouchArea aim({0, 0, 1000, float(kScreenH)});
  make_stick();
  make_button(t.engine, {700, 500}, {80, 80});
  down(0, 200, 450);  // the stick
  down(1, 700, 500);  // the button
  frame();
  move(0, 220, 450);
  move(1, 720, 480);
  frame();
  EXPECT_EQ(aim.smoothed_drag(), glm::vec2(0, 0));
  EXPECT_FALSE(aim.is_touched());
  down(2, 400, 200);  // a free finger aims
  frame();
  aim.smoothed_drag();
  EXPECT_EQ(aim.finger(), 2);
}

TEST_F(KitTest, TouchAreaHandsOverToTheNextFingerWithoutAJump) {
  TouchArea aim({0, 0, 1000, float(kScreenH)});
  down(0, 100, 100);
  down(1, 500, 300);
  frame();
  aim.smoothed_drag();
  EXPECT_EQ(aim.finger(), 0);
  up(0);
  frame();
  EXPECT_EQ(aim.smoothed_drag(), glm::vec2(0, 0));
  EXPECT_EQ(aim.finger(), 1);
  move(1, 510, 300);
  frame();
  EXPECT_EQ(aim.smoothed_drag(), glm::vec2(10, 0));
}

TEST_F(KitTest, OverlappingAreasEachFollowTheSameFinger) {
  // The aim area and a drag-to-look camera's area may both lie under one finger.
  TouchArea aim({0, 0, 1000, float(kScreenH)});
  TouchArea look({0, 0, 840, float(kScreenH)});
  down(0, 400, 300);
  frame();
  aim.smoothed_drag();
  look.smoothed_drag();
  move(0, 430, 300);
  frame();
  EXPECT_EQ(aim.smoothed_drag(), glm::vec2(30, 0));
  EXPECT_EQ(look.smoothed_drag(), glm::vec2(30, 0));
}

TEST_F(KitTest, TouchAreaAnchorsAndTheMouse) {
  // Bottom-right anchor with a zero offset sits flush in the corner.
  TouchArea corner({0, 0, 200, 100}, ui::TouchAnchor::kBottomRight);
  EXPECT_EQ(corner.screen_rect(), (ui::ScreenRect{1000, 500, 200, 100}));
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 1100;
  e.button.y = 550;
  input.feed_sdl_event(e);
  frame();
  corner.smoothed_drag();
  e = SDL_Event{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 1090;
  e.motion.y = 560;
  input.feed_sdl_event(e);
  frame();
  EXPECT_EQ(corner.finger(), kMouseTouchId);
  EXPECT_EQ(corner.smoothed_drag(), glm::vec2(-10, 10));
}

TEST_F(KitTest, TouchAreaWithoutAnInputServiceReadsNothing) {
  TouchArea aim({0, 0, 100, 100});
  services().input = nullptr;
  EXPECT_EQ(aim.smoothed_drag(), glm::vec2(0, 0));
  aim.refresh();
  EXPECT_FALSE(aim.is_touched());
}

// ---------------------------------------------------------------------------------------------
// Latency: input fed before frame N reaches a component's frame step in frame N.

/// Stands in for the shooter's stick controller: writes the stick's state where the kit reads it.
struct InputState {
  bool forward = false;
};

/// Stands in for the shooter kit: reads the state in its frame step and notes when it saw it.
class KitReader : public Component {
 public:
  InputState* state = nullptr;
  TouchArea* aim = nullptr;
  std::vector<uint64_t> forward_frames, look_frames;

 protected:
  void on_frame() override {
    if (state->forward) forward_frames.push_back(engine().time().frame);
    if (aim->smoothed_drag() != glm::vec2(0.0f)) look_frames.push_back(engine().time().frame);
  }
};

TEST_F(KitTest, ATapFedBeforeFrameNIsSeenByTheKitInFrameN) {
  InputState state;
  TouchArea aim({600, 0, 400, float(kScreenH)});
  // The reader is made first, so it runs before anything made after it in every frame.
  auto* reader = t.engine.create_object("kit")->add_component<KitReader>();
  reader->state = &state;
  reader->aim = &aim;
  make_stick();
  const SubscriptionId m = subscribe_move([&](const JoystickMove& mv) { state.forward = mv.axis.y > 0.0f; });
  const SubscriptionId e = subscribe_move_end([&](const JoystickMove&) { state.forward = false; });
  frame();
  frame();

  const uint64_t n = frame_no() + 1;
  down(0, 150, 380);  // a tap on the stick's upper half
  up(0);
  down(1, 800, 300);
  frame();
  move(1, 820, 300);
  frame();
  frame();
  EXPECT_EQ(reader->forward_frames, std::vector<uint64_t>{n}) << "seen in the frame it landed, and only then";
  ASSERT_FALSE(reader->look_frames.empty());
  EXPECT_EQ(reader->look_frames.front(), n + 1) << "a drag fed before frame N+1 looks in frame N+1";
  unsubscribe(m);
  unsubscribe(e);
}

}  // namespace
}  // namespace hf::joystick
