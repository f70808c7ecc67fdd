/*
 * Checks what ui::collect_draw_list yields for a loaded scene: which widgets appear, in what
 * order, and with which rectangle, colour and text. The tests load JSON, change widgets through
 * get<>() or at(), and collect a fresh list to see the effect. Fades also need time to pass, which
 * frames() supplies on the engine's scaled or unscaled clock. The last test needs no scene, as it
 * fills in a draw command by hand and asks where its text starts.
 */
#include <gmock/gmock.h>

#include "ui_fixture.h"

namespace hf::test {
namespace {

using ::testing::ElementsAre;

TEST_F(UiTest, FillAmountIsKeptWithinZeroToOneFromDataAndCode) {
  load_ok(R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bar", "components": [{"type": "UIRect", "fields": {"size_delta": [200, 20]}},
      {"type": "Image", "fields": {"fill_amount": 1.5}}]},
    {"name": "Tank", "components": [{"type": "UIRect", "fields": {"size_delta": [20, 200]}},
      {"type": "Image", "fields": {"fill_method": "vertical", "fill_amount": 0.25}}]}]}]})");
  auto& bar = get<ui::Image>("C/Bar");
  EXPECT_FLOAT_EQ(bar.fill_amount(), 1.0f);
  // 1.0 - 1.35 is -0.35, which the setter raises to 0, just as the 1.5 in the scene data was
  // lowered to 1.
  bar.set_fill_amount(bar.fill_amount() - 1.35f);
  EXPECT_FLOAT_EQ(bar.fill_amount(), 0.0f);
  bar.set_fill_amount(0.5f);
  EXPECT_FLOAT_EQ(bar.fill_amount(), 0.5f);

  // Flat bars have no picture to cut, so the rectangle itself shrinks: from the left edge for a
  // horizontal fill, up from the bottom edge for a vertical one.
  const ui::DrawList list = ui::collect_draw_list();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].kind, ui::DrawKind::kRect);
  // Bar is centred on 1280x720, so in full it spans x 540..740; half of it keeps the left edge and
  // is 100 wide.
  EXPECT_EQ(list[0].rect, (ui::ScreenRect{540, 350, 100, 20}));
  // Tank in full spans y 260..460. A quarter of its 200 is 50, and filling from the bottom puts
  // the top edge at 460 - 50 = 410.
  EXPECT_EQ(list[1].rect, (ui::ScreenRect{630, 410, 20, 50}));
}

TEST_F(UiTest, FadesRunOnScaledTimeOrOnUnscaledTimeWhileTheGameIsPaused) {
  load_ok(R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
    {"name": "Flash", "components": [{"type": "UIRect"}, {"type": "Image", "fields": {"color": [1, 0, 0, 0.8]}}]},
    {"name": "Splash", "components": [{"type": "UIRect"}, {"type": "Image"}]}]}]})");
  auto& flash = get<ui::Image>("C/Flash");
  auto& splash = get<ui::Image>("C/Splash");
  // The third argument below picks the clock: false follows the time scale, true ignores it. With
  // the scale at 0, Splash fades and Flash waits.
  engine().set_time_scale(0.0f);
  flash.cross_fade_alpha(0.0f, 1.0f, false);
  splash.cross_fade_alpha(0.0f, 1.0f, true);

  frames(30);
  EXPECT_FLOAT_EQ(flash.fade_alpha(), 1.0f) << "scaled time stands still";
  EXPECT_NEAR(splash.fade_alpha(), 0.5f, 1e-3);
  EXPECT_NEAR(ui::collect_draw_list()[0].color.a, 0.8f, 1e-6) << "the fade multiplies the colour's own alpha";

  // One frame more than the second half needs, so rounding in the summed frame times cannot leave
  // the fade just short of 0.
  frames(31);
  EXPECT_FLOAT_EQ(splash.fade_alpha(), 0.0f);
  EXPECT_THAT(draw_sources(ui::collect_draw_list()), ElementsAre("C/Flash")) << "a faded-out image draws nothing";

  // Flash's fade was held at its start, not dropped, so it runs now and is halfway after 30
  // frames.
  engine().set_time_scale(1.0f);
  frames(30);
  EXPECT_NEAR(flash.fade_alpha(), 0.5f, 1e-3);
  flash.cross_fade_alpha(1.0f, 0.0f, false);
  EXPECT_FLOAT_EQ(flash.fade_alpha(), 1.0f) << "no duration jumps to the target";
}

TEST_F(UiTest, DrawListFollowsCanvasSortOrderThenHierarchyAndSkipsHiddenThings) {
  // Twice 1280x720 in both directions gives a canvas scale of 2, which turns the font size of 20
  // into the 40 expected below.
  ui::set_screen_size(2560, 1440);
  // Top comes first in the data but sorts after Base. Four objects stay out of the list, each for
  // its own reason: Hidden is inactive, Off has its Image disabled, Blank has no text, and Loose
  // has no Canvas above it.
  load_ok(R"({"objects": [
    {"name": "Top", "components": [{"type": "Canvas", "fields": {"sort_order": 5}}], "children": [
      {"name": "Badge", "components": [{"type": "UIRect"}, {"type": "Image", "fields": {"sprite": "badge"}}]}]},
    {"name": "Base", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "components": [{"type": "UIRect"}, {"type": "Image"}], "children": [
        {"name": "Title", "components": [{"type": "UIRect"}, {"type": "Text", "fields": {"text": "مرحبا",
          "font_size": 20, "alignment": "right", "right_to_left": true, "font_family": "Noto Sans Arabic"}}]},
        {"name": "Icon", "components": [{"type": "UIRect"}, {"type": "Image", "fields": {"sprite": "icon"}}]},
        {"name": "Hidden", "active": false, "components": [{"type": "UIRect"}, {"type": "Image"}]},
        {"name": "Off", "components": [{"type": "UIRect"}, {"type": "Image", "enabled": false}]},
        {"name": "Blank", "components": [{"type": "UIRect"}, {"type": "Text"}]}]}]},
    {"name": "Loose", "components": [{"type": "UIRect"}, {"type": "Image"}]}]})");

  const ui::DrawList list = ui::collect_draw_list();
  EXPECT_THAT(draw_sources(list), ElementsAre("Base/Panel", "Base/Panel/Title", "Base/Panel/Icon", "Top/Badge"));
  const ui::DrawCommand& title = list[1];
  EXPECT_EQ(title.kind, ui::DrawKind::kText);
  EXPECT_EQ(title.text, "مرحبا");
  EXPECT_FLOAT_EQ(title.font_size, 40.0f) << "font sizes scale with the canvas";
  EXPECT_EQ(title.align, ui::TextAlign::kRight);
  EXPECT_TRUE(title.right_to_left);
  EXPECT_EQ(title.font_family, "Noto Sans Arabic");
  EXPECT_EQ(list[2].kind, ui::DrawKind::kImage);
  EXPECT_EQ(list[2].sprite, "icon");

  get<ui::Canvas>("Top").sort_order = -1;
  EXPECT_THAT(draw_sources(ui::collect_draw_list()).front(), "Top/Badge");
  at("Base").set_active(false);
  EXPECT_THAT(draw_sources(ui::collect_draw_list()), ElementsAre("Top/Badge"));
}

TEST_F(UiTest, TextOriginPlacesTheMeasuredBlockInsideTheRect) {
  ui::DrawCommand text;
  text.rect = {100, 50, 200, 100};
  text.align = ui::TextAlign::kCenter;
  text.vertical_align = ui::VerticalAlign::kMiddle;
  // The 20 is the height of the measured block. Across, the origin is the alignment point, 100 +
  // 200 / 2 = 200; down, it is the top of the block, 50 + (100 - 20) / 2 = 90.
  EXPECT_EQ(ui::text_origin(text, 20), glm::vec2(200, 90));
  text.align = ui::TextAlign::kRight;
  text.vertical_align = ui::VerticalAlign::kBottom;
  // Now x is the right edge, 100 + 200 = 300, and y leaves room for the block above the bottom
  // edge, 150 - 20 = 130.
  EXPECT_EQ(ui::text_origin(text, 20), glm::vec2(300, 130));
}

}  // namespace
}  // namespace hf::test
