// Camera and shadow matrices, checked by where known points land.

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/camera_math.h"

namespace hf {
namespace {

glm::vec3 to_ndc(const glm::mat4& m, glm::vec3 p) {
  const glm::vec4 c = m * glm::vec4(p, 1.0f);
  return glm::vec3(c) / c.w;
}

TEST(CameraMath, LookAtFacesTheTargetWithUpKept) {
  const Camera camera = Camera::look_at({3, 2, 5}, {3, 2, -5});
  const glm::mat4 vp = projection_matrix(camera, 16.0f / 9.0f) * view_matrix(camera);
  const glm::vec3 centre = to_ndc(vp, {3, 2, -5});
  EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
  EXPECT_GT(to_ndc(vp, {3, 3, -5}).y, 0.0f) << "world up is screen up";
  EXPECT_GT(to_ndc(vp, {4, 2, -5}).x, 0.0f) << "world +x is screen right when looking down -z";
}

TEST(CameraMath, LookAtStraightDownOrAtItselfStaysFinite) {
  for (const glm::vec3 target : {glm::vec3(0, -10, 0), glm::vec3(0, 10, 0), glm::vec3(0, 0, 0)}) {
    const Camera camera = Camera::look_at({0, 0, 0}, target);
    const glm::mat4 view = view_matrix(camera);
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(view[c][r]));
    }
    if (target != glm::vec3(0)) {
      const glm::vec3 ahead = glm::vec3(view * glm::vec4(target, 1.0f));
      EXPECT_NEAR(ahead.z, -10.0f, 1e-4f) << "the target is straight ahead";
    }
  }
}

TEST(CameraMath, ProjectionsUseFovOrthoSizeAndAspect) {
  Camera camera;
  camera.fov_y_degrees = 90.0f;
  // 90 degrees: a point as far up as it is away sits on the top edge; aspect 2 doubles the width.
  glm::mat4 p = projection_matrix(camera, 2.0f);
  EXPECT_NEAR(to_ndc(p, {0, 10, -10}).y, 1.0f, 1e-5f);
  EXPECT_NEAR(to_ndc(p, {20, 0, -10}).x, 1.0f, 1e-5f);
  camera.projection = Projection::kOrthographic;
  camera.ortho_size = 4.0f;
  p = projection_matrix(camera, 2.0f);
  EXPECT_NEAR(to_ndc(p, {0, 4, -50}).y, 1.0f, 1e-5f);
  EXPECT_NEAR(to_ndc(p, {8, 0, -3}).x, 1.0f, 1e-5f);
  EXPECT_NEAR(to_ndc(p, {8, 0, -300}).x, 1.0f, 1e-5f) << "no perspective shrink";
}

TEST(CameraMath, SunShadowCoversTheViewSliceAndCastersTowardsTheSun) {
  struct Case {
    const char* name;
    Camera camera;
    glm::vec3 to_sun;
  };
  Camera ortho = Camera::look_at({0, 30, 0}, {0, 0, 0}, {0, 0, -1});
  ortho.projection = Projection::kOrthographic;
  ortho.ortho_size = 12.0f;
  const Case cases[] = {
      {"level view, high sun", Camera::look_at({10, 2, 10}, {0, 1, 0}), {0.3f, 1.0f, 0.2f}},
      {"looking up, low sun", Camera::look_at({0, 1, 0}, {5, 8, -3}), {-1.0f, 0.2f, 0.1f}},
      {"sun straight overhead", Camera::look_at({0, 5, 0}, {0, 0, -10}), {0.0f, 1.0f, 0.0f}},
      {"orthographic map", ortho, {0.4f, 0.8f, 0.3f}},
  };
  constexpr float kDistance = 40.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float aspect = 16.0f / 9.0f;
    const ShadowFrame frame = fit_sun_shadow(c.camera, aspect, c.to_sun, kDistance, 2048);
    const glm::mat4 inv_view_proj = glm::inverse(projection_matrix(c.camera, aspect) * view_matrix(c.camera));
    const glm::vec3 sun = glm::normalize(c.to_sun);
    // Sample the shadowed slice of the view: points from the near plane out to kDistance.
    for (float sx : {-1.0f, 0.0f, 1.0f}) {
      for (float sy : {-1.0f, 0.0f, 1.0f}) {
        const glm::vec3 near_p = to_ndc(inv_view_proj, {sx, sy, -1.0f});
        const glm::vec3 far_p = to_ndc(inv_view_proj, {sx, sy, 1.0f});
        const float along = glm::dot(far_p - near_p, glm::mat3_cast(c.camera.rotation) * glm::vec3(0, 0, -1));
        const float t_max = std::min(1.0f, kDistance / along);
        for (float t : {0.0f, 0.5f * t_max, t_max}) {
          const glm::vec3 p = near_p + (far_p - near_p) * t;
          for (float lift : {0.0f, 60.0f}) {  // The point itself, and a caster above it.
            const glm::vec3 q = to_ndc(frame.view_proj, p + sun * lift);
            EXPECT_LE(glm::abs(q.x), 1.0001f);
            EXPECT_LE(glm::abs(q.y), 1.0001f);
            EXPECT_LE(glm::abs(q.z), 1.0001f);
          }
        }
      }
    }
    EXPECT_GT(frame.texel_metres, 0.0f);
  }
}

TEST(CameraMath, ShadowTexelsHoldStillAsTheCameraMoves) {
  // Moving the camera shifts the map by whole texels only, so shadow edges do not crawl.
  const glm::vec3 sun(0.3f, 1.0f, 0.2f);
  const glm::vec3 probe(1.234f, 0.0f, -2.345f);
  const ShadowFrame a = fit_sun_shadow(Camera::look_at({0, 2, 5}, {0, 0, 0}), 1.5f, sun, 50.0f, 1024);
  const ShadowFrame b = fit_sun_shadow(Camera::look_at({0.37f, 2, 5.11f}, {0.37f, 0, 0.11f}), 1.5f, sun, 50.0f, 1024);
  EXPECT_FLOAT_EQ(a.texel_metres, b.texel_metres);
  const glm::vec2 ta = (glm::vec2(to_ndc(a.view_proj, probe)) * 0.5f + 0.5f) * 1024.0f;
  const glm::vec2 tb = (glm::vec2(to_ndc(b.view_proj, probe)) * 0.5f + 0.5f) * 1024.0f;
  const glm::vec2 shift = ta - tb;
  EXPECT_NEAR(shift.x, std::round(shift.x), 1e-2f);
  EXPECT_NEAR(shift.y, std::round(shift.y), 1e-2f);
}

TEST(CameraMath, AKeptShadowMapHoldsEveryShadowedPointWhileTheCameraWandersWithinItsMargin) {
  // The anchor stays put within the margin and jumps onto the camera beyond it; either way a
  // map of radius distance + margin about it holds all the camera sees shadowed.
  constexpr float kDistance = 40.0f;
  constexpr float kMargin = 8.0f;
  const glm::vec3 sun(0.4f, 0.8f, 0.3f);
  ShadowAnchor anchor;
  struct Step {
    glm::vec3 camera;
    bool moves;
  };
  const Step steps[] = {{{0, 2, 0}, true}, {{5, 2, 3}, false}, {{-4, 5, 4}, false}, {{9, 2, 0}, true}, {{9, 2, 0}, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.camera.x);
    EXPECT_EQ(anchor.follow(s.camera, kMargin), s.moves);
    EXPECT_LE(glm::length(s.camera - anchor.centre), kMargin);
    const ShadowFrame frame = fit_sun_ball(anchor.centre, sun, kDistance + kMargin, 1024);
    for (const glm::vec3 dir : {glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(-0.6f, 0, 0.8f), glm::vec3(0, 0.6f, -0.8f)}) {
      const glm::vec3 q = to_ndc(frame.view_proj, s.camera + dir * kDistance);
      EXPECT_LE(glm::abs(q.x), 1.0001f);
      EXPECT_LE(glm::abs(q.y), 1.0001f);
      EXPECT_LE(glm::abs(q.z), 1.0001f);
    }
  }
}

}  // namespace
}  // namespace hf
