#pragma once
// Camera and sun-shadow matrices. Pure maths, no GL, so it is tested without a display.

#include <glm/glm.hpp>

#include "platform/render/render_types.h"

namespace hf {

/// World to camera space.
glm::mat4 view_matrix(const Camera& camera);

/// Camera to clip space (OpenGL clip depth -1..1). `aspect` is width / height. [Limit: > 0]
glm::mat4 projection_matrix(const Camera& camera, float aspect);

/// The six planes bounding what `clip` (projection times view) sees, in world space, each
/// normalised so that a point's signed distance to it is dot(xyz, p) + w, inside positive.
void frustum_planes(const glm::mat4& clip, glm::vec4 (&planes)[6]);
/// Whether a ball of `radius` about `centre` reaches into the space the planes bound.
bool ball_in_frustum(const glm::vec4 (&planes)[6], glm::vec3 centre, float radius);
/// How much a model matrix stretches its mesh at most, for bounding balls.
float max_scale(const glm::mat4& model);

/// The sun's view of the part of the world near the camera.
struct ShadowFrame {
  glm::mat4 view_proj{1.0f};  ///< World to the shadow map's clip space.
  float texel_metres = 0.0f;  ///< World size of one shadow-map texel, for the normal offset.
  float depth_metres = 0.0f;  ///< World depth the map's 0..1 range spans.
};

/// Extra depth kept towards the sun so that tall things outside the shadowed slice (trees on a
/// ridge, a helicopter overhead) still cast into it.
inline constexpr float kShadowCasterMarginMetres = 120.0f;

/// The sun's view of a ball of `radius` metres about `centre`: an orthographic square just
/// holding it, deep enough towards the sun for kShadowCasterMarginMetres of casters above it,
/// its centre snapped to whole texels. [Limit: radius > 0, map_size > 0]
ShadowFrame fit_sun_ball(glm::vec3 centre, glm::vec3 to_sun, float radius, int map_size);

/// Where a shadow map that is kept from frame to frame is centred. It stays put while the
/// camera wanders less than `margin` metres from it, then moves onto the camera; a map of
/// radius (shadowed distance + margin) about it always holds what the camera sees shadowed.
struct ShadowAnchor {
  glm::vec3 centre{0.0f};
  bool placed = false;
  /// Follows the camera; true when the centre moved (so what was kept must be drawn again).
  bool follow(glm::vec3 camera, float margin);
};

/// Fits an orthographic sun view around the camera's view slice from its near plane to
/// `distance` metres. The centre is snapped to whole texels so shadows do not shimmer as the
/// camera moves. `to_sun` need not be normalised. [Limit: distance > 0, map_size > 0]
ShadowFrame fit_sun_shadow(const Camera& camera, float aspect, glm::vec3 to_sun, float distance,
                           int map_size);

}  // namespace hf
