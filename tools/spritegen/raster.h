#pragma once
// A small software renderer for the icon and landscape pictures. It lights the game's
// flat-shaded vertex-coloured models the way the game's mesh shader does (hemisphere ambient,
// one sun with a shadow map, distance fog, the same sky gradient), supersamples for clean
// edges, and leaves empty pixels transparent so icons cut out by themselves. On the CPU it
// needs no display and gives the same pixels on every run.

#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "image.h"
#include "platform/render/mesh_data.h"

namespace spritegen {

struct Tri {
  glm::vec3 p[3];        ///< World position, metres.
  glm::vec3 normal;      ///< Unit face normal.
  glm::vec3 color;       ///< Linear RGB. [Limit: 0..1]
  bool catcher = false;  ///< Invisible ground that only shows the shadows falling on it.
};

/// Part rotations for a model (part name, Euler degrees as hf::art::place takes them).
using Pose = std::vector<std::pair<std::string, glm::vec3>>;

struct Scene3D {
  std::vector<Tri> tris;

  void add_mesh(const hf::MeshData& mesh, const glm::mat4& to_world);
  /// Adds every part of `model`, each turned about its pivot by `pose` (parts not named keep
  /// their rest pose; children follow their parents).
  void add_model(const hf::Model& model, const glm::mat4& to_world, const Pose& pose = {});
  /// A flat invisible ground at height `y` under the area `centre` +- `half` (x, z) that takes
  /// the sun's shadow, so a cut-out icon keeps the shadow it casts.
  void add_shadow_catcher(float y, glm::vec2 centre, glm::vec2 half);
};

struct Lighting {
  glm::vec3 to_sun{0.4f, 0.8f, 0.3f};          ///< Towards the sun; normalised on use. [Limit: non-zero]
  glm::vec3 sun{1.0f, 0.93f, 0.8f};            ///< Sun colour times intensity, linear.
  glm::vec3 ambient_sky{0.30f, 0.38f, 0.50f};  ///< Ambient from above, linear.
  glm::vec3 ambient_ground{0.16f, 0.14f, 0.10f};
  bool shadows = true;
  float catcher_shadow = 0.45f;  ///< Opacity of a full shadow on a shadow catcher. [Limit: 0..1]
};

/// Sky and fog, for pictures with a background; icons leave both off.
struct Atmosphere {
  bool sky = false;
  glm::vec3 zenith{0.12f, 0.32f, 0.75f};  ///< Linear.
  glm::vec3 horizon{0.6f, 0.75f, 0.9f};   ///< Linear.
  glm::vec3 ground{0.3f, 0.3f, 0.28f};    ///< Linear, below the horizon.
  bool fog = false;
  glm::vec3 fog_color{0.6f, 0.75f, 0.9f};  ///< Linear.
  float fog_start = 60.0f;                 ///< Metres. [Limit: >= 0]
  float fog_end = 400.0f;                  ///< Metres. [Limit: > fog_start]
  float sun_disc_degrees = 1.5f;           ///< [Limit: 0..20]
};

struct View {
  glm::vec3 eye{0.0f, 0.0f, 10.0f};  ///< Metres.
  glm::vec3 target{0.0f};            ///< Metres.
  float fov_y_degrees = 25.0f;       ///< [Limit: 1..179]
  float near_plane = 0.05f;          ///< Metres. [Limit: > 0]
  /// Show the scene's +X on the right of the picture, as the game's scene cameras do.
  bool mirror_x = true;
  float zoom = 1.0f;            ///< Scales the projected picture about its centre (framing). [Limit: > 0]
  glm::vec2 shift{0.0f};        ///< Moves it afterwards, in normalised device units.
};

struct RenderSettings {
  int width = 256;            ///< Pixels. [Limit: >= 1]
  int height = 256;           ///< Pixels. [Limit: >= 1]
  int supersample = 4;        ///< Samples per pixel along each axis. [Limit: 1..8]
  int shadow_map = 2048;      ///< Texels a side. [Limit: 64..8192]
};

/// Space left around a framed subject, as shares of the picture's width and height.
struct Margins {
  float left = 0.08f, top = 0.08f, right = 0.08f, bottom = 0.08f;  ///< [Limit: 0..0.45 each]
};

/// `view` with zoom and shift set so that the scene's visible triangles fill the picture
/// inside `margins`, centred (one zoom for both axes, so nothing is stretched).
View frame(const Scene3D& scene, View view, float aspect, const Margins& margins);

Image render(const Scene3D& scene, const View& view, const Lighting& light, const Atmosphere& air,
             const RenderSettings& settings);

}  // namespace spritegen
