#include "platform/kits/minimap/minimap.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "platform/scene_render/components.h"
#include "platform/ui/canvas.h"

namespace hf {

namespace {

// The camera sees this far below the followed object: valleys and lake beds around a hilltop.
constexpr float kDepthBelowMetres = 200.0f;
// Near plane of the map camera, well above anything the map shows.
constexpr float kNearPlaneMetres = 1.0f;
// Smallest and largest picture side, texels: below 16 the map is unreadable anyway; the upper
// bound is the camera's own.
constexpr int kMinTexels = 16;
constexpr int kMaxTexels = 2048;
// Far below any camera a scene sets up.
constexpr float kMapCameraDepth = -1.0e6f;
// Outlines make the blips and the marker read on any ground colour.
constexpr glm::vec4 kOutline{0.0f, 0.0f, 0.0f, 0.75f};
constexpr float kOutlinePixels = 1.0f;
// Rows of the marker's arrow per canvas unit of its height: a row every two units is a smooth
// enough edge at HUD sizes.
constexpr float kArrowRowsPerUnit = 0.5f;

bool finite_positive(float v) { return std::isfinite(v) && v > 0.0f; }

void push_rect(ui::DrawList& out, const SceneObject& source, float x, float y, float w, float h, glm::vec4 color) {
  ui::DrawCommand& d = out.emplace_back();
  d.kind = ui::DrawKind::kRect;
  d.rect = {x, y, w, h};
  d.color = color;
  d.source = &source;
}

// A round-looking dot of diameter `size` from two crossed rectangles (an octagon at HUD sizes).
void push_dot(ui::DrawList& out, const SceneObject& source, glm::vec2 c, float size, glm::vec4 color) {
  const float across = size;
  const float narrow = size * 0.6f;
  push_rect(out, source, c.x - across * 0.5f, c.y - narrow * 0.5f, across, narrow, color);
  push_rect(out, source, c.x - narrow * 0.5f, c.y - across * 0.5f, narrow, across, color);
}

// An arrow pointing up with its tip `size / 2` above `c`, as rows that widen downwards.
void push_arrow(ui::DrawList& out, const SceneObject& source, glm::vec2 c, float size, glm::vec4 color) {
  const int rows = std::max(3, static_cast<int>(std::lround(size * kArrowRowsPerUnit)));
  const float row_height = size / static_cast<float>(rows);
  const float base = size * 0.8f;
  for (int i = 0; i < rows; ++i) {
    const float w = base * static_cast<float>(i + 1) / static_cast<float>(rows);
    push_rect(out, source, c.x - w * 0.5f, c.y - size * 0.5f + row_height * static_cast<float>(i), w, row_height,
              color);
  }
}

glm::vec4 faded(glm::vec4 color, float alpha) { return {glm::vec3(color), color.a * alpha}; }

}  // namespace

MinimapHooks& minimap_hooks() {
  static MinimapHooks hooks;
  return hooks;
}

Minimap::Minimap() { raycast_target = false; }  // The map shows; it takes no touches from the HUD.

void Minimap::reflect(Reflect<Minimap>& r) {
  r.inherit<ui::Graphic>()
      .field("tracked", &Minimap::tracked)
      .field("following", &Minimap::following)
      .field("height", &Minimap::height)
      .field("rotate_with_target", &Minimap::rotate_with_target)
      .field("range", &Minimap::range)
      .field("blip_tag", &Minimap::blip_tag)
      .field("texture", &Minimap::texture)
      .field("texture_size", &Minimap::texture_size)
      .field("refresh_interval", &Minimap::refresh_interval)
      .field("inset", &Minimap::inset)
      .field("blip_size", &Minimap::blip_size)
      .field("blip_color", &Minimap::blip_color)
      .field("marker_size", &Minimap::marker_size)
      .field("marker_color", &Minimap::marker_color);
}

SceneObject* Minimap::target() const {
  if (following < 0 || following >= static_cast<int32_t>(tracked.size())) return nullptr;
  return tracked[static_cast<size_t>(following)].get();
}

scene::Camera* Minimap::camera() const { return camera_.get(); }

glm::vec2 Minimap::to_map(glm::vec3 world) const {
  const SceneObject* t = target();
  if (t == nullptr || !(range > 0.0f)) return glm::vec2(0.0f);
  const glm::vec3 d = world - t->transform().position();
  glm::vec2 p{d.x, d.z};
  if (rotate_with_target) {
    const glm::vec3 f = t->transform().forward();
    const float heading = std::atan2(f.x, f.z);
    const float c = std::cos(heading);
    const float s = std::sin(heading);
    p = {c * d.x - s * d.z, s * d.x + c * d.z};
  }
  return p / range;
}

void Minimap::blips(std::vector<glm::vec2>& out) const {
  out.clear();
  if (target() == nullptr) return;
  engine().for_each_with_tag(blip_tag, [&](const SceneObject& o) {
    // A tagged object inside another tagged one is a part of it (a leg, a hit zone), not a
    // second enemy. Tagged objects may sit anywhere in a level's hierarchy (a soldier on its
    // post inside the level's world), so depth alone decides nothing.
    for (const SceneObject* up = o.parent(); up != nullptr; up = up->parent())
      if (up->tag() == blip_tag) return;
    const glm::vec2 p = to_map(o.transform().position());
    if (glm::length(p) <= 1.0f) out.push_back(p);
  });
}

void Minimap::on_created() {
  SceneObject* holder = engine().create_object("MapCamera", &object());
  scene::Camera* cam = holder->add_component<scene::Camera>();
  cam->projection = scene::CameraProjection::kOrthographic;
  cam->near_plane = kNearPlaneMetres;
  cam->target_texture = texture;
  cam->map_forms = true;
  // Code that looks for "the" camera by highest depth must never pick the map's.
  cam->depth = kMapCameraDepth;
  camera_ = Ref<scene::Camera>(cam);
  // Until it has a target the camera would film an empty patch of the world's origin.
  if (const SceneObject* t = target()) {
    place_camera(*t);
  } else {
    cam->set_enabled(false);
  }
}

void Minimap::on_late_frame() {
  if (minimap_hooks().choose_target) {
    if (std::optional<int> pick = minimap_hooks().choose_target(*this)) {
      if (*pick >= 0 && *pick < static_cast<int>(tracked.size())) following = *pick;
      else spdlog::warn("{}: asked to follow tracked object {}, but it tracks {}", object().path(), *pick, tracked.size());
    }
  }
  if (const SceneObject* t = target()) {
    place_camera(*t);
  } else if (scene::Camera* cam = camera_.get()) {
    cam->set_enabled(false);  // The followed object is gone: nothing left to film.
  }
}

void Minimap::on_disabled() {
  // A map nobody sees is not filmed; the next late frame with a target turns it back on.
  if (scene::Camera* cam = camera_.get()) cam->set_enabled(false);
}

void Minimap::place_camera(const SceneObject& t) {
  scene::Camera* cam = camera_.get();
  if (cam == nullptr) return;
  cam->set_enabled(true);
  const float above = finite_positive(height) ? height : 300.0f;
  const glm::vec3 p = t.transform().position();
  cam->transform().set_position({p.x, p.y + above, p.z});
  float yaw = 0.0f;
  if (rotate_with_target) {
    const glm::vec3 f = t.transform().forward();
    yaw = glm::degrees(std::atan2(f.x, f.z));
  }
  // Pitched straight down, the camera's up is the followed object's heading (or world +z), and
  // the scene camera's mirroring keeps the world's +x to the right of the picture.
  cam->transform().set_rotation(quat_from_euler_degrees({90.0f, yaw, 0.0f}));
  cam->far_plane = above + kDepthBelowMetres;
  cam->target_texture = texture;
  cam->refresh_interval = std::max(refresh_interval, 1);

  // The picture matches the widget's shape, and its texels its pixels unless told otherwise.
  const ui::ScreenRect pic = picture_rect(ui::rect_of(object()), ui::canvas_scale_of(object()));
  const float w = std::max(pic.width, 1.0f);
  const float h = std::max(pic.height, 1.0f);
  const float longer_pixels = std::max(w, h);
  const int longer = std::clamp(texture_size > 0 ? static_cast<int>(texture_size) : static_cast<int>(std::ceil(longer_pixels)),
                                kMinTexels, kMaxTexels);
  const float texels_per_pixel = static_cast<float>(longer) / longer_pixels;
  cam->target_width = std::max(1, static_cast<int>(std::lround(w * texels_per_pixel)));
  cam->target_height = std::max(1, static_cast<int>(std::lround(h * texels_per_pixel)));
  // `range` reaches the nearer edge; the camera's size is half the picture's height.
  const float metres = finite_positive(range) ? range : 120.0f;
  cam->ortho_size = metres * std::max(1.0f, h / w);
}

ui::ScreenRect Minimap::picture_rect(const ui::ScreenRect& rect, float scale) const {
  const float in = std::isfinite(inset) ? std::max(inset, 0.0f) * scale : 0.0f;
  ui::ScreenRect r{rect.x + in, rect.y + in, std::max(rect.width - 2.0f * in, 0.0f), std::max(rect.height - 2.0f * in, 0.0f)};
  return r;
}

void Minimap::append_draw(ui::DrawList& out, const ui::ScreenRect& rect, glm::vec4 tint, float scale) const {
  const glm::vec4 c = shown_color() * tint;
  if (c.a <= 0.0f) return;
  const ui::ScreenRect pic = picture_rect(rect, scale);
  if (pic.width <= 0.0f || pic.height <= 0.0f) return;
  const SceneObject* t = target();
  const scene::Camera* cam = camera_.get();
  // Without a live, running camera the texture is stale or was never drawn.
  if (cam != nullptr && cam->active_and_enabled()) {
    ui::DrawCommand& d = out.emplace_back();
    d.kind = ui::DrawKind::kImage;
    d.rect = pic;
    d.color = c;
    d.sprite = texture;
    d.source = &object();
  }
  if (t == nullptr) return;

  const glm::vec2 centre = pic.center();
  const float half = std::min(pic.width, pic.height) * 0.5f;
  const float outline = kOutlinePixels * scale;
  const float dot = (finite_positive(blip_size) ? blip_size : 7.0f) * scale;
  blips(scratch_);
  for (const glm::vec2& b : scratch_) {
    // Map y is up, the screen's is down.
    glm::vec2 at = centre + glm::vec2(b.x, -b.y) * half;
    at.x = std::clamp(at.x, pic.x + dot * 0.5f, pic.x + pic.width - dot * 0.5f);
    at.y = std::clamp(at.y, pic.y + dot * 0.5f, pic.y + pic.height - dot * 0.5f);
    push_dot(out, object(), at, dot + 2.0f * outline, faded(kOutline, c.a));
    push_dot(out, object(), at, dot, faded(blip_color, c.a));
  }

  const float marker = (finite_positive(marker_size) ? marker_size : 14.0f) * scale;
  if (rotate_with_target) {
    push_arrow(out, object(), centre, marker + 3.0f * outline, faded(kOutline, c.a));
    push_arrow(out, object(), centre, marker, faded(marker_color, c.a));
  } else {
    // A north-up map cannot turn an arrow made of rectangles: a dot, and a tick where it heads.
    const glm::vec3 f = t->transform().forward();
    glm::vec2 heading{f.x, -f.z};
    heading = glm::length(heading) > 1e-6f ? glm::normalize(heading) : glm::vec2(0.0f, -1.0f);
    const float body = marker * 0.6f;
    const glm::vec2 tick = centre + heading * (marker * 0.55f);
    push_dot(out, object(), centre, body + 2.0f * outline, faded(kOutline, c.a));
    push_dot(out, object(), tick, body * 0.5f + 2.0f * outline, faded(kOutline, c.a));
    push_dot(out, object(), centre, body, faded(marker_color, c.a));
    push_dot(out, object(), tick, body * 0.5f, faded(marker_color, c.a));
  }
}

}  // namespace hf
