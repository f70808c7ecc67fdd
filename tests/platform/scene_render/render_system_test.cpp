// The render system on a real (virtual) display: what a scene of cameras, a sun, meshes and
// widgets turns into on screen.

#include <gtest/gtest.h>

#include "platform/anim/clip_animation.h"
#include "platform/scene_render/components.h"
#include "scene_render_fixture.h"

namespace hf::test {
namespace {

using scene::MeshRenderer;

// A sun, a red box 6 m in front of camera "Front" and a blue box 6 m in front of camera "Side",
// 20 m to the right. Fog is pushed out of the way so colours stay pure.
constexpr const char* kTwoCameras = R"({ "objects": [
  { "name": "Sun", "rotation": [50, 30, 0], "components": [ { "type": "Light", "fields": { "fog": false } } ] },
  { "name": "Front", "position": [0, 1, -6], "components": [ { "type": "Camera", "fields": { "depth": 0 } } ] },
  { "name": "Side", "position": [20, 1, -6], "components": [ { "type": "Camera", "fields": { "depth": 5 } } ] },
  { "name": "Red", "position": [0, 1, 0], "components": [
      { "type": "MeshRenderer", "fields": { "primitive": "box", "size": [2, 2, 2], "color": "#E01010" } } ] },
  { "name": "Blue", "position": [20, 1, 0], "components": [
      { "type": "MeshRenderer", "fields": { "primitive": "box", "size": [2, 2, 2], "color": "#1020E0" } } ] }
] })";

// Camera and box are both at height 1 and an unturned camera looks along +z, so the view axis goes
// through the middle of the box and lands on the centre pixel. Pixel rows count down from the top,
// which makes row 2 sky. The colour helpers compare channels by a margin rather than exact values,
// so lighting and fog may shift the shade without breaking the test.
TEST_F(SceneRenderTest, DrawsTheSkyAboveAndTheObjectTheCameraLooksAt) {
  load(R"({ "objects": [
    { "name": "Sun", "rotation": [50, 30, 0], "components": [ { "type": "Light" } ] },
    { "name": "Eye", "position": [0, 1, -6], "components": [ { "type": "Camera" } ] },
    { "name": "Red", "position": [0, 1, 0], "components": [
        { "type": "MeshRenderer", "fields": { "primitive": "box", "size": [2, 2, 2], "color": "#E01010" } } ] }
  ] })");
  const Image image = frames();
  ASSERT_EQ(image.width, kWidth);
  EXPECT_TRUE(bluish(image.pixel(kWidth / 2, 2))) << "sky at the top";
  EXPECT_TRUE(reddish(image.pixel(kWidth / 2, kHeight / 2))) << "the box where the camera looks";
  EXPECT_FALSE(reddish(image.pixel(4, kHeight / 2))) << "and only there";
  const scene::RenderSystemStats s = system_->stats();
  EXPECT_TRUE(s.had_camera);
  // The count is of mesh objects, so the sun and the camera add nothing to it.
  EXPECT_EQ(s.objects_drawn, 1);
}

// One scene is changed step by step and each step relies on the state left by the one before. The
// two cameras are 20 m apart and each faces its own box, so the centre pixel tells by its colour
// which camera rendered.
TEST_F(SceneRenderTest, TheEnabledCameraOfHighestDepthRenders) {
  load(kTwoCameras);
  EXPECT_TRUE(bluish(frames().pixel(kWidth / 2, kHeight / 2))) << "depth 5 beats depth 0";

  find("Side")->get_component<scene::Camera>()->set_enabled(false);
  EXPECT_TRUE(reddish(frames().pixel(kWidth / 2, kHeight / 2))) << "a disabled camera does not count";

  // Side has to come back first. While it is disabled the picture is red whatever Front's depth
  // is; with Side at 5 again, red can come only from the new 9 being used.
  find("Side")->get_component<scene::Camera>()->set_enabled(true);
  find("Front")->get_component<scene::Camera>()->depth = 9.0f;
  EXPECT_TRUE(reddish(frames().pixel(kWidth / 2, kHeight / 2))) << "depth is read every frame";

  // This switches off the whole objects, whereas the step above disabled just the component.
  // Either way the camera must drop out of the choice.
  find("Front")->set_active(false);
  find("Side")->set_active(false);
  // The pixels are not needed here, but a frame must run before the stats describe the scene
  // without cameras.
  frames();
  EXPECT_FALSE(system_->stats().had_camera);
  EXPECT_EQ(system_->stats().objects_drawn, 0) << "with no camera only the sky and the UI are drawn";
}

// The boxes are children of the camera object, so their positions are in its own space: 8 m ahead
// and 2.5 m to either side, whatever the yaw. A view that mirrored x would swap the two colours.
TEST_F(SceneRenderTest, WhatIsOnACamerasRightIsDrawnOnTheRight) {
  // Turned 40 degrees so the two boxes are at the camera's own right and left, not the world's.
  load(R"({ "objects": [
    { "name": "Sun", "rotation": [50, 30, 0], "components": [ { "type": "Light", "fields": { "fog": false } } ] },
    { "name": "Eye", "rotation": [0, 40, 0], "components": [ { "type": "Camera" } ], "children": [
      { "name": "Red", "position": [2.5, 0, 8], "components": [
          { "type": "MeshRenderer", "fields": { "primitive": "box", "size": [2, 2, 2], "color": "#E01010" } } ] },
      { "name": "Blue", "position": [-2.5, 0, 8], "components": [
          { "type": "MeshRenderer", "fields": { "primitive": "box", "size": [2, 2, 2], "color": "#1020E0" } } ] } ] }
  ] })");
  const Image image = frames();
  EXPECT_TRUE(reddish(image.pixel(kWidth * 3 / 4, kHeight / 2))) << "+x is the right";
  EXPECT_TRUE(bluish(image.pixel(kWidth / 4, kHeight / 2))) << "-x is the left";
  // Faces towards the camera survive back-face culling in the mirrored view: the boxes' near
  // faces are lit like their colour, not the dark inside of their far faces.
  EXPECT_GT(image.pixel(kWidth * 3 / 4, kHeight / 2).r, 90);
}

// The near face of the box is 149 m from the camera, where a usual perspective view would shrink
// it to a few pixels. The far distance of 400 keeps it inside the view, and fog is off so that the
// distance cannot tint it.
TEST_F(SceneRenderTest, AnOrthographicCameraSeesThingsAtTheSameSizeFromAnyDistance) {
  load(R"({ "objects": [
    { "name": "Sun", "rotation": [50, 30, 0], "components": [ { "type": "Light", "fields": { "fog": false } } ] },
    { "name": "Far", "position": [0, 1, -150], "components": [
        { "type": "Camera", "fields": { "projection": "orthographic", "ortho_size": 2, "far": 400 } } ] },
    { "name": "Red", "position": [0, 1, 0], "components": [
        { "type": "MeshRenderer", "fields": { "primitive": "box", "size": [2, 2, 2], "color": "#E01010" } } ] }
  ] })");
  const Image image = frames();
  // Half the view height is 2 m, so the 2 m box fills the middle half of the picture.
  EXPECT_TRUE(reddish(image.pixel(kWidth / 2, kHeight / 2)));
  // The view is 4 m high over 240 rows, or 60 pixels a metre, so the 2 m box covers rows 60 to
  // 180. Row 68 is 8 pixels inside its top edge and row 8 is well above it.
  EXPECT_TRUE(reddish(image.pixel(kWidth / 2, kHeight / 4 + 8)));
  EXPECT_FALSE(reddish(image.pixel(kWidth / 2, 8)));
}

// The cache key joins model and seed, as in "wolf#0". Sixteen bears with two seeds must therefore
// cost two builds, and the positions of the objects must not matter.
TEST_F(SceneRenderTest, EachDistinctModelIsUploadedOnceHoweverManyObjectsShowIt) {
  load(R"({ "objects": [
    { "name": "Eye", "position": [0, 6, -30], "rotation": [10, 0, 0], "components": [ { "type": "Camera" } ] },
    { "name": "Herd", "children": [] }
  ] })");
  SceneObject* herd = find("Herd");
  // Model and seed are set after the component is added but before the next frame, which is when
  // the model is looked up. The returned pointer lets the test change one bear later.
  const auto add = [&](const char* model, int seed, float x) {
    SceneObject* o = engine_->create_object(model, herd);
    o->transform().set_local_position({x, 0, 0});
    auto* mr = o->add_component<MeshRenderer>();
    mr->model = model;
    mr->seed = seed;
    return mr;
  };
  for (int i = 0; i < 12; ++i) add("bear", 0, -20.0f + 3.0f * static_cast<float>(i));
  for (int i = 0; i < 3; ++i) add("bear", 1, -5.0f + 3.0f * static_cast<float>(i));
  MeshRenderer* odd = add("bear", 0, 12.0f);
  // The cache counters and each renderer's cache_slot are filled in while frames run, so nothing
  // below can be read before this.
  frames(2);

  const scene::RenderSystemStats s = system_->stats();
  EXPECT_EQ(s.cache.models_built, 2) << "bear seed 0 and bear seed 1";
  EXPECT_EQ(s.cache.failures, 0);
  const int parts = static_cast<int>(system_->models().at(odd->cache_slot).parts.size());
  // The part count is taken from a bear of seed 0 and used for both seeds, so the two must be
  // built from the same number of parts. With 5 parts, for example, the total would be 2 * (5 + 1)
  // = 12.
  EXPECT_EQ(s.cache.meshes_uploaded, 2 * (parts + 1)) << "each part and the one-piece far version, per bear model";
  // There are 16 bears in a row 33 m wide; the loose bound leaves room for some at the ends to be
  // out of view.
  EXPECT_GT(s.objects_drawn, 10);
  EXPECT_GT(s.parts_drawn, s.objects_drawn) << "each bear draws several parts";

  // Twelve other bears still use the seed 0 model, so the change must add an entry and not alter
  // theirs. The build count runs on over frames, from 2 to 3, and the slot is read again because
  // it now points to the wolf.
  odd->model = "wolf";
  frames();
  EXPECT_EQ(system_->stats().cache.models_built, 3) << "a changed model is looked up again";
  EXPECT_EQ(system_->models().at(odd->cache_slot).key, "wolf#0");
}

// Two kinds of bad input are told apart: a renderer with an unknown model or with nothing to show
// is marked unusable, while a terrain with numbers out of range is corrected and drawn.
TEST_F(SceneRenderTest, UnusableMeshRenderersDrawNothingAndTheFrameGoesOn) {
  load(R"({ "objects": [
    { "name": "Eye", "position": [0, 1, -6], "components": [ { "type": "Camera" } ] },
    { "name": "Unicorn", "components": [ { "type": "MeshRenderer", "fields": { "model": "unicorn" } } ] },
    { "name": "Nothing", "components": [ { "type": "MeshRenderer" } ] },
    { "name": "Terrain", "position": [0, -2, 0], "components": [ { "type": "MeshRenderer", "fields": {
        "primitive": "terrain", "terrain": { "size": -5, "resolution": 0, "hill_spacing": 0 } } } ] }
  ] })");
  frames(2);
  const scene::RenderSystemStats s = system_->stats();
  // Three after two frames, not six: this count starts afresh each frame, unlike the cache
  // counters. Unusable renderers are still counted as seen.
  EXPECT_EQ(s.objects_seen, 3);
  EXPECT_EQ(s.objects_drawn, 1) << "bad terrain numbers are brought into range, not fatal";
  EXPECT_TRUE(find("Unicorn")->get_component<MeshRenderer>()->unusable);
  EXPECT_TRUE(find("Nothing")->get_component<MeshRenderer>()->unusable);
}

// Each box but the first fails one test of its own: Behind is at the camera's back, Fogged at 150
// m is past the fog end of 100, Speck is within the fog at 90 m but a hundredth of the size, and
// Near at about 30 m is past its own limit of 25. The camera's far distance of 1000 makes sure
// that fog, not the far plane, removes Fogged.
TEST_F(SceneRenderTest, ObjectsOutOfViewPastTheFogOrTooSmallAreNotDrawn) {
  load(R"({ "objects": [
    { "name": "Sun", "components": [ { "type": "Light", "fields": { "fog_start": 20, "fog_end": 100 } } ] },
    { "name": "Eye", "position": [0, 1, 0], "components": [ { "type": "Camera", "fields": { "far": 1000 } } ] },
    { "name": "Ahead", "position": [0, 1, 10], "components": [ { "type": "MeshRenderer", "fields": { "primitive": "box" } } ] },
    { "name": "Behind", "position": [0, 1, -10], "components": [ { "type": "MeshRenderer", "fields": { "primitive": "box" } } ] },
    { "name": "Fogged", "position": [0, 1, 150], "components": [ { "type": "MeshRenderer", "fields": { "primitive": "box" } } ] },
    { "name": "Speck", "position": [3, 1, 90], "scale": [0.01, 0.01, 0.01], "components": [
        { "type": "MeshRenderer", "fields": { "primitive": "box" } } ] },
    { "name": "Near", "position": [-2, 1, 30], "components": [
        { "type": "MeshRenderer", "fields": { "primitive": "box", "max_distance": 25 } } ] }
  ] })");
  frames();
  const scene::RenderSystemStats s = system_->stats();
  EXPECT_EQ(s.objects_seen, 5);
  EXPECT_EQ(s.objects_drawn, 1) << "only the box ahead";
  // Drawn and culled add up to the objects seen, 1 + 4 = 5, so a box dropped without being counted
  // would show here.
  EXPECT_EQ(s.objects_culled, 4);
}

// The eye is at x = 190 and a yaw of 90 turns it to +x, while the ground ends at x = 200, so just
// 10 m of it lies ahead. Shadows start off to get the plain count of visible tiles, which the
// second half compares against.
TEST_F(SceneRenderTest, TerrainTilesOutOfViewAreSkippedUnlessTheyMayCastShadowsIntoIt) {
  // Standing at the edge of a 400 m square looking out of it: nearly all of the ground lies
  // behind.
  load(R"({ "objects": [
    { "name": "Sun", "components": [ { "type": "Light", "fields": { "shadows": false } } ] },
    { "name": "Eye", "position": [190, 30, 0], "rotation": [0, 90, 0], "components": [ { "type": "Camera" } ] },
    { "name": "Ground", "components": [ { "type": "MeshRenderer", "fields": {
        "primitive": "terrain", "terrain": { "size": 400, "resolution": 64, "water": false } } } ] }
  ] })");
  frames();
  const int tiles = scene::kTerrainTilesPerSide * scene::kTerrainTilesPerSide;
  const int drawn = system_->stats().parts_drawn;
  EXPECT_GT(drawn, 0);
  EXPECT_LT(drawn, tiles / 4) << "only the tiles at the edge in view";

  find("Sun")->get_component<scene::Light>()->shadows = true;
  frames(3);
  // The ground has stood still for frames: the tiles behind that may shade the view are handed
  // in for their shadow alone, and the ones far behind not at all.
  const scene::RenderSystemStats s = system_->stats();
  // Tiles handed in for their shadow have their own counter, so turning shadows on must not change
  // the number of visible parts.
  EXPECT_EQ(s.parts_drawn, drawn);
  EXPECT_GT(s.shadow_only_parts, 0) << "with shadows, the tiles just behind stay";
  // Half of the tiles is the upper limit for both kinds together: without a bound on how far back
  // casters are taken, most of the ground behind the camera would be included.
  EXPECT_LT(s.parts_drawn + s.shadow_only_parts, tiles / 2);
}

TEST_F(SceneRenderTest, WhatCastsNoShadowLeavesTheGroundLit) {
  // A box above the ground, lit from straight above, with and without its shadow.
  load(R"({ "objects": [
    { "name": "Sun", "rotation": [89, 0, 0], "components": [ { "type": "Light", "fields": { "fog": false } } ] },
    { "name": "Eye", "position": [0, 6, -8], "rotation": [35, 0, 0], "components": [ { "type": "Camera" } ] },
    { "name": "Ground", "components": [
        { "type": "MeshRenderer", "fields": { "primitive": "plane", "size": [30, 1, 30], "color": "#A0A0A0" } } ] },
    { "name": "Box", "position": [2.5, 2, 0], "components": [
        { "type": "MeshRenderer", "fields": { "primitive": "box", "size": [1.5, 1.5, 1.5], "color": "#2040E0" } } ] }
  ] })");
  // Gives the brightness of the ground point (2.5, 0, 0), straight below the box. The point is
  // projected with the camera's own matrices, so the probe follows if the camera is moved. It must
  // stay visible: here the line of sight passes the box's near face at a height of about 0.56,
  // under its bottom at 1.25.
  const auto ground_under_box = [&] {
    const Image image = frames(3);
    const hf::Camera view = find("Eye")->get_component<scene::Camera>()->view();
    const glm::vec4 clip = projection_matrix(view, float(kWidth) / float(kHeight)) * view_matrix(view) *
                           glm::vec4(2.5f, 0.0f, 0.0f, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // Maps -1..1 to pixels. Y is flipped because it points up in the projected space while rows
    // count down: 0 gives row 120 and 1 gives row 0. A point outside that range would index
    // outside the image.
    return brightness(image.pixel(int((ndc.x * 0.5f + 0.5f) * kWidth), int((0.5f - ndc.y * 0.5f) * kHeight)));
  };
  const int shaded = ground_under_box();
  find("Box")->get_component<scene::MeshRenderer>()->cast_shadows = false;
  const int lit = ground_under_box();
  // Brightness is the sum of three channels, up to 765, so 60 means about 20 per channel.
  EXPECT_GT(lit, shaded + 60) << "shaded " << shaded << ", lit " << lit;
}

// Three sources of the clip are covered: an animation component on Dying, a named clip on Told,
// and movement alone on Roaming. The first two stand still, so speed by itself would leave them
// idle.
TEST_F(SceneRenderTest, TheClipFollowsTheAnimationOrTheObjectsSpeed) {
  load(R"({ "objects": [
    { "name": "Eye", "position": [0, 3, -15], "components": [ { "type": "Camera" } ] },
    { "name": "Dying", "components": [
        { "type": "ClipAnimation", "fields": { "default_clip": "Death_A", "clips": [ { "name": "Death_A", "length": 2 } ] } },
        { "type": "MeshRenderer", "fields": { "model": "stag" } } ] },
    { "name": "Roaming", "position": [5, 0, 0], "components": [ { "type": "MeshRenderer", "fields": { "model": "wolf" } } ] },
    { "name": "Told", "position": [-5, 0, 0], "components": [
        { "type": "MeshRenderer", "fields": { "model": "lion", "clip": "attack" } } ] }
  ] })");
  SceneObject* roaming = find("Roaming");
  MeshRenderer* wolf = roaming->get_component<MeshRenderer>();
  frames(3);
  EXPECT_EQ(find("Dying")->get_component<MeshRenderer>()->motion().clip, scene::Clip::kDeath);
  EXPECT_EQ(find("Told")->get_component<MeshRenderer>()->motion().clip, scene::Clip::kAttack);
  EXPECT_EQ(wolf->motion().clip, scene::Clip::kIdle);

  // Moves the wolf a sixtieth of the speed before each frame, which matches the fixture's step of
  // 1/60 s. At 1.2 m/s that is 0.02 m a frame, and 0.8 m over 40 frames. If the fixture's step
  // changes, this divisor must change with it.
  const auto move_for = [&](float metres_per_second, int n) {
    for (int i = 0; i < n; ++i) {
      roaming->transform().translate({0, 0, metres_per_second / 60.0f});
      frames();
    }
  };
  move_for(1.2f, 40);
  EXPECT_EQ(wolf->motion().clip, scene::Clip::kWalk);
  move_for(9.0f, 40);
  EXPECT_EQ(wolf->motion().clip, scene::Clip::kRun);
  // The wolf has covered 0.8 m walking and 9 / 60 * 40 = 6 m running, 6.8 m in all, so 5 leaves
  // some slack.
  EXPECT_GT(wolf->motion().travel, 5.0f);
  // Frames go on without movement for a full second, giving the clip time to come back to idle.
  move_for(0.0f, 60);
  EXPECT_EQ(wolf->motion().clip, scene::Clip::kIdle);

  // A jump of a whole level is a respawn, not a sprint.
  roaming->transform().translate({400, 0, 0});
  // Taken as movement, 400 m in one frame would be 24000 m/s. The check follows after a single
  // frame, since a wolf standing still for longer would be idle again anyway.
  frames();
  EXPECT_EQ(wolf->motion().clip, scene::Clip::kIdle);
}

// Anchors and offsets count from the top left with y down. The bar therefore covers x 10 to 110
// and y 10 to 30, the label x 10 to 210 and y 170 to 230, and the pip x 280 to 310 and y 10 to 40.
// Changing the window size or the reference resolution would move all of the probes.
TEST_F(SceneRenderTest, TheHudDrawListAppearsWhereItsRectsSay) {
  // Canvas units match pixels at this window size, so rects can be checked by pixel.
  load(R"({ "objects": [
    { "name": "Eye", "components": [ { "type": "Camera" } ] },
    { "name": "HUD", "components": [ { "type": "Canvas", "fields": { "reference_resolution": [320, 240] } } ], "children": [
      { "name": "Health", "components": [
          { "type": "UIRect", "fields": { "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0],
                                          "anchored_position": [10, 10], "size_delta": [100, 20] } },
          { "type": "Image", "fields": { "color": "#10D020", "fill_amount": 0.5 } } ] },
      { "name": "Label", "components": [
          { "type": "UIRect", "fields": { "anchor_min": [0, 1], "anchor_max": [0, 1], "pivot": [0, 1],
                                          "anchored_position": [10, -10], "size_delta": [200, 60] } },
          { "type": "Image", "fields": { "color": "#000000" } } ], "children": [
        { "name": "Text", "components": [ { "type": "Text", "fields": {
            "text": "HUNT", "font_size": 40, "color": "#FFFFFF", "vertical_alignment": "middle" } } ] } ] },
      { "name": "Pip", "components": [
          { "type": "UIRect", "fields": { "anchor_min": [1, 0], "anchor_max": [1, 0], "pivot": [1, 0],
                                          "anchored_position": [-10, 10], "size_delta": [30, 30] } },
          { "type": "Image", "fields": { "sprite": "no_such_sprite", "color": "#2030F0" } } ] }
    ] }
  ] })");
  const Image image = frames();
  // A fill of 0.5 leaves green from x 10 to 60, so x 30 is in the filled part and x 90 is in the
  // rect but past the fill.
  EXPECT_TRUE(greenish(image.pixel(30, 20))) << "inside the filled half of the bar";
  EXPECT_FALSE(greenish(image.pixel(90, 20))) << "the empty half shows the scene";
  EXPECT_FALSE(greenish(image.pixel(30, 40))) << "below the bar";
  EXPECT_TRUE(bluish(image.pixel(kWidth - 25, 25))) << "a missing sprite still shows as its colour";

  // The text: white pixels inside the black label, and its box stays black around them.
  int white = 0;
  // The loops cover exactly the label's rect, 200 by 60 pixels. Counting bright pixels avoids
  // depending on the exact shape or place of the letters.
  for (int y = kHeight - 70; y < kHeight - 10; ++y)
    for (int x = 10; x < 210; ++x) white += brightness(image.pixel(x, y)) > 600;
  EXPECT_GT(white, 100);
  // This pixel is 5 in from the label's right and bottom edges, clear of the text, so it must show
  // the black background.
  EXPECT_LT(brightness(image.pixel(205, kHeight - 15)), 30);
  // One command each for the bar, the label's background, the text and the pip.
  EXPECT_GE(system_->stats().ui_commands, 4);
}

}  // namespace
}  // namespace hf::test
