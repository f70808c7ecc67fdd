/*
 * Compares the rays built by screen_point_ray and viewport_point_ray with ones worked out by hand.
 * Most cases use an identity view, so world and camera space coincide and the expected direction
 * and near plane origin follow from the projection alone; one test adds a real camera pose. Both
 * functions return an optional, which is checked before the ray is read, and the last test covers
 * input for which it must be empty.
 */
#include "platform/physics/ray.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace hf {
namespace {

constexpr float kTol = 1e-4f;
constexpr glm::vec2 kViewport{1600.0f, 900.0f};
// Feeds both the projection and the expected sideways slope, so the two cannot drift apart.
constexpr float kAspect = 1600.0f / 900.0f;
constexpr float kNear = 0.1f;

// Compares each component with an absolute tolerance and carries on after a mismatch, so one run
// reports every axis that is off.
void expect_near(glm::vec3 actual, glm::vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, kTol) << what;
  EXPECT_NEAR(actual.y, expected.y, kTol) << what;
  EXPECT_NEAR(actual.z, expected.z, kTol) << what;
}

glm::mat4 perspective() { return glm::perspective(glm::radians(60.0f), kAspect, kNear, 100.0f); }

struct PerspectiveCase {
  const char* name;
  glm::vec2 pixel;
  glm::vec2 frustum_side;  // -1, 0 or +1 per axis: which edge of the frustum the ray follows
};

// The camera sits at the origin looking down -z, so a ray through an edge of the picture must
// leave along that edge of the frustum: tan(half fov) up, aspect times that sideways.
TEST(ScreenPointRay, PerspectiveRaysFollowTheFrustum) {
  // Half of the 60 degree field of view in perspective(), about 0.577; the two angles must change
  // together.
  const float up = std::tan(glm::radians(30.0f));
  const PerspectiveCase cases[] = {
      {"centre", {800.0f, 450.0f}, {0.0f, 0.0f}},
      {"bottom-left", {0.0f, 0.0f}, {-1.0f, -1.0f}},
      {"top-right", {1600.0f, 900.0f}, {1.0f, 1.0f}},
      {"top-left", {0.0f, 900.0f}, {-1.0f, 1.0f}},
      {"bottom-right", {1600.0f, 0.0f}, {1.0f, -1.0f}},
      {"right edge middle", {1600.0f, 450.0f}, {1.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    const auto ray = screen_point_ray(glm::mat4(1.0f), perspective(), kViewport, c.pixel);
    ASSERT_TRUE(ray.has_value()) << c.name;
    // With z at -1, scaling by kNear lands exactly on the near plane. For "top-right" this is
    // (1.026, 0.577, -1), so the origin is (0.103, 0.058, -0.1).
    const glm::vec3 along{c.frustum_side.x * up * kAspect, c.frustum_side.y * up, -1.0f};
    expect_near(ray->direction, glm::normalize(along), c.name);
    // The origin is where that line crosses the near plane.
    expect_near(ray->origin, along * kNear, c.name);
  }
}

TEST(ScreenPointRay, FollowsTheCameraPose) {
  // A camera 10 m up looking straight down, its picture's top towards -z.
  const glm::mat4 view = glm::lookAt(glm::vec3(0.0f, 10.0f, 0.0f), glm::vec3(0.0f),
                                     glm::vec3(0.0f, 0.0f, -1.0f));
  const auto centre = screen_point_ray(view, perspective(), kViewport, {800.0f, 450.0f});
  ASSERT_TRUE(centre.has_value());
  expect_near(centre->direction, {0.0f, -1.0f, 0.0f}, "centre");
  expect_near(centre->origin, {0.0f, 10.0f - kNear, 0.0f}, "centre");

  // Pixel y grows upwards: 900 is the top edge, 30 degrees off the centre ray, so z should be
  // about -0.5 and the limit below tests little more than the sign.
  const auto top = screen_point_ray(view, perspective(), kViewport, {800.0f, 900.0f});
  ASSERT_TRUE(top.has_value());
  EXPECT_LT(top->direction.z, -0.1f) << "the top of the picture looks towards -z";
}

TEST(ScreenPointRay, OrthographicRaysAreParallel) {
  // The box is 16 by 9 units over 1600 by 900 pixels, 100 pixels to a unit: pixel (400, 675) gives
  // x = 4 - 8 = -4 and y = 6.75 - 4.5 = 2.25.
  const glm::mat4 projection = glm::ortho(-8.0f, 8.0f, -4.5f, 4.5f, kNear, 100.0f);
  const struct {
    glm::vec2 pixel;
    glm::vec3 origin;
  } cases[] = {
      {{800.0f, 450.0f}, {0.0f, 0.0f, -kNear}},
      {{0.0f, 0.0f}, {-8.0f, -4.5f, -kNear}},
      {{1600.0f, 900.0f}, {8.0f, 4.5f, -kNear}},
      {{400.0f, 675.0f}, {-4.0f, 2.25f, -kNear}},
  };
  for (const auto& c : cases) {
    const auto ray = screen_point_ray(glm::mat4(1.0f), projection, kViewport, c.pixel);
    ASSERT_TRUE(ray.has_value());
    expect_near(ray->direction, {0.0f, 0.0f, -1.0f}, "direction");
    expect_near(ray->origin, c.origin, "origin");
  }
}

TEST(ScreenPointRay, ViewportCentreMatchesScreenCentre) {
  const auto by_pixel = screen_point_ray(glm::mat4(1.0f), perspective(), kViewport,
                                         {800.0f, 450.0f});
  const auto by_fraction = viewport_point_ray(glm::mat4(1.0f), perspective(), {0.5f, 0.5f});
  ASSERT_TRUE(by_pixel && by_fraction);
  expect_near(by_fraction->direction, by_pixel->direction, "direction");
  expect_near(by_fraction->origin, by_pixel->origin, "origin");
}

TEST(ScreenPointRay, InfiniteFarPlaneStillGivesARay) {
  // Points at the far depth have w = 0 under this projection, so a direction that relied on a
  // finite far point would break here.
  const glm::mat4 projection = glm::infinitePerspective(glm::radians(60.0f), kAspect, kNear);
  const auto ray = screen_point_ray(glm::mat4(1.0f), projection, kViewport, {800.0f, 450.0f});
  ASSERT_TRUE(ray.has_value());
  expect_near(ray->direction, {0.0f, 0.0f, -1.0f}, "direction");
}

TEST(ScreenPointRay, DegenerateInputGivesNoRay) {
  // In turn: a zero width, a negative height, a projection that has no inverse, and a view with
  // NaN on its diagonal.
  EXPECT_FALSE(screen_point_ray(glm::mat4(1.0f), perspective(), {0.0f, 900.0f}, {0.0f, 0.0f}));
  EXPECT_FALSE(screen_point_ray(glm::mat4(1.0f), perspective(), {1600.0f, -1.0f}, {0.0f, 0.0f}));
  EXPECT_FALSE(screen_point_ray(glm::mat4(1.0f), glm::mat4(0.0f), kViewport, {0.0f, 0.0f}));
  const float nan = std::nanf("");
  EXPECT_FALSE(screen_point_ray(glm::mat4(nan), perspective(), kViewport, {0.0f, 0.0f}));
}

}  // namespace
}  // namespace hf
