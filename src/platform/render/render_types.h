#pragma once
// Plain data the renderer takes in and hands back: handles, cameras, lighting, 2D rectangles and
// read-back images. Nothing here touches OpenGL, so game code can include it freely.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/status.h"

namespace hf {

/// A mesh uploaded to the GPU. A handle outlives nothing: once destroyed, every copy of it is
/// stale and draws with it are skipped.
struct MeshHandle {
  static constexpr uint32_t kInvalid = 0xFFFFFFFFu;
  uint32_t index = kInvalid;  ///< Slot in the renderer's mesh pool.
  uint32_t generation = 0;    ///< Bumped when the slot is reused, so old copies go stale.
  bool valid() const { return index != kInvalid; }
};

/// An RGBA texture for the 2D overlay.
struct TextureHandle {
  static constexpr uint32_t kInvalid = 0xFFFFFFFFu;
  uint32_t index = kInvalid;  ///< Slot in the renderer's texture pool.
  uint32_t generation = 0;    ///< Bumped when the slot is reused.
  bool valid() const { return index != kInvalid; }
};

/// A picture, or part of an atlas texture, drawn by draw_image().
struct Sprite {
  TextureHandle texture;
  glm::vec4 uv_rect{0.0f, 0.0f, 1.0f, 1.0f};  ///< u0, v0, u1, v1; v = 0 is the top row. [Limit: 0..1]
};

enum class Projection : uint8_t { kPerspective, kOrthographic };

/// Where the frame is seen from. The aspect ratio always comes from the viewport.
struct Camera {
  Projection projection = Projection::kPerspective;
  glm::vec3 position{0.0f};                    ///< World position, metres.
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< World orientation; looks down local -Z, +Y up.
  float fov_y_degrees = 60.0f;  ///< Vertical field of view, perspective only. [Limit: 1..179]
  float near_plane = 0.1f;      ///< Metres. [Limit: > 0, < far_plane]
  float far_plane = 1000.0f;    ///< Metres. [Limit: > near_plane]
  float ortho_size = 10.0f;     ///< Half the view height in metres, orthographic only. [Limit: > 0]
  /// Draw the picture left to right mirrored: the camera's local -X shows on the right. Scene
  /// cameras set it, because the game's objects take +X as their right while looking down +Z.
  bool mirror_x = false;

  /// A camera at `eye` looking at `target`; when the view runs along `up`, another up is
  /// picked, and when target == eye the camera keeps the default orientation.
  static Camera look_at(glm::vec3 eye, glm::vec3 target, glm::vec3 up = {0.0f, 1.0f, 0.0f});
};

/// Sun, sky, ambient light and fog. Colours are linear RGB like the vertex colours.
struct Environment {
  glm::vec3 sun_direction{0.4f, 0.8f, 0.3f};  ///< Towards the sun; normalised on use. [Limit: non-zero]
  glm::vec3 sun_color{1.0f, 0.93f, 0.8f};     ///< Linear RGB. [Limit: >= 0]
  float sun_intensity = 1.0f;                  ///< Multiplies sun_color. [Limit: >= 0]
  glm::vec3 sky_zenith{0.12f, 0.32f, 0.75f};   ///< Sky straight up, linear RGB. [Limit: 0..1]
  glm::vec3 sky_horizon{0.6f, 0.75f, 0.9f};    ///< Sky at the horizon, linear RGB. [Limit: 0..1]
  glm::vec3 sky_ground{0.3f, 0.3f, 0.28f};     ///< Below the horizon, linear RGB. [Limit: 0..1]
  float sun_disc_degrees = 1.5f;               ///< Angular radius of the sun disc. [Limit: 0..20]
  glm::vec3 ambient_sky{0.30f, 0.38f, 0.50f};  ///< Ambient from above (hemisphere). [Limit: >= 0]
  glm::vec3 ambient_ground{0.16f, 0.14f, 0.10f};  ///< Ambient from below. [Limit: >= 0]
  glm::vec3 fog_color{0.6f, 0.75f, 0.9f};      ///< Usually the horizon, so far things melt into the sky.
  float fog_start = 60.0f;                     ///< Metres from the camera where fog begins. [Limit: >= 0]
  float fog_end = 400.0f;                      ///< Metres where fog is total. [Limit: > fog_start]
  bool shadows = true;                         ///< Sun shadow map on or off.
  float shadow_distance = 80.0f;  ///< Metres from the camera that receive shadows. [Limit: > 0]
};

/// How a mesh draw takes part in the sun's shadow.
enum class ShadowRole : uint8_t {
  kMoving,  ///< Casts, and may move from one frame to the next (animals, vehicles).
  kStill,   ///< Casts and stands still (ground, trees, rocks): its shadow is kept from frame to
            ///< frame and drawn again only when the set of still casters or the sun changes.
  kNone,    ///< Casts no shadow (the weapon in hand, a muzzle flash).
};

/// What a draw does besides showing its mesh.
struct DrawOptions {
  ShadowRole shadow = ShadowRole::kMoving;
  /// False draws only its shadow: a still caster out of view whose shadow may fall into it,
  /// or that stays in the kept shadow while the camera turns.
  bool visible = true;
};

/// A screen rectangle in drawable pixels, origin at the top-left corner, y down.
struct Rect {
  float x = 0.0f;       ///< Pixels from the left edge.
  float y = 0.0f;       ///< Pixels from the top edge.
  float width = 0.0f;   ///< Pixels. [Limit: >= 0]
  float height = 0.0f;  ///< Pixels. [Limit: >= 0]
};

enum class TextAlign : uint8_t { kLeft, kCenter, kRight };

/// How draw_image() cuts a partly filled picture (health bars, loaders, cool-down rings).
enum class FillMode : uint8_t {
  kHorizontal,  ///< Fills from the left edge.
  kVertical,    ///< Fills from the bottom edge.
  kRadial,      ///< Fills clockwise from twelve o'clock around the centre.
};

/// Pixels read back from the renderer, top row first, 4 bytes per pixel (R, G, B, A).
struct Image {
  int width = 0;             ///< Pixels. [Limit: >= 0]
  int height = 0;            ///< Pixels. [Limit: >= 0]
  std::vector<uint8_t> rgba; ///< width * height * 4 bytes, display-encoded (sRGB).
  glm::u8vec4 pixel(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

}  // namespace hf
