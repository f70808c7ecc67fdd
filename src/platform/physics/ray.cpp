#include "platform/physics/ray.h"

#include <cmath>

namespace hf {

namespace {

// Below this |w| an unprojected point is at (or behind) the eye and carries no direction.
constexpr float kMinClipW = 1e-12f;

bool finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::optional<glm::vec3> unproject(const glm::mat4& inverse_view_projection, glm::vec2 ndc_xy,
                                   float ndc_z) {
  const glm::vec4 world = inverse_view_projection * glm::vec4(ndc_xy, ndc_z, 1.0f);
  if (!std::isfinite(world.w) || std::fabs(world.w) < kMinClipW) return std::nullopt;
  return glm::vec3(world) / world.w;
}

}  // namespace

std::optional<Ray> viewport_point_ray(const glm::mat4& view, const glm::mat4& projection,
                                      glm::vec2 viewport_point) {
  const glm::mat4 view_projection = projection * view;
  const float det = glm::determinant(view_projection);
  if (!std::isfinite(det) || det == 0.0f) return std::nullopt;
  const glm::mat4 inverse = glm::inverse(view_projection);
  const glm::vec2 ndc = viewport_point * 2.0f - 1.0f;

  // The near plane gives the origin; the depth half way into the frustum gives a second point
  // that stays finite even for a projection with an infinite far plane.
  const auto near_point = unproject(inverse, ndc, -1.0f);
  const auto mid_point = unproject(inverse, ndc, 0.0f);
  if (!near_point || !mid_point) return std::nullopt;
  const glm::vec3 along = *mid_point - *near_point;
  const float length = glm::length(along);
  if (!finite(*near_point) || !std::isfinite(length) || length == 0.0f) return std::nullopt;
  return Ray{*near_point, along / length};
}

std::optional<Ray> screen_point_ray(const glm::mat4& view, const glm::mat4& projection,
                                    glm::vec2 viewport_size, glm::vec2 screen_point) {
  if (!(viewport_size.x > 0.0f) || !(viewport_size.y > 0.0f)) return std::nullopt;
  return viewport_point_ray(view, projection, screen_point / viewport_size);
}

}  // namespace hf
