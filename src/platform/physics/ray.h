#pragma once
// Rays from a camera through a point of its picture. Pure maths, so cameras, the crosshair and
// touch aiming can build rays without a physics world, and tests can check them in isolation.

#include <optional>

#include <glm/glm.hpp>

namespace hf {

struct Ray {
  glm::vec3 origin;     ///< World position, metres.
  glm::vec3 direction;  ///< World direction. [Limit: unit length]
};

/// The ray from a camera through a pixel, like a mouse pick. `screen_point` is in pixels
/// relative to the viewport's bottom-left corner (y up, as touches and the mouse report it);
/// points outside the viewport are allowed and give rays outside the frustum. The origin lies
/// on the near plane. `projection` uses OpenGL clip space (depth -1..1), perspective or
/// orthographic. Returns nullopt for an empty viewport or matrices that cannot be inverted.
std::optional<Ray> screen_point_ray(const glm::mat4& view, const glm::mat4& projection,
                                    glm::vec2 viewport_size, glm::vec2 screen_point);

/// The same ray for a point in normalised viewport coordinates: (0, 0) is the bottom-left
/// corner and (1, 1) the top-right, so (0.5, 0.5) is the centre of the picture.
std::optional<Ray> viewport_point_ray(const glm::mat4& view, const glm::mat4& projection,
                                      glm::vec2 viewport_point);

}  // namespace hf
