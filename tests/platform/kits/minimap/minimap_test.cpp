/*
 * Steps a small scene through engine frames and checks what the minimap then follows, films and
 * draws. One fixture builds objects directly and reads the map's target, blips and camera; the
 * other loads a HUD from JSON and reads the shared UI draw list. Changes to the map, a hook or the
 * followed object are mostly checked after a further frame, because the camera and the drawn
 * widget are brought up to date there. The hooks are global state, so both fixtures save, clear
 * and restore them around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/kits/minimap/minimap.h"
#include "platform/scene_render/components.h"
#include "platform/ui/ui.h"
#include "support/recorder.h"

namespace hf::test {
namespace {

// Car and walker stand at different x and z, so a camera or blip that follows the wrong one lands
// on visibly wrong coordinates. The order of `tracked` matters: hooks and `following` name a
// target by its index there, 0 for the car and 1 for the walker.
class Radar : public ::testing::Test {
 protected:
  Radar() {
    saved_ = minimap_hooks();
    minimap_hooks() = MinimapHooks{};
    car = t.engine.create_object("Car");
    car->transform().set_position({10, 0, 0});
    walker = t.engine.create_object("Walker");
    walker->transform().set_position({-20, 0, 5});
    SceneObject* m = t.engine.create_object("Map");
    map = m->add_component<Minimap>();
    map->tracked = {ObjectRef(car), ObjectRef(walker)};
    map->rotate_with_target = false;
  }
  // The destructor body runs before the members are destroyed, so the hooks are back in place
  // before the engine is torn down. That also drops a test's lambda, which may hold a reference to
  // a local that no longer exists.
  ~Radar() override { minimap_hooks() = saved_; }
  TestEngine t;
  MinimapHooks saved_;
  SceneObject* car = nullptr;
  SceneObject* walker = nullptr;
  Minimap* map = nullptr;
};

TEST_F(Radar, FollowsWhatTheHookPicksAndKeepsItWithoutAnAnswer) {
  // Captured by reference, so each later assignment is the hook's answer for the next frame. With
  // two tracked objects only 0 and 1 are valid answers.
  std::optional<int> pick = 1;
  minimap_hooks().choose_target = [&](const Minimap&) { return pick; };
  t.frames(1);
  EXPECT_EQ(map->target(), walker);
  ASSERT_NE(map->camera(), nullptr);
  EXPECT_FLOAT_EQ(map->camera()->transform().position().x, -20.0f);
  EXPECT_FLOAT_EQ(map->camera()->transform().position().y, map->height);
  pick = 0;
  t.frames(1);
  EXPECT_EQ(map->target(), car);
  pick.reset();
  t.frames(1);
  EXPECT_EQ(map->target(), car) << "no opinion keeps the current one";
  pick = 5;
  t.frames(1);
  EXPECT_EQ(map->target(), car) << "an index it does not track is refused";
}

// Blips are offsets from the target divided by the range, with x to the right and y ahead. The
// near enemy is 60 m in +z from the car, and 60 / 120 gives 0.5. The soldier is at (-2, 0, 60), so
// its x is (-2 - 10) / 120 = -0.1. The far enemy, 500 m off, is dropped.
TEST_F(Radar, BlipsAreTaggedEnemiesNotTheirPartsWithinRangeRelativeToTheTarget) {
  SceneObject* near_enemy = t.engine.create_object("Near");
  near_enemy->set_tag("Enemy");
  near_enemy->transform().set_position({10, 0, 60});
  SceneObject* far_enemy = t.engine.create_object("Far");
  far_enemy->set_tag("Enemy");
  far_enemy->transform().set_position({10, 0, 500});
  // Tagged like its parent, so only the tagged ancestor keeps it from counting as an enemy of its
  // own.
  SceneObject* part = t.engine.create_object("Leg", near_enemy);
  part->set_tag("Enemy");
  // A soldier walking its post inside a level's world: tagged below untagged holders.
  SceneObject* post = t.engine.create_object("Post", t.engine.create_object("World"));
  post->transform().set_position({-10, 0, 70});
  SceneObject* soldier = t.engine.create_object("Soldier", post);
  soldier->set_tag("Enemy");
  soldier->transform().set_local_position({8, 0, -10});  // at (-2, 0, 60): where it walks, not its post
  t.frames(1);
  std::vector<glm::vec2> blips;
  map->blips(blips);
  ASSERT_EQ(blips.size(), 2u) << "the near enemy and the soldier; the enemy's tagged part is not a third blip";
  EXPECT_NEAR(blips[0].x, 0.0f, 1e-5f);
  EXPECT_NEAR(blips[0].y, 0.5f, 1e-5f);
  EXPECT_NEAR(blips[1].x, -0.1f, 1e-5f);
  EXPECT_NEAR(blips[1].y, 0.5f, 1e-5f);
  map->rotate_with_target = true;
  // No frame runs between this turn and the next blips() call, so blips() has to read the target's
  // heading when it is called, not a value kept from the last frame.
  car->transform().set_euler_angles({0, 90, 0});  // heading +x: the enemy at +z is now to the left
  map->blips(blips);
  ASSERT_EQ(blips.size(), 2u);
  EXPECT_NEAR(blips[0].x, -0.5f, 1e-5f);
  EXPECT_NEAR(blips[0].y, 0.0f, 1e-5f);
}

TEST_F(Radar, ItsCameraHangsAboveTheTargetLookingDownWithTheHeadingUp) {
  map->rotate_with_target = true;
  map->range = 80.0f;
  car->transform().set_euler_angles({0, 90, 0});
  t.frames(1);
  // The pointer is used again after the second frame below, so the map must keep one camera and
  // turn it, not create a new one when its settings change.
  scene::Camera* cam = map->camera();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->object().parent(), &map->object()) << "the camera is the map's own child";
  EXPECT_EQ(cam->projection, scene::CameraProjection::kOrthographic);
  EXPECT_EQ(cam->target_texture, map->texture);
  EXPECT_FLOAT_EQ(cam->ortho_size, 80.0f) << "a square map shows the range to each edge";
  EXPECT_GT(cam->far_plane, map->height) << "it sees the ground below the target";
  const Transform& tf = cam->transform();
  EXPECT_NEAR(glm::distance(tf.position(), glm::vec3(10, map->height, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(tf.forward(), glm::vec3(0, -1, 0)), 0.0f, 1e-4f) << "looking straight down";
  // The camera's local +y is the top of its picture. Looking straight down leaves the turn about
  // the vertical free, so checking forward alone would not catch a map with the wrong side up.
  const glm::vec3 up = tf.rotation() * glm::vec3(0, 1, 0);
  EXPECT_NEAR(glm::distance(up, glm::vec3(1, 0, 0)), 0.0f, 1e-4f) << "the car's heading is the picture's up";

  map->rotate_with_target = false;
  t.frames(1);
  EXPECT_NEAR(glm::distance(cam->transform().rotation() * glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)), 0.0f, 1e-4f)
      << "a north-up map keeps the world's +z up";
}

TEST_F(Radar, WithNothingToFollowTheCameraIsOffAndAHiddenMapStopsIt) {
  // Only indices 0 and 1 exist, so this leaves the map without a target. The camera object is
  // still there and is merely disabled, which lets it resume when the index is valid again.
  map->following = 7;
  t.frames(1);
  ASSERT_NE(map->camera(), nullptr);
  EXPECT_FALSE(map->camera()->enabled()) << "nothing to film";
  map->following = 0;
  t.frames(1);
  EXPECT_TRUE(map->camera()->active_and_enabled());
  // Checked through active_and_enabled() because the camera is a child of the map: an inactive
  // parent stops it whatever its own enabled flag says.
  map->object().set_active(false);
  t.frames(1);
  EXPECT_FALSE(map->camera()->active_and_enabled());
  map->object().set_active(true);
  t.frames(1);
  EXPECT_TRUE(map->camera()->active_and_enabled());
  // Here the object stays active and only the component is off, so the parent's state cannot be
  // what stops the camera.
  map->set_enabled(false);
  t.frames(1);
  EXPECT_FALSE(map->camera()->active_and_enabled()) << "a disabled map films nothing either";
}

// The HUD: a 1280x720 canvas and the map widget, 100 px square at (200, 100) with its dark
// panel; the picture is inset 4 px, so its centre is (250, 150) and its half-side 46 px.
constexpr const char* kHud = R"({ "objects": [
  { "name": "Car", "position": [10, 0, 0] },
  { "name": "HUD", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Minimap", "components": [
      { "type": "UIRect", "fields": { "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0],
                                      "anchored_position": [200, 100], "size_delta": [100, 100] } },
      { "type": "Image", "fields": { "color": "#0B1A0B", "raycast_target": false } },
      { "type": "Minimap", "fields": { "tracked": ["Car"], "range": 120, "blip_color": "#FF0000",
                                       "marker_color": "#FFFF00" } } ] } ] }
] })";

class RadarHud : public ::testing::Test {
 protected:
  RadarHud() {
    saved_ = minimap_hooks();
    minimap_hooks() = MinimapHooks{};
    ui::set_screen_size(1280, 720);
    ui::reset();
    const SceneLoadResult r = t.engine.load_scene_json(Json::parse(kHud), "Hud", "hud.json");
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and GoogleTest
    // does not allow that in a constructor.
    EXPECT_TRUE(r.ok) << r.message();
    car = t.engine.find_path("Car");
    map = t.engine.find_path("HUD/Minimap")->get_component<Minimap>();
  }
  ~RadarHud() override {
    minimap_hooks() = saved_;
    ui::reset();
  }

  void enemy_at(glm::vec3 p) {
    SceneObject* e = t.engine.create_object("Enemy");
    e->set_tag("Enemy");
    e->transform().set_position(p);
  }

  // Centres of the map's commands of one colour, outlines and picture left out.
  std::vector<glm::vec2> centres(glm::vec4 color) {
    std::vector<glm::vec2> out;
    // Results keep the draw order, which lets a caller tell the first shape drawn from the second.
    // Dots of one colour less than half a pixel apart would merge into one entry, so tests must
    // place enemies further apart.
    for (const ui::DrawCommand& d : ui::collect_draw_list()) {
      if (d.source != &map->object() || d.kind != ui::DrawKind::kRect || d.color != color) continue;
      const glm::vec2 c = d.rect.center();
      // The two rectangles of one dot share their centre.
      if (std::none_of(out.begin(), out.end(), [&](glm::vec2 o) { return glm::distance(o, c) < 0.5f; })) out.push_back(c);
    }
    return out;
  }

  TestEngine t;
  MinimapHooks saved_;
  SceneObject* car = nullptr;
  Minimap* map = nullptr;
};

// Colours are compared exactly. Channels of only 0 and 1 match the scene's #FF0000 and #FFFF00
// without rounding.
constexpr glm::vec4 kRed{1, 0, 0, 1};
constexpr glm::vec4 kYellow{1, 1, 0, 1};

TEST_F(RadarHud, ThePictureFillsTheWidgetInsideItsInsetAtTheWidgetsResolution) {
  t.frames(1);
  const ui::DrawList list = ui::collect_draw_list();
  const auto picture = std::find_if(list.begin(), list.end(), [&](const ui::DrawCommand& d) {
    return d.source == &map->object() && d.kind == ui::DrawKind::kImage;
  });
  ASSERT_NE(picture, list.end());
  EXPECT_EQ(picture->sprite, "minimap");
  // The widget's 100 px less 4 px on each side leaves 92, starting at (204, 104).
  EXPECT_EQ(picture->rect, (ui::ScreenRect{204, 104, 92, 92}));
  // Makes sure there is an earlier command before picture[-1] reads it.
  ASSERT_GT(picture - list.begin(), 0);
  EXPECT_EQ(picture[-1].source, &map->object()) << "drawn over the widget's own panel";
  EXPECT_EQ(map->camera()->target_size(), glm::ivec2(92, 92));
  // Until now the target took its size from the picture, 92 px. An explicit size replaces that on
  // the next frame.
  map->texture_size = 256;
  t.frames(1);
  EXPECT_EQ(map->camera()->target_size(), glm::ivec2(256, 256));
}

// An enemy 60 m away at a range of 120 m sits half of the 46 px half-side from the centre, 23 px.
// Screen y grows downwards, so one straight ahead is at 150 - 23 = 127 and one behind is at 173.
TEST_F(RadarHud, BlipsAndTheMarkerSitWhereTheEnemiesAreAroundTheTarget) {
  enemy_at({10 + 60, 0, 0});   // 60 m to the world's +x: half the range
  enemy_at({10, 0, 60});       // 60 m to the world's +z
  enemy_at({10, 0, -400});     // out of range: no blip
  struct Case {
    float yaw;
    glm::vec2 east;   // where the +x enemy shows
    glm::vec2 north;  // where the +z enemy shows
  };
  // Heading +z: +x is the car's right. Heading +x: +z is its left and +x ahead.
  // Heading -x: +z is its right and +x behind.
  const Case cases[] = {
      {0.0f, {273, 150}, {250, 127}},
      {90.0f, {250, 127}, {227, 150}},
      {-90.0f, {250, 173}, {273, 150}},
  };
  for (const Case& c : cases) {
    car->transform().set_euler_angles({0, c.yaw, 0});
    t.frames(1);
    const std::vector<glm::vec2> dots = centres(kRed);
    ASSERT_EQ(dots.size(), 2u) << "yaw " << c.yaw;
    const auto near = [&](glm::vec2 want) {
      return std::any_of(dots.begin(), dots.end(), [&](glm::vec2 d) { return glm::distance(d, want) < 0.6f; });
    };
    EXPECT_TRUE(near(c.east)) << "yaw " << c.yaw << ": +x enemy";
    EXPECT_TRUE(near(c.north)) << "yaw " << c.yaw << ": +z enemy";
  }

  // The marker: an arrow in the middle pointing up, its rows widening downwards.
  std::vector<ui::ScreenRect> rows;
  // Rows are collected one by one instead of through centres(), since their sizes matter here. The
  // car was last turned to -90 degrees, yet the arrow must still point up because the map turns
  // instead.
  for (const ui::DrawCommand& d : ui::collect_draw_list())
    if (d.source == &map->object() && d.color == kYellow) rows.push_back(d.rect);
  ASSERT_GE(rows.size(), 3u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NEAR(rows[i].center().x, 250.0f, 1e-3f);
    if (i > 0) {
      EXPECT_GT(rows[i].y, rows[i - 1].y);
      EXPECT_GT(rows[i].width, rows[i - 1].width);
    }
  }
  EXPECT_LT(rows.front().y, 150.0f);
  EXPECT_GT(rows.back().y + rows.back().height, 150.0f);
}

TEST_F(RadarHud, ANorthUpMapMarksTheTargetWithADotAndAHeadingTick) {
  map->rotate_with_target = false;
  car->transform().set_euler_angles({0, 90, 0});
  enemy_at({10, 0, 60});
  t.frames(1);
  const std::vector<glm::vec2> dots = centres(kRed);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_NEAR(glm::distance(dots[0], glm::vec2(250, 127)), 0.0f, 0.6f) << "+z stays up";
  const std::vector<glm::vec2> marker = centres(kYellow);
  // The dot is drawn before the tick, so marker[0] is the centre and marker[1] shows the heading.
  ASSERT_EQ(marker.size(), 2u);
  EXPECT_NEAR(glm::distance(marker[0], glm::vec2(250, 150)), 0.0f, 1e-3f);
  EXPECT_GT(marker[1].x, 255.0f) << "heading +x ticks to the right";
  EXPECT_NEAR(marker[1].y, 150.0f, 1e-3f);
}

TEST_F(RadarHud, WithoutAFollowedObjectOnlyThePictureFrameShows) {
  // The scene tracks one object, so index 3 finds nothing. The enemy would be in range of the car,
  // so a missing blip can only come from the missing target.
  map->following = 3;
  enemy_at({10, 0, 60});
  t.frames(1);
  EXPECT_TRUE(centres(kRed).empty());
  EXPECT_TRUE(centres(kYellow).empty());
  for (const ui::DrawCommand& d : ui::collect_draw_list())
    EXPECT_FALSE(d.source == &map->object() && d.kind == ui::DrawKind::kImage) << "no picture from an idle camera";
}

}  // namespace
}  // namespace hf::test
