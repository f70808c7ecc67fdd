#pragma once
// The renderer's state, shared by its files: renderer.cpp (set-up, meshes and textures, the 3D
// passes), renderer_shadow.cpp (the sun's shadow maps), renderer_targets.cpp (off-screen
// targets, views and read-back) and renderer_overlay.cpp (the widget layer). Nothing outside
// those files includes it.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/camera_math.h"
#include "platform/render/gl_api.h"
#include "platform/render/lru_cache.h"
#include "platform/render/overlay_atlas.h"
#include "platform/render/pass_timer.h"
#include "platform/render/render_types.h"
#include "platform/render/renderer_config.h"
#include "platform/render/text_raster.h"

namespace hf {

class Window;

namespace render_internal {

using namespace gl;

// Per-draw data streamed to the GPU as instanced attributes: the model matrix, the normal
// matrix (so non-uniform scales still light correctly) and the tint.
struct InstanceData {
  float model[16];
  float normal[9];
  float tint[4];
};
static_assert(sizeof(InstanceData) == 29 * sizeof(float));

struct OverlayVertex {
  glm::vec2 pos;    // Pixels, top-left origin.
  glm::vec2 uv;
  glm::vec2 local;  // 0..1 across the whole (unfilled) rect, for the radial cut.
  glm::vec4 color;  // Premultiplied.
  glm::vec2 fill;   // Amount, mode (1 = radial).
};

struct MeshSlot {
  GLuint vao = 0;
  GLuint vbo = 0;
  GLuint ibo = 0;
  GLsizei index_count = 0;
  glm::vec3 centre{0.0f};
  float radius = 0.0f;  // Of the bounding sphere about `centre`, mesh space.
  uint32_t generation = 0;
  bool live = false;
  // A mesh cut into tiles has no buffers of its own: these slots hold its tiles, and a draw of
  // it queues one draw per tile.
  std::vector<uint32_t> tiles;
};

struct TextureSlot {
  GLuint id = 0;
  glm::ivec2 size{0};
  uint32_t generation = 0;
  bool live = false;
  bool opaque = false;  // Every texel has full alpha: a picture that hides what is behind it.
  glm::vec4 only_texel{0.0f};  // A 1x1 picture's texel, premultiplied; it draws as a plain rectangle.
  OverlayAtlas::Place place;   // Where a small picture sits in the picture atlas; `id` is then its page.
  GLuint fbo = 0;    // Render targets only: the framebuffer that draws into `id`.
  GLuint depth = 0;  // Render targets only: its depth buffer.
};

// Where one 3D pass draws and what it leaves out: the frame, or an off-screen view.
struct PassTarget {
  GLuint fbo = 0;
  glm::ivec2 size{0};
  bool shadows = true;
  bool fog = true;
  bool sky = true;
  glm::vec4 clear{0.0f};  // Premultiplied display RGBA; the frame clears to the fog colour instead.
  bool frame = true;      // The window's frame (MSAA resolve, fog-coloured clear).
};

// An instanced call: consecutive instances of one mesh drawn with one program.
struct DrawGroup {
  uint32_t mesh;
  uint32_t first;    // Into the frame's instance data.
  uint32_t count;
  bool shadowed;     // Looks the sun's shadow up (within the shadowed range).
  float nearest;     // Camera-space z of the group's nearest point (less negative is nearer).
};

struct DrawItem {
  uint32_t mesh;
  glm::mat4 model;
  glm::vec4 tint;
  float view_depth;  // Camera-space z of the mesh centre, for sorting.
  glm::vec3 centre;  // World centre of its bounding sphere.
  float radius;      // World radius of that sphere.
  float distance;    // From the camera to the nearest point of that sphere, metres (>= 0).
  DrawOptions options;
};

struct OverlayBatch {
  GLuint texture;
  int first_quad;
  int quad_count;
  bool radial;  // Cut by the radial fill, which needs its own (dearer) program.
};

struct TextEntry {
  GLuint texture = 0;  // Its own texture when it is too big for the atlas; else 0.
  OverlayAtlas::Place place;  // Where it sits in the atlas (page -1 when not there).
  glm::ivec2 size{0};  // 0 wide for blank text: nothing to draw, but no need to lay it out again.
};

inline glm::vec4 premultiply(glm::vec4 c) {
  c = glm::clamp(c, 0.0f, 1.0f);
  return {glm::vec3(c) * c.a, c.a};
}

// The renderer's state and the steps its files share (`Renderer::Impl`). It stands on the
// renderer's plain types only, not on its interface, so renderer.h never needs it.
struct RendererState {
  Window* window = nullptr;
  RendererConfig config;
  Environment env;

  std::vector<MeshSlot> meshes;
  std::vector<uint32_t> free_meshes;
  std::vector<TextureSlot> textures;
  std::vector<uint32_t> free_textures;

  // Per-frame queues, sized once from the config so frames never allocate.
  Camera camera;
  glm::mat4 view{1.0f};
  bool in_frame = false;
  glm::ivec2 viewport{0};
  std::vector<DrawItem> items;
  std::vector<uint32_t> order;
  std::vector<uint32_t> scratch_order;
  std::vector<DrawGroup> groups;         // Visible opaque draws, in drawing order.
  std::vector<DrawGroup> still_groups;   // Still casters, visible or not.
  std::vector<DrawGroup> moving_groups;  // Moving casters, visible or not.
  size_t visible_count = 0;              // `order` entries that are shown; casters follow.
  std::vector<InstanceData> instances;
  std::vector<OverlayVertex> overlay_vertices;
  std::vector<OverlayBatch> overlay_batches;
  // The frame's first overlay quad, which may hide the whole scene (a menu's backdrop).
  struct {
    bool opaque = false;  // Nothing behind it shows through.
    bool plain = false;   // A plain colour (no picture), so a clear can stand in for it.
    Rect rect;
    glm::vec4 color{0.0f};  // Premultiplied display RGBA.
  } first_quad;
  FrameStats building;
  FrameStats last;
  bool in_view = false;
  TextureHandle view_target;
  ViewOptions view_options;
  FrameStats last_view;
  bool warned_view_target = false;

  // Deleting a GL object mid-frame could pull it from under a draw already queued, so deletes
  // wait for the end of the frame.
  std::vector<GLuint> dead_textures;
  std::vector<GLuint> dead_buffers;
  std::vector<GLuint> dead_vaos;
  std::vector<GLuint> dead_fbos;
  std::vector<GLuint> dead_renderbuffers;

  // Lit meshes in two variants: with the sun's shadow looked up, for what lies within the
  // shadowed range, and without, for everything else. A software renderer runs both sides of
  // a branch, so leaving the lookup out of the shader is the only way not to pay for it.
  struct MeshProgram {
    GLuint program = 0;
    GLint view_proj, eye, camera_pos, sun_dir, sun_color, ambient_sky, ambient_ground, fog_color, fog_range,
        shadow_view_proj, normal_offset, shadow_distance, shadow_map;
  };
  MeshProgram mesh_plain, mesh_shadowed;
  struct {
    GLuint program = 0;
    GLint view_proj;
  } shadow_u;
  struct SkyProgram {
    GLuint program = 0;
    GLint camera_rot, tan_half, zenith, horizon, ground, fog_color, sun_dir, sun_color, sun_cos, cap, cap_radius;
  };
  SkyProgram sky_dome_u, sky_cap_u;
  // The sky's two meshes, one buffer: the dome's directions, then the cap's, each indexed.
  GLuint sky_vao = 0, sky_vbo = 0, sky_ibo = 0;
  GLsizei sky_dome_indices = 0, sky_cap_indices = 0;
  struct OverlayProgram {
    GLuint program = 0;
    GLint pixel_to_ndc, texture;
  };
  OverlayProgram overlay_u, overlay_radial_u;

  GLuint instance_vbo = 0;
  GLuint overlay_vao = 0, overlay_vbo = 0, overlay_ibo = 0;
  GLuint empty_vao = 0;
  struct ShadowMap {
    GLuint fbo = 0;
    GLuint depth = 0;
  };
  ShadowMap frame_shadow, still_shadow;
  // What the still map holds: its sun view and a hash of every still caster drawn into it.
  ShadowAnchor shadow_anchor;
  uint64_t still_key = 0;
  bool still_valid = false;
  int still_redraws = 0;  // Times the still map was drawn, for tests and benchmarks.
  // Where last frame's moving casters wrote into the frame's map (texels x0, y0, x1, y1): the
  // frame's map is a copy of the still one but for these, and only these are copied back.
  std::vector<glm::ivec4> moving_rects;
  bool frame_map_copied = false;
  GLuint msaa_fbo = 0, msaa_color = 0, msaa_depth = 0;
  // ES resolves a multisampled picture only into a buffer of its own format, which the window's
  // need not be: the resolve goes through this one.
  GLuint resolve_fbo = 0, resolve_color = 0;
  glm::ivec2 msaa_size{0};
  // The last finished frame is in the window's back buffer until the window presents it.
  bool has_frame = false;
  uint64_t frame_presents = 0;  // The window's present count when it was finished.

  TextRaster text;
  std::unique_ptr<OverlayAtlas> atlas;  // Strings and small pictures; made once the context works.
  uint64_t frame_number = 0;            // Frames begun, for the atlas's use marks.
  LruCache<std::string, TextEntry> text_cache;
  std::string key_buffer;
  // The camera's view volume, for leaving out the tiles of a cut mesh that are not in sight:
  // planes (xyz inward normal, w offset), for the frame or the view being queued.
  glm::vec4 frustum[6];
  bool warned_draw_pool = false, warned_overlay_pool = false, warned_stale_mesh = false,
       warned_stale_texture = false, warned_text = false;

  explicit RendererState(const RendererConfig& c)
      : config(c),
        text(c.fonts),
        text_cache(static_cast<size_t>(std::max(1, c.text_cache_entries)),
                   static_cast<size_t>(std::max(1, c.text_cache_texels)),
                   [this](TextEntry& e) {
                     if (e.texture != 0) dead_textures.push_back(e.texture);
                   }) {}

  ~RendererState() {
    pass_timer().log_summary();
    text_cache.clear();
    atlas.reset();
    for (MeshSlot& m : meshes) {
      if (m.live) release_mesh(m);
    }
    for (TextureSlot& t : textures) {
      if (t.live) release_texture(t);
    }
    flush_dead();
    const GLuint buffers[] = {instance_vbo, overlay_vbo, overlay_ibo, sky_vbo, sky_ibo};
    glDeleteBuffers(5, buffers);
    const GLuint vaos[] = {overlay_vao, empty_vao, sky_vao};
    glDeleteVertexArrays(3, vaos);
    const GLuint tex[] = {frame_shadow.depth, still_shadow.depth};
    glDeleteTextures(2, tex);
    const GLuint fbos[] = {frame_shadow.fbo, still_shadow.fbo, msaa_fbo, resolve_fbo};
    glDeleteFramebuffers(4, fbos);
    const GLuint rbs[] = {msaa_color, msaa_depth, resolve_color};
    glDeleteRenderbuffers(3, rbs);
    for (GLuint p : {mesh_plain.program, mesh_shadowed.program, shadow_u.program, sky_dome_u.program, sky_cap_u.program,
                     overlay_u.program, overlay_radial_u.program}) {
      if (p != 0) glDeleteProgram(p);
    }
  }

  void release_mesh(MeshSlot& m) {
    if (m.vao != 0) dead_vaos.push_back(m.vao);
    if (m.vbo != 0) dead_buffers.push_back(m.vbo);
    if (m.ibo != 0) dead_buffers.push_back(m.ibo);
    const uint32_t generation = m.generation + 1;
    m = MeshSlot{};
    m.generation = generation;
  }

  void release_texture(TextureSlot& t) {
    // A picture in the atlas leaves its place empty: the page is shared and never shrinks.
    if (t.place.page < 0) dead_textures.push_back(t.id);
    if (t.fbo != 0) dead_fbos.push_back(t.fbo);
    if (t.depth != 0) dead_renderbuffers.push_back(t.depth);
    t.id = 0;
    t.size = glm::ivec2(0);
    t.generation += 1;
    t.live = false;
    t.opaque = false;
    t.only_texel = glm::vec4(0.0f);
    t.place = {};
    t.fbo = 0;
    t.depth = 0;
  }

  // Inside a frame or a view, draws already queued may still name what is being deleted.
  bool busy() const { return in_frame || in_view; }

  /// Puts a released slot on its free list; its GL objects go at once unless a frame or view
  /// may still draw them.
  void recycle(std::vector<uint32_t>& free_list, uint32_t index) {
    free_list.push_back(index);
    if (!busy()) flush_dead();
  }

  void flush_dead() {
    if (!dead_textures.empty()) glDeleteTextures(static_cast<GLsizei>(dead_textures.size()), dead_textures.data());
    if (!dead_buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(dead_buffers.size()), dead_buffers.data());
    if (!dead_vaos.empty()) glDeleteVertexArrays(static_cast<GLsizei>(dead_vaos.size()), dead_vaos.data());
    if (!dead_fbos.empty()) glDeleteFramebuffers(static_cast<GLsizei>(dead_fbos.size()), dead_fbos.data());
    if (!dead_renderbuffers.empty())
      glDeleteRenderbuffers(static_cast<GLsizei>(dead_renderbuffers.size()), dead_renderbuffers.data());
    dead_textures.clear();
    dead_buffers.clear();
    dead_vaos.clear();
    dead_fbos.clear();
    dead_renderbuffers.clear();
  }

  std::string init();
  std::string init_mesh_program(MeshProgram& m, bool shadowed);
  std::string make_shadow_map(ShadowMap& m, int size);
  std::string ensure_msaa_target(glm::ivec2 size);
  GLuint upload_texture(int width, int height, const uint8_t* premultiplied_rgba);
  const MeshSlot* resolve(MeshHandle h) const {
    if (h.index >= meshes.size()) return nullptr;
    const MeshSlot& m = meshes[h.index];
    return (m.live && m.generation == h.generation) ? &m : nullptr;
  }
  const TextureSlot* resolve(TextureHandle h) const {
    if (h.index >= textures.size()) return nullptr;
    const TextureSlot& t = textures[h.index];
    return (t.live && t.generation == h.generation) ? &t : nullptr;
  }
  /// `opaque`: the quad covers what is behind it completely (an opaque picture at full alpha);
  /// `plain`: it is one colour, no picture.
  void push_quad(GLuint texture, const Rect& r, glm::vec4 uv, glm::vec4 local, glm::vec4 color,
                 glm::vec2 fill, bool opaque = false, bool plain = false);
  /// What plain colour draws from: the white block of the atlas page the overlay drew from
  /// last, so a rectangle joins the batch of the strings around it.
  GLuint plain_texture() const {
    if (!overlay_batches.empty() && is_atlas_page(overlay_batches.back().texture)) return overlay_batches.back().texture;
    return atlas->texture(0);
  }
  // Whatever was on an emptied page is gone: those strings are laid out again when next drawn
  // (pages with pictures are never emptied).
  void forget_page(int page) {
    text_cache.erase_if([page](const TextEntry& e) { return e.place.page == page; });
  }
  bool is_atlas_page(GLuint texture) const { return atlas->page_of(texture) >= 0; }
  glm::vec4 plain_uv() const {
    const glm::vec2 w = atlas->white_uv();
    return {w.x, w.y, w.x, w.y};
  }
  uint32_t take_texture_slot();
  uint32_t take_mesh_slot();
  /// Buffers for one mesh, checked already; returns its slot.
  uint32_t upload_slot(const MeshData& mesh);
  /// Frustum planes of the camera at that aspect.
  void set_frustum(float aspect);
  /// Queues one draw of a slot with buffers; false when the pool is full.
  bool queue_draw(uint32_t mesh, const MeshSlot& m, const glm::mat4& model, glm::vec4 tint, DrawOptions options);
  void bind_instances(GLuint vao, size_t first);
  /// Whether any of the draw lies within the shadowed range, so it must look its shadow up.
  bool in_shadow_reach(const DrawItem& d) const { return d.distance < env.shadow_distance; }
  void build_groups(bool shadows, bool frame, size_t& opaque_count);
  /// `anchored`: still casters are kept to those that can shade the anchored map's ball, so
  /// the set does not change as the camera moves within it.
  void append_casters(ShadowRole role, std::vector<DrawGroup>& out, bool anchored);
  uint64_t still_casters_key(const ShadowFrame& shadow) const;
  void draw_group(const DrawGroup& g);
  void draw_casters(const std::vector<DrawGroup>& casters);
  /// Draws the sun's shadow for this pass; returns the depth texture to look it up in.
  GLuint render_shadow(const PassTarget& pass, float aspect, glm::vec3 sun, ShadowFrame& shadow);
  /// Makes the frame's map the still one again where moving casters drew last frame.
  void restore_frame_map(bool still_redrawn);
  /// Remembers where this frame's moving casters drew.
  void note_moving_rects(const ShadowFrame& shadow);
  void upload_instances();
  void use_mesh_program(const MeshProgram& m, const PassTarget& pass, const glm::mat4& view_proj,
                        const ShadowFrame& shadow, glm::vec3 sun, glm::vec3 sun_color);
  void render_3d(const PassTarget& pass);
  void init_sky_meshes();
  void draw_sky(float aspect, glm::vec3 sun, glm::vec3 sun_color);
  /// Whether the overlay's first quad is opaque and covers the whole frame, hiding the scene.
  bool overlay_hides_scene() const;
  void render_overlay(bool scene_hidden);
};

}  // namespace render_internal

using namespace render_internal;

}  // namespace hf
