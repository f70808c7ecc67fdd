/*
 * Turns queued mesh draws into a finished frame. Between begin_frame and end_frame, draw()
 * resolves handles and appends items with their bounds and depth; end_frame then hands the list to
 * render_3d and puts the overlay over the result. render_3d sorts the items into instanced groups,
 * writes one instance buffer in that same order, and then draws shadows, opaque groups, sky and
 * see-through items in turn. Position k of `order` is instance k of the buffer, a rule the mesh
 * draws lean on. Meshes and textures live in reusable slots, and the GL objects that all frames
 * share are built once by init().
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <spdlog/spdlog.h>

#include "platform/render/camera_math.h"
#include "platform/render/mesh_tiles.h"
#include "platform/render/renderer_impl.h"
#include "platform/render/shader_source.h"
#include "platform/render/window.h"

namespace hf {

namespace {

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
// Normal offset in shadow texels: about one and a half covers the filter's footprint.
constexpr float kShadowNormalOffsetTexels = 1.5f;
// Fog that never starts: the mesh shader always fogs, so a view without fog moves it out of reach.
constexpr float kNoFogStart = 1.0e9f;
// The sky needs a spread of view directions even for an orthographic camera, which has none of
// its own; this is the field of view it borrows.
constexpr float kOrthoSkyFovDegrees = 60.0f;

// The driver's length counts the closing null, which ends up inside the string, so trailing nulls
// and newlines are trimmed. At least one byte is set aside, so an object with no log gives an
// empty string.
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
  // GL joins the three strings in this order. The version line has to come first, and the defines
  // must stand before the body that tests them.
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

// Both stages get the same defines, so their inputs and outputs agree. Whatever fails, the objects
// made so far are deleted, `error` gets the text and the result is 0; init() goes by `error`, so
// it has to be empty on entry.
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
  // An attached shader is just flagged here: GL keeps it until the program goes, so deleting the
  // program later frees all three.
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

}  // namespace

// Fills one of the two mesh variants and returns an empty string on success. A uniform that the
// compiled variant does not use has location -1, and GL ignores writes to -1, so both variants can
// go through the same code.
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
  // A sampler's unit is stored in the program, so setting it once is enough, but the program has
  // to be in use at that moment. The plain variant may have no such sampler, which the location
  // shows.
  if (m.shadow_map >= 0) glUniform1i(m.shadow_map, kShadowUnit);
  glUseProgram(0);
  return {};
}

// Builds what outlives a frame and returns the text of the first error, or an empty string. On an
// error create() drops the whole renderer. Some settings in `config` are changed to what the
// driver or the limits allow, so later code must read them from there and not from what the caller
// passed.
std::string Renderer::Impl::init() {
  std::string error;
  if (error = init_mesh_program(mesh_plain, false); !error.empty()) return error;
  if (error = init_mesh_program(mesh_shadowed, true); !error.empty()) return error;
  shadow_u.program = link(shaders::kShadowVertex, shaders::kShadowFragment, "shadow", error);
  if (!error.empty()) return error;
  sky_dome_u.program = link(shaders::kSkyVertex, shaders::kSkyFragment, "sky", error, "#define HF_SKY_CAP 0\n");
  if (!error.empty()) return error;
  sky_cap_u.program = link(shaders::kSkyVertex, shaders::kSkyFragment, "sun's sky", error, "#define HF_SKY_CAP 1\n");
  if (!error.empty()) return error;
  overlay_u.program = link(shaders::kOverlayVertex, shaders::kOverlayFragment, "overlay", error,
                           "#define HF_RADIAL 0\n");
  if (!error.empty()) return error;
  overlay_radial_u.program = link(shaders::kOverlayVertex, shaders::kOverlayFragment, "radial overlay", error,
                                  "#define HF_RADIAL 1\n");
  if (!error.empty()) return error;

  const auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  shadow_u.view_proj = loc(shadow_u.program, "u_view_proj");
  for (SkyProgram* sky : {&sky_dome_u, &sky_cap_u}) {
    const GLuint p = sky->program;
    sky->camera_rot = loc(p, "u_camera_rot");
    sky->tan_half = loc(p, "u_tan_half");
    sky->zenith = loc(p, "u_zenith");
    sky->horizon = loc(p, "u_horizon");
    sky->ground = loc(p, "u_ground");
    sky->fog_color = loc(p, "u_fog_color");
    sky->sun_dir = loc(p, "u_sun_dir");
    sky->sun_color = loc(p, "u_sun_color");
    sky->sun_cos = loc(p, "u_sun_cos");
    sky->cap = loc(p, "u_cap");
    sky->cap_radius = loc(p, "u_cap_radius");
  }
  for (OverlayProgram* o : {&overlay_u, &overlay_radial_u}) {
    o->pixel_to_ndc = loc(o->program, "u_pixel_to_ndc");
    o->texture = loc(o->program, "u_texture");
    // Overlay textures are read from unit 0 in both variants. As with the shadow sampler, the
    // value stays with the program.
    glUseProgram(o->program);
    glUniform1i(o->texture, 0);
  }
  glUseProgram(0);

  // An item can take two places in `order` and `instances`: one in the visible part and one among
  // the shadow casters after it. With max_draws at 1000 both therefore reserve 2000, so a full
  // frame does not have to grow them.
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
  // Just a first store, so that the buffer exists before a mesh points at it; upload_instances
  // gives it a new one of the size each pass needs.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(InstanceData) * config.max_draws), nullptr, GL_STREAM_DRAW);

  // The overlay: one dynamic vertex buffer and a fixed index pattern for every quad.
  glGenVertexArrays(1, &overlay_vao);
  glBindVertexArray(overlay_vao);
  glGenBuffers(1, &overlay_vbo);
  glBindBuffer(GL_ARRAY_BUFFER, overlay_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(OverlayVertex) * 4 * config.max_overlay_quads), nullptr, GL_STREAM_DRAW);
  std::vector<uint32_t> quad_indices(static_cast<size_t>(config.max_overlay_quads) * 6);
  // The two triangles of a quad share the edge from corner 0 to corner 2. Quad 2 starts at vertex
  // 8 and gets 8, 9, 10, 10, 11, 8.
  for (uint32_t q = 0; q < static_cast<uint32_t>(config.max_overlay_quads); ++q) {
    const uint32_t pattern[6] = {0, 1, 2, 2, 3, 0};
    for (int k = 0; k < 6; ++k) quad_indices[q * 6 + k] = q * 4 + pattern[k];
  }
  glGenBuffers(1, &overlay_ibo);
  // The element buffer binding belongs to the vertex array, so this must happen while overlay_vao
  // is bound.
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
  init_sky_meshes();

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

  // Lowering the setting itself keeps later code in step: end_frame picks the target and render_3d
  // decides on the resolve by the same number. A driver maximum of 1 or less turns multisampling
  // off in both.
  if (config.msaa_samples > 1) {
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    if (config.msaa_samples > max_samples) {
      spdlog::warn("{}x MSAA asked for, the driver allows {}x", config.msaa_samples, max_samples);
      config.msaa_samples = max_samples;
    }
  }
  // GL holds an error until it is asked for, so one question at the end covers all the set-up
  // calls above.
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    return fmt::format("OpenGL error 0x{:04x} while setting up the renderer", e);
  }
  return {};
}

namespace {
// A released slot if there is one, else a new one at the end.
template <class Slot>
uint32_t take_slot(std::vector<Slot>& slots, std::vector<uint32_t>& free_list) {
  // The slot freed last goes out first. Growing the vector can move all its slots, so a reference
  // taken before this call must not be used after it; callers take the index first and then look
  // the slot up.
  if (!free_list.empty()) {
    const uint32_t index = free_list.back();
    free_list.pop_back();
    return index;
  }
  slots.emplace_back();
  return static_cast<uint32_t>(slots.size() - 1);
}
}  // namespace

uint32_t Renderer::Impl::take_texture_slot() { return take_slot(textures, free_textures); }
uint32_t Renderer::Impl::take_mesh_slot() { return take_slot(meshes, free_meshes); }

GLuint Renderer::Impl::upload_texture(int width, int height, const uint8_t* rgba) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  return make_texture(GL_RGBA8, {width, height}, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// Points the per-instance attributes of `vao` at the instances from `first` on, and leaves `vao`
// bound for the draw that follows. The pointer calls capture whichever array buffer is bound at
// the time, so the instance buffer has to be bound before them.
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
  // A matrix attribute fills one location per column: four of 16 bytes for the model, three of 12
  // for the normals. Column 2 of the model thus starts 32 bytes into the matrix.
  for (GLuint c = 0; c < 4; ++c) attr(shaders::kModel0 + c, 4, offsetof(InstanceData, model) + c * 16);
  for (GLuint c = 0; c < 3; ++c) attr(shaders::kNormalMat0 + c, 3, offsetof(InstanceData, normal) + c * 12);
  attr(shaders::kTint, 4, offsetof(InstanceData, tint));
}

// Opaque draws become instanced groups, one per mesh and shader variant, drawn nearest group
// first so the depth test turns away hidden pixels before they are shaded; see-through draws
// follow one by one, farthest first. `order` and the instance data end up in drawing order.
void Renderer::Impl::build_groups(bool shadows, bool frame, size_t& opaque_count) {
  // The sorting, the grouping and the see-through loop in render_3d must all use this same test,
  // or an item would be drawn with the wrong variant.
  const auto shadowed = [&](const DrawItem& d) { return shadows && in_shadow_reach(d); };
  order.clear();
  for (uint32_t i = 0; i < items.size(); ++i)
    if (items[i].options.visible) order.push_back(i);
  // Only the tint's alpha decides what counts as opaque; alpha in the vertex colours is not looked
  // at.
  const auto opaque_end = std::partition(order.begin(), order.end(),
                                         [this](uint32_t i) { return items[i].tint.a >= 1.0f; });
  opaque_count = static_cast<size_t>(opaque_end - order.begin());
  visible_count = order.size();
  // This first sort brings equal variant and mesh together, which the grouping loop below needs:
  // it closes a group as soon as either changes. View depth is negative ahead of the camera, so
  // the larger value is the nearer one and -5 sorts before -20.
  std::sort(order.begin(), opaque_end, [&](uint32_t a, uint32_t b) {
    const DrawItem& x = items[a];
    const DrawItem& y = items[b];
    if (shadowed(x) != shadowed(y)) return shadowed(x);
    if (x.mesh != y.mesh) return x.mesh < y.mesh;
    return x.view_depth > y.view_depth;
  });
  // Here the order is rising, so -20 comes before -5 and each blended mesh lands on top of those
  // behind it.
  std::sort(opaque_end, order.end(), [this](uint32_t a, uint32_t b) { return items[a].view_depth < items[b].view_depth; });

  groups.clear();
  for (size_t i = 0; i < opaque_count;) {
    const DrawItem& head = items[order[i]];
    DrawGroup g{head.mesh, static_cast<uint32_t>(i), 0, shadowed(head), -std::numeric_limits<float>::max()};
    for (; i < opaque_count && items[order[i]].mesh == head.mesh && shadowed(items[order[i]]) == g.shadowed; ++i) {
      // The near side of the bounding ball, not its centre: a depth of -20 with radius 3 counts as
      // -17. The start value is the lowest float, so the first item replaces it.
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
  // Group A holds places 0 to 2 and group B places 3 and 4; if B is nearer, its items move to 0
  // and 1 and A's to 2 to 4. Reading from the copy matters, as writing B in place would overwrite
  // A's first two. The see-through items behind the groups keep their places, because the counts
  // add up to opaque_count.
  for (DrawGroup& g : groups) {
    std::copy_n(scratch_order.begin() + g.first, g.count, order.begin() + next);
    g.first = next;
    next += g.count;
  }
  // Emptied before the early return, so a pass without shadows cannot be left with the caster
  // groups of the pass before.
  still_groups.clear();
  moving_groups.clear();
  if (!shadows) return;
  append_casters(ShadowRole::kStill, still_groups, frame);
  append_casters(ShadowRole::kMoving, moving_groups, frame);
}

// Writes instance k from the item at position k of `order`, so it must run after build_groups and
// before anything is drawn. Places from visible_count on belong to shadow casters.
void Renderer::Impl::upload_instances() {
  instances.clear();
  for (size_t k = 0; k < order.size(); ++k) {
    const DrawItem& item = items[order[k]];
    InstanceData d;
    std::memcpy(d.model, glm::value_ptr(item.model), sizeof(d.model));
    const glm::mat3 m(item.model);
    // The inverse transpose keeps normals at right angles to their faces under uneven scale:
    // stretching x by 2 halves a normal's x. A model flattened to nothing along an axis has no
    // inverse, and dividing by its determinant would give infinities, so its own matrix is used. A
    // uniform scale of 0.0001 has a determinant of about 1e-12, right at the limit.
    const glm::mat3 n = std::abs(glm::determinant(m)) > 1e-12f ? glm::inverseTranspose(m) : m;
    std::memcpy(d.normal, glm::value_ptr(n), sizeof(d.normal));
    std::memcpy(d.tint, glm::value_ptr(item.tint), sizeof(d.tint));
    instances.push_back(d);
    // Casters are left out, or a mesh that is both seen and casting would count twice.
    if (k < visible_count) building.triangles += meshes[item.mesh].index_count / 3;
  }
  // Counts queued items, including those that are out of view and queued for their shadow.
  building.meshes = static_cast<int>(items.size());
  if (instances.empty()) return;
  // A fresh store each pass: rewriting one the driver may still be drawing from would make it
  // wait. Sizes step in powers of two so the allocations repeat.
  const size_t bytes = sizeof(InstanceData) * instances.size();
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
  // For 5000 bytes of instances this asks for 8192, and the next call fills the first 5000.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::bit_ceil(bytes)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

// Uniforms belong to a program, so the plain and the shadowed variant each need the full set
// whenever render_3d switches to them. The program stays in use for the draws that follow.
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
    // The fourth component tells the cases apart: 1 marks a point to look from, 0 a direction
    // shared by the whole view.
    glUniform4f(m.eye, p.x, p.y, p.z, 1.0f);
  }
  glUniform3f(m.camera_pos, p.x, p.y, p.z);
  glUniform3f(m.sun_dir, sun.x, sun.y, sun.z);
  glUniform3f(m.sun_color, sun_color.r, sun_color.g, sun_color.b);
  glUniform3f(m.ambient_sky, env.ambient_sky.r, env.ambient_sky.g, env.ambient_sky.b);
  glUniform3f(m.ambient_ground, env.ambient_ground.r, env.ambient_ground.g, env.ambient_ground.b);
  glUniform3f(m.fog_color, env.fog_color.r, env.fog_color.g, env.fog_color.b);
  if (pass.fog) {
    // The second value is one over the fog's depth: from 60 to 400 m it is 1 / 340, about 0.0029.
    // The lower bound keeps an end at or before the start from dividing by zero or turning the
    // sign.
    glUniform2f(m.fog_range, env.fog_start, 1.0f / std::max(env.fog_end - env.fog_start, 1e-3f));
  } else {
    glUniform2f(m.fog_range, kNoFogStart, 0.0f);
  }
  // The shadow sampler's location doubles as the sign of the shadowed variant. With texels of 0.1
  // m the offset along the normal comes to 0.15 m.
  if (m.shadow_map >= 0) {
    glUniformMatrix4fv(m.shadow_view_proj, 1, GL_FALSE, glm::value_ptr(shadow.view_proj));
    glUniform1f(m.normal_offset, shadow.texel_metres * kShadowNormalOffsetTexels);
    glUniform1f(m.shadow_distance, env.shadow_distance);
  }
}

// Draws all of a group's instances in one call with whatever program and state are current, so the
// visible pass and the shadow casters can share it.
void Renderer::Impl::draw_group(const DrawGroup& g) {
  const MeshSlot& m = meshes[g.mesh];
  bind_instances(m.vao, g.first);
  glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(g.count));
  ++building.gl_draw_calls;
}

void Renderer::Impl::draw_casters(const std::vector<DrawGroup>& casters) {
  for (const DrawGroup& g : casters) draw_group(g);
}

// Draws one view, the window's or another target's, from the camera, view matrix and items already
// set. Grouping fixes the order, the upload writes it out, and the shadow pass draws from that
// buffer, so these three steps cannot change places. The height must not be zero, since the aspect
// ratio divides by it; end_frame returns before this for an empty viewport.
void Renderer::Impl::render_3d(const PassTarget& pass) {
  const float aspect = static_cast<float>(pass.size.x) / static_cast<float>(pass.size.y);
  const glm::mat4 view_proj = projection_matrix(camera, aspect) * view;
  // Normalising a zero vector would put NaN into the lighting and the shadow matrix, so a sun
  // without a direction stands straight overhead.
  const glm::vec3 sun = glm::length(env.sun_direction) > 1e-6f ? glm::normalize(env.sun_direction)
                                                               : glm::vec3(0, 1, 0);
  const glm::vec3 sun_color = env.sun_color * std::max(env.sun_intensity, 0.0f);

  // With nothing opaque that casts, the shadow pass and the dearer shader variant are both
  // skipped. See-through items do not count.
  const bool casters = std::any_of(items.begin(), items.end(), [](const DrawItem& d) {
    return d.options.shadow != ShadowRole::kNone && d.tint.a >= 1.0f;
  });
  const bool shadows = pass.shadows && env.shadows && casters;
  // Views other than the frame use their own camera and leave the anchor alone; otherwise it would
  // jump between cameras within one frame.
  if (shadows && pass.frame) shadow_anchor.follow(camera.position, env.shadow_distance * kShadowAnchorMargin);
  size_t opaque_count = 0;
  build_groups(shadows, pass.frame, opaque_count);
  upload_instances();

  ShadowFrame shadow;
  const GLuint shadow_map = shadows ? render_shadow(pass, aspect, sun, shadow) : 0;

  // The target, viewport and masks are set after the shadow pass so that nothing it left behind
  // carries over.
  glBindFramebuffer(GL_FRAMEBUFFER, pass.fbo);
  glViewport(0, 0, pass.size.x, pass.size.y);
  // A clear obeys the write masks: with depth writes still off, the old depth would survive it.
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

  // Unit 0 is made active again straight away, because code that binds a texture without choosing
  // a unit expects that one. Without shadows the map is 0, which unbinds whatever was there.
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, shadow_map);
  glActiveTexture(GL_TEXTURE0);
  // Shadowed groups come first, so the opaque loop sets a program at most twice. The see-through
  // loop carries on from the last one and switches only where neighbours differ.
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
  // The sky is drawn at depth 1, the very value the clear left, so a strict less-than would reject
  // all of it.
  glDepthFunc(GL_LEQUAL);
  // Depth writes stay off through the see-through draws too, so one blended mesh cannot cut out
  // another; they still test against the opaque depth.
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
    // These are drawn singly to keep their far-to-near order, which grouping by mesh would break.
    // The index i serves both as the place in `order` and as the instance to read.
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

  // The first copy averages the samples into a target with one sample per pixel, and the second
  // puts that into the window. Source and target areas have equal size, which a multisample blit
  // requires.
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

// Elevations of the dome's rings, degrees: close together about the horizon, where the haze
// and the ground's blend bend sharply, wider apart where the colour changes slowly.
constexpr float kSkyRingDegrees[] = {-90, -70, -50, -30, -20, -15, -12.5f, -10, -8, -6, -4.5f, -3, -2, -1, -0.5f, 0,
                                     0.5f, 1, 1.5f, 2, 3, 4, 5, 6.5f, 8, 10, 12.5f, 15, 19, 24, 30, 38, 48, 60,
                                     75, 90};
// Around the dome: 7.5 degrees apart, close enough for the sun's wide glow outside the cap.
constexpr int kSkyDomeSegments = 48;
// The cap: rings out from the sun and segments around it.
constexpr int kSkyCapRings = 6;
constexpr int kSkyCapSegments = 32;
// How far out from the sun the cap reaches at least: past it the tight glow is under a
// thousandth and the dome's vertices carry what is left.
constexpr float kSkyCapMinRadians = 0.26f;

// Puts two grids into one vertex and one index buffer, the dome first and the cap after it. Both
// use three floats, but with different meanings: a dome vertex is a unit direction, while a cap
// vertex holds the cosine and sine of its angle round the sun and how far out it lies, from 0 to
// 1.
void Renderer::Impl::init_sky_meshes() {
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;
  // Quads of a grid of `rows` rings by `columns` points round, wrapping round, from `first`.
  const auto grid = [&](uint32_t first, int rows, int columns) {
    const auto up = static_cast<uint32_t>(columns);
    for (int r = 0; r + 1 < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const uint32_t a = first + static_cast<uint32_t>(r * columns + c);
        // The last column joins back to the first: on the dome, point 47 of a ring connects to
        // point 0, so there is no seam or doubled vertex.
        const uint32_t b = first + static_cast<uint32_t>(r * columns + (c + 1) % columns);
        indices.insert(indices.end(), {a, b, b + up, a, b + up, a + up});
      }
    }
  };
  for (const float degrees : kSkyRingDegrees) {
    const float e = glm::radians(degrees);
    for (int c = 0; c < kSkyDomeSegments; ++c) {
      const float a = glm::two_pi<float>() * static_cast<float>(c) / kSkyDomeSegments;
      vertices.emplace_back(std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a));
    }
  }
  grid(0, static_cast<int>(std::size(kSkyRingDegrees)), kSkyDomeSegments);
  // Taken before the cap is added: 35 bands of 48 quads with 6 indices each make 10080. draw_sky
  // uses it both as the dome's count and as the place where the cap starts.
  sky_dome_indices = static_cast<GLsizei>(indices.size());
  const auto cap_first = static_cast<uint32_t>(vertices.size());
  // Six steps outward need seven rings. On ring 0 all the points have distance 0 and meet at the
  // sun itself.
  for (int r = 0; r <= kSkyCapRings; ++r) {
    for (int c = 0; c < kSkyCapSegments; ++c) {
      const float a = glm::two_pi<float>() * static_cast<float>(c) / kSkyCapSegments;
      vertices.emplace_back(std::cos(a), std::sin(a), static_cast<float>(r) / kSkyCapRings);
    }
  }
  // The cap's indices already include cap_first, so it draws from the shared vertex buffer with no
  // base vertex.
  grid(cap_first, kSkyCapRings + 1, kSkyCapSegments);
  sky_cap_indices = static_cast<GLsizei>(indices.size()) - sky_dome_indices;

  glGenVertexArrays(1, &sky_vao);
  glGenBuffers(1, &sky_vbo);
  glGenBuffers(1, &sky_ibo);
  glBindVertexArray(sky_vao);
  glBindBuffer(GL_ARRAY_BUFFER, sky_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(glm::vec3)), vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sky_ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
  glBindVertexArray(0);
}

// Draws the dome and then the finer cap round the sun over it. It relies on render_3d having set
// the less-or-equal depth test and turned depth writes and culling off.
void Renderer::Impl::draw_sky(float aspect, glm::vec3 sun, glm::vec3 sun_color) {
  const glm::mat3 cam_rot = glm::mat3_cast(glm::normalize(camera.rotation));
  const float fov = camera.projection == Projection::kPerspective ? camera.fov_y_degrees : kOrthoSkyFovDegrees;
  // Half the view's height at distance 1: 60 degrees gives about 0.577, and an aspect of 16:9
  // widens it to about 1.026. A mirrored camera flips the sign of the width alone.
  const float t = std::tan(glm::radians(fov) * 0.5f);
  const float disc = glm::radians(std::clamp(env.sun_disc_degrees, 0.0f, 20.0f));
  const auto set = [&](const SkyProgram& p) {
    glUseProgram(p.program);
    glUniformMatrix3fv(p.camera_rot, 1, GL_FALSE, glm::value_ptr(cam_rot));
    glUniform2f(p.tan_half, (camera.mirror_x ? -t : t) * aspect, t);
    glUniform3f(p.zenith, env.sky_zenith.r, env.sky_zenith.g, env.sky_zenith.b);
    glUniform3f(p.horizon, env.sky_horizon.r, env.sky_horizon.g, env.sky_horizon.b);
    glUniform3f(p.ground, env.sky_ground.r, env.sky_ground.g, env.sky_ground.b);
    glUniform3f(p.fog_color, env.fog_color.r, env.fog_color.g, env.fog_color.b);
    glUniform3f(p.sun_dir, sun.x, sun.y, sun.z);
    glUniform3f(p.sun_color, sun_color.r, sun_color.g, sun_color.b);
    // The inner 80% is solid, the rest a soft edge, so the disc has no stair-stepped rim.
    glUniform2f(p.sun_cos, std::cos(disc), std::cos(disc * 0.8f) + 1e-6f);
  };
  glBindVertexArray(sky_vao);
  // Squeezes all depths to 1, so the sky lies behind everything whatever its vertices say. The
  // full range has to come back at the end, or the next meshes would all land on that depth too.
  gl::depth_range(1.0f, 1.0f);
  set(sky_dome_u);
  glDrawElements(GL_TRIANGLES, sky_dome_indices, GL_UNSIGNED_INT, nullptr);
  // The cap's frame: two directions across the sun's, then the sun's.
  const glm::vec3 side = std::abs(sun.y) < 0.99f ? glm::normalize(glm::cross(sun, glm::vec3(0, 1, 0)))
                                                 : glm::vec3(1, 0, 0);
  // Near the vertical, the cross product of the sun with straight up shrinks to nothing and cannot
  // be normalised, so the x axis takes over as `side`. That axis may not be quite square to the
  // sun, hence the second normalise.
  const glm::mat3 cap(side, glm::normalize(glm::cross(sun, side)), sun);
  set(sky_cap_u);
  glUniformMatrix3fv(sky_cap_u.cap, 1, GL_FALSE, glm::value_ptr(cap));
  // The default disc of 1.5 degrees gives about 0.047, so the minimum of 0.26 holds; at the
  // largest, 20 degrees, the cap grows to about 0.387 and still reaches past the rim.
  glUniform1f(sky_cap_u.cap_radius, std::max(kSkyCapMinRadians, disc * 1.05f + 0.02f));
  glDrawElements(GL_TRIANGLES, sky_cap_indices, GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<size_t>(sky_dome_indices) * sizeof(uint32_t)));
  gl::depth_range(0.0f, 1.0f);
  building.gl_draw_calls += 2;
}

// --- Public interface -------------------------------------------------------------------------

Renderer::Renderer() = default;
// Defaulted here because deleting the Impl needs its full type, which renderer_impl.h brings in.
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
  // Has to come before init(), as compile() picks the shader prefix by it.
  g_es_context = window.gles();
  renderer->impl_ = std::make_unique<Impl>(config);
  // A bare pointer used by each frame, so the window must outlive the renderer.
  renderer->impl_->window = &window;
  if (std::string error = renderer->impl_->init(); !error.empty()) {
    return RendererResult::failure(std::move(error));
  }
  // Missing text is no reason to fail: the renderer is still handed out and the log says why
  // strings will not show.
  if (!renderer->impl_->text.error().empty()) {
    spdlog::warn("text drawing is off: {}", renderer->impl_->text.error());
  }
  return renderer;
}

// Checks everything before taking a slot, so a refused mesh leaves nothing to undo. The index
// check matters most: both the tile cutter and the GPU look vertices up without one.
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
      // A NaN or infinity would spoil the bounds worked out below, and with them culling and
      // sorting for the whole mesh. Colours are not checked.
      if (!std::isfinite(v.position[k]) || !std::isfinite(v.normal[k])) {
        return MeshResult::failure(fmt::format("mesh vertex {} has a position or normal that is not a finite number", i));
      }
    }
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }

  Impl& s = *impl_;
  std::vector<MeshData> tiles = cut_into_tiles(mesh, s.config.mesh_tile_metres);
  if (tiles.empty()) {
    const uint32_t index = s.upload_slot(mesh);
    return MeshHandle{index, s.meshes[index].generation};
  }
  std::vector<uint32_t> tile_slots;
  tile_slots.reserve(tiles.size());
  for (const MeshData& tile : tiles) tile_slots.push_back(s.upload_slot(tile));
  // The slot behind a tiled mesh's handle gets no buffers of its own here, just the bounds, the
  // full index count and the list of tile slots that draw() walks. It is taken after the tiles,
  // because taking slots may move the pool and break the reference below.
  const uint32_t index = s.take_mesh_slot();
  MeshSlot& m = s.meshes[index];
  m.live = true;
  m.index_count = static_cast<GLsizei>(mesh.indices.size());
  m.centre = (lo + hi) * 0.5f;
  for (const Vertex& v : mesh.vertices) m.radius = std::max(m.radius, glm::length(v.position - m.centre));
  m.tiles = std::move(tile_slots);
  return MeshHandle{index, m.generation};
}

// Uploads one mesh, whole or a tile, into a slot of its own and returns its index. The bounding
// ball sits at the middle of the box and reaches to the farthest vertex, which is no larger than a
// ball round the box's corners.
uint32_t Renderer::Impl::upload_slot(const MeshData& mesh) {
  glm::vec3 lo(std::numeric_limits<float>::max());
  glm::vec3 hi(std::numeric_limits<float>::lowest());
  for (const Vertex& v : mesh.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  const uint32_t index = take_mesh_slot();
  MeshSlot& m = meshes[index];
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
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
  // A divisor of 1 moves these attributes on once per instance instead of once per vertex. The
  // vertex array remembers this and the enabling, so bind_instances has just the pointers to set.
  for (GLuint a = shaders::kModel0; a <= shaders::kTint; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glGenBuffers(1, &m.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  // Gives the instance attributes a first valid pointer, so none is enabled without a buffer
  // behind it.
  bind_instances(m.vao, 0);
  glBindVertexArray(0);
  return index;
}

void Renderer::destroy_mesh(MeshHandle mesh) {
  Impl& s = *impl_;
  if (s.resolve(mesh) == nullptr) return;
  // Moving the list out leaves the slot's own one empty. That matters on reuse: draw() takes a
  // slot with tiles for a tiled mesh, and upload_slot does not clear the list. The temporary lives
  // until the loop ends.
  for (const uint32_t tile : std::vector<uint32_t>(std::move(s.meshes[mesh.index].tiles))) {
    s.release_mesh(s.meshes[tile]);
    s.recycle(s.free_meshes, tile);
  }
  s.release_mesh(s.meshes[mesh.index]);
  s.recycle(s.free_meshes, mesh.index);
}

// Copies the pixels, multiplies colour by alpha as the atlas and the blending expect, and places
// the result on a shared page or in a texture of its own. The caller's buffer is not needed
// afterwards.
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
    // Adding 127 rounds to the nearest value: 200 at alpha 128 is 25600, plus 127, over 255, which
    // gives 100. Full alpha leaves a colour as it was.
    for (int c = 0; c < 3; ++c) premultiplied[i + c] = static_cast<uint8_t>((premultiplied[i + c] * a + 127) / 255);
  }
  Impl& s = *impl_;
  const uint32_t index = s.take_texture_slot();
  TextureSlot& t = s.textures[index];
  t.place = {};
  if (width <= kAtlasPictureTexels && height <= kAtlasPictureTexels) {
    int emptied = -1;
    t.place = s.atlas->add(width, height, premultiplied.data(), s.frame_number, true, emptied);
    // Making room may have wiped a page of strings, so whatever still points into it must be
    // dropped before it is drawn from again.
    if (emptied >= 0) s.forget_page(emptied);
  }
  // A picture that is too large, or finds the atlas full, has page -1 and gets its own texture.
  // Otherwise this is the page's texture, which others share, so it must not be deleted along with
  // this slot.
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
  impl_->recycle(impl_->free_textures, texture.index);
}

glm::ivec2 Renderer::texture_size(TextureHandle texture) const {
  const TextureSlot* t = impl_->resolve(texture);
  return t ? t->size : glm::ivec2(0);
}

void Renderer::set_environment(const Environment& environment) { impl_->env = environment; }
const Environment& Renderer::environment() const { return impl_->env; }

// Starts a frame with empty lists and fresh counts. The drawable size is read once here and holds
// until end_frame, so a resize in between takes effect with the next frame.
void Renderer::begin_frame(const Camera& camera) {
  Impl& s = *impl_;
  assert(!s.in_frame && "begin_frame called twice without end_frame");
  assert(!s.in_view && "begin_frame inside begin_view / end_view");
  s.in_frame = true;
  // Raised before anything is queued: the atlas compares page use with this number to spare pages
  // the current frame reads.
  ++s.frame_number;
  s.window->refresh_size();
  s.viewport = s.window->drawable_size();
  s.camera = camera;
  s.view = view_matrix(camera);
  // Needs the camera and view set above. A height of zero, as in a minimised window, gets an
  // aspect of 1 to avoid the division.
  s.set_frustum(s.viewport.y > 0 ? static_cast<float>(s.viewport.x) / static_cast<float>(s.viewport.y) : 1.0f);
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
  // A stale handle costs one skipped draw, not the frame. The warning comes once for the
  // renderer's life, while the dropped count goes on.
  if (m == nullptr) {
    ++s.building.dropped;
    if (!s.warned_stale_mesh) {
      spdlog::warn("draw with an invalid or destroyed mesh handle (slot {}); skipped", mesh.index);
      s.warned_stale_mesh = true;
    }
    return;
  }
  if (m->tiles.empty()) {
    // A whole mesh is queued without a view test, so here the caller's `visible` stands as given;
    // tiles are tested one by one below.
    s.queue_draw(mesh.index, *m, model, tint, options);
    return;
  }
  for (const uint32_t index : m->tiles) {
    const MeshSlot& tile = s.meshes[index];
    const glm::vec3 centre(model * glm::vec4(tile.centre, 1.0f));
    // Uneven scale turns the ball into an ellipsoid; growing the radius by the largest scale still
    // encloses it.
    const float radius = tile.radius * max_scale(model);
    DrawOptions o = options;
    o.visible = o.visible && ball_in_frustum(s.frustum, centre, radius);
    // A tile out of sight may still throw its shadow into it.
    if (!o.visible && o.shadow == ShadowRole::kNone) continue;
    // A refusal means the pool is full, and the remaining tiles would fare no better. The rest of
    // the mesh therefore counts as one drop.
    if (!s.queue_draw(index, tile, model, tint, o)) return;
  }
}

bool Renderer::Impl::queue_draw(uint32_t mesh, const MeshSlot& m, const glm::mat4& model, glm::vec4 tint,
                                DrawOptions options) {
  if (items.size() >= static_cast<size_t>(config.max_draws)) {
    ++building.dropped;
    if (!warned_draw_pool) {
      spdlog::warn("more than {} mesh draws in one frame; the rest are dropped", config.max_draws);
      warned_draw_pool = true;
    }
    return false;
  }
  const glm::vec3 centre(model * glm::vec4(m.centre, 1.0f));
  const float radius = m.radius * max_scale(model);
  // View space looks down negative z, so a centre 20 m ahead has depth -20. Both sorts in
  // build_groups go by this sign.
  const float depth = (view * glm::vec4(centre, 1.0f)).z;
  // The gap from the camera to the nearest point of the ball: a centre 50 m off with radius 8
  // gives 42, and a camera inside the ball gives 0.
  const float distance = std::max(glm::length(centre - camera.position) - radius, 0.0f);
  // Tints above 1 are let through to brighten a mesh, up to 16. An alpha above 1 still counts as
  // opaque.
  items.push_back({mesh, model, glm::clamp(tint, 0.0f, 16.0f), depth, centre, radius, distance, options});
  return true;
}

// Uses the same projection and view as render_3d, so what is culled matches what would be drawn
// for that aspect.
void Renderer::Impl::set_frustum(float aspect) { frustum_planes(projection_matrix(camera, aspect) * view, frustum); }

void Renderer::end_frame() {
  Impl& s = *impl_;
  assert(s.in_frame && "end_frame without begin_frame");
  // Cleared ahead of the early returns, so a skipped frame does not trip the assertion in the next
  // begin_frame.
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
  // Framebuffer 0 is the window. With multisampling the scene goes to its own target first, and
  // render_3d copies it across at the end.
  frame.fbo = s.config.msaa_samples > 1 ? s.msaa_fbo : 0;
  frame.size = s.viewport;
  // Closes the stretch since the last mark, so the game's own work is not charged to the first
  // render pass.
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
  // Copied once the counts are complete, so stats() does not show a frame that is half built.
  s.last = s.building;
  pass_timer().count(s.building.gl_draw_calls, s.building.triangles);
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) spdlog::warn("OpenGL error 0x{:04x} during the frame", e);
}

glm::ivec2 Renderer::viewport_size() const { return impl_->viewport; }
FrameStats Renderer::stats() const { return impl_->last; }

}  // namespace hf
