#pragma once
// The components that put a scene on screen: cameras, the sun and sky, and meshes. They hold
// only what the scene data sets plus a little per-object animation state; the render system
// (render_system.h) reads them every frame and turns them into renderer calls.
//
// Scene data names them "Camera", "Light" and "MeshRenderer":
//   { "type": "Camera", "fields": { "fov": 60, "far": 800, "depth": 1 } }
//   { "type": "Camera", "fields": { "projection": "orthographic", "target_texture": "map" } }
//   { "type": "Light", "fields": { "color": "#FFF1D8", "fog_end": 350 } }
//   { "type": "MeshRenderer", "fields": { "model": "rock", "seed": 2 } }
//   { "type": "MeshRenderer", "fields": { "primitive": "box", "size": [2, 1, 2], "color": "#8A6A4A" } }
//   { "type": "MeshRenderer", "fields": { "primitive": "terrain", "terrain": { "seed": 4, "size": 400 } } }
// Colours in scene data are display colours (sRGB), as a designer picks them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/render/render_types.h"
#include "platform/scene_render/pose.h"

namespace hf::scene {

enum class CameraProjection : int32_t { kPerspective = 0, kOrthographic = 1 };

/// A view of the scene. Of all enabled, active cameras that render to the screen the one of
/// highest depth renders (the first made among equals). It looks along its object's forward
/// (+z), +y up.
///
/// A camera with a target_texture renders into that texture instead, before the screen's
/// view, without sun shadows, fog or sky, and skipping what would cover under a couple of its
/// texels. A UI Image shows the picture by naming the texture as its sprite.
class Camera : public Component {
 public:
  CameraProjection projection = CameraProjection::kPerspective;
  float fov = 60.0f;         ///< Vertical field of view, degrees; perspective only. [Limit: 1..179]
  float near_plane = 0.3f;   ///< Metres. [Limit: > 0, < far_plane]
  float far_plane = 1000.0f; ///< Metres. [Limit: > near_plane]
  float ortho_size = 5.0f;   ///< Half the view height, metres; orthographic only. [Limit: > 0]
  float depth = 0.0f;        ///< Higher depth wins when several cameras are on.
  std::string target_texture;   ///< Texture (sprite) name it renders into; empty is the screen.
  int32_t target_width = 256;   ///< Texels across target_texture. [Limit: 1..kMaxTargetSize]
  int32_t target_height = 256;  ///< Texels down target_texture. [Limit: 1..kMaxTargetSize]
  int32_t refresh_interval = 1; ///< target_texture is redrawn every this many frames. [Limit: >= 1]
  glm::vec4 clear_color{0.0f};  ///< target_texture where nothing is drawn, display RGBA straight alpha.
  /// target_texture shows models in their map forms (terrain whole, everything else a flat
  /// shape over its footprint in the colour it shows from above): what a map needs, for a
  /// few draw calls however many trees there are.
  bool map_forms = false;

  /// Largest side of a target texture: four times a phone HUD's biggest picture is plenty.
  static constexpr int32_t kMaxTargetSize = 2048;

  Camera();
  ~Camera() override;

  /// The renderer's camera for this object now; out-of-range values are brought into range.
  hf::Camera view() const;
  /// The target texture's size with each side brought into 1..kMaxTargetSize.
  glm::ivec2 target_size() const;

  static void reflect(Reflect<Camera>& r);
  /// Every live camera in creation order, enabled or not.
  static const std::vector<Camera*>& all();
  /// The camera the screen shows now (see above), or null when none is on. The player hears
  /// from where it sees: this is also the audio listener.
  static Camera* on_screen();
};

/// The sun (a directional light shining along its object's forward) and the sky, ambient
/// light and fog around it. The first enabled, active Light sets the frame's environment.
class Light : public Component {
 public:
  glm::vec4 color;             ///< Sun colour, display RGB. [Limit: 0..1 each]
  float intensity = 1.0f;      ///< Multiplies the sun colour. [Limit: >= 0]
  bool shadows = true;         ///< Sun shadows on or off.
  float shadow_distance = 80.0f;  ///< Metres from the camera that receive shadows. [Limit: > 0]
  glm::vec4 sky_zenith;        ///< Sky straight up, display RGB.
  glm::vec4 sky_horizon;       ///< Sky at the horizon, display RGB.
  glm::vec4 sky_ground;        ///< Below the horizon, display RGB.
  glm::vec4 ambient_sky;       ///< Ambient light from above, display RGB.
  glm::vec4 ambient_ground;    ///< Ambient light from below, display RGB.
  bool fog = true;             ///< Distance fog on or off.
  glm::vec4 fog_color;         ///< Display RGB; the horizon colour makes far things melt into the sky.
  float fog_start = 60.0f;     ///< Metres from the camera where fog begins. [Limit: >= 0]
  float fog_end = 400.0f;      ///< Metres where fog hides everything. [Limit: > fog_start]

  Light();
  ~Light() override;

  /// The renderer's environment for this light now. A bad fog range is widened (with a
  /// warning naming the object, once).
  Environment environment() const;

  static void reflect(Reflect<Light>& r);
  static const std::vector<Light*>& all();

 private:
  mutable bool warned_ = false;
};

enum class Primitive : int32_t { kNone = 0, kBox = 1, kSphere = 2, kPlane = 3, kTerrain = 4 };

/// Ground made from a seeded height map (grass, rock and sand by slope and height), with an
/// optional lake plane.
struct TerrainParams {
  int32_t seed = 0;             ///< Same seed, same land.
  float size = 512.0f;          ///< Side of the square centred on the object, m. [Limit: > 0]
  int32_t resolution = 128;     ///< Cells per side. [Limit: 1..1024]
  float hill_height = 28.0f;    ///< Highest hills above the valley floor, m. [Limit: >= 0]
  float hill_spacing = 150.0f;  ///< Typical distance between hilltops, m. [Limit: > 0]
  float rim_height = 24.0f;     ///< Rise towards the edge that closes the level in, m. [Limit: >= 0]
  float water_level = 1.2f;     ///< Height of the water plane, m.
  bool water = true;            ///< Draw the water plane.

  static void reflect(Reflect<TerrainParams>& r);
  friend bool operator==(const TerrainParams&, const TerrainParams&) = default;
};

/// Draws a procedural model by name, or a primitive shape, at its object.
class MeshRenderer : public Component {
 public:
  std::string model;           ///< A name the model source knows (model_source.h); empty for a primitive.
  int32_t seed = 0;            ///< Variation of the model; same name and seed, same model.
  Primitive primitive = Primitive::kNone;  ///< Used when `model` is empty.
  glm::vec3 size{1.0f};        ///< Box size / sphere diameter (x) / plane side lengths (x, z), m. [Limit: > 0]
  glm::vec4 color{0.7f, 0.7f, 0.7f, 1.0f};  ///< Primitive colour, display RGBA.
  TerrainParams terrain;       ///< Primitive "terrain" only.
  glm::vec4 tint{1.0f};        ///< Multiplies the colours; alpha below 1 draws it see-through. [Limit: >= 0]
  bool cast_shadows = true;    ///< Whether it should cast a sun shadow (see the render system's notes).
  /// Clip to pose when the object has no animation component: "idle", "walk", "run",
  /// "attack", "hit", "death"; empty picks idle, walk or run from how fast the object moves.
  std::string clip;
  /// Not drawn beyond this many metres from the camera; 0 lets the render system decide
  /// from the model's size and the fog. [Limit: >= 0]
  float max_distance = 0.0f;
  /// Only this part of the model and the parts below it, with the part's pivot at the object
  /// and at rest: a rotor that a Rotate_Object on its own object spins. Empty draws them all.
  std::string part;
  /// Parts left out, with the parts below them (the rotors a helicopter's body leaves to
  /// objects of their own).
  std::vector<std::string> hidden_parts;
  /// A material (material.h) it draws with: its colour and main texture; empty is the
  /// model's own look. A name no MaterialLibrary defines draws the own look (with a warning).
  std::string material;
  /// Where the material's texture starts, in texture repeats along its two axes: this
  /// renderer's own, so one arrow scrolls without the others. Moves in whole texels.
  glm::vec2 main_texture_offset{0.0f};

  MeshRenderer();
  ~MeshRenderer() override;

  /// Switches the clip by name; the clip restarts only when it changes.
  void set_clip(std::string_view name);

  static void reflect(Reflect<MeshRenderer>& r);
  static const std::vector<MeshRenderer*>& all();

  /// Per-object state the render system keeps between frames.
  struct Motion {
    bool started = false;
    glm::vec3 last_position{0.0f};
    float speed = 0.0f;         ///< Smoothed ground speed, m/s.
    float travel = 0.0f;        ///< Metres moved along the object's forward so far.
    Clip clip = Clip::kIdle;
    double clip_start = 0.0;    ///< Scaled engine time the current clip began.
    float phase = 0.0f;         ///< 0..1, from the object's identity.
    glm::mat4 last_world{0.0f};  ///< Where it was drawn last frame.
    uint32_t unmoved_frames = 0;  ///< Frames in a row it has not moved (capped).
  };
  Motion& motion() { return motion_; }
  /// Index of its entry in the render system's model cache, or -1 before the first draw.
  int32_t cache_slot = -1;
  /// What it shows cannot be drawn (the render system logged why); skipped until it changes.
  bool unusable = false;
  /// The model with its material's texture laid on, as the render system last found it: the
  /// slot is reused while the texture, its scale and the offset's texel stay the same.
  struct TexturedLook {
    std::string texture;
    float metres = 0.0f;
    glm::ivec2 texel{0};
    int32_t slot = -1;
  };
  TexturedLook textured;
  /// A missing material was reported for this name (so it is reported once).
  std::string warned_material;
  /// Why what it shows cannot be drawn (an unknown model name, nothing named); empty if it can.
  std::string source_problem() const;
  /// True when what it shows (model, seed, primitive and its parameters) changed since the
  /// last call, or on the first call: the render system then looks its model up again.
  bool take_source_change();

 protected:
  void on_created() override;

 private:
  void set_clip_by_message(const std::string& name) { set_clip(name); }
  struct Source {
    std::string model;
    int32_t seed = 0;
    std::string part;
    std::vector<std::string> hidden_parts;
    Primitive primitive = Primitive::kNone;
    glm::vec3 size{0.0f};
    glm::vec4 color{0.0f};
    TerrainParams terrain;
    bool set = false;
  };
  Motion motion_;
  Source source_;
};

/// Display (sRGB) colour to the linear colour the renderer lights with, and back.
glm::vec3 linear_from_display(glm::vec3 display);
glm::vec3 display_from_linear(glm::vec3 linear);

}  // namespace hf::scene

HF_ENUM_NAMES(hf::scene::CameraProjection, {"perspective", 0}, {"orthographic", 1});
HF_ENUM_NAMES(hf::scene::Primitive, {"none", 0}, {"box", 1}, {"sphere", 2}, {"plane", 3}, {"terrain", 4});
