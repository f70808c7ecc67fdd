#include "platform/render/renderer.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <spdlog/spdlog.h>

#include "platform/render/camera_math.h"
#include "platform/render/gl_api.h"
#include "platform/render/lru_cache.h"
#include "platform/render/overlay_atlas.h"
#include "platform/render/pass_timer.h"
#include "platform/render/shader_source.h"
#include "platform/render/window.h"

namespace hf {

using namespace gl;

namespace {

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

// Side of an atlas page: ES 3.0 promises textures of 2048, and 1024 holds a HUD's strings.
constexpr int kAtlasPageTexels = 1024;
// Pictures this small or smaller (icons, buttons) share the atlas with the strings; larger ones
// (menu backdrops, mission pictures) are drawn alone anyway and keep a texture of their own.
constexpr int kAtlasPictureTexels = 256;
// Pages holding pictures are never emptied, so they come on top of the strings' budget: at
// most four more pages, 16 MiB.
constexpr int kAtlasPicturePages = 4;

// The shadow map is sampled on unit 1 so that unit 0 stays free for the overlay.
constexpr GLint kShadowUnit = 1;
// Slope-scaled bias for the shadow pass; with the normal offset in the shader this keeps low-poly
// faces at grazing sun angles clean.
constexpr float kShadowSlopeBias = 2.0f;
constexpr float kShadowConstantBias = 2.0f;
// Normal offset in shadow texels: about one and a half covers the filter's footprint.
constexpr float kShadowNormalOffsetTexels = 1.5f;
// Fog that never starts: the mesh shader always fogs, so a view without fog moves it out of reach.
constexpr float kNoFogStart = 1.0e9f;
// The sky needs a spread of view directions even for an orthographic camera, which has none of
// its own; this is the field of view it borrows.
constexpr float kOrthoSkyFovDegrees = 60.0f;

std::string shader_log(GLuint object, bool program) {
  GLint length = 0;
  if (program) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
  if (program) {
    glGetProgramInfoLog(object, length, nullptr, log.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, log.data());
  }
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

// Whether the context is OpenGL ES, which picks the shaders' first lines.
bool g_es_context = false;

// `defines` picks a variant of the body ("#define HF_SHADOWS 1\n").
GLuint compile(GLenum stage, const char* body, const char* defines, const char* name, std::string& error) {
  const GLuint shader = glCreateShader(stage);
  const char* sources[3] = {shaders::prefix(g_es_context), defines, body};
  glShaderSource(shader, 3, sources, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = fmt::format("{} {} shader does not compile: {}", name,
                        stage == GL_VERTEX_SHADER ? "vertex" : "fragment", shader_log(shader, false));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint link(const char* vs_body, const char* fs_body, const char* name, std::string& error, const char* defines = "") {
  const GLuint vs = compile(GL_VERTEX_SHADER, vs_body, defines, name, error);
  if (vs == 0) return 0;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fs_body, defines, name, error);
  if (fs == 0) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    error = fmt::format("{} shaders do not link: {}", name, shader_log(program, true));
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

glm::u8vec3 to_bytes(glm::vec3 c) {
  const glm::vec3 v = glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f;
  return {static_cast<uint8_t>(v.r), static_cast<uint8_t>(v.g), static_cast<uint8_t>(v.b)};
}

glm::vec4 premultiply(glm::vec4 c) {
  c = glm::clamp(c, 0.0f, 1.0f);
  return {glm::vec3(c) * c.a, c.a};
}

}  // namespace

struct Renderer::Impl {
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
  struct {
    GLuint program = 0;
    GLint camera_rot, tan_half, zenith, horizon, ground, fog_color, sun_dir, sun_color, sun_cos;
  } sky_u;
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
  bool warned_draw_pool = false, warned_overlay_pool = false, warned_stale_mesh = false,
       warned_stale_texture = false, warned_text = false;

  explicit Impl(const RendererConfig& c)
      : config(c),
        text(c.fonts),
        text_cache(static_cast<size_t>(std::max(1, c.text_cache_entries)),
                   static_cast<size_t>(std::max(1, c.text_cache_texels)),
                   [this](TextEntry& e) {
                     if (e.texture != 0) dead_textures.push_back(e.texture);
                   }) {}

  ~Impl() {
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
    const GLuint buffers[] = {instance_vbo, overlay_vbo, overlay_ibo};
    glDeleteBuffers(3, buffers);
    const GLuint vaos[] = {overlay_vao, empty_vao};
    glDeleteVertexArrays(2, vaos);
    const GLuint tex[] = {frame_shadow.depth, still_shadow.depth};
    glDeleteTextures(2, tex);
    const GLuint fbos[] = {frame_shadow.fbo, still_shadow.fbo, msaa_fbo, resolve_fbo};
    glDeleteFramebuffers(4, fbos);
    const GLuint rbs[] = {msaa_color, msaa_depth, resolve_color};
    glDeleteRenderbuffers(3, rbs);
    for (GLuint p : {mesh_plain.program, mesh_shadowed.program, shadow_u.program, sky_u.program, overlay_u.program,
                     overlay_radial_u.program}) {
      if (p != 0) glDeleteProgram(p);
    }
  }

  void release_mesh(MeshSlot& m) {
    dead_vaos.push_back(m.vao);
    dead_buffers.push_back(m.vbo);
    dead_buffers.push_back(m.ibo);
    m = MeshSlot{0, 0, 0, 0, glm::vec3(0.0f), 0.0f, m.generation + 1, false};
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
  void draw_sky(float aspect, glm::vec3 sun, glm::vec3 sun_color);
  /// Whether the overlay's first quad is opaque and covers the whole frame, hiding the scene.
  bool overlay_hides_scene() const;
  void render_overlay(bool scene_hidden);
};

std::string Renderer::Impl::init_mesh_program(MeshProgram& m, bool shadowed) {
  std::string error;
  m.program = link(shaders::kMeshVertex, shaders::kMeshFragment, shadowed ? "shadowed mesh" : "mesh", error,
                   shadowed ? "#define HF_SHADOWS 1\n" : "#define HF_SHADOWS 0\n");
  if (!error.empty()) return error;
  const auto loc = [&m](const char* n) { return glGetUniformLocation(m.program, n); };
  m.view_proj = loc("u_view_proj");
  m.eye = loc("u_eye");
  m.camera_pos = loc("u_camera_pos");
  m.sun_dir = loc("u_sun_dir");
  m.sun_color = loc("u_sun_color");
  m.ambient_sky = loc("u_ambient_sky");
  m.ambient_ground = loc("u_ambient_ground");
  m.fog_color = loc("u_fog_color");
  m.fog_range = loc("u_fog_range");
  m.shadow_view_proj = loc("u_shadow_view_proj");
  m.normal_offset = loc("u_normal_offset");
  m.shadow_distance = loc("u_shadow_distance");
  m.shadow_map = loc("u_shadow_map");
  glUseProgram(m.program);
  if (m.shadow_map >= 0) glUniform1i(m.shadow_map, kShadowUnit);
  glUseProgram(0);
  return {};
}

std::string Renderer::Impl::init() {
  std::string error;
  if (error = init_mesh_program(mesh_plain, false); !error.empty()) return error;
  if (error = init_mesh_program(mesh_shadowed, true); !error.empty()) return error;
  shadow_u.program = link(shaders::kShadowVertex, shaders::kShadowFragment, "shadow", error);
  if (!error.empty()) return error;
  sky_u.program = link(shaders::kSkyVertex, shaders::kSkyFragment, "sky", error);
  if (!error.empty()) return error;
  overlay_u.program = link(shaders::kOverlayVertex, shaders::kOverlayFragment, "overlay", error,
                           "#define HF_RADIAL 0\n");
  if (!error.empty()) return error;
  overlay_radial_u.program = link(shaders::kOverlayVertex, shaders::kOverlayFragment, "radial overlay", error,
                                  "#define HF_RADIAL 1\n");
  if (!error.empty()) return error;

  const auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  shadow_u.view_proj = loc(shadow_u.program, "u_view_proj");
  GLuint p = sky_u.program;
  sky_u.camera_rot = loc(p, "u_camera_rot");
  sky_u.tan_half = loc(p, "u_tan_half");
  sky_u.zenith = loc(p, "u_zenith");
  sky_u.horizon = loc(p, "u_horizon");
  sky_u.ground = loc(p, "u_ground");
  sky_u.fog_color = loc(p, "u_fog_color");
  sky_u.sun_dir = loc(p, "u_sun_dir");
  sky_u.sun_color = loc(p, "u_sun_color");
  sky_u.sun_cos = loc(p, "u_sun_cos");
  for (OverlayProgram* o : {&overlay_u, &overlay_radial_u}) {
    o->pixel_to_ndc = loc(o->program, "u_pixel_to_ndc");
    o->texture = loc(o->program, "u_texture");
    glUseProgram(o->program);
    glUniform1i(o->texture, 0);
  }
  glUseProgram(0);

  items.reserve(static_cast<size_t>(config.max_draws));
  order.reserve(static_cast<size_t>(config.max_draws) * 2);
  groups.reserve(static_cast<size_t>(config.max_draws));
  still_groups.reserve(static_cast<size_t>(config.max_draws));
  moving_groups.reserve(static_cast<size_t>(config.max_draws));
  scratch_order.reserve(static_cast<size_t>(config.max_draws));
  instances.reserve(static_cast<size_t>(config.max_draws) * 2);
  overlay_vertices.reserve(static_cast<size_t>(config.max_overlay_quads) * 4);
  overlay_batches.reserve(static_cast<size_t>(config.max_overlay_quads));

  glGenBuffers(1, &instance_vbo);
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(InstanceData) * config.max_draws), nullptr, GL_STREAM_DRAW);

  // The overlay: one dynamic vertex buffer and a fixed index pattern for every quad.
  glGenVertexArrays(1, &overlay_vao);
  glBindVertexArray(overlay_vao);
  glGenBuffers(1, &overlay_vbo);
  glBindBuffer(GL_ARRAY_BUFFER, overlay_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(OverlayVertex) * 4 * config.max_overlay_quads), nullptr, GL_STREAM_DRAW);
  std::vector<uint32_t> quad_indices(static_cast<size_t>(config.max_overlay_quads) * 6);
  for (uint32_t q = 0; q < static_cast<uint32_t>(config.max_overlay_quads); ++q) {
    const uint32_t pattern[6] = {0, 1, 2, 2, 3, 0};
    for (int k = 0; k < 6; ++k) quad_indices[q * 6 + k] = q * 4 + pattern[k];
  }
  glGenBuffers(1, &overlay_ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlay_ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quad_indices.size() * sizeof(uint32_t)), quad_indices.data(), GL_STATIC_DRAW);
  const auto attr = [](GLuint index, GLint n, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, n, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<const void*>(offset));
  };
  attr(shaders::kOverlayPos, 2, offsetof(OverlayVertex, pos));
  attr(shaders::kOverlayUv, 2, offsetof(OverlayVertex, uv));
  attr(shaders::kOverlayLocal, 2, offsetof(OverlayVertex, local));
  attr(shaders::kOverlayColor, 4, offsetof(OverlayVertex, color));
  attr(shaders::kOverlayFill, 2, offsetof(OverlayVertex, fill));
  glBindVertexArray(0);

  // Core profiles refuse to draw without a vertex array, even one with no attributes.
  glGenVertexArrays(1, &empty_vao);

  // The cache's texel budget bounds the atlas too, a page at a time.
  atlas = std::make_unique<OverlayAtlas>(
      kAtlasPageTexels, std::max(1, config.text_cache_texels / (kAtlasPageTexels * kAtlasPageTexels)) + kAtlasPicturePages);

  // Sun shadow maps: depth textures compared in hardware, which filters the comparison
  // bilinearly for free. The still one keeps the shadows of what never moves; the frame's
  // starts as a copy of it and takes the moving casters on top.
  const int shadow_size = std::clamp(config.shadow_map_size, 256, 8192);
  config.shadow_map_size = shadow_size;
  for (ShadowMap* m : {&frame_shadow, &still_shadow}) {
    if (std::string e = make_shadow_map(*m, shadow_size); !e.empty()) return e;
  }

  if (config.msaa_samples > 1) {
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    if (config.msaa_samples > max_samples) {
      spdlog::warn("{}x MSAA asked for, the driver allows {}x", config.msaa_samples, max_samples);
      config.msaa_samples = max_samples;
    }
  }
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    return fmt::format("OpenGL error 0x{:04x} while setting up the renderer", e);
  }
  return {};
}

std::string Renderer::Impl::make_shadow_map(ShadowMap& m, int size) {
  glGenTextures(1, &m.depth);
  glBindTexture(GL_TEXTURE_2D, m.depth);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &m.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.depth, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) return fmt::format("the {}x{} shadow-map framebuffer is incomplete", size, size);
  return {};
}

// The window's own framebuffer takes the frame; only multisampling needs a target of ours,
// resolved into the window before the overlay goes on.
std::string Renderer::Impl::ensure_msaa_target(glm::ivec2 size) {
  if (config.msaa_samples <= 1 || (size == msaa_size && msaa_fbo != 0)) return {};
  if (msaa_fbo == 0) {
    glGenFramebuffers(1, &msaa_fbo);
    glGenRenderbuffers(1, &msaa_color);
    glGenRenderbuffers(1, &msaa_depth);
    glGenFramebuffers(1, &resolve_fbo);
    glGenRenderbuffers(1, &resolve_color);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, resolve_color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolve_color);
  const bool resolve_complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindRenderbuffer(GL_RENDERBUFFER, msaa_color);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, config.msaa_samples, GL_RGBA8, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, config.msaa_samples, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa_depth);
  const bool complete = resolve_complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) return fmt::format("the {}x{} {}x MSAA framebuffer is incomplete", size.x, size.y, config.msaa_samples);
  msaa_size = size;
  return {};
}

uint32_t Renderer::Impl::take_texture_slot() {
  if (!free_textures.empty()) {
    const uint32_t index = free_textures.back();
    free_textures.pop_back();
    return index;
  }
  textures.emplace_back();
  return static_cast<uint32_t>(textures.size() - 1);
}

GLuint Renderer::Impl::upload_texture(int width, int height, const uint8_t* rgba) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return id;
}

void Renderer::Impl::push_quad(GLuint texture, const Rect& r, glm::vec4 uv, glm::vec4 local,
                               glm::vec4 color, glm::vec2 fill, bool opaque, bool plain) {
  const int quad = static_cast<int>(overlay_vertices.size() / 4);
  if (quad >= config.max_overlay_quads) {
    ++building.dropped;
    if (!warned_overlay_pool) {
      spdlog::warn("more than {} overlay quads in one frame; the rest are dropped", config.max_overlay_quads);
      warned_overlay_pool = true;
    }
    return;
  }
  if (quad == 0) first_quad = {opaque, opaque && plain, r, color};
  if (const int page = atlas->page_of(texture); page >= 0) atlas->touch(page, frame_number);
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  overlay_vertices.push_back({{x0, y0}, {uv.x, uv.y}, {local.x, local.y}, color, fill});
  overlay_vertices.push_back({{x1, y0}, {uv.z, uv.y}, {local.z, local.y}, color, fill});
  overlay_vertices.push_back({{x1, y1}, {uv.z, uv.w}, {local.z, local.w}, color, fill});
  overlay_vertices.push_back({{x0, y1}, {uv.x, uv.w}, {local.x, local.w}, color, fill});
  const bool radial = fill.y > 0.5f;
  if (!overlay_batches.empty() && overlay_batches.back().texture == texture && overlay_batches.back().radial == radial) {
    ++overlay_batches.back().quad_count;
  } else {
    overlay_batches.push_back({texture, quad, 1, radial});
  }
}

void Renderer::Impl::bind_instances(GLuint vao, size_t first) {
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
  // No base-instance draws before GL 4.2 / ES 3.2, so each group points the instanced
  // attributes at its own slice of the buffer instead.
  const size_t base = first * sizeof(InstanceData);
  const auto attr = [base](GLuint index, GLint n, size_t offset) {
    glVertexAttribPointer(index, n, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<const void*>(base + offset));
  };
  for (GLuint c = 0; c < 4; ++c) attr(shaders::kModel0 + c, 4, offsetof(InstanceData, model) + c * 16);
  for (GLuint c = 0; c < 3; ++c) attr(shaders::kNormalMat0 + c, 3, offsetof(InstanceData, normal) + c * 12);
  attr(shaders::kTint, 4, offsetof(InstanceData, tint));
}

// Opaque draws become instanced groups, one per mesh and shader variant, drawn nearest group
// first so the depth test turns away hidden pixels before they are shaded; see-through draws
// follow one by one, farthest first. `order` and the instance data end up in drawing order.
void Renderer::Impl::build_groups(bool shadows, bool frame, size_t& opaque_count) {
  const auto shadowed = [&](const DrawItem& d) { return shadows && in_shadow_reach(d); };
  order.clear();
  for (uint32_t i = 0; i < items.size(); ++i)
    if (items[i].options.visible) order.push_back(i);
  const auto opaque_end = std::partition(order.begin(), order.end(),
                                         [this](uint32_t i) { return items[i].tint.a >= 1.0f; });
  opaque_count = static_cast<size_t>(opaque_end - order.begin());
  visible_count = order.size();
  std::sort(order.begin(), opaque_end, [&](uint32_t a, uint32_t b) {
    const DrawItem& x = items[a];
    const DrawItem& y = items[b];
    if (shadowed(x) != shadowed(y)) return shadowed(x);
    if (x.mesh != y.mesh) return x.mesh < y.mesh;
    return x.view_depth > y.view_depth;
  });
  std::sort(opaque_end, order.end(), [this](uint32_t a, uint32_t b) { return items[a].view_depth < items[b].view_depth; });

  groups.clear();
  for (size_t i = 0; i < opaque_count;) {
    const DrawItem& head = items[order[i]];
    DrawGroup g{head.mesh, static_cast<uint32_t>(i), 0, shadowed(head), -std::numeric_limits<float>::max()};
    for (; i < opaque_count && items[order[i]].mesh == head.mesh && shadowed(items[order[i]]) == g.shadowed; ++i) {
      g.nearest = std::max(g.nearest, items[order[i]].view_depth + items[order[i]].radius);
      ++g.count;
    }
    groups.push_back(g);
  }
  // Shadowed groups are the near ones; within each variant, nearest first.
  std::sort(groups.begin(), groups.end(), [](const DrawGroup& a, const DrawGroup& b) {
    if (a.shadowed != b.shadowed) return a.shadowed;
    return a.nearest > b.nearest;
  });
  // Regroup the order so each group's instances are consecutive in the final drawing order.
  scratch_order.assign(order.begin(), order.end());
  uint32_t next = 0;
  for (DrawGroup& g : groups) {
    std::copy_n(scratch_order.begin() + g.first, g.count, order.begin() + next);
    g.first = next;
    next += g.count;
  }
  still_groups.clear();
  moving_groups.clear();
  if (!shadows) return;
  append_casters(ShadowRole::kStill, still_groups, frame);
  append_casters(ShadowRole::kMoving, moving_groups, frame);
}

// The shadow passes draw their casters again, visible or not, grouped by mesh after the
// drawing order; see-through draws cast nothing.
void Renderer::Impl::append_casters(ShadowRole role, std::vector<DrawGroup>& out, bool anchored) {
  out.clear();
  const size_t start = order.size();
  const float reach = env.shadow_distance * (1.0f + kShadowAnchorMargin) + kStillCasterSlackMetres;
  for (uint32_t i = 0; i < items.size(); ++i) {
    const DrawItem& d = items[i];
    if (d.options.shadow != role || d.tint.a < 1.0f) continue;
    // What lies out of the anchored map's reach casts nothing into it.
    if (anchored && glm::length(d.centre - shadow_anchor.centre) - d.radius > reach) continue;
    order.push_back(i);
  }
  std::sort(order.begin() + static_cast<std::ptrdiff_t>(start), order.end(),
            [this](uint32_t a, uint32_t b) { return items[a].mesh < items[b].mesh; });
  for (size_t i = start; i < order.size();) {
    DrawGroup g{items[order[i]].mesh, static_cast<uint32_t>(i), 0, false, 0.0f};
    for (; i < order.size() && items[order[i]].mesh == g.mesh; ++i) ++g.count;
    out.push_back(g);
  }
}

// Which still casters the still map holds, and seen how: their meshes and places, summed so
// that the order they came in does not matter, and the sun's view.
uint64_t Renderer::Impl::still_casters_key(const ShadowFrame& shadow) const {
  const auto mix = [](uint64_t h) {
    // splitmix64's finaliser: every input bit reaches every output bit.
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    return h ^ (h >> 31);
  };
  const auto hash_bytes = [&mix](const void* data, size_t n, uint64_t seed) {
    const auto* b = static_cast<const uint8_t*>(data);
    uint64_t h = seed;
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    return mix(h);
  };
  uint64_t key = hash_bytes(glm::value_ptr(shadow.view_proj), sizeof(float) * 16, 0xcbf29ce484222325ull);
  for (const DrawGroup& g : still_groups) {
    const uint64_t mesh = (static_cast<uint64_t>(g.mesh) << 32) | meshes[g.mesh].generation;
    for (uint32_t k = g.first; k < g.first + g.count; ++k)
      key += hash_bytes(glm::value_ptr(items[order[k]].model), sizeof(float) * 16, mix(mesh));
  }
  return key;
}

void Renderer::Impl::upload_instances() {
  instances.clear();
  for (size_t k = 0; k < order.size(); ++k) {
    const DrawItem& item = items[order[k]];
    InstanceData d;
    std::memcpy(d.model, glm::value_ptr(item.model), sizeof(d.model));
    const glm::mat3 m(item.model);
    const glm::mat3 n = std::abs(glm::determinant(m)) > 1e-12f ? glm::inverseTranspose(m) : m;
    std::memcpy(d.normal, glm::value_ptr(n), sizeof(d.normal));
    std::memcpy(d.tint, glm::value_ptr(item.tint), sizeof(d.tint));
    instances.push_back(d);
    if (k < visible_count) building.triangles += meshes[item.mesh].index_count / 3;
  }
  building.meshes = static_cast<int>(items.size());
  if (instances.empty()) return;
  // A fresh store each pass: rewriting one the driver may still be drawing from would make it
  // wait. Sizes step in powers of two so the allocations repeat.
  const size_t bytes = sizeof(InstanceData) * instances.size();
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::bit_ceil(bytes)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

void Renderer::Impl::use_mesh_program(const MeshProgram& m, const PassTarget& pass, const glm::mat4& view_proj,
                                      const ShadowFrame& shadow, glm::vec3 sun, glm::vec3 sun_color) {
  glUseProgram(m.program);
  glUniformMatrix4fv(m.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
  const glm::vec3 p = camera.position;
  if (camera.projection == Projection::kOrthographic) {
    // Every ray of an orthographic view runs along its axis: a face is seen from the side that
    // axis points back to.
    const glm::vec3 back = glm::mat3_cast(glm::normalize(camera.rotation)) * glm::vec3(0.0f, 0.0f, 1.0f);
    glUniform4f(m.eye, back.x, back.y, back.z, 0.0f);
  } else {
    glUniform4f(m.eye, p.x, p.y, p.z, 1.0f);
  }
  glUniform3f(m.camera_pos, p.x, p.y, p.z);
  glUniform3f(m.sun_dir, sun.x, sun.y, sun.z);
  glUniform3f(m.sun_color, sun_color.r, sun_color.g, sun_color.b);
  glUniform3f(m.ambient_sky, env.ambient_sky.r, env.ambient_sky.g, env.ambient_sky.b);
  glUniform3f(m.ambient_ground, env.ambient_ground.r, env.ambient_ground.g, env.ambient_ground.b);
  glUniform3f(m.fog_color, env.fog_color.r, env.fog_color.g, env.fog_color.b);
  if (pass.fog) {
    glUniform2f(m.fog_range, env.fog_start, 1.0f / std::max(env.fog_end - env.fog_start, 1e-3f));
  } else {
    glUniform2f(m.fog_range, kNoFogStart, 0.0f);
  }
  if (m.shadow_map >= 0) {
    glUniformMatrix4fv(m.shadow_view_proj, 1, GL_FALSE, glm::value_ptr(shadow.view_proj));
    glUniform1f(m.normal_offset, shadow.texel_metres * kShadowNormalOffsetTexels);
    glUniform1f(m.shadow_distance, env.shadow_distance);
  }
}

void Renderer::Impl::draw_group(const DrawGroup& g) {
  const MeshSlot& m = meshes[g.mesh];
  bind_instances(m.vao, g.first);
  glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(g.count));
  ++building.gl_draw_calls;
}

void Renderer::Impl::draw_casters(const std::vector<DrawGroup>& casters) {
  for (const DrawGroup& g : casters) draw_group(g);
}

void Renderer::Impl::restore_frame_map(bool still_redrawn) {
  const int size = config.shadow_map_size;
  int64_t area = 0;
  for (const glm::ivec4& r : moving_rects) area += static_cast<int64_t>(r.z - r.x) * (r.w - r.y);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, still_shadow.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_shadow.fbo);
  // Past a quarter of the map one copy of it all is cheaper than many small ones.
  if (still_redrawn || !frame_map_copied || area * 4 > static_cast<int64_t>(size) * size) {
    glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    frame_map_copied = true;
  } else {
    for (const glm::ivec4& r : moving_rects)
      glBlitFramebuffer(r.x, r.y, r.z, r.w, r.x, r.y, r.z, r.w, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
}

void Renderer::Impl::note_moving_rects(const ShadowFrame& shadow) {
  const int size = config.shadow_map_size;
  moving_rects.clear();
  for (const DrawGroup& g : moving_groups) {
    for (uint32_t k = g.first; k < g.first + g.count; ++k) {
      const DrawItem& d = items[order[k]];
      const glm::vec4 c = shadow.view_proj * glm::vec4(d.centre, 1.0f);
      const glm::vec2 at = (glm::vec2(c) * 0.5f + 0.5f) * static_cast<float>(size);
      // The sphere's shadow in texels, and a texel more for the filter and the depth bias.
      const float r = d.radius / std::max(shadow.texel_metres, 1e-6f) + 2.0f;
      const glm::ivec4 rect(glm::clamp(glm::ivec2(glm::floor(at - r)), 0, size),
                            glm::clamp(glm::ivec2(glm::ceil(at + r)), 0, size));
      if (rect.z > rect.x && rect.w > rect.y) moving_rects.push_back(rect);
    }
  }
}

GLuint Renderer::Impl::render_shadow(const PassTarget& pass, float aspect, glm::vec3 sun, ShadowFrame& shadow) {
  const int size = config.shadow_map_size;
  const auto begin_map = [&](const ShadowMap& m, bool clear) {
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    if (clear) glClear(GL_DEPTH_BUFFER_BIT);
    // Both faces cast: ground tiles and leaves are single-sided.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(kShadowSlopeBias, kShadowConstantBias);
    glUseProgram(shadow_u.program);
    glUniformMatrix4fv(shadow_u.view_proj, 1, GL_FALSE, glm::value_ptr(shadow.view_proj));
  };
  GLuint result = frame_shadow.depth;
  if (!pass.frame) {
    // An off-screen view's shadows are its own, fitted to its slice, and not kept.
    shadow = fit_sun_shadow(camera, aspect, sun, env.shadow_distance, size);
    frame_map_copied = false;  // The frame's copy of the still map is overwritten here.
    begin_map(frame_shadow, true);
    draw_casters(still_groups);
    draw_casters(moving_groups);
  } else {
    // The frame's map covers a ball about a point that stays put while the camera wanders
    // within the margin, so still shadows drawn once serve until the camera leaves it (or a
    // still caster moves, or the sun does).
    const float margin = env.shadow_distance * kShadowAnchorMargin;
    shadow = fit_sun_ball(shadow_anchor.centre, sun, env.shadow_distance + margin, size);
    const uint64_t key = still_casters_key(shadow);
    const bool redrawn = !still_valid || key != still_key;
    if (redrawn) {
      begin_map(still_shadow, true);
      draw_casters(still_groups);
      still_key = key;
      still_valid = true;
      ++still_redraws;
      pass_timer().still_shadow_drawn();
    }
    if (moving_groups.empty()) {
      result = still_shadow.depth;
    } else {
      restore_frame_map(redrawn);
      begin_map(frame_shadow, false);
      draw_casters(moving_groups);
      note_moving_rects(shadow);
    }
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  if (pass.frame) pass_timer().mark(RenderPass::kShadow);
  return result;
}

void Renderer::Impl::render_3d(const PassTarget& pass) {
  const float aspect = static_cast<float>(pass.size.x) / static_cast<float>(pass.size.y);
  const glm::mat4 view_proj = projection_matrix(camera, aspect) * view;
  const glm::vec3 sun = glm::length(env.sun_direction) > 1e-6f ? glm::normalize(env.sun_direction)
                                                               : glm::vec3(0, 1, 0);
  const glm::vec3 sun_color = env.sun_color * std::max(env.sun_intensity, 0.0f);

  const bool casters = std::any_of(items.begin(), items.end(), [](const DrawItem& d) {
    return d.options.shadow != ShadowRole::kNone && d.tint.a >= 1.0f;
  });
  const bool shadows = pass.shadows && env.shadows && casters;
  if (shadows && pass.frame) shadow_anchor.follow(camera.position, env.shadow_distance * kShadowAnchorMargin);
  size_t opaque_count = 0;
  build_groups(shadows, pass.frame, opaque_count);
  upload_instances();

  ShadowFrame shadow;
  const GLuint shadow_map = shadows ? render_shadow(pass, aspect, sun, shadow) : 0;

  glBindFramebuffer(GL_FRAMEBUFFER, pass.fbo);
  glViewport(0, 0, pass.size.x, pass.size.y);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (pass.frame) {
    glClearColor(env.fog_color.r, env.fog_color.g, env.fog_color.b, 1.0f);
  } else {
    glClearColor(pass.clear.r, pass.clear.g, pass.clear.b, pass.clear.a);
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  if (config.cull_back_faces) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // A mirrored view turns every triangle's winding round on screen.
    glFrontFace(camera.mirror_x ? GL_CW : GL_CCW);
  } else {
    glDisable(GL_CULL_FACE);
  }

  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, shadow_map);
  glActiveTexture(GL_TEXTURE0);
  const MeshProgram* in_use = nullptr;
  for (const DrawGroup& g : groups) {
    const MeshProgram& want = g.shadowed ? mesh_shadowed : mesh_plain;
    if (&want != in_use) {
      use_mesh_program(want, pass, view_proj, shadow, sun, sun_color);
      in_use = &want;
    }
    draw_group(g);
  }
  if (pass.frame) pass_timer().mark(RenderPass::kOpaque);

  // Sky last among the opaque things: the depth test leaves it only the pixels nothing covers.
  glDisable(GL_CULL_FACE);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  if (pass.sky) draw_sky(aspect, sun, sun_color);
  if (pass.frame) pass_timer().mark(RenderPass::kSky);

  if (opaque_count < visible_count) {
    glEnable(GL_BLEND);
    // Colour blends over what is behind and alpha builds up "over" too: the frame stays opaque
    // for read-back, and a view cleared to transparent stays premultiplied for the overlay.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LESS);
    if (config.cull_back_faces) glEnable(GL_CULL_FACE);
    for (size_t i = opaque_count; i < visible_count; ++i) {
      const DrawItem& item = items[order[i]];
      const MeshProgram& want = shadows && in_shadow_reach(item) ? mesh_shadowed : mesh_plain;
      if (&want != in_use) {
        use_mesh_program(want, pass, view_proj, shadow, sun, sun_color);
        in_use = &want;
      }
      const MeshSlot& m = meshes[item.mesh];
      bind_instances(m.vao, i);
      glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, 1);
      ++building.gl_draw_calls;
    }
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    if (pass.frame) pass_timer().mark(RenderPass::kSeeThrough);
  }
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);

  if (pass.frame && config.msaa_samples > 1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo);
    glBlitFramebuffer(0, 0, viewport.x, viewport.y, 0, 0, viewport.x, viewport.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, viewport.x, viewport.y, 0, 0, viewport.x, viewport.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    pass_timer().mark(RenderPass::kResolve);
  }
}

void Renderer::Impl::draw_sky(float aspect, glm::vec3 sun, glm::vec3 sun_color) {
  glUseProgram(sky_u.program);
  const glm::mat3 cam_rot = glm::mat3_cast(glm::normalize(camera.rotation));
  glUniformMatrix3fv(sky_u.camera_rot, 1, GL_FALSE, glm::value_ptr(cam_rot));
  const float fov = camera.projection == Projection::kPerspective ? camera.fov_y_degrees : kOrthoSkyFovDegrees;
  const float t = std::tan(glm::radians(fov) * 0.5f);
  glUniform2f(sky_u.tan_half, (camera.mirror_x ? -t : t) * aspect, t);
  glUniform3f(sky_u.zenith, env.sky_zenith.r, env.sky_zenith.g, env.sky_zenith.b);
  glUniform3f(sky_u.horizon, env.sky_horizon.r, env.sky_horizon.g, env.sky_horizon.b);
  glUniform3f(sky_u.ground, env.sky_ground.r, env.sky_ground.g, env.sky_ground.b);
  glUniform3f(sky_u.fog_color, env.fog_color.r, env.fog_color.g, env.fog_color.b);
  glUniform3f(sky_u.sun_dir, sun.x, sun.y, sun.z);
  glUniform3f(sky_u.sun_color, sun_color.r, sun_color.g, sun_color.b);
  const float disc = glm::radians(std::clamp(env.sun_disc_degrees, 0.0f, 20.0f));
  // The inner 80% is solid, the rest a soft edge, so the disc has no stair-stepped rim.
  glUniform2f(sky_u.sun_cos, std::cos(disc), std::cos(disc * 0.8f) + 1e-6f);
  glBindVertexArray(empty_vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++building.gl_draw_calls;
}

bool Renderer::Impl::overlay_hides_scene() const {
  if (!first_quad.opaque || overlay_vertices.empty()) return false;
  const Rect& r = first_quad.rect;
  return r.x <= 0.0f && r.y <= 0.0f && r.x + r.width >= static_cast<float>(viewport.x) &&
         r.y + r.height >= static_cast<float>(viewport.y);
}

void Renderer::Impl::render_overlay(bool scene_hidden) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, viewport.x, viewport.y);
  building.overlay_quads = static_cast<int>(overlay_vertices.size() / 4);
  int skip = 0;
  if (scene_hidden && first_quad.plain) {
    // A full-frame plain rectangle is what a clear does, at a fraction of the cost.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(first_quad.color.r, first_quad.color.g, first_quad.color.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    skip = 1;
  }
  if (overlay_batches.empty() || building.overlay_quads <= skip) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Overlay pixels are premultiplied, so bilinear filtering never darkens a picture's edges.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glBindVertexArray(overlay_vao);
  glBindBuffer(GL_ARRAY_BUFFER, overlay_vbo);
  const size_t bytes = sizeof(OverlayVertex) * overlay_vertices.size();
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::bit_ceil(bytes)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), overlay_vertices.data());
  glActiveTexture(GL_TEXTURE0);
  const OverlayProgram* in_use = nullptr;
  for (const OverlayBatch& b : overlay_batches) {
    const int first = std::max(b.first_quad, skip);
    const int count = b.first_quad + b.quad_count - first;
    if (count <= 0) continue;
    const OverlayProgram& want = b.radial ? overlay_radial_u : overlay_u;
    if (&want != in_use) {
      glUseProgram(want.program);
      glUniform2f(want.pixel_to_ndc, 2.0f / static_cast<float>(viewport.x), 2.0f / static_cast<float>(viewport.y));
      in_use = &want;
    }
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<size_t>(first) * 6 * sizeof(uint32_t)));
    ++building.gl_draw_calls;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

// --- Public interface -------------------------------------------------------------------------

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

RendererResult Renderer::create(Window& window, const RendererConfig& config) {
  if (!gl::functions_loaded()) {
    return RendererResult::failure("no OpenGL context: open a Window before creating the renderer");
  }
  if (config.max_draws < 1 || config.max_overlay_quads < 1) {
    return RendererResult::failure(fmt::format("renderer pools must hold at least one item (max_draws {}, max_overlay_quads {})",
                               config.max_draws, config.max_overlay_quads));
  }
  std::unique_ptr<Renderer> renderer(new Renderer());
  g_es_context = window.gles();
  renderer->impl_ = std::make_unique<Impl>(config);
  renderer->impl_->window = &window;
  if (std::string error = renderer->impl_->init(); !error.empty()) {
    return RendererResult::failure(std::move(error));
  }
  if (!renderer->impl_->text.error().empty()) {
    spdlog::warn("text drawing is off: {}", renderer->impl_->text.error());
  }
  return renderer;
}

MeshResult Renderer::upload_mesh(const MeshData& mesh) {
  if (mesh.vertices.empty() || mesh.indices.empty()) {
    return MeshResult::failure(fmt::format("mesh has {} vertices and {} indices; both must be non-zero",
                               mesh.vertices.size(), mesh.indices.size()));
  }
  if (mesh.indices.size() % 3 != 0) {
    return MeshResult::failure(fmt::format("mesh index count {} is not a whole number of triangles", mesh.indices.size()));
  }
  for (size_t i = 0; i < mesh.indices.size(); ++i) {
    if (mesh.indices[i] >= mesh.vertices.size()) {
      return MeshResult::failure(fmt::format("mesh index {} (at position {}) is past the {} vertices",
                                 mesh.indices[i], i, mesh.vertices.size()));
    }
  }
  glm::vec3 lo(std::numeric_limits<float>::max());
  glm::vec3 hi(std::numeric_limits<float>::lowest());
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vertex& v = mesh.vertices[i];
    for (int k = 0; k < 3; ++k) {
      if (!std::isfinite(v.position[k]) || !std::isfinite(v.normal[k])) {
        return MeshResult::failure(fmt::format("mesh vertex {} has a position or normal that is not a finite number", i));
      }
    }
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }

  Impl& s = *impl_;
  uint32_t index;
  if (!s.free_meshes.empty()) {
    index = s.free_meshes.back();
    s.free_meshes.pop_back();
  } else {
    index = static_cast<uint32_t>(s.meshes.size());
    s.meshes.emplace_back();
  }
  MeshSlot& m = s.meshes[index];
  m.live = true;
  m.index_count = static_cast<GLsizei>(mesh.indices.size());
  m.centre = (lo + hi) * 0.5f;
  m.radius = 0.0f;
  for (const Vertex& v : mesh.vertices) m.radius = std::max(m.radius, glm::length(v.position - m.centre));
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)), mesh.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(shaders::kPosition);
  glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(shaders::kNormal);
  glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(shaders::kColor);
  glVertexAttribPointer(shaders::kColor, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glBindBuffer(GL_ARRAY_BUFFER, s.instance_vbo);
  for (GLuint a = shaders::kModel0; a <= shaders::kTint; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glGenBuffers(1, &m.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  s.bind_instances(m.vao, 0);
  glBindVertexArray(0);
  return MeshHandle{index, m.generation};
}

void Renderer::destroy_mesh(MeshHandle mesh) {
  if (impl_->resolve(mesh) == nullptr) return;
  impl_->release_mesh(impl_->meshes[mesh.index]);
  impl_->free_meshes.push_back(mesh.index);
  if (!impl_->busy()) impl_->flush_dead();
}

TextureResult Renderer::create_texture(int width, int height, const uint8_t* rgba, size_t byte_count) {
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  if (width < 1 || height < 1 || width > max_size || height > max_size) {
    return TextureResult::failure(fmt::format("texture size {}x{} is outside 1..{}", width, height, max_size));
  }
  const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (rgba == nullptr || byte_count != expected) {
    return TextureResult::failure(fmt::format("texture {}x{} needs {} RGBA bytes, got {}", width, height, expected,
                               rgba == nullptr ? 0 : byte_count));
  }
  std::vector<uint8_t> premultiplied(rgba, rgba + expected);
  bool opaque = true;
  for (size_t i = 0; i < expected; i += 4) {
    const unsigned a = premultiplied[i + 3];
    opaque = opaque && a == 255;
    for (int c = 0; c < 3; ++c) premultiplied[i + c] = static_cast<uint8_t>((premultiplied[i + c] * a + 127) / 255);
  }
  Impl& s = *impl_;
  const uint32_t index = s.take_texture_slot();
  TextureSlot& t = s.textures[index];
  t.place = {};
  if (width <= kAtlasPictureTexels && height <= kAtlasPictureTexels) {
    int emptied = -1;
    t.place = s.atlas->add(width, height, premultiplied.data(), s.frame_number, true, emptied);
    if (emptied >= 0) s.forget_page(emptied);
  }
  t.id = t.place.page >= 0 ? s.atlas->texture(t.place.page) : s.upload_texture(width, height, premultiplied.data());
  t.size = {width, height};
  t.live = true;
  t.opaque = opaque;
  if (width == 1 && height == 1)
    t.only_texel = glm::vec4(premultiplied[0], premultiplied[1], premultiplied[2], premultiplied[3]) / 255.0f;
  return TextureHandle{index, t.generation};
}

void Renderer::destroy_texture(TextureHandle texture) {
  if (impl_->resolve(texture) == nullptr) return;
  impl_->release_texture(impl_->textures[texture.index]);
  impl_->free_textures.push_back(texture.index);
  if (!impl_->busy()) impl_->flush_dead();
}

TextureResult Renderer::create_render_target(int width, int height) {
  GLint max_texture = 0;
  GLint max_renderbuffer = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_renderbuffer);
  const int max_size = std::min(max_texture, max_renderbuffer);
  if (width < 1 || height < 1 || width > max_size || height > max_size) {
    return TextureResult::failure(fmt::format("render target size {}x{} is outside 1..{}", width, height, max_size));
  }
  Impl& s = *impl_;
  const uint32_t index = s.take_texture_slot();
  TextureSlot& t = s.textures[index];
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.id, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  // A new target shows nothing until a view renders into it, not whatever the driver left there.
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  t.size = {width, height};
  t.live = true;
  if (!complete) {
    s.release_texture(t);
    s.free_textures.push_back(index);
    if (!s.busy()) s.flush_dead();
    return TextureResult::failure(fmt::format("the {}x{} render target's framebuffer is incomplete", width, height));
  }
  return TextureHandle{index, t.generation};
}

bool Renderer::is_render_target(TextureHandle texture) const {
  const TextureSlot* t = impl_->resolve(texture);
  return t != nullptr && t->fbo != 0;
}

glm::ivec2 Renderer::texture_size(TextureHandle texture) const {
  const TextureSlot* t = impl_->resolve(texture);
  return t ? t->size : glm::ivec2(0);
}

void Renderer::set_environment(const Environment& environment) { impl_->env = environment; }
const Environment& Renderer::environment() const { return impl_->env; }

void Renderer::begin_frame(const Camera& camera) {
  Impl& s = *impl_;
  assert(!s.in_frame && "begin_frame called twice without end_frame");
  assert(!s.in_view && "begin_frame inside begin_view / end_view");
  s.in_frame = true;
  ++s.frame_number;
  s.window->refresh_size();
  s.viewport = s.window->drawable_size();
  s.camera = camera;
  s.view = view_matrix(camera);
  s.items.clear();
  s.overlay_vertices.clear();
  s.overlay_batches.clear();
  s.first_quad = {};
  s.building = {};
}

void Renderer::draw(MeshHandle mesh, const glm::mat4& model, glm::vec4 tint, DrawOptions options) {
  Impl& s = *impl_;
  assert(s.busy() && "draw outside begin_frame / end_frame or begin_view / end_view");
  const MeshSlot* m = s.resolve(mesh);
  if (m == nullptr) {
    ++s.building.dropped;
    if (!s.warned_stale_mesh) {
      spdlog::warn("draw with an invalid or destroyed mesh handle (slot {}); skipped", mesh.index);
      s.warned_stale_mesh = true;
    }
    return;
  }
  if (s.items.size() >= static_cast<size_t>(s.config.max_draws)) {
    ++s.building.dropped;
    if (!s.warned_draw_pool) {
      spdlog::warn("more than {} mesh draws in one frame; the rest are dropped", s.config.max_draws);
      s.warned_draw_pool = true;
    }
    return;
  }
  const glm::vec3 centre(model * glm::vec4(m->centre, 1.0f));
  const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                glm::length(glm::vec3(model[2]))});
  const float radius = m->radius * scale;
  const float depth = (s.view * glm::vec4(centre, 1.0f)).z;
  const float distance = std::max(glm::length(centre - s.camera.position) - radius, 0.0f);
  s.items.push_back({mesh.index, model, glm::clamp(tint, 0.0f, 16.0f), depth, centre, radius, distance, options});
}

void Renderer::draw_rect(const Rect& rect, glm::vec4 color) {
  assert(impl_->in_frame && "draw_rect outside begin_frame / end_frame");
  if (rect.width <= 0.0f || rect.height <= 0.0f) return;
  impl_->push_quad(impl_->plain_texture(), rect, impl_->plain_uv(), {0, 0, 1, 1}, premultiply(color), {1.0f, 0.0f},
                   color.a >= 1.0f, true);
}

void Renderer::draw_image(const Rect& rect, const Sprite& sprite, glm::vec4 color, float fill, FillMode mode) {
  Impl& s = *impl_;
  assert(s.in_frame && "draw_image outside begin_frame / end_frame");
  const TextureSlot* t = s.resolve(sprite.texture);
  if (t == nullptr) {
    ++s.building.dropped;
    if (!s.warned_stale_texture) {
      spdlog::warn("draw_image with an invalid or destroyed texture handle (slot {}); skipped", sprite.texture.index);
      s.warned_stale_texture = true;
    }
    return;
  }
  fill = std::isfinite(fill) ? std::clamp(fill, 0.0f, 1.0f) : 1.0f;
  if (fill <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) return;
  Rect r = rect;
  glm::vec4 uv = sprite.uv_rect;
  if (t->fbo != 0) {
    // A rendered picture's first row is its bottom one; pictures are addressed from the top.
    uv.y = 1.0f - uv.y;
    uv.w = 1.0f - uv.w;
  }
  if (t->place.page >= 0) {
    // Into its place on the atlas page.
    const glm::vec4 p = s.atlas->uv(t->place);
    uv = {p.x + uv.x * (p.z - p.x), p.y + uv.y * (p.w - p.y), p.x + uv.z * (p.z - p.x), p.y + uv.w * (p.w - p.y)};
  }
  glm::vec4 local(0, 0, 1, 1);
  glm::vec2 fill_attr(1.0f, 0.0f);
  switch (mode) {
    case FillMode::kHorizontal:
      r.width *= fill;
      uv.z = uv.x + (uv.z - uv.x) * fill;
      local.z = fill;
      break;
    case FillMode::kVertical:
      r.y += rect.height * (1.0f - fill);
      r.height *= fill;
      uv.y = uv.y + (uv.w - uv.y) * (1.0f - fill);
      local.y = 1.0f - fill;
      break;
    case FillMode::kRadial:
      fill_attr = {fill, 1.0f};
      break;
  }
  if (t->size == glm::ivec2(1) && t->fbo == 0) {
    // One texel is one colour: drawn as a rectangle, it joins the batch around it.
    const glm::vec4 c = premultiply(color) * t->only_texel;
    s.push_quad(s.plain_texture(), r, s.plain_uv(), local, c, fill_attr, c.a >= 1.0f && fill >= 1.0f, true);
    return;
  }
  const bool opaque = t->opaque && color.a >= 1.0f && fill >= 1.0f;
  s.push_quad(t->id, r, uv, local, premultiply(color), fill_attr, opaque);
}

void Renderer::draw_text(std::string_view utf8, glm::vec2 position, float pixel_size, glm::vec4 color,
                         TextAlign align, std::string_view family) {
  Impl& s = *impl_;
  assert(s.in_frame && "draw_text outside begin_frame / end_frame");
  if (utf8.empty() || !s.text.error().empty()) return;
  const int size = std::clamp(static_cast<int>(std::lround(std::isfinite(pixel_size) ? pixel_size : 0.0f)), 1, kMaxTextPixelSize);
  const glm::u8vec3 rgb = to_bytes(glm::vec3(color));
  // Alpha is not part of the key: fading text reuses one texture.
  s.key_buffer.clear();
  fmt::format_to(std::back_inserter(s.key_buffer), "{}|{:02x}{:02x}{:02x}|{}|{}|", size, rgb.r, rgb.g,
                 rgb.b, static_cast<int>(align), family);
  s.key_buffer.append(utf8);
  TextEntry* entry = s.text_cache.find(s.key_buffer);
  if (entry == nullptr) {
    const Image image = s.text.rasterize(utf8, size, rgb, align, family);
    TextEntry fresh;
    fresh.size = {image.width, image.height};
    if (image.width > 0 && image.height > 0) {
      int emptied = -1;
      fresh.place = s.atlas->add(image.width, image.height, image.rgba.data(), s.frame_number, false, emptied);
      if (emptied >= 0) s.forget_page(emptied);
      if (fresh.place.page < 0) fresh.texture = s.upload_texture(image.width, image.height, image.rgba.data());
    }
    const size_t cost = std::max<size_t>(1, static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    entry = &s.text_cache.insert(s.key_buffer, fresh, cost);
  }
  if (entry->size.x <= 0 || entry->size.y <= 0) return;
  float x = position.x;
  if (align == TextAlign::kCenter) x -= static_cast<float>(entry->size.x) * 0.5f;
  if (align == TextAlign::kRight) x -= static_cast<float>(entry->size.x);
  // Whole pixels keep the glyphs as crisp as the rasteriser made them.
  const Rect r{std::floor(x + 0.5f), std::floor(position.y + 0.5f), static_cast<float>(entry->size.x),
               static_cast<float>(entry->size.y)};
  const float a = std::clamp(color.a, 0.0f, 1.0f);
  if (entry->place.page >= 0) {
    s.push_quad(s.atlas->texture(entry->place.page), r, s.atlas->uv(entry->place), {0, 0, 1, 1}, glm::vec4(a), {1.0f, 0.0f});
  } else {
    s.push_quad(entry->texture, r, {0, 0, 1, 1}, {0, 0, 1, 1}, glm::vec4(a), {1.0f, 0.0f});
  }
}

glm::vec2 Renderer::measure_text(std::string_view utf8, float pixel_size, std::string_view family) {
  const int size = std::clamp(static_cast<int>(std::lround(std::isfinite(pixel_size) ? pixel_size : 0.0f)), 1, kMaxTextPixelSize);
  return glm::vec2(impl_->text.measure(utf8, size, family));
}

void Renderer::end_frame() {
  Impl& s = *impl_;
  assert(s.in_frame && "end_frame without begin_frame");
  s.in_frame = false;
  if (s.viewport.x <= 0 || s.viewport.y <= 0) {
    s.flush_dead();
    s.last = s.building;
    return;  // Minimised: nothing to draw into.
  }
  if (std::string error = s.ensure_msaa_target(s.viewport); !error.empty()) {
    spdlog::error("frame skipped: {}", error);
    s.flush_dead();
    return;
  }
  PassTarget frame;
  frame.fbo = s.config.msaa_samples > 1 ? s.msaa_fbo : 0;
  frame.size = s.viewport;
  pass_timer().mark(RenderPass::kCpu);
  // Under a backdrop that fills the screen (the splash, a menu page) the scene cannot show.
  const bool hidden = s.overlay_hides_scene();
  if (!hidden) s.render_3d(frame);
  s.render_overlay(hidden);
  pass_timer().mark(RenderPass::kOverlay);
  s.flush_dead();
  s.has_frame = true;
  s.frame_presents = s.window->presents();
  s.building.still_shadow_redraws = s.still_redraws;
  s.last = s.building;
  pass_timer().count(s.building.gl_draw_calls, s.building.triangles);
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) spdlog::warn("OpenGL error 0x{:04x} during the frame", e);
}

bool Renderer::begin_view(TextureHandle target, const Camera& camera, const ViewOptions& options) {
  Impl& s = *impl_;
  assert(!s.in_frame && "begin_view inside begin_frame / end_frame");
  assert(!s.in_view && "begin_view called twice without end_view");
  const TextureSlot* t = s.resolve(target);
  if (t == nullptr || t->fbo == 0) {
    if (!s.warned_view_target) {
      spdlog::warn("begin_view with a texture handle (slot {}) that is {}; the view is skipped", target.index,
                   t == nullptr ? "invalid or destroyed" : "not a render target");
      s.warned_view_target = true;
    }
    return false;
  }
  s.in_view = true;
  s.view_target = target;
  s.view_options = options;
  s.camera = camera;
  s.view = view_matrix(camera);
  s.items.clear();
  s.building = {};
  return true;
}

void Renderer::end_view() {
  Impl& s = *impl_;
  assert(s.in_view && "end_view without begin_view");
  s.in_view = false;
  const TextureSlot* t = s.resolve(s.view_target);
  if (t == nullptr) {
    // Destroyed while the view was being queued: nothing left to draw into.
    s.flush_dead();
    s.last_view = s.building;
    return;
  }
  PassTarget pass;
  pass.fbo = t->fbo;
  pass.size = t->size;
  pass.shadows = s.view_options.shadows;
  pass.fog = s.view_options.fog;
  pass.sky = s.view_options.sky;
  pass.clear = premultiply(s.view_options.clear_color);
  pass.frame = false;
  pass_timer().mark(RenderPass::kCpu);
  s.render_3d(pass);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  pass_timer().mark(RenderPass::kTargets);
  s.flush_dead();
  s.last_view = s.building;
  pass_timer().count(s.building.gl_draw_calls, s.building.triangles);
  s.items.clear();
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) spdlog::warn("OpenGL error 0x{:04x} during an off-screen view", e);
}

void Renderer::cancel_view() {
  Impl& s = *impl_;
  assert(s.in_view && "cancel_view without begin_view");
  s.in_view = false;
  s.items.clear();
  s.flush_dead();
}

FrameStats Renderer::view_stats() const { return impl_->last_view; }

namespace {
// GL rows start at the bottom; images start at the top. Framebuffer 0 is the window's, read
// from its back buffer.
Image read_framebuffer(GLuint fbo, glm::ivec2 size) {
  Image image;
  image.width = size.x;
  image.height = size.y;
  const size_t row = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> raw(row * static_cast<size_t>(image.height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glReadBuffer(fbo == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  image.rgba.resize(raw.size());
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(&image.rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(image.height - 1 - y) * row], row);
  }
  return image;
}
}  // namespace

Image Renderer::read_target(TextureHandle target) const {
  const TextureSlot* t = impl_->resolve(target);
  if (t == nullptr || t->fbo == 0) return Image{};
  return read_framebuffer(t->fbo, t->size);
}

glm::ivec2 Renderer::viewport_size() const { return impl_->viewport; }
FrameStats Renderer::stats() const { return impl_->last; }

Image Renderer::read_pixels() const {
  const Impl& s = *impl_;
  // Once presented, the back buffer holds whatever the window system left there.
  if (!s.has_frame || s.frame_presents != s.window->presents()) return Image{};
  return read_framebuffer(0, s.viewport);
}

Status Renderer::save_png(const std::string& path) const {
  const Image image = read_pixels();
  if (image.width == 0)
    return Status::failure(fmt::format("cannot save {}: no frame is waiting to be shown (none rendered since the last present)", path));
  return write_png(image, path);
}

}  // namespace hf
