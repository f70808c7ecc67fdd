#include "platform/render/renderer.h"

#include <algorithm>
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
  uint32_t generation = 0;
  bool live = false;
};

struct TextureSlot {
  GLuint id = 0;
  glm::ivec2 size{0};
  uint32_t generation = 0;
  bool live = false;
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

struct DrawItem {
  uint32_t mesh;
  glm::mat4 model;
  glm::vec4 tint;
  float view_depth;  // Camera-space z of the mesh centre, for sorting see-through draws.
};

struct OverlayBatch {
  GLuint texture;
  int first_quad;
  int quad_count;
};

struct TextEntry {
  GLuint texture = 0;  // 0 for blank text: nothing to draw, but no need to lay it out again.
  glm::ivec2 size{0};
};

// The shadow map is sampled on unit 1 so that unit 0 stays free for the overlay.
constexpr GLint kShadowUnit = 1;
// Slope-scaled bias for the shadow pass; with the normal offset in the shader this keeps low-poly
// faces at grazing sun angles clean.
constexpr float kShadowSlopeBias = 2.0f;
constexpr float kShadowConstantBias = 2.0f;
// Normal offset in shadow texels: about one and a half covers the PCF footprint.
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

GLuint compile(GLenum stage, const char* body, const char* name, std::string& error) {
  const GLuint shader = glCreateShader(stage);
  const char* sources[2] = {shaders::prefix(), body};
  glShaderSource(shader, 2, sources, nullptr);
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

GLuint link(const char* vs_body, const char* fs_body, const char* name, std::string& error) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vs_body, name, error);
  if (vs == 0) return 0;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fs_body, name, error);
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
  std::vector<InstanceData> instances;
  std::vector<OverlayVertex> overlay_vertices;
  std::vector<OverlayBatch> overlay_batches;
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

  struct {
    GLuint program = 0;
    GLint view_proj, shadow_view_proj, normal_offset, sun_dir, sun_color, ambient_sky,
        ambient_ground, camera_pos, fog_color, fog_range, shadow_map, shadow_on, shadow_texel,
        shadow_distance;
  } mesh_u;
  struct {
    GLuint program = 0;
    GLint view_proj;
  } shadow_u;
  struct {
    GLuint program = 0;
    GLint camera_rot, tan_half, zenith, horizon, ground, fog_color, sun_dir, sun_color, sun_cos;
  } sky_u;
  struct {
    GLuint program = 0;
    GLint pixel_to_ndc, texture;
  } overlay_u;

  GLuint instance_vbo = 0;
  GLuint overlay_vao = 0, overlay_vbo = 0, overlay_ibo = 0;
  GLuint empty_vao = 0;
  GLuint white_texture = 0;
  GLuint shadow_fbo = 0, shadow_depth = 0;
  GLuint frame_fbo = 0, frame_color = 0, frame_depth = 0;
  GLuint msaa_fbo = 0, msaa_color = 0, msaa_depth = 0;
  glm::ivec2 frame_size{0};
  bool has_frame = false;

  TextRaster text;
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
    text_cache.clear();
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
    const GLuint tex[] = {white_texture, shadow_depth, frame_color};
    glDeleteTextures(3, tex);
    const GLuint fbos[] = {shadow_fbo, frame_fbo, msaa_fbo};
    glDeleteFramebuffers(3, fbos);
    const GLuint rbs[] = {frame_depth, msaa_color, msaa_depth};
    glDeleteRenderbuffers(3, rbs);
    for (GLuint p : {mesh_u.program, shadow_u.program, sky_u.program, overlay_u.program}) {
      if (p != 0) glDeleteProgram(p);
    }
  }

  void release_mesh(MeshSlot& m) {
    dead_vaos.push_back(m.vao);
    dead_buffers.push_back(m.vbo);
    dead_buffers.push_back(m.ibo);
    m = MeshSlot{0, 0, 0, 0, glm::vec3(0.0f), m.generation + 1, false};
  }

  void release_texture(TextureSlot& t) {
    dead_textures.push_back(t.id);
    if (t.fbo != 0) dead_fbos.push_back(t.fbo);
    if (t.depth != 0) dead_renderbuffers.push_back(t.depth);
    t.id = 0;
    t.size = glm::ivec2(0);
    t.generation += 1;
    t.live = false;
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
  std::string ensure_frame_targets(glm::ivec2 size);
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
  void push_quad(GLuint texture, const Rect& r, glm::vec4 uv, glm::vec4 local, glm::vec4 color,
                 glm::vec2 fill);
  uint32_t take_texture_slot();
  void bind_instances(GLuint vao, size_t first);
  void render_3d(const PassTarget& pass);
  void draw_sky(float aspect, glm::vec3 sun, glm::vec3 sun_color);
  void render_overlay();
};

std::string Renderer::Impl::init() {
  std::string error;
  mesh_u.program = link(shaders::kMeshVertex, shaders::kMeshFragment, "mesh", error);
  if (!error.empty()) return error;
  shadow_u.program = link(shaders::kShadowVertex, shaders::kShadowFragment, "shadow", error);
  if (!error.empty()) return error;
  sky_u.program = link(shaders::kSkyVertex, shaders::kSkyFragment, "sky", error);
  if (!error.empty()) return error;
  overlay_u.program = link(shaders::kOverlayVertex, shaders::kOverlayFragment, "overlay", error);
  if (!error.empty()) return error;

  const auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  GLuint p = mesh_u.program;
  mesh_u.view_proj = loc(p, "u_view_proj");
  mesh_u.shadow_view_proj = loc(p, "u_shadow_view_proj");
  mesh_u.normal_offset = loc(p, "u_normal_offset");
  mesh_u.sun_dir = loc(p, "u_sun_dir");
  mesh_u.sun_color = loc(p, "u_sun_color");
  mesh_u.ambient_sky = loc(p, "u_ambient_sky");
  mesh_u.ambient_ground = loc(p, "u_ambient_ground");
  mesh_u.camera_pos = loc(p, "u_camera_pos");
  mesh_u.fog_color = loc(p, "u_fog_color");
  mesh_u.fog_range = loc(p, "u_fog_range");
  mesh_u.shadow_map = loc(p, "u_shadow_map");
  mesh_u.shadow_on = loc(p, "u_shadow_on");
  mesh_u.shadow_texel = loc(p, "u_shadow_texel");
  mesh_u.shadow_distance = loc(p, "u_shadow_distance");
  shadow_u.view_proj = loc(shadow_u.program, "u_view_proj");
  p = sky_u.program;
  sky_u.camera_rot = loc(p, "u_camera_rot");
  sky_u.tan_half = loc(p, "u_tan_half");
  sky_u.zenith = loc(p, "u_zenith");
  sky_u.horizon = loc(p, "u_horizon");
  sky_u.ground = loc(p, "u_ground");
  sky_u.fog_color = loc(p, "u_fog_color");
  sky_u.sun_dir = loc(p, "u_sun_dir");
  sky_u.sun_color = loc(p, "u_sun_color");
  sky_u.sun_cos = loc(p, "u_sun_cos");
  overlay_u.pixel_to_ndc = loc(overlay_u.program, "u_pixel_to_ndc");
  overlay_u.texture = loc(overlay_u.program, "u_texture");

  glUseProgram(mesh_u.program);
  glUniform1i(mesh_u.shadow_map, kShadowUnit);
  glUseProgram(overlay_u.program);
  glUniform1i(overlay_u.texture, 0);
  glUseProgram(0);

  items.reserve(static_cast<size_t>(config.max_draws));
  order.reserve(static_cast<size_t>(config.max_draws));
  instances.reserve(static_cast<size_t>(config.max_draws));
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

  const uint8_t white[4] = {255, 255, 255, 255};
  white_texture = upload_texture(1, 1, white);

  // Sun shadow map: a depth texture compared in hardware, which filters the comparison
  // bilinearly for free.
  const int shadow_size = std::clamp(config.shadow_map_size, 256, 8192);
  config.shadow_map_size = shadow_size;
  glGenTextures(1, &shadow_depth);
  glBindTexture(GL_TEXTURE_2D, shadow_depth);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadow_size, shadow_size, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadow_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_depth, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    return fmt::format("the {}x{} shadow-map framebuffer is incomplete", shadow_size, shadow_size);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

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

std::string Renderer::Impl::ensure_frame_targets(glm::ivec2 size) {
  if (size == frame_size && frame_fbo != 0) return {};
  if (frame_fbo == 0) {
    glGenFramebuffers(1, &frame_fbo);
    glGenTextures(1, &frame_color);
    glGenRenderbuffers(1, &frame_depth);
  }
  glBindTexture(GL_TEXTURE_2D, frame_color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindRenderbuffer(GL_RENDERBUFFER, frame_depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, frame_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame_color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frame_depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    return fmt::format("the {}x{} frame framebuffer is incomplete", size.x, size.y);
  }
  if (config.msaa_samples > 1) {
    if (msaa_fbo == 0) {
      glGenFramebuffers(1, &msaa_fbo);
      glGenRenderbuffers(1, &msaa_color);
      glGenRenderbuffers(1, &msaa_depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, config.msaa_samples, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, config.msaa_samples, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa_depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      return fmt::format("the {}x{} {}x MSAA framebuffer is incomplete", size.x, size.y, config.msaa_samples);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  frame_size = size;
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
                               glm::vec4 color, glm::vec2 fill) {
  const int quad = static_cast<int>(overlay_vertices.size() / 4);
  if (quad >= config.max_overlay_quads) {
    ++building.dropped;
    if (!warned_overlay_pool) {
      spdlog::warn("more than {} overlay quads in one frame; the rest are dropped", config.max_overlay_quads);
      warned_overlay_pool = true;
    }
    return;
  }
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  overlay_vertices.push_back({{x0, y0}, {uv.x, uv.y}, {local.x, local.y}, color, fill});
  overlay_vertices.push_back({{x1, y0}, {uv.z, uv.y}, {local.z, local.y}, color, fill});
  overlay_vertices.push_back({{x1, y1}, {uv.z, uv.w}, {local.z, local.w}, color, fill});
  overlay_vertices.push_back({{x0, y1}, {uv.x, uv.w}, {local.x, local.w}, color, fill});
  if (!overlay_batches.empty() && overlay_batches.back().texture == texture) {
    ++overlay_batches.back().quad_count;
  } else {
    overlay_batches.push_back({texture, quad, 1});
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

void Renderer::Impl::render_3d(const PassTarget& pass) {
  const float aspect = static_cast<float>(pass.size.x) / static_cast<float>(pass.size.y);
  const glm::mat4 view_proj = projection_matrix(camera, aspect) * view;
  const glm::vec3 sun = glm::length(env.sun_direction) > 1e-6f ? glm::normalize(env.sun_direction)
                                                               : glm::vec3(0, 1, 0);

  // Opaque draws grouped by mesh so each mesh is one instanced call; see-through draws after
  // them, farthest first.
  order.clear();
  for (uint32_t i = 0; i < items.size(); ++i) order.push_back(i);
  const auto opaque_end = std::partition(order.begin(), order.end(),
                                         [this](uint32_t i) { return items[i].tint.a >= 1.0f; });
  std::sort(order.begin(), opaque_end, [this](uint32_t a, uint32_t b) { return items[a].mesh < items[b].mesh; });
  std::sort(opaque_end, order.end(), [this](uint32_t a, uint32_t b) { return items[a].view_depth < items[b].view_depth; });
  const size_t opaque_count = static_cast<size_t>(opaque_end - order.begin());

  instances.clear();
  for (uint32_t i : order) {
    const DrawItem& item = items[i];
    InstanceData d;
    std::memcpy(d.model, glm::value_ptr(item.model), sizeof(d.model));
    const glm::mat3 m(item.model);
    const glm::mat3 n = std::abs(glm::determinant(m)) > 1e-12f ? glm::inverseTranspose(m) : m;
    std::memcpy(d.normal, glm::value_ptr(n), sizeof(d.normal));
    std::memcpy(d.tint, glm::value_ptr(item.tint), sizeof(d.tint));
    instances.push_back(d);
    building.triangles += meshes[item.mesh].index_count / 3;
  }
  building.meshes = static_cast<int>(items.size());
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(InstanceData) * config.max_draws), nullptr, GL_STREAM_DRAW);
  if (!instances.empty()) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(InstanceData) * instances.size()), instances.data());
  }

  // Walks the opaque groups: calls `fn(mesh slot, first instance, count)`.
  const auto for_each_group = [&](auto&& fn) {
    size_t i = 0;
    while (i < opaque_count) {
      size_t j = i + 1;
      while (j < opaque_count && items[order[j]].mesh == items[order[i]].mesh) ++j;
      fn(meshes[items[order[i]].mesh], i, j - i);
      i = j;
    }
  };

  ShadowFrame shadow;
  const bool shadows = pass.shadows && env.shadows && opaque_count > 0;
  if (shadows) {
    shadow = fit_sun_shadow(camera, aspect, sun, env.shadow_distance, config.shadow_map_size);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glViewport(0, 0, config.shadow_map_size, config.shadow_map_size);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both faces cast: ground tiles and leaves are single-sided.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(kShadowSlopeBias, kShadowConstantBias);
    glUseProgram(shadow_u.program);
    glUniformMatrix4fv(shadow_u.view_proj, 1, GL_FALSE, glm::value_ptr(shadow.view_proj));
    for_each_group([&](const MeshSlot& m, size_t first, size_t count) {
      bind_instances(m.vao, first);
      glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
      ++building.gl_draw_calls;
    });
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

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

  glUseProgram(mesh_u.program);
  glUniformMatrix4fv(mesh_u.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
  glUniformMatrix4fv(mesh_u.shadow_view_proj, 1, GL_FALSE, glm::value_ptr(shadow.view_proj));
  glUniform1f(mesh_u.normal_offset, shadow.texel_metres * kShadowNormalOffsetTexels);
  glUniform3f(mesh_u.sun_dir, sun.x, sun.y, sun.z);
  const glm::vec3 sun_color = env.sun_color * std::max(env.sun_intensity, 0.0f);
  glUniform3f(mesh_u.sun_color, sun_color.r, sun_color.g, sun_color.b);
  glUniform3f(mesh_u.ambient_sky, env.ambient_sky.r, env.ambient_sky.g, env.ambient_sky.b);
  glUniform3f(mesh_u.ambient_ground, env.ambient_ground.r, env.ambient_ground.g, env.ambient_ground.b);
  glUniform3f(mesh_u.camera_pos, camera.position.x, camera.position.y, camera.position.z);
  glUniform3f(mesh_u.fog_color, env.fog_color.r, env.fog_color.g, env.fog_color.b);
  if (pass.fog) {
    glUniform2f(mesh_u.fog_range, env.fog_start, 1.0f / std::max(env.fog_end - env.fog_start, 1e-3f));
  } else {
    glUniform2f(mesh_u.fog_range, kNoFogStart, 0.0f);
  }
  glUniform1f(mesh_u.shadow_on, shadows ? 1.0f : 0.0f);
  glUniform2f(mesh_u.shadow_texel, 1.0f / static_cast<float>(config.shadow_map_size),
              1.0f / static_cast<float>(config.shadow_map_size));
  glUniform1f(mesh_u.shadow_distance, env.shadow_distance);
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, shadow_depth);
  glActiveTexture(GL_TEXTURE0);
  for_each_group([&](const MeshSlot& m, size_t first, size_t count) {
    bind_instances(m.vao, first);
    glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    ++building.gl_draw_calls;
  });

  // Sky last among the opaque things: the depth test leaves it only the pixels nothing covers.
  glDisable(GL_CULL_FACE);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  if (pass.sky) draw_sky(aspect, sun, sun_color);

  if (opaque_count < order.size()) {
    glUseProgram(mesh_u.program);
    glEnable(GL_BLEND);
    // Colour blends over what is behind and alpha builds up "over" too: the frame stays opaque
    // for read-back, and a view cleared to transparent stays premultiplied for the overlay.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LESS);
    if (config.cull_back_faces) glEnable(GL_CULL_FACE);
    for (size_t i = opaque_count; i < order.size(); ++i) {
      const MeshSlot& m = meshes[items[order[i]].mesh];
      bind_instances(m.vao, i);
      glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, 1);
      ++building.gl_draw_calls;
    }
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
  }
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);

  if (pass.frame && config.msaa_samples > 1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_fbo);
    glBlitFramebuffer(0, 0, viewport.x, viewport.y, 0, 0, viewport.x, viewport.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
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

void Renderer::Impl::render_overlay() {
  glBindFramebuffer(GL_FRAMEBUFFER, frame_fbo);
  glViewport(0, 0, viewport.x, viewport.y);
  building.overlay_quads = static_cast<int>(overlay_vertices.size() / 4);
  if (overlay_batches.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Overlay pixels are premultiplied, so bilinear filtering never darkens a picture's edges.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glUseProgram(overlay_u.program);
  glUniform2f(overlay_u.pixel_to_ndc, 2.0f / static_cast<float>(viewport.x), 2.0f / static_cast<float>(viewport.y));
  glBindVertexArray(overlay_vao);
  glBindBuffer(GL_ARRAY_BUFFER, overlay_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(OverlayVertex) * 4 * config.max_overlay_quads), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(OverlayVertex) * overlay_vertices.size()), overlay_vertices.data());
  glActiveTexture(GL_TEXTURE0);
  for (const OverlayBatch& b : overlay_batches) {
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glDrawElements(GL_TRIANGLES, b.quad_count * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<size_t>(b.first_quad) * 6 * sizeof(uint32_t)));
    ++building.gl_draw_calls;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

// --- Public interface -------------------------------------------------------------------------

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

RendererResult Renderer::create(Window& window, const RendererConfig& config) {
  RendererResult result;
  if (!gl::functions_loaded()) {
    result.error = "no OpenGL context: open a Window before creating the renderer";
    return result;
  }
  if (config.max_draws < 1 || config.max_overlay_quads < 1) {
    result.error = fmt::format("renderer pools must hold at least one item (max_draws {}, max_overlay_quads {})",
                               config.max_draws, config.max_overlay_quads);
    return result;
  }
  std::unique_ptr<Renderer> renderer(new Renderer());
  renderer->impl_ = std::make_unique<Impl>(config);
  renderer->impl_->window = &window;
  if (std::string error = renderer->impl_->init(); !error.empty()) {
    result.error = std::move(error);
    return result;
  }
  if (!renderer->impl_->text.error().empty()) {
    spdlog::warn("text drawing is off: {}", renderer->impl_->text.error());
  }
  result.renderer = std::move(renderer);
  return result;
}

MeshResult Renderer::upload_mesh(const MeshData& mesh) {
  MeshResult result;
  if (mesh.vertices.empty() || mesh.indices.empty()) {
    result.error = fmt::format("mesh has {} vertices and {} indices; both must be non-zero",
                               mesh.vertices.size(), mesh.indices.size());
    return result;
  }
  if (mesh.indices.size() % 3 != 0) {
    result.error = fmt::format("mesh index count {} is not a whole number of triangles", mesh.indices.size());
    return result;
  }
  for (size_t i = 0; i < mesh.indices.size(); ++i) {
    if (mesh.indices[i] >= mesh.vertices.size()) {
      result.error = fmt::format("mesh index {} (at position {}) is past the {} vertices",
                                 mesh.indices[i], i, mesh.vertices.size());
      return result;
    }
  }
  glm::vec3 lo(std::numeric_limits<float>::max());
  glm::vec3 hi(std::numeric_limits<float>::lowest());
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vertex& v = mesh.vertices[i];
    for (int k = 0; k < 3; ++k) {
      if (!std::isfinite(v.position[k]) || !std::isfinite(v.normal[k])) {
        result.error = fmt::format("mesh vertex {} has a position or normal that is not a finite number", i);
        return result;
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
  result.mesh = {index, m.generation};
  return result;
}

void Renderer::destroy_mesh(MeshHandle mesh) {
  if (impl_->resolve(mesh) == nullptr) return;
  impl_->release_mesh(impl_->meshes[mesh.index]);
  impl_->free_meshes.push_back(mesh.index);
  if (!impl_->busy()) impl_->flush_dead();
}

TextureResult Renderer::create_texture(int width, int height, const uint8_t* rgba, size_t byte_count) {
  TextureResult result;
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  if (width < 1 || height < 1 || width > max_size || height > max_size) {
    result.error = fmt::format("texture size {}x{} is outside 1..{}", width, height, max_size);
    return result;
  }
  const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (rgba == nullptr || byte_count != expected) {
    result.error = fmt::format("texture {}x{} needs {} RGBA bytes, got {}", width, height, expected,
                               rgba == nullptr ? 0 : byte_count);
    return result;
  }
  std::vector<uint8_t> premultiplied(rgba, rgba + expected);
  for (size_t i = 0; i < expected; i += 4) {
    const unsigned a = premultiplied[i + 3];
    for (int c = 0; c < 3; ++c) premultiplied[i + c] = static_cast<uint8_t>((premultiplied[i + c] * a + 127) / 255);
  }
  Impl& s = *impl_;
  const uint32_t index = s.take_texture_slot();
  TextureSlot& t = s.textures[index];
  t.id = s.upload_texture(width, height, premultiplied.data());
  t.size = {width, height};
  t.live = true;
  result.texture = {index, t.generation};
  return result;
}

void Renderer::destroy_texture(TextureHandle texture) {
  if (impl_->resolve(texture) == nullptr) return;
  impl_->release_texture(impl_->textures[texture.index]);
  impl_->free_textures.push_back(texture.index);
  if (!impl_->busy()) impl_->flush_dead();
}

TextureResult Renderer::create_render_target(int width, int height) {
  TextureResult result;
  GLint max_texture = 0;
  GLint max_renderbuffer = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_renderbuffer);
  const int max_size = std::min(max_texture, max_renderbuffer);
  if (width < 1 || height < 1 || width > max_size || height > max_size) {
    result.error = fmt::format("render target size {}x{} is outside 1..{}", width, height, max_size);
    return result;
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
    result.error = fmt::format("the {}x{} render target's framebuffer is incomplete", width, height);
    return result;
  }
  result.texture = {index, t.generation};
  return result;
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
  s.window->refresh_size();
  s.viewport = s.window->drawable_size();
  s.camera = camera;
  s.view = view_matrix(camera);
  s.items.clear();
  s.overlay_vertices.clear();
  s.overlay_batches.clear();
  s.building = {};
}

void Renderer::draw(MeshHandle mesh, const glm::mat4& model, glm::vec4 tint) {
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
  const float depth = (s.view * model * glm::vec4(m->centre, 1.0f)).z;
  s.items.push_back({mesh.index, model, glm::clamp(tint, 0.0f, 16.0f), depth});
}

void Renderer::draw_rect(const Rect& rect, glm::vec4 color) {
  assert(impl_->in_frame && "draw_rect outside begin_frame / end_frame");
  if (rect.width <= 0.0f || rect.height <= 0.0f) return;
  impl_->push_quad(impl_->white_texture, rect, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 1, 1},
                   premultiply(color), {1.0f, 0.0f});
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
  s.push_quad(t->id, r, uv, local, premultiply(color), fill_attr);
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
    if (image.width > 0 && image.height > 0) fresh.texture = s.upload_texture(image.width, image.height, image.rgba.data());
    const size_t cost = std::max<size_t>(1, static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    entry = &s.text_cache.insert(s.key_buffer, fresh, cost);
  }
  if (entry->texture == 0) return;
  float x = position.x;
  if (align == TextAlign::kCenter) x -= static_cast<float>(entry->size.x) * 0.5f;
  if (align == TextAlign::kRight) x -= static_cast<float>(entry->size.x);
  // Whole pixels keep the glyphs as crisp as the rasteriser made them.
  const Rect r{std::floor(x + 0.5f), std::floor(position.y + 0.5f), static_cast<float>(entry->size.x),
               static_cast<float>(entry->size.y)};
  const float a = std::clamp(color.a, 0.0f, 1.0f);
  s.push_quad(entry->texture, r, {0, 0, 1, 1}, {0, 0, 1, 1}, glm::vec4(a), {1.0f, 0.0f});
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
  if (std::string error = s.ensure_frame_targets(s.viewport); !error.empty()) {
    spdlog::error("frame skipped: {}", error);
    s.flush_dead();
    return;
  }
  PassTarget frame;
  frame.fbo = s.config.msaa_samples > 1 ? s.msaa_fbo : s.frame_fbo;
  frame.size = s.viewport;
  s.render_3d(frame);
  s.render_overlay();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.frame_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, s.viewport.x, s.viewport.y, 0, 0, s.viewport.x, s.viewport.y,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  s.flush_dead();
  s.has_frame = true;
  s.last = s.building;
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
  s.render_3d(pass);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  s.flush_dead();
  s.last_view = s.building;
  s.items.clear();
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) spdlog::warn("OpenGL error 0x{:04x} during an off-screen view", e);
}

FrameStats Renderer::view_stats() const { return impl_->last_view; }

namespace {
// GL rows start at the bottom; images start at the top.
Image read_framebuffer(GLuint fbo, glm::ivec2 size) {
  Image image;
  image.width = size.x;
  image.height = size.y;
  const size_t row = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> raw(row * static_cast<size_t>(image.height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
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
  if (!s.has_frame) return Image{};
  return read_framebuffer(s.frame_fbo, s.frame_size);
}

Status Renderer::save_png(const std::string& path) const {
  const Image image = read_pixels();
  if (image.width == 0) return Status::failure(fmt::format("cannot save {}: no frame has been rendered yet", path));
  return write_png(image, path);
}

}  // namespace hf
