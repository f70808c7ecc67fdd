/*
 * Drives a slider, a scroll bar, a dropdown and a touch area through pointer events and direct
 * calls, then checks their values, rectangles and outgoing calls. Each test loads its scene first
 * and fetches widgets by path afterwards. Bound calls land in the Target on Hub as strings in call
 * order, so an exact list also proves that no extra call was made. Pointer events carry an id, and
 * a touch runs from down through any moves to up under the same id.
 */
#include <gmock/gmock.h>

#include "ui_fixture.h"

namespace hf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sensitivity slider 0..10 in whole steps over x 440..840 (y 340..380), with a fill child; its
// changes go to Target.Level with the new value and to Target.Ping (a method with no argument,
// as the settings screen binds Set_Sensitivity).
constexpr const char* kSliderScene = R"({"objects": [
  {"name": "Hub", "components": [{"type": "Target"}]},
  {"name": "C", "components": [{"type": "Canvas"}], "children": [
    {"name": "Slider", "components": [
      {"type": "UIRect", "fields": {"size_delta": [400, 40]}},
      {"type": "Slider", "fields": {"min_value": 0, "max_value": 10, "whole_numbers": true, "value": 3.4,
        "fill_rect": "C/Slider/Fill",
        "on_value_changed": [{"target": "Hub", "component": "Target", "method": "Level"},
                             {"target": "Hub", "component": "Target", "method": "Ping"}]}}],
     "children": [{"name": "Fill", "components": [{"type": "UIRect", "fields": {"anchor_min": [0, 0],
       "anchor_max": [1, 1], "size_delta": [0, 0]}}, {"type": "Image"}]}]}]}]})";

// A new value is clamped to the range and rounded before it is compared with the old one, and
// bindings run in their listed order only when it differs. The first list of calls has no entry
// for the rounding at load, so loading must not notify.
TEST_F(UiTest, SliderRoundsToWholeNumbersAndSendsEachChangeToItsBindings) {
  load_ok(kSliderScene);
  auto& slider = get<ui::Slider>("C/Slider");
  EXPECT_FLOAT_EQ(slider.value(), 3.0f) << "scene value rounded at load";
  // The slider shows its value by moving the fill's right anchor: 3 of 0..10 gives 0.3, replacing
  // the 1 in the scene.
  EXPECT_FLOAT_EQ(get<ui::UIRect>("C/Slider/Fill").anchor_max.x, 0.3f);

  slider.set_value(7.6f);
  EXPECT_FLOAT_EQ(slider.value(), 8.0f);
  slider.set_value(8.2f);  // rounds to the same value: no change, no call
  slider.set_value(42.0f);
  EXPECT_FLOAT_EQ(slider.value(), 10.0f);
  // std::to_string writes a float with six decimals, hence the long numbers.
  EXPECT_THAT(calls(), ElementsAre("Level 8.000000", "Ping", "Level 10.000000", "Ping"));

  calls().clear();
  ui::pointer(1, {540, 360}, ui::PointerPhase::kDown);  // a quarter along: 2.5 rounds to 3
  EXPECT_FLOAT_EQ(slider.value(), 3.0f);
  // The track ends at x 840, but the drag that began on it keeps control of the slider and the
  // value stops at 10. The release at the same point changes nothing and so adds no call.
  ui::pointer(1, {900, 360}, ui::PointerPhase::kMove);  // dragged past the end
  ui::pointer(1, {900, 360}, ui::PointerPhase::kUp);
  EXPECT_FLOAT_EQ(slider.value(), 10.0f);
  EXPECT_THAT(calls(), ElementsAre("Level 3.000000", "Ping", "Level 10.000000", "Ping"));
  // The slider object has no Image and draws nothing itself, which makes Fill the first command.
  EXPECT_EQ(ui::collect_draw_list()[0].rect, (ui::ScreenRect{440, 340, 400, 40})) << "fill spans the track";

  calls().clear();
  // This does change the value, from 10 to 5, so the empty list shows that the notification was
  // held back.
  slider.set_value_without_notify(5.0f);
  EXPECT_THAT(calls(), IsEmpty());
}

// The handle is 80 px long, which leaves 400 - 80 = 320 px of travel. A drag keeps the offset at
// which the handle was taken, while a touch elsewhere on the track moves the handle there.
TEST_F(UiTest, ScrollBarHandleDragsFromWhereItWasTakenAndReportsTheRelease) {
  // Helicopter lever: vertical, bottom to top, handle 20% of a 400 px track (y 160..560).
  load_ok(R"({"objects": [
    {"name": "Hub", "components": [{"type": "Target"}]},
    {"name": "C", "components": [{"type": "Canvas"}], "children": [
      {"name": "Lever", "components": [
        {"type": "UIRect", "fields": {"size_delta": [60, 400]}},
        {"type": "ScrollBar", "fields": {"direction": "bottom_to_top", "size": 0.2, "value": 0.5,
          "handle_rect": "C/Lever/Handle",
          "on_up": [{"target": "Hub", "component": "Target", "method": "Ping"}]}}],
       "children": [{"name": "Handle", "components": [{"type": "UIRect", "fields": {"anchor_min": [0, 0],
         "anchor_max": [1, 1], "size_delta": [0, 0]}}, {"type": "Image"}]}]}]}]})");
  auto& lever = get<ui::ScrollBar>("C/Lever");
  // At 0.5 the handle's lower edge is 160 px above the track's bottom at y 560, so it spans y
  // 320..400.
  EXPECT_EQ(ui::rect_of(at("C/Lever/Handle")), (ui::ScreenRect{610, 320, 60, 80}));

  ui::pointer(1, {640, 370}, ui::PointerPhase::kDown);  // on the handle, 10 px below its centre
  EXPECT_FLOAT_EQ(lever.value(), 0.5f) << "grabbing the handle does not move it";
  ui::pointer(1, {640, 338}, ui::PointerPhase::kMove);  // up 32 px of 320 px travel
  // Moving up 32 of 320 px adds 0.1. Placing the handle's centre under the finger instead would
  // lose the 10 px offset and give a larger value.
  EXPECT_NEAR(lever.value(), 0.6f, 1e-5);
  ui::pointer(1, {640, 338}, ui::PointerPhase::kUp);
  // Only the release is bound, so the drag itself leaves no call.
  EXPECT_THAT(calls(), ElementsAre("Ping"));

  ui::pointer(2, {640, 550}, ui::PointerPhase::kDown);  // a tap low on the track jumps there
  // Centring the handle on y 550 would push its lower edge to 590, past the track's end at 560, so
  // the value stops at 0.
  EXPECT_FLOAT_EQ(lever.value(), 0.0f);
}

// The open list hangs below the widget in rows of the widget's own size. It is drawn by the
// dropdown itself, with no scene objects for the rows.
TEST_F(UiTest, DropdownOpensOnTapAndPicksTheTappedRow) {
  load_ok(R"({"objects": [
    {"name": "Hub", "components": [{"type": "Target"}]},
    {"name": "C", "components": [{"type": "Canvas"}], "children": [
      {"name": "Language", "components": [
        {"type": "UIRect", "fields": {"size_delta": [200, 40]}},
        {"type": "Image"},
        {"type": "Dropdown", "fields": {"options": ["English", "Arabic", "French"], "caption": "C/Language/Caption",
          "on_value_changed": [{"target": "Hub", "component": "Target", "method": "Add"}]}}],
       "children": [{"name": "Caption", "components": [{"type": "UIRect"}, {"type": "Text"}]}]}]}]})");
  auto& dropdown = get<ui::Dropdown>("C/Language");
  EXPECT_EQ(get<ui::Text>("C/Language/Caption").text, "English");

  ASSERT_TRUE(ui::click("C/Language").ok());
  ASSERT_TRUE(dropdown.is_open());
  const ui::DrawList open = ui::collect_draw_list();
  // An ASSERT, because back() on an empty list would be undefined.
  ASSERT_EQ(open.size(), 2u + 6u) << "the widget and its caption, then a background and a text per row";
  EXPECT_EQ(open.back().text, "French");
  // The widget ends at y 380 and rows are 40 high, so row 2 starts at 380 + 2 * 40 = 460. The tap
  // at y 470 falls inside it.
  EXPECT_EQ(dropdown.row_rect(2), (ui::ScreenRect{540, 460, 200, 40}));

  ui::pointer(1, {640, 470}, ui::PointerPhase::kDown);
  ui::pointer(1, {640, 470}, ui::PointerPhase::kUp);
  EXPECT_FALSE(dropdown.is_open());
  EXPECT_EQ(dropdown.value(), 2);
  EXPECT_EQ(get<ui::Text>("C/Language/Caption").text, "French");
  // The binding receives the zero-based row index, not the option's text.
  EXPECT_THAT(calls(), ElementsAre("Add 2"));

  ASSERT_TRUE(ui::click("C/Language").ok());
  EXPECT_TRUE(ui::pointer(2, {50, 50}, ui::PointerPhase::kDown)) << "the open list takes every touch";
  // A touch outside the rows closes the list and keeps the earlier choice.
  EXPECT_FALSE(dropdown.is_open());
  EXPECT_EQ(dropdown.value(), 2);
}

// The area belongs to Player, which has no UIRect and is under no canvas, so its rectangle is set
// directly in screen pixels. Canvas widgets get each touch first, and the area gets what they
// leave.
TEST_F(UiTest, TouchAreaPlacedInCodeTakesTouchesNoWidgetTookAndSmoothsTheDrag) {
  load_ok(R"({"objects": [
    {"name": "Hub", "components": [{"type": "Target"}]},
    {"name": "C", "components": [{"type": "Canvas"}], "children": [
      {"name": "Jump", "components": [{"type": "UIRect", "fields": {"anchored_position": [-440, -160]}},
        {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Player"}]})");
  auto* aim = at("Player").add_component<ui::TouchArea>();
  aim->set_screen_rect({0, 0, 1066, 720});  // five sixths of the width, as the shooter controls use
  std::vector<ui::PointerPhase> seen;
  // The listener holds a reference to seen, so no touch may reach the area after this test body
  // returns.
  aim->add_listener([&](const ui::PointerEvent& e) { seen.push_back(e.phase); });

  ui::pointer(1, {200, 200}, ui::PointerPhase::kDown);  // on the Jump button (x 150..250, y 150..250)
  EXPECT_FALSE(aim->is_touched()) << "canvas widgets come first";
  ui::pointer(1, {200, 200}, ui::PointerPhase::kUp);

  ui::pointer(2, {500, 400}, ui::PointerPhase::kDown);
  ASSERT_TRUE(aim->is_touched());
  EXPECT_EQ(aim->smoothed_drag(), glm::vec2(0, 0));
  ui::pointer(2, {540, 380}, ui::PointerPhase::kMove);
  // Reading the drag changes it: the first query after a move returns the whole step from (500,
  // 400) to (540, 380), and each later one returns half the last. The order and number of these
  // calls therefore matter.
  EXPECT_EQ(aim->smoothed_drag(), glm::vec2(40, -20));
  EXPECT_EQ(aim->smoothed_drag(), glm::vec2(20, -10)) << "a still finger halves each query";
  EXPECT_EQ(aim->smoothed_drag(), glm::vec2(10, -5));
  ui::pointer(2, {1200, 380}, ui::PointerPhase::kMove);
  // x 1200 lies past the area's right edge at 1066. The drag reads zero, yet the area still owns
  // the pointer and hears its move and release.
  EXPECT_EQ(aim->smoothed_drag(), glm::vec2(0, 0)) << "outside the rectangle";
  ui::pointer(2, {1200, 380}, ui::PointerPhase::kUp);
  EXPECT_FALSE(aim->is_touched());
  // Pointer 1 appears nowhere here, because the Jump button took it.
  EXPECT_THAT(seen, ElementsAre(ui::PointerPhase::kDown, ui::PointerPhase::kMove, ui::PointerPhase::kMove,
                                ui::PointerPhase::kUp));

  EXPECT_FALSE(ui::pointer(3, {1200, 380}, ui::PointerPhase::kDown)) << "right of the area is the game's";
  aim->set_screen_rect({0, 0, 100, 100}, ui::TouchAnchor::kBottomRight);
  // With this anchor the offset counts from the bottom right corner: 1280 - 100 = 1180 and 720 -
  // 100 = 620.
  EXPECT_EQ(aim->placed_rect(), (ui::ScreenRect{1180, 620, 100, 100}));
}

}  // namespace
}  // namespace hf::test
