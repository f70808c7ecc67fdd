#pragma once
// Turns the scene into renderer calls once a frame (the engine's Render phase): picks the
// camera, sets the sun and sky from the Light, draws every MeshRenderer's parts posed by its
// clip, then the widget layer's draw list over it.
//
// What keeps a frame cheap on a software renderer:
//   - each distinct model is uploaded once and every copy of a part is one instanced call;
//   - objects outside the view, past the fog or smaller than about a pixel are skipped;
//   - parts that would cover under a couple of pixels (eyes, jaws, far wheels) are skipped;
//   - posed models seen small draw at rest in one piece (one call instead of one per part);
//   - models that never move are merged into one mesh at upload;
//   - terrain is cut into tiles and the tiles out of view are skipped (those near enough to
//     cast a shadow into view stay).
// Shadows come from every opaque draw: the renderer has no per-draw switch, so
// MeshRenderer::cast_shadows is kept in the data but not honoured yet.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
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
};

/// What the last frame drew, for tests and benchmarks.
struct RenderSystemStats {
  int objects_seen = 0;     ///< Enabled, active MeshRenderers considered.
  int objects_drawn = 0;    ///< Of those, drawn.
  int objects_culled = 0;   ///< Off-view, past the fog or too small.
  int parts_drawn = 0;      ///< Renderer draw calls made for parts.
  int parts_skipped = 0;    ///< Parts too small to see.
  int far_models = 0;       ///< Objects drawn in one piece because they look small.
  int ui_commands = 0;      ///< Widget draw commands.
  bool had_camera = false;  ///< An enabled camera was found.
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
  void draw_scene(const hf::Camera& camera, const Environment& env);
  void draw_object(MeshRenderer& mr, const glm::vec3& eye, float share_per_metre, float max_distance);
  /// Whether one part of a model culled part by part (a terrain tile) is worth drawing.
  bool part_visible(const glm::mat4& mat, const CachedPart& part, float scale, const glm::vec3& eye, float limit) const;
  /// Picks the object's clip this frame and fills `in` (and `fading_from` during a
  /// cross-fade); returns the weight of `in`.
  float choose_clip(MeshRenderer& mr, const CachedModel& model, double now, PoseInput& in, PoseInput& fading_from);

  Engine& engine_;
  Renderer& renderer_;
  RenderSystemConfig config_;
  int system_id_ = 0;
  ModelCache cache_;
  SpriteLibrary sprites_;
  std::string default_family_;
  RenderSystemStats stats_;
  std::vector<glm::mat4> part_matrices_;  ///< Scratch, reused every object.
  ui::DrawList ui_list_;                  ///< Reused every frame.
  glm::vec4 frustum_[6]{};                ///< Planes of this frame's view, world space.
  float shadow_keep_ = 0.0f;              ///< Metres around the camera whose tiles cast shadows into view.
  bool warned_no_camera_ = false;
};

/// Makes the render system for `engine` on `renderer` (what the window frontend calls).
std::unique_ptr<RenderSystem> install_render_system(Engine& engine, Renderer& renderer, RenderSystemConfig config = {});

}  // namespace hf::scene
