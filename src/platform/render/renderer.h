#pragma once
// The 3D and UI renderer: plain data in, pixels out. It knows nothing of scene objects; the
// component layer gathers draw items each frame and calls it.
//
// A frame is begin_frame(camera), any number of draw / draw_rect / draw_image / draw_text
// calls, then end_frame(), which renders everything queued: the sun's shadow map, the opaque
// meshes, the sky, see-through meshes far to near, then the 2D overlay in call order. After
// end_frame() the finished frame can be read back, and Window::present() shows it.
// All calls belong on the thread that opened the window (the game loop's).

#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/render/mesh_data.h"
#include "platform/render/render_types.h"
#include "platform/render/renderer_config.h"

namespace hf {

class Window;

namespace render_internal {
struct RendererState;
}

/// The frame's sun shadow map is centred on a point the camera may wander this share of the
/// shadowed distance away from before it follows; still casters' shadows are kept in it
/// meanwhile, and the map reaches that much further to hold everything the camera sees
/// shadowed.
inline constexpr float kShadowAnchorMargin = 0.2f;
/// Still casters this many metres outside the kept map's ball may still throw shadow into it
/// (a tall tree under a low sun).
inline constexpr float kStillCasterSlackMetres = 30.0f;
/// How far from the camera still casters are to be handed in, shown or not (DrawOptions::
/// visible), for the kept shadows to be whole. [Limit: shadow_distance > 0]
inline float still_shadow_reach(float shadow_distance) {
  return shadow_distance * (1.0f + 2.0f * kShadowAnchorMargin) + kStillCasterSlackMetres;
}

class Renderer;

using RendererResult = Result<std::unique_ptr<Renderer>>;
/// The uploaded mesh, or an error naming the bad index, count or value.
using MeshResult = Result<MeshHandle>;
using TextureResult = Result<TextureHandle>;

class Renderer {
 public:
  /// Builds shaders and framebuffers on the window's context. [Limit: window outlives renderer]
  static RendererResult create(Window& window, const RendererConfig& config = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Copies the mesh to the GPU. Fails on an empty mesh, an index count not a multiple of 3,
  /// or an index past the vertex count.
  MeshResult upload_mesh(const MeshData& mesh);
  void destroy_mesh(MeshHandle mesh);  ///< Stale or invalid handles are ignored.

  /// A texture from straight-alpha RGBA rows, top row first (as stb_image decodes them).
  TextureResult create_texture(int width, int height, const uint8_t* rgba, size_t byte_count);
  void destroy_texture(TextureHandle texture);
  glm::ivec2 texture_size(TextureHandle texture) const;  ///< {0, 0} for stale handles.

  /// A texture that begin_view() renders into and draw_image() shows like a picture; freed
  /// with destroy_texture(). Fails on a size outside what the driver allows.
  TextureResult create_render_target(int width, int height);
  bool is_render_target(TextureHandle texture) const;  ///< False for stale handles.

  void set_environment(const Environment& environment);
  const Environment& environment() const;

  /// Starts a frame at the window's current drawable size.
  void begin_frame(const Camera& camera);
  /// Queues a mesh. `model` maps mesh space to world metres; `tint` multiplies the vertex
  /// colours (linear RGBA); alpha below 1 draws it see-through (see-through draws cast no
  /// shadow). `options` say how it casts the sun's shadow and whether it is shown at all.
  void draw(MeshHandle mesh, const glm::mat4& model, glm::vec4 tint = glm::vec4(1.0f), DrawOptions options = {});

  /// Overlay colours are display (sRGB) RGBA with straight alpha, like a UI designer picks them.
  void draw_rect(const Rect& rect, glm::vec4 color);
  /// `fill` 0..1 shows that share of the picture, cut as `mode` says.
  void draw_image(const Rect& rect, const Sprite& sprite, glm::vec4 color = glm::vec4(1.0f),
                  float fill = 1.0f, FillMode mode = FillMode::kHorizontal);
  /// Draws text left to right as given; `position` is the top of the first line and, by
  /// `align`, its left end, centre or right end. `family` empty picks fonts by script.
  void draw_text(std::string_view utf8, glm::vec2 position, float pixel_size, glm::vec4 color,
                 TextAlign align = TextAlign::kLeft, std::string_view family = {});
  /// Pixel size of draw_text's block for the same arguments.
  glm::vec2 measure_text(std::string_view utf8, float pixel_size, std::string_view family = {});

  /// Renders what was queued into the window's back buffer.
  void end_frame();

  /// Starts an off-screen view into `target` seen from `camera`, outside a frame; the aspect
  /// ratio is the target's. Queue its meshes with draw(), then end_view() renders them into
  /// the target. Overlay calls belong to frames only. False (and nothing started, one warning)
  /// when `target` is stale or not a render target.
  bool begin_view(TextureHandle target, const Camera& camera, const ViewOptions& options = {});
  void end_view();
  /// Ends a view without drawing it: the target keeps the picture it has (the caller found
  /// nothing in it changed).
  void cancel_view();
  FrameStats view_stats() const;  ///< What the last end_view() did.
  /// A render target's pixels, top row first as draw_image() shows them; empty for a handle
  /// that is stale or not a render target.
  Image read_target(TextureHandle target) const;

  glm::ivec2 viewport_size() const;  ///< Drawable pixels of the current or last frame.
  FrameStats stats() const;

  /// The last finished frame, top row first.
  Image read_pixels() const;
  /// Writes the last finished frame as a PNG; the message names the path on failure.
  Status save_png(const std::string& path) const;

 private:
  Renderer();
  // Defined in renderer_impl.h, which the renderer's files share and nothing else includes.
  using Impl = render_internal::RendererState;
  friend Impl;
  std::unique_ptr<Impl> impl_;
};

/// Writes an image as PNG with stb_image_write.
Status write_png(const Image& image, const std::string& path);

}  // namespace hf
