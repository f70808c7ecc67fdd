// The minimap on a real (virtual) display: the HUD widget shows its camera's picture of the
// ground around the followed object, turned with its heading, with the blips and the marker.

#include <gtest/gtest.h>

#include "platform/kits/minimap/minimap.h"
#include "platform/scene_render/scene_render_fixture.h"

namespace hf::test {
namespace {

// The screen's camera looks at the sky. The car (no mesh) stands at the origin facing +z on
// grey ground, a green block 30 m to the +x, a blue one 30 m to the +z and an enemy 30 m to
// the -x. The map widget is 128 px square at (100, 40); inset 4 px, its picture is 120 px with
// its centre at (164, 104), and a range of 60 m makes a pixel a metre.
constexpr const char* kScene = R"({ "objects": [
  { "name": "Sun", "rotation": [60, 30, 0], "components": [ { "type": "Light", "fields": { "fog": false } } ] },
  { "name": "Eye", "position": [0, 400, 0], "rotation": [-30, 0, 0], "components": [ { "type": "Camera" } ] },
  { "name": "Car" },
  { "name": "Ground", "components": [
      { "type": "MeshRenderer", "fields": { "primitive": "plane", "size": [300, 1, 300], "color": "#808080" } } ] },
  { "name": "Green", "position": [30, 4, 0], "components": [
      { "type": "MeshRenderer", "fields": { "primitive": "box", "size": [10, 8, 10], "color": "#10D010" } } ] },
  { "name": "Blue", "position": [0, 4, 30], "components": [
      { "type": "MeshRenderer", "fields": { "primitive": "box", "size": [10, 8, 10], "color": "#1020E0" } } ] },
  { "name": "Bear", "tag": "Enemy", "position": [-30, 0, 0] },
  { "name": "HUD", "components": [ { "type": "Canvas", "fields": { "reference_resolution": [320, 240] } } ], "children": [
    { "name": "Minimap", "components": [
      { "type": "UIRect", "fields": { "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0],
                                      "anchored_position": [100, 40], "size_delta": [128, 128] } },
      { "type": "Image", "fields": { "color": "#0B1A0B", "raycast_target": false } },
      { "type": "Minimap", "fields": { "tracked": ["Car"], "range": 60, "blip_color": "#FF0000",
                                       "marker_color": "#FFFF00" } } ] } ] }
] })";

constexpr glm::ivec2 kCentre{164, 104};

bool yellowish(glm::u8vec4 p) { return p.r > 200 && p.g > 200 && p.b < 120; }
bool pure_red(glm::u8vec4 p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool grey(glm::u8vec4 p) { return std::abs(p.r - p.g) < 20 && std::abs(p.g - p.b) < 20 && p.r > 60; }

class MinimapView : public SceneRenderTest {
 protected:
  void SetUp() override {
    SceneRenderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    saved_ = minimap_hooks();
    minimap_hooks() = MinimapHooks{};
    load(kScene);
  }
  void TearDown() override {
    minimap_hooks() = saved_;
    SceneRenderTest::TearDown();
  }
  glm::u8vec4 at(const Image& image, glm::ivec2 offset) const {
    return image.pixel(kCentre.x + offset.x, kCentre.y + offset.y);
  }
  MinimapHooks saved_;
};

TEST_F(MinimapView, TheMapShowsTheGroundAroundTheCarTurnedWithItsHeading) {
  struct Case {
    float yaw;
    glm::ivec2 green, blue, bear;  // Pixel offsets from the picture's centre, y down.
  };
  const Case cases[] = {
      // Facing +z: +x is the car's right, +z ahead, -x its left.
      {0.0f, {30, 0}, {0, -30}, {-30, 0}},
      // Facing +x: +x ahead, +z on its left, -x behind.
      {90.0f, {0, -30}, {-30, 0}, {0, 30}},
  };
  for (const Case& c : cases) {
    find("Car")->transform().set_euler_angles({0, c.yaw, 0});
    const Image image = frames();
    EXPECT_TRUE(greenish(at(image, c.green))) << "yaw " << c.yaw << ": the green block";
    EXPECT_TRUE(bluish(at(image, c.blue))) << "yaw " << c.yaw << ": the blue block";
    EXPECT_TRUE(pure_red(at(image, c.bear))) << "yaw " << c.yaw << ": the enemy's blip";
    EXPECT_TRUE(grey(at(image, -c.blue))) << "yaw " << c.yaw << ": only ground opposite the blue block";
    EXPECT_TRUE(yellowish(at(image, {0, 2}))) << "yaw " << c.yaw << ": the car's marker in the middle";
  }
  EXPECT_EQ(system_->stats().target_views, 1);
}

TEST_F(MinimapView, AHiddenMapIsNeitherDrawnNorFilmed) {
  frames();
  find("HUD/Minimap")->set_active(false);
  const Image image = frames();
  EXPECT_EQ(system_->stats().target_views, 0);
  EXPECT_FALSE(greenish(at(image, {30, 0})));
}

}  // namespace
}  // namespace hf::test
