/*
 * Loads a small HUD scene and checks what a tap on its buttons does, from hit testing through to
 * the bound method calls. The tests reach a button in three ways: ui::click with a path or object,
 * which reports a status; ui::pointer with a finger id and a phase, which replays a touch; and an
 * Input feed that passes its own touches on. Whatever a binding calls is recorded by the Target on
 * Hub, and calls() gives that log in call order. The parameterised cases hand faulty bindings to
 * the loader and expect the whole scene to be refused.
 */
#include <gmock/gmock.h>

#include "platform/input/input.h"
#include "platform/ui/touch_feed.h"
#include "ui_fixture.h"

namespace hf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A HUD with a Pause button (its label and icon are children), a Fire button acting on press
// and release, and a Hub object whose Target records the bound calls. `binding` is the Pause
// button's on_click list, so the refusal cases can swap it.
std::string hud_scene(const std::string& binding) {
  // The binding is spliced in as raw JSON text, so it has to be a complete array, "[]" for none.
  // Two orders matter to the tests: Button stays third among Pause's components because the
  // refusal cases expect 'components[2].Button' in the path, and Pause stays first on the canvas
  // because its image is read as entry 0 of the draw list.
  return R"({"objects": [
    {"name": "Hub", "components": [{"type": "Target"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Pause", "components": [
        {"type": "UIRect", "fields": {"anchor_min": [1, 0], "anchor_max": [1, 0], "pivot": [1, 0],
                                      "anchored_position": [-20, 20], "size_delta": [100, 100]}},
        {"type": "Image", "fields": {"sprite": "pause"}},
        {"type": "Button", "fields": {"on_click": )" + binding + R"(}}], "children": [
        {"name": "Icon", "components": [{"type": "UIRect", "fields": {"size_delta": [40, 40]}}, {"type": "Image"}]},
        {"name": "Label", "components": [{"type": "UIRect"}, {"type": "Text", "fields": {"text": "II"}}]}]},
      {"name": "Fire", "components": [
        {"type": "UIRect", "fields": {"anchor_min": [1, 1], "anchor_max": [1, 1], "pivot": [1, 1],
                                      "anchored_position": [-20, -20], "size_delta": [150, 150]}},
        {"type": "Image"},
        {"type": "Button", "fields": {
          "on_down": [{"target": "Hub", "component": "Target", "method": "Flag", "arg": true}],
          "on_up": [{"target": "Hub", "component": "Target", "method": "Flag", "arg": false}]}}]}]}]})";
}

const char* kPauseBinding = R"([
  {"target": "Hub", "component": "Target", "method": "Say", "arg": "Pause"},
  {"target": "Hub", "component": "Target", "method": "Add", "arg": 3}])";

// The Pause button covers x 1160..1260, y 20..120; the Fire button x 1110..1260, y 550..700.
constexpr glm::vec2 kPauseCentre{1210, 70};
constexpr glm::vec2 kPauseCorner{1170, 30};  // on the button, off its icon
constexpr glm::vec2 kFireCentre{1185, 625};

TEST_F(UiTest, ButtonBoundInSceneDataCallsTheNamedMethodsWithTheirArguments) {
  load_ok(hud_scene(kPauseBinding));
  const ui::ClickResult r = ui::click("Canvas/Pause");
  EXPECT_TRUE(r.ok()) << r.message;
  // The log is compared whole and in order, so this also shows that the bindings run in list
  // order, once each.
  EXPECT_THAT(calls(), ElementsAre("Say Pause", "Add 3"));
}

TEST_F(UiTest, ButtonThatIsNotInteractableIsGreyedAndIgnoresTaps) {
  load_ok(hud_scene(kPauseBinding));
  auto& pause = get<ui::Button>("Canvas/Pause");
  pause.set_interactable(false);

  EXPECT_EQ(ui::click(at("Canvas/Pause")).status, ui::ClickStatus::kNotInteractable);
  EXPECT_TRUE(ui::pointer(1, kPauseCentre, ui::PointerPhase::kDown)) << "it still takes the touch";
  ui::pointer(1, kPauseCentre, ui::PointerPhase::kUp);
  // Calling click() directly is refused as well, so the interactable check does not depend on
  // coming in through a pointer.
  EXPECT_FALSE(pause.click());
  EXPECT_THAT(calls(), IsEmpty());
  EXPECT_EQ(ui::collect_draw_list()[0].color, pause.disabled_color);

  pause.set_interactable(true);
  EXPECT_TRUE(ui::click(at("Canvas/Pause")).ok());
  EXPECT_THAT(calls(), ElementsAre("Say Pause", "Add 3"));
}

TEST_F(UiTest, ClickFiresOnReleaseInsideTheSameButtonOnly) {
  load_ok(hud_scene(kPauseBinding));
  auto& pause = get<ui::Button>("Canvas/Pause");

  EXPECT_TRUE(ui::pointer(7, kPauseCorner, ui::PointerPhase::kDown));
  EXPECT_TRUE(pause.is_pressed());
  EXPECT_EQ(ui::collect_draw_list()[0].color, pause.pressed_color) << "a held button shows it";
  // (640, 360) is the middle of the screen, clear of both buttons, so the release finds no button
  // under it.
  ui::pointer(7, {640, 360}, ui::PointerPhase::kMove);
  ui::pointer(7, {640, 360}, ui::PointerPhase::kUp);
  EXPECT_THAT(calls(), IsEmpty()) << "dragged off before lifting";
  EXPECT_FALSE(pause.is_pressed());

  ui::pointer(7, kPauseCentre, ui::PointerPhase::kDown);  // lands on the icon: bubbles to the button
  // Press and release hit different points, the second off the icon, yet both belong to Pause.
  // What has to match is the button, not the exact object first touched.
  ui::pointer(7, kPauseCorner, ui::PointerPhase::kUp);
  EXPECT_THAT(calls(), ElementsAre("Say Pause", "Add 3"));

  // The matchers look at the whole log, so the two calls from the click above have to go first.
  calls().clear();
  ui::pointer(7, kPauseCentre, ui::PointerPhase::kDown);
  ui::pointer(7, kPauseCentre, ui::PointerPhase::kCancel);
  EXPECT_THAT(calls(), IsEmpty()) << "a cancelled touch never clicks";

  EXPECT_FALSE(ui::pointer(8, {640, 360}, ui::PointerPhase::kDown)) << "empty screen: the game gets it";
}

// The game's own feed from the input service: a window of 640x360 points on a drawable of twice
// the pixels, so the Pause button's centre is the point (605, 35), y down.
TEST_F(UiTest, TheTouchFeedClaimsTheFingersAWidgetTakesAndLeavesTheRestToTheGame) {
  load_ok(hud_scene(kPauseBinding));
  Input in;
  in.set_screen_size(640, 360);
  ui::install_touch_feed(in, [] { return 2.0f; });
  // Input takes points with y up, while the UI works in pixels with y down. The finger at (605,
  // 325) becomes (605, 35) after the flip and (1210, 70) after the factor of 2, which is
  // kPauseCentre; (320, 180) becomes (640, 360).
  in.touch_down(1, {605, 360 - 35});  // on Pause
  in.touch_down(2, {320, 180});       // the empty middle
  in.begin_frame();
  // Stops the test if no touches arrived, since the loop below would then pass without checking
  // anything.
  ASSERT_EQ(in.touches().size(), 2u);
  for (const Touch& t : in.touches())
    EXPECT_EQ(t.owner != nullptr, t.id == 1) << "finger " << t.id << ": only the one on a widget is claimed";
  in.touch_up(1);
  in.begin_frame();
  EXPECT_THAT(calls(), ElementsAre("Say Pause", "Add 3")) << "lifted over the button it pressed: a click";
}

// Finger 1 holds Fire through the whole of finger 2's tap on Pause, so Pause's two calls land
// between Flag true and Flag false. A single press slot shared by the fingers would lose track of
// Fire before its release.
TEST_F(UiTest, PressAndReleaseBindingsFollowEachFingerOnItsOwn) {
  load_ok(hud_scene(kPauseBinding));
  ui::pointer(1, kFireCentre, ui::PointerPhase::kDown);
  ui::pointer(2, kPauseCentre, ui::PointerPhase::kDown);
  ui::pointer(2, kPauseCentre, ui::PointerPhase::kUp);
  ui::pointer(1, {640, 360}, ui::PointerPhase::kUp);  // release fires even off the button
  EXPECT_THAT(calls(), ElementsAre("Flag true", "Say Pause", "Add 3", "Flag false"));
}

TEST_F(UiTest, CoveredButtonsAreNotClickedAndTheMessageNamesWhatCoversThem) {
  load_ok(hud_scene(kPauseBinding));
  // A pause panel on a higher canvas: its background image swallows touches.
  SceneObject* overlay = engine().create_object("Overlay");
  // The scene's own canvas keeps the default sort order, which lies below 10, so the overlay is
  // hit first although the finger is over Pause as well.
  overlay->add_component<ui::Canvas>()->sort_order = 10;
  SceneObject* panel = engine().create_object("Panel", overlay);
  panel->add_component<ui::UIRect>()->stretch();
  panel->add_component<ui::Image>();

  const ui::ClickResult r = ui::click("Canvas/Pause");
  EXPECT_EQ(r.status, ui::ClickStatus::kCovered);
  EXPECT_THAT(r.message, HasSubstr("Overlay/Panel"));
  // The press still returns true because the panel takes it; the empty log below shows that it did
  // not reach Pause.
  EXPECT_TRUE(ui::pointer(3, kPauseCentre, ui::PointerPhase::kDown));
  ui::pointer(3, kPauseCentre, ui::PointerPhase::kUp);
  EXPECT_EQ(ui::object_at(kPauseCentre), panel);
  EXPECT_THAT(calls(), IsEmpty());

  panel->get_component<ui::Image>()->raycast_target = false;  // a see-through tint lets touches by
  EXPECT_TRUE(ui::click("Canvas/Pause").ok());
  // The remaining refusals differ in how far the lookup gets: no object at the path, an object
  // without a widget, and a widget whose object is inactive.
  EXPECT_EQ(ui::click("Canvas/Nope").status, ui::ClickStatus::kNotFound);
  EXPECT_EQ(ui::click("Hub").status, ui::ClickStatus::kNoWidget);
  at("Canvas/Pause").set_active(false);
  EXPECT_EQ(ui::click("Canvas/Pause").status, ui::ClickStatus::kInactive);
}

TEST_F(UiTest, BindingMadeInCodeIsCheckedLikeSceneData) {
  // An empty on_click leaves the binding pushed below as the only one, so the log holds nothing
  // but its call.
  load_ok(hud_scene("[]"));
  auto& pause = get<ui::Button>("Canvas/Pause");
  auto ping = ui::bind(&at("Hub"), "Target", "Ping");
  // Has to end the test on failure, as the optional is dereferenced on the next line.
  ASSERT_TRUE(ping.has_value());
  pause.on_click.push_back(*ping);
  int listened = 0;
  // A listener runs beside the bindings on the same click and leaves no entry in calls(), hence
  // the counter.
  pause.add_listener([&] { ++listened; });
  EXPECT_TRUE(ui::click("Canvas/Pause").ok());
  EXPECT_THAT(calls(), ElementsAre("Ping"));
  EXPECT_EQ(listened, 1);
  EXPECT_FALSE(ui::bind(&at("Hub"), "Target", "Say"));        // needs its string
  EXPECT_FALSE(ui::bind(&at("Canvas"), "Target", "Ping"));    // no Target there
  EXPECT_FALSE(ui::bind(&at("Hub"), "Target", "Jump"));
}

// One faulty on_click list and the text its refusal has to contain. The name becomes the test's
// suffix, so GoogleTest needs it unique and made of letters, digits and underscores.
struct BadBinding {
  const char* name;
  const char* binding;
  const char* message;
};

class BadBindingTest : public UiTest, public ::testing::WithParamInterface<BadBinding> {};

TEST_P(BadBindingTest, IsRefusedAtLoadWithAMessageNamingTheBinding) {
  const BadBinding& c = GetParam();
  const SceneLoadResult r = load(hud_scene(c.binding));
  EXPECT_FALSE(r.ok);
  // The quote is left open after on_click[0] because the path may go on: a bad method name gives
  // on_click[0].method', and that case's own message starts with the rest of the path.
  EXPECT_THAT(r.message(), HasSubstr("ui_test.json: object 'Canvas/Pause', field 'components[2].Button.on_click[0]"));
  EXPECT_THAT(r.message(), HasSubstr(c.message));
  EXPECT_EQ(engine().object_count(), 0u) << "a refused scene makes nothing";
}

// Messages that begin with a dot also pin the key at fault, the others just the reason. Apart from
// its one mistake a binding is well formed, such as Add given "x" where an int is due, so it is
// refused for the reason the case is named after.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBindingTest,
    ::testing::Values(
        BadBinding{"UnknownMethod", R"([{"target": "Hub", "component": "Target", "method": "Pong"}])",
                   ".method': Target has no method 'Pong' (its methods: Add, Flag, Level, Ping, Report, Say)"},
        BadBinding{"TargetLacksComponent", R"([{"target": "Canvas", "component": "Target", "method": "Ping"}])",
                   ".target': object 'Canvas' has no Target component"},
        BadBinding{"UnknownComponentType", R"([{"target": "Hub", "component": "Tagret", "method": "Ping"}])",
                   "no component type named 'Tagret'"},
        BadBinding{"TargetNotInScene", R"([{"target": "Nowhere", "component": "Target", "method": "Ping"}])",
                   "reference 'Nowhere' names no object in this file"},
        BadBinding{"WrongArgumentType", R"([{"target": "Hub", "component": "Target", "method": "Add", "arg": "x"}])",
                   "Target.Add takes an int argument, but the binding gives a string"},
        BadBinding{"MissingArgument", R"([{"target": "Hub", "component": "Target", "method": "Say"}])",
                   "Target.Say takes a string argument; give the binding an \"arg\""},
        BadBinding{"SeveralArguments", R"([{"target": "Hub", "component": "Target", "method": "Report", "arg": "x"}])",
                   "Target.Report takes string, int; a binding carries one value, so it cannot call it"},
        BadBinding{"ArgumentForNone", R"([{"target": "Hub", "component": "Target", "method": "Ping", "arg": 1}])",
                   "Target.Ping takes no argument, but the binding gives an int"},
        BadBinding{"MissingMethod", R"([{"target": "Hub", "component": "Target"}])", "the binding has no \"method\""},
        BadBinding{"UnknownKey", R"([{"target": "Hub", "component": "Target", "method": "Ping", "args": 1}])",
                   ".args': unknown key"},
        BadBinding{"NotAnObject", R"(["Hub.Ping"])", "expected a binding"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, BindingWhoseTargetWasDestroyedIsSkippedWithAWarning) {
  load_ok(hud_scene(kPauseBinding));
  // Both of Pause's bindings point at Hub, so neither has anything left to call. The result is
  // still ok because the status tells whether the button was clicked, not whether its bindings
  // found a target.
  engine().destroy(&at("Hub"));
  frames(1);
  EXPECT_TRUE(ui::click("Canvas/Pause").ok()) << "the click itself still happens";
}

}  // namespace
}  // namespace hf::test
