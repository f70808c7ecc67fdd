// How widgets look beyond their rectangles: the pictures a button shows while held or greyed
// out, the states a tile's colour stands for, and the layout mirrored for a right-to-left
// language.
#include <gmock/gmock.h>

#include "ui_fixture.h"

namespace hf::test {
namespace {

using ::testing::ElementsAre;

// Returns a reference into the list passed in, so that list must outlive the result. The first
// command in draw order with both the path and the kind wins, and commands without a source are
// skipped.
const ui::DrawCommand& command_of(const ui::DrawList& list, const std::string& path, ui::DrawKind kind) {
  for (const auto& c : list)
    if (c.source != nullptr && c.source->path() == path && c.kind == kind) return c;
  // ADD_FAILURE records the failure without leaving the function, so a reference is still needed.
  // The static empty command gives callers something to read, and their own checks then run on its
  // defaults.
  ADD_FAILURE() << "nothing of that kind drawn for " << path;
  static const ui::DrawCommand kNone;
  return kNone;
}

// The tab is centred on the 1280x720 screen, so it covers x 540..740 and y 330..390, and the touch
// at (640, 360) is its centre. Icon is centred there too but has no Button, so the press must
// reach the tab beneath it and leave the coin's picture alone.
TEST_F(UiTest, AButtonShowsItsPressedAndDisabledPicturesOnItsOwnImageOnly) {
  load_ok(R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
    {"name": "Tab", "components": [{"type": "UIRect", "fields": {"size_delta": [200, 60]}},
      {"type": "Image", "fields": {"sprite": "tab"}},
      {"type": "Button", "fields": {"pressed_sprite": "tab_pressed", "disabled_sprite": "tab_open",
                                    "disabled_color": [1, 1, 1, 1]}}], "children": [
      {"name": "Icon", "components": [{"type": "UIRect"}, {"type": "Image", "fields": {"sprite": "coin"}}]}]}]}]})");
  // Each call collects a fresh draw list, so it sees the state left by the latest pointer event.
  // The sprite is copied into a string because the temporary list is gone when the lambda returns.
  auto sprite_of = [](const std::string& path) {
    return std::string(command_of(ui::collect_draw_list(), path, ui::DrawKind::kImage).sprite);
  };
  EXPECT_EQ(sprite_of("C/Tab"), "tab");
  ui::pointer(1, {640, 360}, ui::PointerPhase::kDown);
  EXPECT_EQ(sprite_of("C/Tab"), "tab_pressed");
  EXPECT_EQ(sprite_of("C/Tab/Icon"), "coin") << "a child's picture is its own";
  ui::pointer(1, {640, 360}, ui::PointerPhase::kUp);
  EXPECT_EQ(sprite_of("C/Tab"), "tab");

  // The store greys out the tab that is open; that tab is then drawn lit, at full colour.
  get<ui::Button>("C/Tab").set_interactable(false);
  // The list gets a name here because the command below is a reference into it and is read twice.
  const ui::DrawList list = ui::collect_draw_list();
  const ui::DrawCommand& open = command_of(list, "C/Tab", ui::DrawKind::kImage);
  EXPECT_EQ(open.sprite, "tab_open");
  // The scene's disabled_color of all ones is what keeps the disabled tab at full colour.
  EXPECT_EQ(open.color, glm::vec4(1.0f));
}

// A tile in the colours the selection rows give it: white open, black locked, grey chosen.
const char* kTileScene = R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
  {"name": "Tile", "components": [{"type": "UIRect", "fields": {"size_delta": [100, 100]}},
    {"type": "Image", "fields": {"sprite": "animal_lion"}},
    {"type": "ColorStates", "fields": {"states": [
      {"color": [0, 0, 0, 1], "shown_color": [0.45, 0.45, 0.5, 1], "show": ["C/Tile/Lock"]},
      {"color": "#808080", "shown_color": [1, 1, 1, 1], "show": ["C/Tile/Frame"]}]}}], "children": [
    {"name": "Lock", "active": false, "components": [{"type": "UIRect"}, {"type": "Image", "fields": {"sprite": "lock"}}]},
    {"name": "Frame", "active": false, "components": [{"type": "UIRect"}, {"type": "Image", "fields": {"sprite": "frame"}}]}]}]}]})";

// ColorStates uses the Image's colour as a key: it looks up the matching state, draws that state's
// shown_color and activates the objects in its show list. The Image's own colour field must stay
// untouched, since the game reads it back. Each write is followed by a frame before anything is
// checked.
TEST_F(UiTest, ATilesColourNamesAStateThatTheTileShowsInItsOwnWay) {
  load_ok(kTileScene);
  auto& tile = get<ui::Image>("C/Tile");
  // The colour is returned by value, so it outlives the list collected inside the lambda.
  auto shown = [&] {
    const ui::DrawList list = ui::collect_draw_list();
    return command_of(list, "C/Tile", ui::DrawKind::kImage).color;
  };
  frames(1);
  EXPECT_EQ(shown(), glm::vec4(1.0f)) << "white: no state, drawn as it is";
  EXPECT_FALSE(at("C/Tile/Lock").active_self());

  tile.color = {0, 0, 0, 1};  // locked, as the level row colours it
  frames(1);
  EXPECT_EQ(shown(), glm::vec4(0.45f, 0.45f, 0.5f, 1.0f)) << "the picture stays visible, dimmed";
  EXPECT_TRUE(at("C/Tile/Lock").active_self());
  EXPECT_EQ(tile.color, glm::vec4(0, 0, 0, 1)) << "the game reads back the state it wrote";

  // The scene spells this state #808080, and 128/255 is about 0.502 rather than 0.5. The state
  // must be found all the same, so the match cannot be an exact float comparison.
  tile.color = {0.5f, 0.5f, 0.5f, 1};  // chosen
  frames(1);
  EXPECT_EQ(shown(), glm::vec4(1.0f));
  // Moving straight from one state to another also has to hide what the earlier one showed.
  EXPECT_FALSE(at("C/Tile/Lock").active_self());
  EXPECT_TRUE(at("C/Tile/Frame").active_self());

  // White matches neither state, so nothing from a show list may stay active.
  tile.color = {1, 1, 1, 1};
  frames(1);
  EXPECT_FALSE(at("C/Tile/Frame").active_self());
}

// A top bar with a back arrow at the left, a gold counter left-aligned after a coin, a bar
// filling from the left, and a stick that keeps to the left thumb.
const char* kBarScene = R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
  {"name": "Back", "components": [
    {"type": "UIRect", "fields": {"anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0],
                                  "anchored_position": [10, 10], "size_delta": [100, 50]}},
    {"type": "Image", "fields": {"sprite": "arrow_back", "mirror_with_layout": true}}, {"type": "Button"}]},
  {"name": "Coin", "components": [
    {"type": "UIRect", "fields": {"anchor_min": [0.5, 0], "anchor_max": [0.5, 0], "pivot": [0, 0],
                                  "anchored_position": [0, 10], "size_delta": [40, 40]}},
    {"type": "Image", "fields": {"sprite": "coin"}}], "children": [
    {"name": "Gold", "components": [
      {"type": "UIRect", "fields": {"anchor_min": [1, 0], "anchor_max": [1, 1], "pivot": [0, 0.5],
                                    "anchored_position": [8, 0], "size_delta": [120, 0]}},
      {"type": "Text", "fields": {"text": "250", "alignment": "left"}}]}]},
  {"name": "Health", "components": [
    {"type": "UIRect", "fields": {"anchor_min": [0, 1], "anchor_max": [0, 1], "pivot": [0, 1],
                                  "anchored_position": [20, -20], "size_delta": [200, 20]}},
    {"type": "Image", "fields": {"sprite": "bar", "fill_amount": 0.25}}]},
  {"name": "Stick", "components": [
    {"type": "UIRect", "fields": {"anchor_min": [0, 1], "anchor_max": [0, 1], "pivot": [0, 1],
                                  "anchored_position": [20, -60], "size_delta": [160, 160], "keep_left_to_right": true}},
    {"type": "Image", "fields": {"sprite": "stick"}}, {"type": "Button"}], "children": [
    {"name": "Knob", "components": [
      {"type": "UIRect", "fields": {"anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size_delta": [60, 60]}},
      {"type": "Image"}]}]}]}]})";

// Mirroring turns a left edge x into 1280 - x - width and leaves y alone. No frame runs between
// the switch and the draw list, so the direction has to take effect when the list is collected.
TEST_F(UiTest, ARightToLeftLanguageMirrorsTheLayoutExceptWhatKeepsItsSide) {
  load_ok(kBarScene);
  ui::set_layout_right_to_left(true);
  const ui::DrawList list = ui::collect_draw_list();

  const ui::DrawCommand& back = command_of(list, "C/Back", ui::DrawKind::kImage);
  // Unmirrored, the button spans x 10..110, so its new left edge is 1280 - 10 - 100 = 1170.
  EXPECT_EQ(back.rect, (ui::ScreenRect{1170, 10, 100, 50})) << "the back button moves to the right edge";
  EXPECT_TRUE(back.flip_x) << "and its arrow points right, the way back reads";
  EXPECT_FALSE(command_of(list, "C/Coin", ui::DrawKind::kImage).flip_x) << "a coin is a coin";

  const ui::DrawCommand& gold = command_of(list, "C/Coin/Gold", ui::DrawKind::kText);
  // The coin moves from x 640..680 to 600..640. Gold moves from 688..808 to 472..592, which keeps
  // the gap of 8 but puts it on the other side.
  EXPECT_EQ(gold.rect, (ui::ScreenRect{472, 10, 120, 40})) << "the counter ends 8 units before the coin";
  EXPECT_EQ(gold.align, ui::TextAlign::kRight) << "and reads from the coin's side";

  const ui::DrawCommand& health = command_of(list, "C/Health", ui::DrawKind::kImage);
  // The bar moves from x 20..220 to 1060..1260. The rectangle keeps its full 200 units although
  // only a quarter is filled, so the side of the fill has to be told by a separate flag.
  EXPECT_EQ(health.rect, (ui::ScreenRect{1060, 680, 200, 20}));
  EXPECT_TRUE(health.fill_from_right);

  EXPECT_EQ(command_of(list, "C/Stick", ui::DrawKind::kImage).rect, (ui::ScreenRect{20, 500, 160, 160}));
  // Knob's Image names no sprite, so it is drawn as a kRect and must be looked up by that kind.
  EXPECT_EQ(command_of(list, "C/Stick/Knob", ui::DrawKind::kRect).rect, (ui::ScreenRect{20, 500, 60, 60}))
      << "what a kept rectangle holds keeps its side too";
  // Knob does not set keep_left_to_right itself; the answer comes from its parent, Stick.
  EXPECT_FALSE(ui::is_mirrored(at("C/Stick/Knob")));
  EXPECT_TRUE(ui::is_mirrored(at("C/Coin/Gold")));

  // Touches follow what is drawn.
  EXPECT_EQ(ui::object_at({1200, 30}), &at("C/Back"));
  EXPECT_EQ(ui::rect_of(at("C/Back")), back.rect);
  // Stick covers x 20..180 and y 500..660. The point is clear of Knob, which ends at x 80 and y
  // 560.
  EXPECT_EQ(ui::object_at({100, 580}), &at("C/Stick"));

  // Switching back restores the authored rectangle without a frame or a reload, so mirroring must
  // not overwrite the scene's anchors and positions.
  ui::set_layout_right_to_left(false);
  EXPECT_EQ(ui::rect_of(at("C/Back")), (ui::ScreenRect{10, 10, 100, 50}));
}

// Both the reading of the touch and the placing of the fill must be mirrored; if only one were,
// the fill would grow away from the finger.
TEST_F(UiTest, AMirroredSliderGrowsFromTheRightUnderTheFinger) {
  load_ok(R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
    {"name": "Track", "components": [{"type": "UIRect", "fields": {"size_delta": [400, 40]}}, {"type": "Image"},
      {"type": "Slider", "fields": {"fill_rect": "C/Track/Fill"}}], "children": [
      {"name": "Fill", "components": [{"type": "UIRect", "fields": {"anchor_min": [0, 0], "anchor_max": [0, 1], "size_delta": [0, 0]}}, {"type": "Image"}]}]}]}]})");
  ui::set_layout_right_to_left(true);
  auto& slider = get<ui::Slider>("C/Track");
  // The track spans x 440..840; a finger a quarter of the way in from its right end.
  ui::pointer(1, {740, 360}, ui::PointerPhase::kDown);
  // The finger is (840 - 740) / 400 = 0.25 from the right end. The fill is then 100 units wide and
  // ends at x 840, so it starts exactly under the finger at 740.
  ui::pointer(1, {740, 360}, ui::PointerPhase::kUp);
  EXPECT_NEAR(slider.value(), 0.25f, 1e-4);
  EXPECT_EQ(ui::rect_of(at("C/Track/Fill")), (ui::ScreenRect{740, 340, 100, 40}));
}

}  // namespace
}  // namespace hf::test
