// The focus a gamepad moves: spatial steps between the buttons a finger could reach, presses
// through the pointer dispatch, slider nudges, and what drops it.

#include <gmock/gmock.h>

#include "platform/ui/focus.h"
#include "ui_fixture.h"

namespace hf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds the JSON for a 200x60 button anchored to its parent's top left corner, so x and y give
// the button's own top left corner. The name and say texts go in unescaped and must not contain
// quotes or backslashes. A click logs "Say " followed by the say text.
std::string button(const char* name, int x, int y, const char* say, bool interactable = true) {
  return std::string(R"({"name": ")") + name + R"(", "components": [
      {"type": "UIRect", "fields": {"anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0],
                                    "anchored_position": [)" + std::to_string(x) + ", " + std::to_string(y) +
         R"(], "size_delta": [200, 60]}},
      {"type": "Image"},
      {"type": "Button", "fields": {"interactable": )" + (interactable ? "true" : "false") + R"(,
        "on_click": [{"target": "Hub", "component": "Target", "method": "Say", "arg": ")" + say + R"("}]}}]})";
}

// A menu: Play and Store in a column on the left, Shop to the right of Play, a greyed-out
// button under Store, a slider at the bottom, and a dialogue (inactive until a test shows it)
// that covers the left column with its own OK button.
std::string menu_scene() {
  // Dialog comes last among the canvas's children, so it lies over its siblings once active. It
  // spans x 0..500, which covers the left column and the slider (x 100..400) and leaves Shop at x
  // 700 free. OK is placed relative to Dialog, whose corner is at the origin, so its coordinates
  // read the same on the canvas.
  return R"({"objects": [
    {"name": "Hub", "components": [{"type": "Target"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         button("Play", 100, 100, "play") + "," + button("Shop", 700, 110, "shop") + "," +
         button("Store", 100, 300, "store") + "," + button("Locked", 100, 420, "locked", false) + R"(,
      {"name": "Volume", "components": [
        {"type": "UIRect", "fields": {"anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0],
                                      "anchored_position": [100, 560], "size_delta": [300, 30]}},
        {"type": "Image"},
        {"type": "Slider", "fields": {"min_value": 0, "max_value": 10, "value": 5,
          "on_value_changed": [{"target": "Hub", "component": "Target", "method": "Level"}]}}]},
      {"name": "Dialog", "active": false, "components": [
        {"type": "UIRect", "fields": {"anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0],
                                      "anchored_position": [0, 0], "size_delta": [500, 720]}},
        {"type": "Image"}], "children": [)" +
         button("OK", 150, 600, "ok") + R"(]}]}]})";
}

// Loads the menu anew for each test, with the dialogue inactive. No focus reads as "none", so the
// tests can compare paths without handling null.
class Focus : public UiTest {
 protected:
  void SetUp() override { load_ok(menu_scene()); }
  std::string focused_path() {
    const ui::Selectable* s = ui::focused();
    return s != nullptr ? s->object().path() : "none";
  }
};

TEST_F(Focus, StepsGoToTheNearestWidgetInTheirDirectionStartingTopLeft) {
  EXPECT_EQ(focused_path(), "none");
  struct Step {
    ui::FocusMove move;
    const char* then;
  };
  // The steps form one walk: each starts where the one before ended, so adding or moving a row
  // changes what the later ones must expect. In the last row Shop's bottom edge (170) is 130 above
  // Store's top (300) and Play's (160) is 140 above it, yet Play wins because it lines up with
  // Store.
  const Step steps[] = {
      {ui::FocusMove::kDown, "Canvas/Play"},   // nothing focused: the first in reading order
      {ui::FocusMove::kRight, "Canvas/Shop"},
      {ui::FocusMove::kRight, "Canvas/Shop"},  // nothing further right: it stays
      {ui::FocusMove::kLeft, "Canvas/Play"},
      {ui::FocusMove::kDown, "Canvas/Store"},  // the greyed-out one is skipped
      {ui::FocusMove::kDown, "Canvas/Volume"},
      {ui::FocusMove::kUp, "Canvas/Store"},
      {ui::FocusMove::kUp, "Canvas/Play"},     // straight up beats Shop, nearer but off to the side
  };
  for (const Step& s : steps) {
    ui::move_focus(s.move);
    EXPECT_EQ(focused_path(), s.then) << "after a move " << static_cast<int>(s.move);
  }
}

TEST_F(Focus, APressClicksTheFocusedButtonOnRelease) {
  EXPECT_FALSE(ui::press_focused(true)) << "the first press only gives the focus";
  EXPECT_EQ(focused_path(), "Canvas/Play");
  // The refused call above held nothing, so no release is needed before this press.
  EXPECT_TRUE(ui::press_focused(true));
  EXPECT_TRUE(get<ui::Button>("Canvas/Play").is_pressed()) << "held, it shows pressed";
  EXPECT_THAT(calls(), IsEmpty());
  EXPECT_TRUE(ui::press_focused(false));
  EXPECT_THAT(calls(), ElementsAre("Say play"));
}

TEST_F(Focus, MovingAwayWhileHeldLetsGoWithoutAClick) {
  ui::move_focus(ui::FocusMove::kDown);
  ui::press_focused(true);
  // The move ends the hold on Play, so the release that follows has nothing to click, neither Play
  // nor the newly focused Shop.
  ui::move_focus(ui::FocusMove::kRight);
  ui::press_focused(false);
  EXPECT_FALSE(get<ui::Button>("Canvas/Play").is_pressed());
  EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(Focus, ASliderTakesMovesAlongItsTrackAsNudges) {
  ui::set_focus(&get<ui::Slider>("Canvas/Volume"));
  ui::move_focus(ui::FocusMove::kRight);
  // A nudge moves the value by 1 on this 0..10 track: 5 goes to 6, then back to 5 and on to 4,
  // which makes the three calls counted below.
  EXPECT_FLOAT_EQ(get<ui::Slider>("Canvas/Volume").value(), 6.0f);
  ui::move_focus(ui::FocusMove::kLeft);
  ui::move_focus(ui::FocusMove::kLeft);
  EXPECT_FLOAT_EQ(get<ui::Slider>("Canvas/Volume").value(), 4.0f);
  EXPECT_EQ(calls().size(), 3u) << "each nudge is a change the settings hear";
  EXPECT_FALSE(ui::press_focused(true)) << "a press would jump it to its middle";
  // Locked lies between Volume and Store, but it is not interactable, so the step passes over it.
  ui::move_focus(ui::FocusMove::kUp);
  EXPECT_EQ(focused_path(), "Canvas/Store") << "across its track the focus moves on";
}

TEST_F(Focus, ACoveringDialogueKeepsTheFocusToItsOwnButtons) {
  ui::move_focus(ui::FocusMove::kDown);
  ui::move_focus(ui::FocusMove::kDown);
  ASSERT_EQ(focused_path(), "Canvas/Store");
  at("Canvas/Dialog").set_active(true);
  std::vector<std::string> reachable;
  // The widgets come in reading order, Shop at y 110 before OK at y 600.
  for (const ui::ReachableWidget& w : ui::reachable_widgets()) reachable.push_back(w.widget->object().path());
  EXPECT_THAT(reachable, ElementsAre("Canvas/Shop", "Canvas/Dialog/OK"))
      << "the dialogue's background covers Play, Store and the slider";
  EXPECT_FALSE(ui::press_focused(true)) << "Store is covered: the press only moves the focus";
  EXPECT_THAT(calls(), IsEmpty());
  // Two moves end on OK from either reachable widget: Shop steps down to it, and OK has nothing
  // below and stays.
  ui::move_focus(ui::FocusMove::kDown);
  ui::move_focus(ui::FocusMove::kDown);
  EXPECT_EQ(focused_path(), "Canvas/Dialog/OK");
}

TEST_F(Focus, TheFrameIsDrawnAroundTheFocusAndAFingerDropsIt) {
  // Counted before the focus is set, because the frame's entries follow the ones already there and
  // start at this index.
  const size_t unfocused = ui::collect_draw_list().size();
  ui::set_focus(&get<ui::Button>("Canvas/Shop"));
  const ui::DrawList list = ui::collect_draw_list();
  ASSERT_EQ(list.size(), unfocused + 4) << "four sides of a frame";
  // Shop covers x 700..900, y 110..170; the frame lies just outside it, drawn last, on top.
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  // Gathers the bounding box of the four sides, so the checks below do not depend on their order
  // or thickness.
  for (size_t i = unfocused; i < list.size(); ++i) {
    EXPECT_EQ(list[i].source, &at("Canvas/Shop"));
    left = std::min(left, list[i].rect.x);
    top = std::min(top, list[i].rect.y);
    right = std::max(right, list[i].rect.x + list[i].rect.width);
    bottom = std::max(bottom, list[i].rect.y + list[i].rect.height);
  }
  EXPECT_LT(left, 700.0f);
  EXPECT_LT(top, 110.0f);
  EXPECT_GT(right, 900.0f);
  EXPECT_GT(bottom, 170.0f);

  // (1000, 500) is over no widget, so even a touch that hits nothing drops the focus.
  ui::pointer(1, {1000, 500}, ui::PointerPhase::kDown);
  ui::pointer(1, {1000, 500}, ui::PointerPhase::kUp);
  EXPECT_EQ(focused_path(), "none") << "the player took up a finger or the mouse";
}

TEST_F(Focus, AResetOfTheDispatchDropsTheFocusAndItsPressWithoutAClick) {
  ui::set_focus(&get<ui::Button>("Canvas/Play"));
  // Without a press held at this point, the reset would have none to drop and the checks below
  // would prove nothing.
  ASSERT_TRUE(ui::press_focused(true));
  ui::reset();  // a scene change
  EXPECT_EQ(focused_path(), "none");
  EXPECT_FALSE(ui::press_focused(false)) << "nothing is held any more";
  EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(Focus, AHiddenFocusedWidgetHasNoFocus) {
  ui::set_focus(&get<ui::Button>("Canvas/Shop"));
  // The test does not clear the focus itself; focused() gives null once the widget's object is
  // inactive.
  at("Canvas/Shop").set_active(false);
  EXPECT_EQ(focused_path(), "none");
  ui::move_focus(ui::FocusMove::kDown);
  EXPECT_EQ(focused_path(), "Canvas/Play") << "the next move starts over from the top";
}

}  // namespace
}  // namespace hf::test
