#include "platform/render/camera_math.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hf {

void frustum_planes(const glm::mat4& clip, glm::vec4 (&planes)[6]) {
  // Gribb and Hartmann: each plane is the matrix's last row plus or minus another.
  const glm::mat4 rows = glm::transpose(clip);
  for (int i = 0; i < 3; ++i) {
    for (int sign = 0; sign < 2; ++sign) {
      const glm::vec4 p = rows[3] + (sign == 0 ? rows[i] : -rows[i]);
      const float length = glm::length(glm::vec3(p));
      planes[i * 2 + sign] = length > 0.0f ? p / length : p;
    }
  }
}

bool ball_in_frustum(const glm::vec4 (&planes)[6], glm::vec3 centre, float radius) {
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
  return true;
}

float max_scale(const glm::mat4& model) {
  return std::max(
      {glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
}

Camera Camera::look_at(glm::vec3 eye, glm::vec3 target, glm::vec3 up) {
  Camera camera;
  camera.position = eye;
  const glm::vec3 forward = target - eye;
  if (glm::length(forward) < 1e-6f) return camera;
  // Looking along `up` leaves the roll undefined; any other up then gives a usable view.
  if (glm::length(glm::cross(glm::normalize(forward), up)) < 1e-4f) {
    up = std::abs(forward.z) < std::abs(forward.x) ? glm::vec3(0, 0, -1) : glm::vec3(-1, 0, 0);
    up = std::abs(glm::dot(glm::normalize(forward), up)) > 0.99f ? glm::vec3(1, 0, 0) : up;
  }
  // glm::lookAt gives world-to-camera; its inverse rotation is the camera's orientation.
  const glm::mat4 view = glm::lookAt(eye, target, up);
  camera.rotation = glm::quat_cast(glm::transpose(glm::mat3(view)));
  return camera;
}

glm::mat4 view_matrix(const Camera& camera) {
  const glm::mat3 to_camera = glm::mat3_cast(glm::conjugate(glm::normalize(camera.rotation)));
  glm::mat4 view(to_camera);
  view[3] = glm::vec4(-(to_camera * camera.position), 1.0f);
  if (camera.mirror_x) view = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) * view;
  return view;
}

glm::mat4 projection_matrix(const Camera& camera, float aspect) {
  if (camera.projection == Projection::kOrthographic) {
    const float h = camera.ortho_size;
    const float w = h * aspect;
    return glm::ortho(-w, w, -h, h, camera.near_plane, camera.far_plane);
  }
  return glm::perspective(glm::radians(camera.fov_y_degrees), aspect, camera.near_plane,
                          camera.far_plane);
}

ShadowFrame fit_sun_shadow(const Camera& camera, float aspect, glm::vec3 to_sun, float distance,
                           int map_size) {
  const float near_z = camera.near_plane;
  const float far_z = std::max(near_z + 0.01f, std::min(camera.far_plane, distance));

  // Corners of the shadowed slice of the view, in camera space.
  std::array<glm::vec3, 8> corners;
  int n = 0;
  for (float z : {near_z, far_z}) {
    float h = camera.ortho_size;
    if (camera.projection == Projection::kPerspective) {
      h = z * std::tan(glm::radians(camera.fov_y_degrees) * 0.5f);
    }
    const float w = h * aspect;
    for (float sx : {-1.0f, 1.0f}) {
      for (float sy : {-1.0f, 1.0f}) corners[n++] = glm::vec3(sx * w, sy * h, -z);
    }
  }

  // A bounding sphere in camera space keeps the same radius whichever way the camera turns, so
  // the map's texel size never changes and snapping can hold the texels still.
  glm::vec3 centre_cam(0.0f);
  for (const glm::vec3& c : corners) centre_cam += c;
  centre_cam /= 8.0f;
  float radius = 0.0f;
  for (const glm::vec3& c : corners) radius = std::max(radius, glm::length(c - centre_cam));
  radius = std::ceil(radius * 16.0f) / 16.0f;

  const glm::mat3 cam_rot = glm::mat3_cast(glm::normalize(camera.rotation));
  return fit_sun_ball(camera.position + cam_rot * centre_cam, to_sun, radius, map_size);
}

ShadowFrame fit_sun_ball(glm::vec3 centre, glm::vec3 to_sun, float radius, int map_size) {
  const glm::vec3 sun = glm::normalize(to_sun);
  const glm::vec3 up = std::abs(sun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 light_rot = glm::lookAt(glm::vec3(0.0f), -sun, up);

  const float texel = 2.0f * radius / static_cast<float>(map_size);
  glm::vec3 c = glm::vec3(light_rot * glm::vec4(centre, 1.0f));
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;

  // The light looks down its -Z; +Z points at the sun, where the extra casters are.
  const float z_near = -(c.z + radius + kShadowCasterMarginMetres);
  const float z_far = -(c.z - radius);
  const glm::mat4 proj = glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, z_near, z_far);

  ShadowFrame frame;
  frame.view_proj = proj * light_rot;
  frame.texel_metres = texel;
  frame.depth_metres = z_far - z_near;
  return frame;
}

bool ShadowAnchor::follow(glm::vec3 camera, float margin) {
  if (placed && glm::length(camera - centre) <= margin) return false;
  centre = camera;
  placed = true;
  return true;
}

}  // namespace hf
