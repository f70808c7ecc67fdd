// Materials drawn by the render system: a material's colour on its models, its texture laid
// over them and each renderer's own texture offset, and pictures published at run time shown
// by the widgets that name them.

#include <gtest/gtest.h>

#include "platform/net/picture.h"
#include "platform/scene_render/components.h"
#include "platform/scene_render/material.h"
#include "platform/scene_render/ui_draw.h"
#include "platform/ui/graphic.h"
#include "scene_render_fixture.h"

namespace hf::test {
namespace {

Picture solid_picture(int width, int height, std::vector<glm::u8vec4> colours) {
  Picture p;
  p.width = width;
  p.height = height;
  for (const glm::u8vec4& c : colours) p.pixels.insert(p.pixels.end(), {c.r, c.g, c.b, c.a});
  return p;
}

class Materials : public SceneRenderTest {
 protected:
  void TearDown() override {
    scene::clear_materials();
    SceneRenderTest::TearDown();
  }
};

// Two white boxes side by side, seen from the front; the left names "red", the right a material
// nothing defines.
TEST_F(Materials, AMaterialColoursItsModelsAndAnUnknownOneLeavesTheirOwnLook) {
  load(R"({ "objects": [
    { "name": "Looks", "components": [ { "type": "MaterialLibrary", "fields": { "materials": [
        { "name": "red", "color": "#E01010" } ] } } ] },
    { "name": "Sun", "rotation": [50, 30, 0], "components": [ { "type": "Light", "fields": { "fog": false } } ] },
    { "name": "Eye", "position": [0, 1, -7], "components": [ { "type": "Camera" } ] },
    { "name": "Left", "position": [-1.5, 1, 0], "components": [
        { "type": "MeshRenderer", "fields": { "primitive": "box", "size": [2, 2, 2], "color": "#F0F0F0", "material": "red" } } ] },
    { "name": "Right", "position": [1.5, 1, 0], "components": [
        { "type": "MeshRenderer", "fields": { "primitive": "box", "size": [2, 2, 2], "color": "#F0F0F0", "material": "none_such" } } ] }
  ] })");
  const Image image = frames();
  EXPECT_TRUE(reddish(image.pixel(kWidth / 4, kHeight / 2)));
  const glm::u8vec4 own = image.pixel(kWidth * 3 / 4, kHeight / 2);
  EXPECT_FALSE(reddish(own));
  EXPECT_GT(brightness(own), 300) << "still its own light grey";

  // A material is shared: changing it changes what names it.
  scene::material("red").color = {0.1f, 0.2f, 0.9f, 1.0f};
  EXPECT_TRUE(bluish(frames().pixel(kWidth / 4, kHeight / 2)));
}

// A 4 m plane seen from straight above (the picture's top is +z), under a two-texel picture
// that repeats every 4 m: red on one half, blue on the other. Moving one renderer's offset by
// one texel swaps its halves, and only its own.
TEST_F(Materials, ATextureLiesOnTheModelAndEachRendererMovesItsOwnOffset) {
  scene::publish_sprite("test_halves", solid_picture(2, 1, {{230, 20, 20, 255}, {20, 30, 230, 255}}));
  load(R"({ "objects": [
    { "name": "Looks", "components": [ { "type": "MaterialLibrary", "fields": { "materials": [
        { "name": "halves", "main_texture": "test_halves", "texture_metres": 4 } ] } } ] },
    { "name": "Sun", "rotation": [90, 0, 0], "components": [ { "type": "Light", "fields": { "fog": false, "shadows": false } } ] },
    { "name": "Eye", "position": [0, 10, 0], "rotation": [90, 0, 0], "components": [
        { "type": "Camera", "fields": { "projection": "orthographic", "ortho_size": 3 } } ] },
    { "name": "Left", "position": [-1.5, 0, 0], "components": [
        { "type": "MeshRenderer", "fields": { "primitive": "plane", "size": [2, 1, 4], "color": "#FFFFFF", "material": "halves" } } ] },
    { "name": "Right", "position": [1.5, 0, 0], "components": [
        { "type": "MeshRenderer", "fields": { "primitive": "plane", "size": [2, 1, 4], "color": "#FFFFFF", "material": "halves" } } ] }
  ] })");
  const int top = kHeight / 2 - 30, bottom = kHeight / 2 + 30;
  const int left = kWidth / 2 - 60, right = kWidth / 2 + 60;
  Image image = frames();
  // Both planes alike: one colour above the middle, the other below.
  for (int x : {left, right}) {
    EXPECT_TRUE(reddish(image.pixel(x, top)) != reddish(image.pixel(x, bottom))) << "x " << x;
    EXPECT_TRUE(bluish(image.pixel(x, top)) || bluish(image.pixel(x, bottom))) << "x " << x;
  }
  EXPECT_EQ(reddish(image.pixel(left, top)), reddish(image.pixel(right, top)));

  find("Left")->get_component<scene::MeshRenderer>()->main_texture_offset = {0.5f, 0.0f};
  const bool right_top_red = reddish(image.pixel(right, top));
  const bool left_top_red = reddish(image.pixel(left, top));
  image = frames();
  EXPECT_NE(reddish(image.pixel(left, top)), left_top_red) << "one texel on, the halves swap";
  EXPECT_EQ(reddish(image.pixel(right, top)), right_top_red) << "the other renderer keeps its offset";

  // A new texture on the shared material reaches both.
  scene::publish_sprite("test_green", solid_picture(1, 1, {{20, 200, 20, 255}}));
  scene::material("halves").main_texture = "test_green";
  image = frames();
  EXPECT_TRUE(greenish(image.pixel(left, top)));
  EXPECT_TRUE(greenish(image.pixel(right, bottom)));
}

// What a promotion server sends becomes a sprite while the game runs: the image naming it shows
// a plain placeholder until the picture is published, then the picture, at its own size.
TEST_F(Materials, APicturePublishedAtRunTimeIsDrawnByTheImageThatNamesIt) {
  load(R"({ "objects": [
    { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "Picture", "components": [
          { "type": "UIRect", "fields": { "anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5], "size_delta": [120, 80] } },
          { "type": "Image", "fields": { "sprite": "test_promoted_game", "color": "#FFFFFF" } } ] } ] }
  ] })");
  EXPECT_GT(brightness(frames().pixel(kWidth / 2, kHeight / 2)), 700) << "the white placeholder";
  scene::publish_sprite("test_promoted_game", solid_picture(2, 2, std::vector<glm::u8vec4>(4, {20, 200, 20, 255})));
  EXPECT_TRUE(greenish(frames().pixel(kWidth / 2, kHeight / 2)));
  ASSERT_TRUE(ui::sprite_size("test_promoted_game"));
  EXPECT_EQ(*ui::sprite_size("test_promoted_game"), glm::vec2(2.0f, 2.0f));
}

}  // namespace
}  // namespace hf::test
