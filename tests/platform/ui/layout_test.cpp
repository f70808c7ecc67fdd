#include <cmath>

#include <gmock/gmock.h>

#include "ui_fixture.h"

namespace hf::test {
namespace {

using ui::ScreenRect;

// One canvas authored at 1280x720 with the layouts a HUD uses: a centred box, a full-screen
// panel with margins, a corner button, a bottom strip, a child placed inside the box, and a
// box shrunk by its local scale.
constexpr const char* kLayoutScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Box", "components": [{"type": "UIRect", "fields": {"size_delta": [200, 100]}}, {"type": "Image"}],
     "children": [
       {"name": "Dot", "components": [{"type": "UIRect", "fields": {"anchor_min": [0, 0.5], "anchor_max": [0, 0.5],
         "pivot": [0, 0.5], "anchored_position": [10, 0], "size_delta": [50, 20]}}, {"type": "Image"}]}]},
    {"name": "Panel", "components": [{"type": "UIRect", "fields": {"anchor_min": [0, 0], "anchor_max": [1, 1],
      "size_delta": [-20, -20]}}, {"type": "Image"}]},
    {"name": "Corner", "components": [{"type": "UIRect", "fields": {"anchor_min": [1, 0], "anchor_max": [1, 0],
      "pivot": [1, 0], "anchored_position": [-20, 20], "size_delta": [100, 50]}}, {"type": "Image"}]},
    {"name": "Strip", "components": [{"type": "UIRect", "fields": {"anchor_min": [0, 1], "anchor_max": [1, 1],
      "pivot": [0.5, 1], "size_delta": [0, 80]}}, {"type": "Image"}]},
    {"name": "Half", "scale": [0.5, 0.5, 1], "components": [{"type": "UIRect"}, {"type": "Image"}]}
  ]}]})";

struct LayoutCase {
  const char* path;
  ScreenRect at_720p;   // 1280x720: canvas scale 1
  ScreenRect at_1440p;  // 2560x1440: canvas scale 2
};

const LayoutCase kLayoutCases[] = {
    {"Canvas/Box", {540, 310, 200, 100}, {1080, 620, 400, 200}},
    {"Canvas/Box/Dot", {550, 350, 50, 20}, {1100, 700, 100, 40}},
    {"Canvas/Panel", {10, 10, 1260, 700}, {20, 20, 2520, 1400}},
    {"Canvas/Corner", {1160, 20, 100, 50}, {2320, 40, 200, 100}},
    {"Canvas/Strip", {0, 640, 1280, 80}, {0, 1280, 2560, 160}},
    {"Canvas/Half", {615, 335, 50, 50}, {1230, 670, 100, 100}},
};

void expect_rect(const ScreenRect& got, const ScreenRect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3) << what;
}

TEST_F(UiTest, RectLayoutFollowsAnchorsPivotAndCanvasScaleAtTwoScreenSizes) {
  load_ok(kLayoutScene);
  for (int pass = 0; pass < 2; ++pass) {
    const bool big = pass == 1;
    ui::set_screen_size(big ? 2560 : 1280, big ? 1440 : 720);
    EXPECT_FLOAT_EQ(get<ui::Canvas>("Canvas").scale_factor(), big ? 2.0f : 1.0f);
    const ui::DrawList list = ui::collect_draw_list();
    for (const LayoutCase& c : kLayoutCases) {
      const std::string what = std::string(c.path) + (big ? " at 2560x1440" : " at 1280x720");
      const ScreenRect want = big ? c.at_1440p : c.at_720p;
      expect_rect(ui::rect_of(at(c.path)), want, what);
      // The draw list lays out in one walk down the tree; it must agree with the per-object query.
      const SceneObject* o = &at(c.path);
      auto it = std::find_if(list.begin(), list.end(), [o](const ui::DrawCommand& d) { return d.source == o; });
      ASSERT_NE(it, list.end()) << what;
      expect_rect(it->rect, want, what + " (draw list)");
    }
  }
}

TEST_F(UiTest, CanvasesStayInsideTheSafeAreaOfAScreenWithANotch) {
  load_ok(kLayoutScene);
  struct Restore {
    ~Restore() { ui::set_safe_insets({}); }
  } restore;
  // A phone 100 px wider than the layout with its notch on the left: what remains is 1280x720.
  ui::set_screen_size(1380, 720);
  ui::set_safe_insets({60.0f, 0.0f, 40.0f, 0.0f});
  EXPECT_FLOAT_EQ(get<ui::Canvas>("Canvas").scale_factor(), 1.0f) << "scaled to what is left, not the glass";
  const ui::DrawList list = ui::collect_draw_list();
  for (const LayoutCase& c : kLayoutCases) {
    const ScreenRect want{c.at_720p.x + 60.0f, c.at_720p.y, c.at_720p.width, c.at_720p.height};
    expect_rect(ui::rect_of(at(c.path)), want, c.path);
    const SceneObject* o = &at(c.path);
    auto it = std::find_if(list.begin(), list.end(), [o](const ui::DrawCommand& d) { return d.source == o; });
    ASSERT_NE(it, list.end()) << c.path;
    expect_rect(it->rect, want, std::string(c.path) + " (draw list)");
  }
  EXPECT_EQ(ui::object_at({30.0f, 360.0f}), nullptr) << "under the notch nothing takes a finger";
  EXPECT_EQ(ui::object_at({75.0f, 360.0f}), &at("Canvas/Panel"));

  // Insets that leave nothing (a garbage report) still leave a pixel, and negative ones are none.
  ui::set_safe_insets({1000.0f, -5.0f, 1000.0f, 0.0f});
  const ScreenRect squeezed = ui::safe_rect();
  EXPECT_GE(squeezed.width, 1.0f);
  EXPECT_NEAR(squeezed.x + squeezed.width * 0.5f, 690.0f, 1.0f);
  EXPECT_EQ(squeezed.y, 0.0f);
  EXPECT_EQ(squeezed.height, 720.0f);
}

TEST_F(UiTest, CanvasBlendsWidthAndHeightScaleInLogSpace) {
  load_ok(kLayoutScene);
  auto& canvas = get<ui::Canvas>("Canvas");
  ui::set_screen_size(1920, 720);  // 1.5x as wide, as tall
  canvas.match_width_or_height = 0.0f;
  EXPECT_FLOAT_EQ(canvas.scale_factor(), 1.5f);
  canvas.match_width_or_height = 1.0f;
  EXPECT_FLOAT_EQ(canvas.scale_factor(), 1.0f);
  canvas.match_width_or_height = 0.5f;
  EXPECT_NEAR(canvas.scale_factor(), std::sqrt(1.5f), 1e-5);
}

TEST_F(UiTest, SetNativeSizeUsesTheSpriteTableAndRefusesUnknownSprites) {
  load_ok(kLayoutScene);
  ui::set_sprite_size("crosshair", {64, 48});
  auto& image = get<ui::Image>("Canvas/Box");
  image.sprite = "crosshair";
  ASSERT_TRUE(image.set_native_size());
  expect_rect(ui::rect_of(at("Canvas/Box")), {608, 336, 64, 48}, "native size keeps the pivot in place");
  image.sprite = "missing";
  EXPECT_FALSE(image.set_native_size());
}

}  // namespace
}  // namespace hf::test
