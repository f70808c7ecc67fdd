#include "platform/scene_render/render_system.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>
#include <spdlog/spdlog.h>

#include "platform/anim/animator.h"
#include "platform/anim/clip_animation.h"
#include "platform/core/engine.h"
#include "platform/render/camera_math.h"
#include "platform/render/renderer.h"
#include "platform/scene_render/components.h"
#include "platform/scene_render/material.h"
#include "platform/ui/ui.h"

namespace hf::scene {

namespace {

// The renderer blends a draw when its tint alpha is below 1; parts whose own vertices are
// see-through (water, flames) get a tint just under 1 so they take that path unchanged.
constexpr float kSeeThroughTintAlpha = 0.999f;
// Posed models reach outside their rest bounds (a falling body, a raised trunk), so culling
// keeps this much margin around them.
constexpr float kPoseMargin = 1.3f;
// Ground speeds that switch an object without a clip of its own from idle to walk and from
// walk to run, m/s; the run threshold grows with the model's height at the hips (a tall
// animal walking is faster than a small one trotting).
constexpr float kWalkSpeed = 0.25f;
constexpr float kRunSpeedPerRootMetre = 2.2f;
// How quickly the measured speed follows the object, s: long enough to ignore one uneven frame.
constexpr float kSpeedSmoothing = 0.15f;
// Shapes in a map are drawn at least this many texels across, so a tree is a dot, not a speck.
constexpr float kMinShapeTexels = 4.0f;
// A jump farther than this in one frame is a teleport (a respawn, a new level), not a stride.
constexpr float kTeleportMetres = 25.0f;
// An unposed model that has kept its place this many frames casts a still shadow, which the
// renderer keeps instead of drawing it every frame; one that moves casts a moving one again.
constexpr uint32_t kStillAfterFrames = 2;

uint64_t hash_of(const void* data, size_t n) {
  // FNV-1a: the inputs are a few floats and handles, and any bit that changes must show.
  const auto* b = static_cast<const uint8_t*>(data);
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
  return h;
}

uint64_t hash_combine(uint64_t seed, uint64_t h) { return seed ^ (h + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2)); }

// What a texture camera sees from, field by field (the structs have padding).
uint64_t view_key(const hf::Camera& c, const ViewOptions& o, glm::ivec2 size) {
  const float numbers[] = {c.position.x, c.position.y, c.position.z, c.rotation.w, c.rotation.x, c.rotation.y,
                           c.rotation.z, c.fov_y_degrees, c.near_plane, c.far_plane, c.ortho_size,
                           o.clear_color.r, o.clear_color.g, o.clear_color.b, o.clear_color.a};
  const int flags[] = {static_cast<int>(c.projection), c.mirror_x, o.shadows, o.fog, o.sky, size.x, size.y};
  return hash_combine(hash_of(numbers, sizeof numbers), hash_of(flags, sizeof flags));
}

float identity_phase(const SceneObject& o) {
  // The golden ratio spreads consecutive ids evenly over 0..1.
  const float x = static_cast<float>(o.handle().index) * 0.6180339887f;
  return x - std::floor(x);
}

bool animated(ModelKind k) { return k != ModelKind::kStatic; }

// Seconds into a clip as the procedural poses want them. Cycles (idle, walk, run) run on our
// own clock from when the clip began, so an animation's loop length never makes a stride
// jump; a strike is stretched over the animation's clip; hits and deaths take its time.
float clip_seconds(Clip clip, double since_start, float anim_time, float anim_normalized, bool from_animation) {
  if (!from_animation) return static_cast<float>(std::max(0.0, since_start));
  switch (clip) {
    case Clip::kIdle:
    case Clip::kWalk:
    case Clip::kRun: return static_cast<float>(std::max(0.0, since_start));
    case Clip::kAttack: return anim_normalized * kAttackCycleSeconds;
    case Clip::kHit:
    case Clip::kDeath: return anim_time;
  }
  return anim_time;
}

// What an animation component above the object shows, if any: a clip-based animation wins
// over a state machine on the same object, as only one of them drives a model.
std::optional<AnimPose> animation_pose(const SceneObject& object) {
  for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
    if (const ClipAnimation* c = o->get_component<ClipAnimation>(); c && c->active_and_enabled()) return c->pose();
    if (const Animator* a = o->get_component<Animator>(); a && a->active_and_enabled()) return a->pose();
  }
  return std::nullopt;
}

}  // namespace

RenderSystem::RenderSystem(Engine& engine, Renderer& renderer, RenderSystemConfig config)
    : engine_(engine), renderer_(renderer), config_(std::move(config)), cache_(renderer), sprites_(renderer, config_.sprite_dir) {
  system_id_ = engine_.add_system(SystemPhase::Render, "scene render", [this](float) { render_frame(); });
}

RenderSystem::~RenderSystem() { engine_.remove_system(system_id_); }

std::unique_ptr<RenderSystem> install_render_system(Engine& engine, Renderer& renderer, RenderSystemConfig config) {
  return std::make_unique<RenderSystem>(engine, renderer, std::move(config));
}

void RenderSystem::set_culture(std::string_view culture) { default_family_ = std::string(font_family_for_culture(culture)); }

void RenderSystem::render_frame() {
  stats_ = {};
  ++frame_;

  Camera* chosen = Camera::on_screen();
  const hf::Camera view = chosen ? chosen->view() : hf::Camera{};
  stats_.had_camera = chosen != nullptr;
  if (chosen == nullptr && !warned_no_camera_) {
    spdlog::warn("scene '{}' has no enabled camera; only the sky and the UI are drawn", engine_.active_scene());
    warned_no_camera_ = true;
  }
  if (chosen != nullptr) warned_no_camera_ = false;

  Environment env;
  for (Light* l : Light::all()) {
    if (l->destroyed() || !l->active_and_enabled()) continue;
    env = l->environment();
    break;
  }
  renderer_.set_environment(env);
  // Before the frame, so the UI below shows this frame's pictures.
  render_targets();
  renderer_.begin_frame(view);
  if (chosen != nullptr) {
    const glm::ivec2 vp = renderer_.viewport_size();
    Pass pass;
    pass.aspect = vp.y > 0 ? static_cast<float>(vp.x) / static_cast<float>(vp.y) : 1.0f;
    pass.min_object_share = config_.min_object_screen_share;
    pass.min_part_share = config_.min_part_screen_share;
    pass.far_model_share = config_.far_model_screen_share;
    pass.shadow_keep = env.shadows ? env.shadow_distance : 0.0f;
    pass.still_reach = env.shadows ? still_shadow_reach(env.shadow_distance) : 0.0f;
    // Past the end of the fog everything is the fog colour: nothing there needs drawing.
    pass.max_distance = std::min(view.far_plane, env.fog_end);
    draw_scene(view, pass);
  }
  if (config_.draw_ui) {
    const glm::ivec2 vp = renderer_.viewport_size();
    ui::set_screen_size(vp.x, vp.y);
    ui::collect_draw_list(ui_list_);
    stats_.ui_commands = static_cast<int>(ui_list_.size());
    draw_ui(renderer_, ui_list_, sprites_, text_fits_, default_family_);
  }
  renderer_.end_frame();
  stats_.cache = cache_.stats();
}

void RenderSystem::render_targets() {
  for (Camera* c : Camera::all()) {
    if (c->destroyed() || !c->active_and_enabled() || c->target_texture.empty()) continue;
    const glm::ivec2 size = c->target_size();
    Target& t = targets_[c->target_texture];
    if (!t.texture.valid() || !renderer_.is_render_target(t.texture) || t.size != size) {
      TextureResult made = renderer_.create_render_target(size.x, size.y);
      if (!made.ok()) {
        if (!warned_target_) {
          spdlog::warn("Camera on '{}': texture '{}' cannot be made: {}; it draws nothing", c->object().path(),
                       c->target_texture, made.error());
          warned_target_ = true;
        }
        continue;
      }
      // The sprite library owns it from here: the UI finds it by name, and a resize replaces it.
      sprites_.adopt(c->target_texture, made.value());
      t = Target{made.value(), size, 0, false};
    }
    const uint64_t interval = static_cast<uint64_t>(std::max(c->refresh_interval, 1));
    if (t.drawn && frame_ - t.last_frame < interval) continue;
    const hf::Camera view = c->view();
    ViewOptions options;
    options.clear_color = glm::clamp(c->clear_color, 0.0f, 1.0f);
    if (!renderer_.begin_view(t.texture, view, options)) continue;
    const float texels = static_cast<float>(size.y);
    Pass pass;
    pass.aspect = static_cast<float>(size.x) / texels;
    pass.min_object_share = config_.target_min_texels / texels;
    pass.min_part_share = config_.target_min_texels / texels;
    pass.far_model_share = config_.far_model_screen_share;
    pass.shadow_keep = 0.0f;
    pass.max_distance = view.far_plane;
    pass.track_motion = false;
    pass.map_forms = c->map_forms;
    if (view.projection == Projection::kOrthographic)
      pass.min_shape_metres = kMinShapeTexels * 2.0f * view.ortho_size / texels;
    // The screen's counts stay the screen's; the view's are tallied apart.
    const RenderSystemStats screen = stats_;
    view_content_ = view_key(view, options, size);
    draw_scene(view, pass);
    const int parts = stats_.parts_drawn - screen.parts_drawn;
    stats_ = screen;
    // A map over still ground whose camera has not moved shows what it showed: drawing it
    // again would cost a pass for the same pixels.
    if (t.drawn && view_content_ == t.content) {
      renderer_.cancel_view();
      ++stats_.target_views_kept;
      t.last_frame = frame_;
      continue;
    }
    ++stats_.target_views;
    stats_.target_parts_drawn += parts;
    renderer_.end_view();
    t.drawn = true;
    t.content = view_content_;
    t.last_frame = frame_;
  }
}

void RenderSystem::draw_scene(const hf::Camera& camera, const Pass& pass) {
  pass_ = pass;
  frustum_planes(projection_matrix(camera, pass.aspect) * view_matrix(camera), frustum_);
  // Share of the view height one metre covers at one metre away (perspective), or anywhere
  // (orthographic, stored negated so draw_object knows not to divide by distance).
  const float share = camera.projection == Projection::kPerspective
                          ? 1.0f / std::tan(glm::radians(camera.fov_y_degrees) * 0.5f) * 0.5f
                          : -0.5f / camera.ortho_size;
  for (MeshRenderer* mr : MeshRenderer::all()) {
    if (mr->destroyed() || !mr->active_and_enabled()) continue;
    ++stats_.objects_seen;
    draw_object(*mr, camera.position, share);
  }
}

void RenderSystem::submit(MeshHandle mesh, const glm::mat4& model, glm::vec4 tint, DrawOptions options) {
  renderer_.draw(mesh, model, tint, options);
  if (pass_.track_motion) return;
  view_content_ = hash_combine(view_content_, hash_of(&mesh, sizeof mesh));
  view_content_ = hash_combine(view_content_, hash_of(&model, sizeof model));
  view_content_ = hash_combine(view_content_, hash_of(&tint, sizeof tint));
}

RenderSystem::PartView RenderSystem::part_visible(const glm::mat4& mat, const CachedPart& part, float scale,
                                                  const glm::vec3& eye, float limit, bool still) const {
  const glm::vec3 centre(mat * glm::vec4(part.centre, 1.0f));
  const float radius = part.radius * scale;
  const float distance = glm::length(centre - eye);
  const bool in_view = distance - radius <= limit && ball_in_frustum(frustum_, centre, radius);
  if (in_view) return PartView::kShown;
  // Tiles near the camera stay even out of view: a hill behind the player still casts its
  // shadow into the picture. A still one only casts; one not yet known to be still is drawn.
  if (still && distance - radius <= pass_.still_reach) return PartView::kShadowOnly;
  if (distance - radius <= pass_.shadow_keep) return PartView::kShown;
  return PartView::kCulled;
}

void RenderSystem::draw_map_form(const CachedModel& model, const glm::mat4& world, glm::vec4 tint) {
  if (model.map_form == MapForm::kWhole) {
    if (model.map_mesh.valid()) {
      submit(model.map_mesh, world, tint);
      ++stats_.parts_drawn;
    }
    // See-through parts (water) stay as they are: blended over the ground they cover.
    for (const CachedPart& part : model.parts) {
      if (!part.see_through || !part.mesh.valid()) continue;
      glm::vec4 part_tint = tint;
      part_tint.a = std::min(part_tint.a, kSeeThroughTintAlpha);
      submit(part.mesh, glm::translate(world, part.pivot), part_tint);
      ++stats_.parts_drawn;
    }
    return;
  }
  const MeshHandle shape = cache_.map_shape(model.map_form);
  if (!shape.valid()) return;
  const glm::vec3 lo = model.bounds_min;
  const glm::vec3 hi = model.bounds_max;
  // Never quite flat, so no scale is zero and the lighting's normal matrix stays defined.
  glm::vec3 half = glm::max((hi - lo) * 0.5f, glm::vec3(0.01f));
  const glm::vec3 mid = (lo + hi) * 0.5f;
  glm::mat4 m;
  if (model.map_form == MapForm::kDisc) {
    // A tree two texels across reads as noise in the grass: what is drawn is drawn a little
    // larger than life.
    const float least = pass_.min_shape_metres * 0.5f / std::max(max_scale(world), 1e-3f);
    half.x = std::max(half.x, least);
    half.z = std::max(half.z, least);
    // Over the footprint at the top, where it is seen from above.
    m = glm::scale(glm::translate(world, {mid.x, hi.y, mid.z}), {half.x, 1.0f, half.z});
  } else {
    m = glm::scale(glm::translate(world, mid), half * 2.0f);
  }
  submit(shape, m, tint * model.map_color);
  ++stats_.parts_drawn;
}

const Material* RenderSystem::material_of(MeshRenderer& mr) {
  if (mr.material.empty()) return nullptr;
  const Material* found = find_material(mr.material);
  if (found == nullptr && mr.warned_material != mr.material) {
    spdlog::warn("MeshRenderer on '{}': no MaterialLibrary defines the material '{}'; it keeps its own look",
                 mr.object().path(), mr.material);
    mr.warned_material = mr.material;
  }
  return found;
}

int32_t RenderSystem::textured_slot(MeshRenderer& mr, const Material& look) {
  const Picture* texture = sprites_.picture(look.main_texture);
  if (texture == nullptr || texture->width <= 0 || texture->height <= 0) return mr.cache_slot;
  const glm::vec2 size(static_cast<float>(texture->width), static_cast<float>(texture->height));
  const glm::vec2 wrapped = mr.main_texture_offset - glm::floor(mr.main_texture_offset);
  const glm::ivec2 texel = glm::min(glm::ivec2(wrapped * size), glm::ivec2(size) - 1);
  MeshRenderer::TexturedLook& t = mr.textured;
  if (t.slot < 0 || t.texture != look.main_texture || t.metres != look.texture_metres || t.texel != texel) {
    t = {look.main_texture, look.texture_metres, texel,
         cache_.textured_slot_for(mr, look.main_texture, *texture, look.texture_metres, texel)};
  }
  return t.slot;
}

float RenderSystem::choose_clip(MeshRenderer& mr, const CachedModel& model, double now, PoseInput& in,
                                PoseInput& fading_from) {
  MeshRenderer::Motion& m = mr.motion();
  const std::optional<AnimPose> anim = animation_pose(mr.object());
  Clip want = m.clip;
  if (anim && !anim->clip.empty()) {
    want = clip_from_name(anim->clip);
  } else if (!mr.clip.empty()) {
    want = clip_from_name(mr.clip);
  } else {
    const float run = kRunSpeedPerRootMetre * std::sqrt(model.root_height);
    want = m.speed < kWalkSpeed ? Clip::kIdle : m.speed < run ? Clip::kWalk : Clip::kRun;
  }
  if (want != m.clip) {
    m.clip = want;
    m.clip_start = now;
  }
  const bool from_anim = anim && !anim->clip.empty();
  in.clip = m.clip;
  in.clip_time = clip_seconds(m.clip, now - m.clip_start, from_anim ? anim->time : 0.0f,
                              from_anim ? anim->normalized_time : 0.0f, from_anim);
  if (!from_anim || anim->previous.empty() || anim->weight >= 1.0f) return 1.0f;
  fading_from.clip = clip_from_name(anim->previous);
  // Our clock for the clip fading out is gone, so it runs on the animation's time.
  fading_from.clip_time = clip_seconds(fading_from.clip, anim->previous_time, anim->previous_time,
                                       anim->previous_normalized_time, true);
  return std::clamp(anim->weight, 0.0f, 1.0f);
}

void RenderSystem::draw_object(MeshRenderer& mr, const glm::vec3& eye, float share_per_metre) {
  if (mr.take_source_change()) {
    // Checked when what it shows changes, not every frame, so a bad name is reported once.
    const std::string problem = mr.source_problem();
    mr.unusable = !problem.empty();
    mr.cache_slot = -1;
    mr.textured.slot = -1;
    if (mr.unusable) spdlog::warn("MeshRenderer on '{}': {}; it draws nothing", mr.object().path(), problem);
  }
  if (mr.unusable) {
    ++stats_.objects_culled;
    return;
  }
  if (mr.cache_slot < 0) mr.cache_slot = cache_.slot_for(mr);
  const Material* look = material_of(mr);
  const int32_t slot = look != nullptr && !look->main_texture.empty() ? textured_slot(mr, *look) : mr.cache_slot;
  const CachedModel& model = cache_.at(slot);
  glm::vec4 tint = mr.tint;
  if (look != nullptr) tint *= glm::vec4(linear_from_display(glm::vec3(look->color)), look->color.a);
  if (!model.ok) {
    ++stats_.objects_culled;
    return;
  }

  const Transform& tf = mr.transform();
  const glm::mat4 world = tf.local_to_world();
  const double now = engine_.time().time;

  // Motion is tracked even when the object is not drawn, so its clip is right when it comes
  // into view.
  MeshRenderer::Motion& m = mr.motion();
  const glm::vec3 pos(world[3]);
  // Only the screen's pass measures it: a second look in the same frame would see no movement.
  if (pass_.track_motion) {
    if (!m.started) {
      m.started = true;
      m.last_position = pos;
      m.phase = identity_phase(mr.object());
      if (mr.clip.empty()) m.clip_start = now;
    } else if (const float dt = engine_.time().delta; dt > 0.0f) {
      const glm::vec3 delta = pos - m.last_position;
      m.last_position = pos;
      if (glm::length(delta) < kTeleportMetres) {
        const float ground = glm::length(glm::vec2(delta.x, delta.z)) / dt;
        m.speed += (ground - m.speed) * (1.0f - std::exp(-dt / kSpeedSmoothing));
        const glm::vec3 forward(world[2]);
        if (const float len = glm::length(forward); len > 1e-6f) m.travel += glm::dot(delta, forward / len);
      }
    }
  }
  if (pass_.track_motion) {
    if (world == m.last_world) {
      m.unmoved_frames = std::min(m.unmoved_frames + 1, kStillAfterFrames);
    } else {
      m.last_world = world;
      m.unmoved_frames = 0;
    }
  }
  DrawOptions options;
  if (!mr.cast_shadows) {
    options.shadow = ShadowRole::kNone;
  } else if (!animated(model.kind) && m.unmoved_frames >= kStillAfterFrames) {
    options.shadow = ShadowRole::kStill;
  }
  const bool still = options.shadow == ShadowRole::kStill;
  // The clip too, so a fall that began out of view is not replayed when it comes into view.
  PoseInput in;
  PoseInput fading_from;
  float weight = 1.0f;
  if (animated(model.kind) && !pass_.map_forms) {
    in.time = static_cast<float>(std::fmod(now, 3600.0));
    in.travel = m.travel;
    in.size = model.root_height;
    in.wheel_radius = model.wheel_radius;
    in.phase = m.phase;
    fading_from = in;
    weight = choose_clip(mr, model, now, in, fading_from);
  }

  const float scale = max_scale(world);
  const glm::vec3 centre = glm::vec3(world * glm::vec4(model.centre, 1.0f));
  const float radius = model.radius * scale * (animated(model.kind) ? kPoseMargin : 1.0f);
  const float distance = glm::length(centre - eye);
  const float limit = mr.max_distance > 0.0f ? std::min(mr.max_distance, pass_.max_distance) : pass_.max_distance;
  bool visible = distance - radius <= limit && ball_in_frustum(frustum_, centre, radius);
  // How much of the view height one metre of this object covers.
  const float metre_share = share_per_metre > 0.0f ? share_per_metre / std::max(distance, 1e-3f) : -share_per_metre;
  if (visible && distance > radius && radius * 2.0f * metre_share < pass_.min_object_share) visible = false;
  // A still caster within reach is handed in even when not shown, so the shadows the renderer
  // keeps do not change as the camera turns or moves a little.
  const bool shadow_only = !visible && still && distance - radius <= pass_.still_reach;
  if (!visible) ++stats_.objects_culled;
  if (!visible && !shadow_only) return;
  if (visible) ++stats_.objects_drawn;
  options.visible = visible;

  if (pass_.map_forms) {
    if (visible) draw_map_form(model, world, tint);
    return;
  }

  // Small on screen and in a cycle (never a fall or a strike, which must read at any size).
  if (visible && model.far_mesh.valid() && radius * 2.0f * metre_share < pass_.far_model_share &&
      (in.clip == Clip::kIdle || in.clip == Clip::kWalk || in.clip == Clip::kRun) && weight >= 1.0f) {
    submit(model.far_mesh, world, tint, options);
    ++stats_.far_models;
    ++stats_.parts_drawn;
    return;
  }

  part_matrices_.resize(model.parts.size());
  for (size_t i = 0; i < model.parts.size(); ++i) {
    const CachedPart& part = model.parts[i];
    const glm::mat4& parent = part.parent >= 0 ? part_matrices_[static_cast<size_t>(part.parent)] : world;
    glm::mat4& mat = part_matrices_[i];
    if (animated(model.kind) && part.role != PartRole::kOther) {
      PartPose pose = pose_part(model.kind, part.role, in);
      if (weight < 1.0f) pose = blend(pose_part(model.kind, part.role, fading_from), pose, weight);
      mat = glm::translate(parent, part.pivot + pose.offset) * glm::mat4_cast(pose.rotation);
    } else {
      mat = glm::translate(parent, part.pivot);
    }
    if (!part.mesh.valid()) continue;
    PartView view = visible ? PartView::kShown : PartView::kShadowOnly;
    if (model.cull_parts) {
      view = part_visible(mat, part, scale, eye, limit, still);
    } else if (visible && i > 0 && part.radius * scale * 2.0f * metre_share < pass_.min_part_share) {
      view = still ? PartView::kShadowOnly : PartView::kCulled;
    }
    if (view != PartView::kShown) ++stats_.parts_skipped;
    if (view == PartView::kCulled) continue;
    glm::vec4 part_tint = tint;
    if (part.see_through) part_tint.a = std::min(part_tint.a, kSeeThroughTintAlpha);
    // Seen-through parts cast no shadow, so out of view they are nothing.
    if (view == PartView::kShadowOnly && part.see_through) continue;
    options.visible = view == PartView::kShown;
    submit(part.mesh, mat, part_tint, options);
    if (options.visible) {
      ++stats_.parts_drawn;
    } else {
      ++stats_.shadow_only_parts;
    }
  }
}

}  // namespace hf::scene
