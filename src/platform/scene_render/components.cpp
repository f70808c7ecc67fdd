/*
 * Turns what scene data sets on cameras, lights and mesh renderers into values a renderer can use.
 * Camera, Light and MeshRenderer objects join a list for their type when constructed and leave it
 * when destroyed; all() and on_screen() read those lists. view(), target_size() and environment()
 * leave the set fields alone and build corrected copies on each call. Light colours stay display
 * values in the component and become linear only in environment(). A mesh renderer keeps a
 * snapshot of its source, so a caller can poll it for changes.
 */
#include "platform/scene_render/components.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <spdlog/spdlog.h>

#include "platform/scene_render/model_source.h"

namespace hf::scene {

namespace {

// One list per component type, built on first use, so it exists however early a component is made.
// The pointers do not own anything.
template <class T>
std::vector<T*>& registry() {
  static std::vector<T*> all;
  return all;
}

// Closes the gap without reordering the rest: all() promises creation order and on_screen() breaks
// ties by it. Entries shift, so a loop over all() must not destroy components of that type.
template <class T>
void unregister(T* self) {
  auto& all = registry<T>();
  all.erase(std::remove(all.begin(), all.end(), self), all.end());
}

// The sRGB curve is a straight line near black and a power above it: 0.5 gives about 0.214. Input
// over 1 is cut to 1, so extra brightness has to come from intensity.
float srgb_to_linear(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The two toes meet: 0.04045 / 12.92 is about 0.0031308. The clamp means only 0..1 survives a
// round trip.
float linear_to_srgb(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

glm::vec4 display4(glm::vec3 linear) { return glm::vec4(display_from_linear(linear), 1.0f); }

// NaN and infinity both fail, so callers fall back to their default.
bool finite_positive(float v) { return std::isfinite(v) && v > 0.0f; }

// Fog that never shows: the renderer always fogs, so "off" puts it far past anything drawn.
constexpr float kNoFogStart = 1.0e6f;

}  // namespace

glm::vec3 linear_from_display(glm::vec3 d) { return {srgb_to_linear(d.r), srgb_to_linear(d.g), srgb_to_linear(d.b)}; }
glm::vec3 display_from_linear(glm::vec3 l) { return {linear_to_srgb(l.r), linear_to_srgb(l.g), linear_to_srgb(l.b)}; }

// ---- Camera

Camera::Camera() { registry<Camera>().push_back(this); }
Camera::~Camera() { unregister(this); }
const std::vector<Camera*>& Camera::all() { return registry<Camera>(); }

// The strict comparison keeps the earliest camera among equals: depths 0, 1, 1 choose the second.
// A camera marked destroyed stays listed until its destructor runs, hence the first test.
Camera* Camera::on_screen() {
  Camera* chosen = nullptr;
  for (Camera* c : all()) {
    if (c->destroyed() || !c->active_and_enabled() || !c->target_texture.empty()) continue;
    if (chosen == nullptr || c->depth > chosen->depth) chosen = c;
  }
  return chosen;
}

hf::Camera Camera::view() const {
  hf::Camera c;
  c.projection = projection == CameraProjection::kOrthographic ? Projection::kOrthographic : Projection::kPerspective;
  c.position = transform().position();
  // The renderer's camera looks down its -z; a scene object's forward is +z. Turning round
  // alone would put the object's +x (its right, for everything that moves in the game) on
  // the left of the screen, so the picture is mirrored back.
  c.rotation = transform().rotation() * glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));
  c.mirror_x = true;
  // Clamping alone would let NaN through, so the finite test comes first: 200 becomes 179, NaN
  // becomes 60.
  c.fov_y_degrees = std::isfinite(fov) ? std::clamp(fov, 1.0f, 179.0f) : 60.0f;
  c.near_plane = finite_positive(near_plane) ? near_plane : 0.3f;
  // Compared with the corrected near plane, so that must be set first. Near 0.3 with far 0.1 gives
  // 1000.3.
  c.far_plane = std::isfinite(far_plane) && far_plane > c.near_plane ? far_plane : c.near_plane + 1000.0f;
  c.ortho_size = finite_positive(ortho_size) ? ortho_size : 5.0f;
  return c;
}

glm::ivec2 Camera::target_size() const {
  return {std::clamp(target_width, 1, kMaxTargetSize), std::clamp(target_height, 1, kMaxTargetSize)};
}

// The strings are the keys scene data uses; "near" and "far" differ from their members' names.
void Camera::reflect(Reflect<Camera>& r) {
  r.field("projection", &Camera::projection)
      .field("fov", &Camera::fov)
      .field("near", &Camera::near_plane)
      .field("far", &Camera::far_plane)
      .field("ortho_size", &Camera::ortho_size)
      .field("depth", &Camera::depth)
      .field("target_texture", &Camera::target_texture)
      .field("target_width", &Camera::target_width)
      .field("target_height", &Camera::target_height)
      .field("refresh_interval", &Camera::refresh_interval)
      .field("clear_color", &Camera::clear_color)
      .field("map_forms", &Camera::map_forms);
}

// ---- Light

Light::Light() {
  // An untouched light reproduces the renderer's default environment. These values replace the
  // header's initialisers for fog and shadow distance, and colours are stored as display values
  // because environment() converts them back.
  const Environment e;
  color = display4(e.sun_color);
  sky_zenith = display4(e.sky_zenith);
  sky_horizon = display4(e.sky_horizon);
  sky_ground = display4(e.sky_ground);
  ambient_sky = display4(e.ambient_sky);
  ambient_ground = display4(e.ambient_ground);
  fog_color = display4(e.fog_color);
  fog_start = e.fog_start;
  fog_end = e.fog_end;
  shadow_distance = e.shadow_distance;
  registry<Light>().push_back(this);
}
Light::~Light() { unregister(this); }
const std::vector<Light*>& Light::all() { return registry<Light>(); }

Environment Light::environment() const {
  Environment e;
  // A forward too short to give a direction, or NaN, falls back to a fixed slanted sun.
  const glm::vec3 forward = transform().forward();
  // Light travels along the object's forward, so the sun lies the other way.
  e.sun_direction = glm::length(forward) > 1e-6f ? -forward : glm::vec3(0.4f, 0.8f, 0.3f);
  e.sun_color = linear_from_display(glm::vec3(color));
  e.sun_intensity = std::isfinite(intensity) ? std::max(intensity, 0.0f) : 1.0f;
  e.sky_zenith = linear_from_display(glm::vec3(sky_zenith));
  e.sky_horizon = linear_from_display(glm::vec3(sky_horizon));
  e.sky_ground = linear_from_display(glm::vec3(sky_ground));
  e.ambient_sky = linear_from_display(glm::vec3(ambient_sky));
  e.ambient_ground = linear_from_display(glm::vec3(ambient_ground));
  e.fog_color = linear_from_display(glm::vec3(fog_color));
  e.shadows = shadows;
  e.shadow_distance = finite_positive(shadow_distance) ? shadow_distance : 80.0f;
  // Returning here skips the range check, so a bad range gives no warning while fog is off.
  if (!fog) {
    e.fog_start = kNoFogStart;
    e.fog_end = kNoFogStart * 2.0f;
    return e;
  }
  e.fog_start = std::isfinite(fog_start) ? std::max(fog_start, 0.0f) : 60.0f;
  e.fog_end = std::isfinite(fog_end) ? fog_end : e.fog_start + 340.0f;
  // Start 100 with end 50 ends at 101. The warning prints the values as set, and warned_ is not
  // reset, so each light reports once even if its range changes later.
  if (e.fog_end <= e.fog_start) {
    if (!warned_) {
      spdlog::warn("Light on '{}': fog_end {} is not beyond fog_start {}; fog ends 1 m after it starts",
                   object().path(), fog_end, fog_start);
      warned_ = true;
    }
    e.fog_end = e.fog_start + 1.0f;
  }
  return e;
}

void Light::reflect(Reflect<Light>& r) {
  r.field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("shadows", &Light::shadows)
      .field("shadow_distance", &Light::shadow_distance)
      .field("sky_zenith", &Light::sky_zenith)
      .field("sky_horizon", &Light::sky_horizon)
      .field("sky_ground", &Light::sky_ground)
      .field("ambient_sky", &Light::ambient_sky)
      .field("ambient_ground", &Light::ambient_ground)
      .field("fog", &Light::fog)
      .field("fog_color", &Light::fog_color)
      .field("fog_start", &Light::fog_start)
      .field("fog_end", &Light::fog_end);
}

// ---- MeshRenderer

void TerrainParams::reflect(Reflect<TerrainParams>& r) {
  r.field("seed", &TerrainParams::seed)
      .field("size", &TerrainParams::size)
      .field("resolution", &TerrainParams::resolution)
      .field("hill_height", &TerrainParams::hill_height)
      .field("hill_spacing", &TerrainParams::hill_spacing)
      .field("rim_height", &TerrainParams::rim_height)
      .field("water_level", &TerrainParams::water_level)
      .field("water", &TerrainParams::water);
}

MeshRenderer::MeshRenderer() { registry<MeshRenderer>().push_back(this); }
MeshRenderer::~MeshRenderer() { unregister(this); }
const std::vector<MeshRenderer*>& MeshRenderer::all() { return registry<MeshRenderer>(); }

void MeshRenderer::on_created() {
  if (!clip.empty()) set_clip(clip);
}

// A model name takes precedence, so an unknown one is a problem even when a primitive is set.
std::string MeshRenderer::source_problem() const {
  if (!model.empty()) {
    if (!model_source().knows(model)) return "no model is called '" + model + "'";
    return {};
  }
  if (primitive == Primitive::kNone) return "it names neither a model nor a primitive";
  return {};
}

// Reports a change once, since the snapshot is replaced before returning true. Tint, material and
// clip are not compared, so changing them does not ask for a new model lookup. `set` makes the
// first call true even if every field equals its default.
bool MeshRenderer::take_source_change() {
  Source& s = source_;
  if (s.set && s.model == model && s.seed == seed && s.part == part && s.hidden_parts == hidden_parts &&
      s.primitive == primitive && s.size == size && s.color == color && s.terrain == terrain)
    return false;
  // Positional: the order must match the members of Source.
  s = Source{model, seed, part, hidden_parts, primitive, size, color, terrain, true};
  return true;
}

void MeshRenderer::set_clip(std::string_view name) {
  const std::optional<Clip> named = clip_named(name);
  if (!named && !name.empty())
    spdlog::warn("MeshRenderer on '{}': no clip is called '{}'; it poses as '{}'", object().path(), name,
                 clip_name(clip_from_name(name)));
  const Clip next = clip_from_name(name);
  // `name` may view `clip` itself, as in on_created(), so a separate string is built before the
  // old text is replaced. Do not read `name` after this line.
  clip = std::string(name);
  // Repeating the current clip does not restart it. Until `started` is set, kIdle is just the
  // default, so asking for "idle" still records a start time.
  if (motion_.clip == next && motion_.started) return;
  motion_.clip = next;
  motion_.clip_start = engine().time().time;
}

void MeshRenderer::reflect(Reflect<MeshRenderer>& r) {
  // The "clip" field binds only the string, while SetClip goes through set_clip() and updates the
  // motion state too.
  r.field("model", &MeshRenderer::model)
      .field("seed", &MeshRenderer::seed)
      .field("primitive", &MeshRenderer::primitive)
      .field("size", &MeshRenderer::size)
      .field("color", &MeshRenderer::color)
      .field("terrain", &MeshRenderer::terrain)
      .field("tint", &MeshRenderer::tint)
      .field("cast_shadows", &MeshRenderer::cast_shadows)
      .field("clip", &MeshRenderer::clip)
      .field("max_distance", &MeshRenderer::max_distance)
      .field("part", &MeshRenderer::part)
      .field("hidden_parts", &MeshRenderer::hidden_parts)
      .field("material", &MeshRenderer::material)
      .field("main_texture_offset", &MeshRenderer::main_texture_offset)
      .method("SetClip", &MeshRenderer::set_clip_by_message);
}

}  // namespace hf::scene
