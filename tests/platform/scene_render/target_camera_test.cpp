// Cameras that render into a named texture, and UI images that show it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/scene_render/components.h"
#include "scene_render_fixture.h"

namespace hf::test {
namespace {

// The screen's camera looks out over nothing. "Map" hangs 30 m above the origin looking
// straight down (its up is the world's +z) into the 64-texel texture "map", which the image
// "Shown" draws at 128x128 pixels from (100, 40). Red stands 5 m to the +x, blue 5 m to the +z.
constexpr const char* kMapScene = R"({ "objects": [
  { "name": "Sun", "rotation": [60, 30, 0], "components": [ { "type": "Light", "fields": { "fog": false } } ] },
  { "name": "Eye", "position": [0, 400, 0], "rotation": [-30, 0, 0], "components": [ { "type": "Camera" } ] },
  { "name": "Map", "position": [0, 30, 0], "rotation": [90, 0, 0], "components": [ { "type": "Camera", "fields": {
      "projection": "orthographic", "ortho_size": 8, "far": 100, "depth": 50,
      "target_texture": "map", "target_width": 64, "target_height": 64 } } ] },
  { "name": "Ground", "components": [
      { "type": "MeshRenderer", "fields": { "primitive": "plane", "size": [20, 1, 20], "color": "#808080" } } ] },
  { "name": "Red", "position": [5, 1, 0], "components": [
      { "type": "MeshRenderer", "fields": { "primitive": "box", "size": [2, 2, 2], "color": "#E01010" } } ] },
  { "name": "Blue", "position": [0, 1, 5], "components": [
      { "type": "MeshRenderer", "fields": { "primitive": "box", "size": [2, 2, 2], "color": "#1020E0" } } ] },
  { "name": "HUD", "components": [ { "type": "Canvas", "fields": { "reference_resolution": [320, 240] } } ], "children": [
    { "name": "Shown", "components": [
        { "type": "UIRect", "fields": { "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0],
                                        "anchored_position": [100, 40], "size_delta": [128, 128] } },
        { "type": "Image", "fields": { "sprite": "map" } } ] } ] }
] })";

constexpr int kCx = 100 + 64;
constexpr int kCy = 40 + 64;
// 8 m of half-height over 64 pixels on screen: 8 pixels a metre.
constexpr int kFiveMetres = 40;

TEST_F(SceneRenderTest, ATopDownTextureCameraShowsTheWorldTheRightWayRoundInTheImage) {
  load(kMapScene);
  const Image image = frames();
  EXPECT_TRUE(reddish(image.pixel(kCx + kFiveMetres, kCy))) << "the world's +x is right of centre, not mirrored";
  EXPECT_TRUE(bluish(image.pixel(kCx, kCy - kFiveMetres))) << "the camera's up (+z) is above centre";
  EXPECT_FALSE(reddish(image.pixel(kCx - kFiveMetres, kCy)));
  EXPECT_FALSE(bluish(image.pixel(kCx, kCy + kFiveMetres)));

  const scene::RenderSystemStats s = system_->stats();
  EXPECT_TRUE(s.had_camera);
  EXPECT_EQ(s.target_views, 1);
  EXPECT_EQ(s.target_parts_drawn, 3);
  // The screen's camera sees none of the boxes: had the map camera (of higher depth) taken the
  // screen, or its objects been counted there, this would be 3.
  EXPECT_EQ(s.objects_drawn, 0);
}

TEST_F(SceneRenderTest, ATextureCameraTurnedRoundTurnsItsPicture) {
  load(kMapScene);
  // Heading +x: the red box is now ahead (up) and the blue one on the camera's left.
  find("Map")->transform().set_rotation(quat_from_euler_degrees({90, 90, 0}));
  const Image image = frames();
  EXPECT_TRUE(reddish(image.pixel(kCx, kCy - kFiveMetres)));
  EXPECT_TRUE(bluish(image.pixel(kCx - kFiveMetres, kCy)));
}

TEST_F(SceneRenderTest, ATextureCameraRedrawsOnlyEveryRefreshInterval) {
  load(kMapScene);
  scene::Camera* map = find("Map")->get_component<scene::Camera>();
  map->refresh_interval = 3;
  frames();
  EXPECT_EQ(system_->stats().target_views, 1) << "a new picture is drawn at once";
  // Between redraws the picture stays as it was: the red box has gone but still shows.
  find("Red")->transform().set_position({-30, 1, 0});
  Image image = frames();
  EXPECT_EQ(system_->stats().target_views, 0);
  EXPECT_TRUE(reddish(image.pixel(kCx + kFiveMetres, kCy)));
  frames();
  image = frames();
  EXPECT_EQ(system_->stats().target_views, 1) << "three frames on, it is due";
  EXPECT_FALSE(reddish(image.pixel(kCx + kFiveMetres, kCy)));

  map->set_enabled(false);
  int drawn = 0;
  for (int i = 0; i < 4; ++i) {
    frames();
    drawn += system_->stats().target_views;
  }
  EXPECT_EQ(drawn, 0) << "a disabled texture camera draws nothing";
}

TEST_F(SceneRenderTest, ATextureCameraKeepsItsPictureWhileNothingInItChanges) {
  load(kMapScene);
  frames();
  struct Step {
    const char* what;
    std::function<void()> change;
    bool redrawn;
  };
  const Step steps[] = {
      {"nothing changes", [] {}, false},
      {"the screen's camera moves", [&] { find("Eye")->transform().translate({0, 0, 3}); }, false},
      {"an object in view moves", [&] { find("Red")->transform().translate({1, 0, 0}); }, true},
      {"the map camera moves", [&] { find("Map")->transform().translate({0.5f, 0, 0}); }, true},
      {"the map camera turns", [&] { find("Map")->transform().set_rotation(quat_from_euler_degrees({90, 10, 0})); }, true},
      {"then holds still", [] {}, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    const Image image = frames();
    EXPECT_EQ(system_->stats().target_views, s.redrawn ? 1 : 0);
    EXPECT_EQ(system_->stats().target_views_kept, s.redrawn ? 0 : 1);
    int blue = 0;
    for (int y = 40; y < 168; ++y)
      for (int x = 100; x < 228; ++x) blue += bluish(image.pixel(x, y));
    EXPECT_GT(blue, 50) << "the kept picture still shows";
  }
}

TEST_F(SceneRenderTest, ResizingATargetReplacesThePictureTheImageShows) {
  load(kMapScene);
  frames();
  scene::Camera* map = find("Map")->get_component<scene::Camera>();
  map->target_width = 32;
  map->target_height = 99999;  // Brought into range rather than refused.
  EXPECT_EQ(map->target_size(), glm::ivec2(32, scene::Camera::kMaxTargetSize));
  map->target_height = 32;
  const Image image = frames();
  EXPECT_EQ(renderer_->texture_size(system_->sprites().get("map").texture), glm::ivec2(32, 32));
  EXPECT_TRUE(reddish(image.pixel(kCx + kFiveMetres, kCy)));
}

TEST_F(SceneRenderTest, AMapCameraDrawsTheGroundWholeAndEveryTreeAsOneInstancedShape) {
  // Terrain, a copse of differently seeded trees and a box, from 60 m above, 40 m to each edge.
  std::string objects = R"({ "name": "Sun", "rotation": [60, 30, 0], "components": [ { "type": "Light" } ] },
    { "name": "Eye", "position": [0, 400, 0], "components": [ { "type": "Camera" } ] },
    { "name": "Map", "position": [0, 60, 0], "rotation": [90, 0, 0], "components": [ { "type": "Camera", "fields": {
        "projection": "orthographic", "ortho_size": 40, "far": 200, "target_texture": "map", "target_width": 80,
        "target_height": 80, "map_forms": true } } ] },
    { "name": "Ground", "components": [ { "type": "MeshRenderer", "fields": { "primitive": "terrain",
        "terrain": { "seed": 3, "size": 120, "resolution": 64, "hill_height": 0, "rim_height": 0, "water": false } } } ] },
    { "name": "Crate", "position": [-20, 1, -20], "components": [
        { "type": "MeshRenderer", "fields": { "primitive": "box", "size": [6, 2, 6], "color": "#E01010" } } ] })";
  for (int i = 0; i < 6; ++i)
    objects += R"(, { "name": "Tree)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i * 5 - 12) +
               R"(, 0, 20], "components": [ { "type": "MeshRenderer", "fields": { "model": "broadleaf", "seed": )" +
               std::to_string(i) + " } } ] }";
  load(("{ \"objects\": [ " + objects + " ] }").c_str());
  frames();
  const FrameStats view = renderer_->view_stats();
  EXPECT_EQ(view.gl_draw_calls, 3) << "the ground, the six trees and the box: one call each kind";
  EXPECT_EQ(view.meshes, 8);
  EXPECT_LE(view.triangles, 2 * 32 * 32 + 8 * 12) << "the ground in its coarse form";

  const Image map = renderer_->read_target(system_->sprites().get("map").texture);
  ASSERT_EQ(map.width, 80);
  // A texel a metre; the map's up is +z, its right +x.
  const glm::u8vec4 crate = map.pixel(40 - 20, 40 + 20);
  EXPECT_TRUE(reddish(crate)) << "a box keeps its own colour and footprint";
  const glm::u8vec4 tree = map.pixel(40 + 3, 40 - 20);
  const glm::u8vec4 open = map.pixel(40 + 3, 40 - 5);
  EXPECT_GT(tree.g, tree.r) << "the canopy is green";
  EXPECT_GT(std::abs(brightness(tree) - brightness(open)), 20) << "and stands out from the grass";
}

}  // namespace
}  // namespace hf::test
