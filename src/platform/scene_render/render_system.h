#pragma once
// Turns the scene into renderer calls once a frame (the engine's Render phase): renders the
// cameras that draw into textures (a minimap), picks the screen's camera, sets the sun and sky
// from the Light, draws every MeshRenderer's parts posed by its clip, then the widget layer's
// draw list over it, where an Image naming a camera's texture shows that camera's picture.
//
// What keeps a frame cheap on a software renderer:
//   - each distinct model is uploaded once and every copy of a part is one instanced call;
//   - objects outside the view, past the fog or smaller than about a pixel are skipped;
//   - parts that would cover under a couple of pixels (eyes, jaws, far wheels) are skipped;
//   - posed models seen small draw at rest in one piece (one call instead of one per part);
//   - models that never move are merged into one mesh at upload;
//   - terrain is cut into tiles and the tiles out of view are skipped (those near enough to
//     cast a shadow into view stay);
//   - texture cameras draw no shadows, fog or sky, skip whatever covers under a couple of
//     their texels, draw models in their map forms (terrain in one piece, everything else as
//     one shared, tinted shape over its footprint: a map's trees are one instanced call) and
//     may redraw only every few frames.
// Shadows come from every opaque draw: the renderer has no per-draw switch, so
// MeshRenderer::cast_shadows is kept in the data but not honoured yet.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/render_types.h"
#include "platform/scene_render/model_cache.h"
#include "platform/scene_render/ui_draw.h"
#include "platform/ui/ui_types.h"

namespace hf {
class Engine;
class Renderer;
}  // namespace hf

namespace hf::scene {

class MeshRenderer;
struct Material;

struct RenderSystemConfig {
  std::filesystem::path sprite_dir;  ///< Where UI sprites are read from (NAME.png); empty = none.
  /// Parts that cover less than this share of the view height are skipped (at 720 lines one
  /// pixel is 0.0014). [Limit: >= 0]
  float min_part_screen_share = 0.003f;
  /// Whole objects smaller than this share of the view height are skipped. [Limit: >= 0]
  float min_object_screen_share = 0.0015f;
  /// Posed models smaller than this share of the view height, standing, walking or running,
  /// are drawn at rest in one piece: at 720 lines that is under 36 pixels, where a leg swing
  /// is a pixel or two. [Limit: >= 0; 0 turns it off]
  float far_model_screen_share = 0.05f;
  bool draw_ui = true;  ///< Draw the widget layer over the scene.
  /// In texture cameras' views, objects and parts under this many texels across are skipped:
  /// on the HUD's 142-texel map of 240 m that leaves out grass, stones, birds and animals (the
  /// map marks those with blips) and keeps trees, bushes and buildings. [Limit: >= 0]
  float target_min_texels = 2.0f;
};

/// What the last frame drew, for tests and benchmarks.
struct RenderSystemStats {
  int objects_seen = 0;     ///< Enabled, active MeshRenderers considered.
  int objects_drawn = 0;    ///< Of those, drawn.
  int objects_culled = 0;   ///< Off-view, past the fog or too small.
  int parts_drawn = 0;      ///< Renderer draw calls made for parts.
  int parts_skipped = 0;    ///< Parts too small to see.
  int far_models = 0;       ///< Objects drawn in one piece because they look small.
  int shadow_only_parts = 0;  ///< Parts out of view handed in for their still shadow alone.
  int ui_commands = 0;      ///< Widget draw commands.
  bool had_camera = false;  ///< An enabled camera was found.
  int target_views = 0;     ///< Texture cameras redrawn this frame.
  int target_views_kept = 0;  ///< Texture cameras due whose picture was kept: nothing in it changed.
  int target_parts_drawn = 0;  ///< Renderer draw calls made for parts in those views.
  ModelCacheStats cache;
};

class RenderSystem {
 public:
  /// Registers the Render-phase system on `engine`; the destructor removes it and frees the
  /// models it uploaded. [Limit: engine and renderer outlive it]
  RenderSystem(Engine& engine, Renderer& renderer, RenderSystemConfig config = {});
  ~RenderSystem();
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  /// One frame: begin_frame, the scene, the UI, end_frame. The Render system calls it; tests
  /// may call it directly.
  void render_frame();

  /// Language of the UI texts ("ja", "zh-CN", ...), which picks the CJK font form.
  void set_culture(std::string_view culture);

  RenderSystemStats stats() const { return stats_; }
  ModelCache& models() { return cache_; }
  SpriteLibrary& sprites() { return sprites_; }

 private:
  /// What one pass over the scene keeps and skips: the screen's view or a texture camera's.
  struct Pass {
    float aspect = 1.0f;            ///< Width / height of the picture.
    float min_object_share = 0.0f;  ///< Of the picture's height.
    float min_part_share = 0.0f;
    float far_model_share = 0.0f;
    float shadow_keep = 0.0f;       ///< Metres around the camera whose tiles stay for shadows.
    float still_reach = 0.0f;       ///< Metres around the camera within which still casters are
                                    ///< handed in for their shadow even when not shown.
    float max_distance = 0.0f;      ///< Metres.
    bool track_motion = true;       ///< The screen's pass measures how objects move; others reuse it.
    bool map_forms = false;         ///< Models drawn in their map forms (model_cache.h's MapForm).
    float min_shape_metres = 0.0f;  ///< Map forms' discs are at least this wide.
  };
  struct Target {
    TextureHandle texture;
    glm::ivec2 size{0};
    uint64_t last_frame = 0;  ///< frame_ it was last drawn in.
    bool drawn = false;
    uint64_t content = 0;     ///< What it showed then: the view and every draw in it, hashed.
  };
  /// Queues one mesh; in a texture camera's pass it also counts into what the view shows.
  void submit(MeshHandle mesh, const glm::mat4& model, glm::vec4 tint, DrawOptions options = {});
  void render_targets();
  void draw_scene(const hf::Camera& camera, const Pass& pass);
  void draw_object(MeshRenderer& mr, const glm::vec3& eye, float share_per_metre);
  void draw_map_form(const CachedModel& model, const glm::mat4& world, glm::vec4 tint);
  /// The material `mr` names, or null (a missing one is reported once per name).
  const Material* material_of(MeshRenderer& mr);
  /// The cache slot of `mr`'s model with `look`'s texture laid on at its offset; the plain
  /// model's when the texture has no usable picture.
  int32_t textured_slot(MeshRenderer& mr, const Material& look);
  enum class PartView : uint8_t { kCulled, kShown, kShadowOnly };
  /// Whether one part of a model culled part by part (a terrain tile) is worth drawing, and
  /// how. `still`: the model casts a still shadow.
  PartView part_visible(const glm::mat4& mat, const CachedPart& part, float scale, const glm::vec3& eye, float limit,
                        bool still) const;
  /// Picks the object's clip this frame and fills `in` (and `fading_from` during a
  /// cross-fade); returns the weight of `in`.
  float choose_clip(MeshRenderer& mr, const CachedModel& model, double now, PoseInput& in, PoseInput& fading_from);

  Engine& engine_;
  Renderer& renderer_;
  RenderSystemConfig config_;
  int system_id_ = 0;
  ModelCache cache_;
  SpriteLibrary sprites_;
  TextFitCache text_fits_;
  std::string default_family_;
  RenderSystemStats stats_;
  std::vector<glm::mat4> part_matrices_;  ///< Scratch, reused every object.
  ui::DrawList ui_list_;                  ///< Reused every frame.
  glm::vec4 frustum_[6]{};                ///< Planes of this frame's view, world space.
  Pass pass_;                             ///< The pass being drawn.
  std::unordered_map<std::string, Target> targets_;  ///< Texture cameras' pictures by name.
  uint64_t frame_ = 0;                    ///< Frames rendered so far.
  uint64_t view_content_ = 0;             ///< Hash of the texture pass's draws so far.
  bool warned_no_camera_ = false;
  bool warned_target_ = false;
};

/// Makes the render system for `engine` on `renderer` (what the window frontend calls).
std::unique_ptr<RenderSystem> install_render_system(Engine& engine, Renderer& renderer, RenderSystemConfig config = {});

}  // namespace hf::scene
