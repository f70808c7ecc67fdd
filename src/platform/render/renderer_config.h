#pragma once
// What a renderer is made with and what it reports: the settings it is created with, an
// off-screen view's options and a frame's figures. Apart from renderer.h so that the
// renderer's shared state (renderer_impl.h) holds them without the renderer's interface.

#include <glm/glm.hpp>

#include "platform/render/text_raster.h"

namespace hf {

struct RendererConfig {
  int max_draws = 8192;          ///< Mesh draws per frame; extras are dropped with a warning. [Limit: >= 1]
  int max_overlay_quads = 8192;  ///< Rects, images and texts per frame; extras dropped. [Limit: >= 1]
  int shadow_map_size = 2048;    ///< Texels per side of the sun's shadow map. [Limit: 256..8192]
  int msaa_samples = 0;          ///< 0 or 1 for none, else 2, 4 or 8 for the 3D pass.
  int text_cache_entries = 512;  ///< Rendered strings kept as textures. [Limit: >= 1]
  int text_cache_texels = 16 << 20;  ///< Summed texel budget of those textures (64 MiB). [Limit: >= 1]
  bool cull_back_faces = true;   ///< Skip triangles seen from behind (art is closed and CCW).
  /// Side of the square tiles a large mesh (a level's ground) is cut into for drawing, metres;
  /// 0 draws every mesh whole. [Limit: >= 0]
  float mesh_tile_metres = 48.0f;
  FontFamilies fonts;            ///< Families used when draw_text names none, per script.
};

/// How an off-screen view is drawn. A map seen from above needs neither sun shadows nor fog
/// nor sky, and leaving them out keeps the view cheap.
struct ViewOptions {
  bool shadows = false;  ///< Sun shadow map (when the environment has shadows on).
  bool fog = false;      ///< The environment's distance fog.
  bool sky = false;      ///< Sky behind everything; otherwise `clear_color` shows there.
  glm::vec4 clear_color{0.0f};  ///< Display RGBA, straight alpha, where nothing is drawn. [Limit: 0..1]
};

/// What the last end_frame() did, for benchmarks and the debug overlay.
struct FrameStats {
  int meshes = 0;          ///< Mesh draws rendered.
  int triangles = 0;       ///< Triangles in the main pass.
  int gl_draw_calls = 0;   ///< Instanced calls over all passes.
  int overlay_quads = 0;
  int dropped = 0;         ///< Draws refused because a per-frame pool was full or a handle stale.
  int still_shadow_redraws = 0;  ///< Times the kept shadows of still casters were drawn so far.
};

}  // namespace hf
