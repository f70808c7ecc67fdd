// The sun's shadow as the renderer keeps it: still casters drawn once into a map that stays put
// while the camera wanders, moving casters drawn every frame on a copy of it, and draws that
// only cast or never cast.

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "render_fixture.h"

namespace hf::test {
namespace {

int brightness(glm::u8vec4 p) { return p.r + p.g + p.b; }

class ShadowTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    env_.sun_direction = {0.05f, 1.0f, 0.02f};  // Nearly overhead: a caster shades what is under it.
    renderer_->set_environment(env_);
    ground_ = upload(make_ground(60.0f, {0.6f, 0.6f, 0.6f, 1.0f}));
    cube_ = upload(make_cube(1.0f, {0.2f, 0.5f, 0.9f, 1.0f}));
  }

  // One frame: the ground (still) and a cube at `at` with `options`; returns the picture.
  Image frame(const Camera& camera, glm::vec3 at, DrawOptions options) {
    renderer_->begin_frame(camera);
    renderer_->draw(ground_, glm::mat4(1.0f), glm::vec4(1.0f), {ShadowRole::kStill, true});
    renderer_->draw(cube_, glm::translate(glm::mat4(1.0f), at), glm::vec4(1.0f), options);
    renderer_->end_frame();
    return renderer_->read_pixels();
  }

  // Whether the ground under a point is darker than open ground well away from it.
  bool shaded_under(const Image& image, const Camera& camera, glm::vec3 at) const {
    const glm::ivec2 under = to_pixel(camera, {at.x + 0.1f, 0.0f, at.z + 0.05f});
    const glm::ivec2 open = to_pixel(camera, {at.x + 4.0f, 0.0f, at.z - 3.0f});
    return brightness(image.pixel(under.x, under.y)) < brightness(image.pixel(open.x, open.y)) - 60;
  }

  int redraws() const { return renderer_->stats().still_shadow_redraws; }

  Environment env_;
  MeshHandle ground_;
  MeshHandle cube_;
};

TEST_F(ShadowTest, StillShadowsAreDrawnAgainOnlyWhenSomethingTheyDependOnChanges) {
  const DrawOptions still{ShadowRole::kStill, true};
  const glm::vec3 eye(0, 8, 10);
  frame(Camera::look_at(eye, {0, 0, 0}), {0, 1.5f, 0}, still);
  const int first = redraws();
  EXPECT_GE(first, 1);

  struct Step {
    const char* what;
    glm::vec3 eye;
    glm::vec3 target;
    glm::vec3 cube;
    glm::vec3 sun;
    bool redrawn;
  };
  const glm::vec3 sun = env_.sun_direction;
  const Step steps[] = {
      {"the same frame again", eye, {0, 0, 0}, {0, 1.5f, 0}, sun, false},
      {"the camera moves a few metres", eye + glm::vec3(3, 0, -2), {0, 0, 0}, {0, 1.5f, 0}, sun, false},
      {"the camera turns", eye + glm::vec3(3, 0, -2), {1.5f, 0, 0.5f}, {0, 1.5f, 0}, sun, false},
      {"a still caster moves", eye + glm::vec3(3, 0, -2), {1.5f, 0, 0.5f}, {2, 1.5f, 1}, sun, true},
      {"the sun moves", eye + glm::vec3(3, 0, -2), {1.5f, 0, 0.5f}, {2, 1.5f, 1}, {0.1f, 1.0f, 0.1f}, true},
      {"the camera leaves the kept map's margin", eye + glm::vec3(0, 0, -25), {0, 0, 0}, {2, 1.5f, 1},
       {0.1f, 1.0f, 0.1f}, true},
  };
  int before = first;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    env_.sun_direction = s.sun;
    renderer_->set_environment(env_);
    const Camera camera = Camera::look_at(s.eye, s.target);
    const Image image = frame(camera, s.cube, still);
    EXPECT_EQ(redraws() - before, s.redrawn ? 1 : 0);
    before = redraws();
    EXPECT_TRUE(shaded_under(image, camera, s.cube)) << "the kept shadow is where the caster is";
  }
}

TEST_F(ShadowTest, AMovingCasterLeavesNoShadowWhereItWas) {
  const Camera camera = Camera::look_at({0, 10, 9}, {0, 0, 0});
  const DrawOptions moving{ShadowRole::kMoving, true};
  const glm::vec3 path[] = {{-4, 1.5f, 0}, {-1, 1.5f, 1}, {2, 1.5f, -1}, {4, 1.5f, 2}};
  glm::vec3 last = path[0];
  frame(camera, last, moving);
  for (const glm::vec3& at : path) {
    const Image image = frame(camera, at, moving);
    EXPECT_TRUE(shaded_under(image, camera, at)) << "shadow under the cube at x " << at.x;
    if (at != last) {
      EXPECT_FALSE(shaded_under(image, camera, last)) << "no shadow left at x " << last.x;
    }
    last = at;
  }
  // A frame with nothing moving, then the cube back elsewhere: the last place is clear again.
  frame(camera, {0, -50, 0}, {ShadowRole::kNone, false});
  const Image back = frame(camera, path[0], moving);
  EXPECT_TRUE(shaded_under(back, camera, path[0]));
  EXPECT_FALSE(shaded_under(back, camera, last));
  EXPECT_EQ(redraws(), 1) << "moving casters never make the still shadows be drawn again";
}

TEST_F(ShadowTest, ADrawMayOnlyCastOrNeverCast) {
  const Camera camera = Camera::look_at({0, 8, 10}, {0, 0, 0});
  const glm::vec3 at(0, 1.5f, 0);
  struct Case {
    const char* what;
    DrawOptions options;
    bool shown;
    bool casts;
  };
  const Case cases[] = {
      {"moving", {ShadowRole::kMoving, true}, true, true},
      {"still", {ShadowRole::kStill, true}, true, true},
      {"no shadow", {ShadowRole::kNone, true}, true, false},
      {"only its shadow", {ShadowRole::kStill, false}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Image image = frame(camera, at, c.options);
    const glm::ivec2 cube_pixel = to_pixel(camera, at);
    const glm::u8vec4 p = image.pixel(cube_pixel.x, cube_pixel.y);
    EXPECT_EQ(p.b > p.r + 40, c.shown) << "the blue cube itself";
    EXPECT_EQ(shaded_under(image, camera, at), c.casts);
  }
}

}  // namespace
}  // namespace hf::test
