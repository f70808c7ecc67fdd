#include "player/touch_cameras.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "enemies/Enemy_Body.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/scene_render/components.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "platform/world/collider.h"
#include "platform/world/world.h"

namespace touch_cameras {

namespace {
// The arcsine comes out in radians; this is the factor the twist divides it by.
constexpr float kRadiansPerDegree = 0.0174532924f;

glm::vec3 world_direction(const OrthoView& v, glm::vec2 local) {
  return v.parent_rotation * v.local_rotation * glm::vec3(local.x, local.y, 0.0f);
}
}  // namespace

float twist_degrees(glm::vec2 old_vector, float old_distance, glm::vec2 vector, float distance) {
  const float sine = (old_vector.y * vector.x - old_vector.x * vector.y) / old_distance / distance;
  return std::asin(std::clamp(sine, -1.0f, 1.0f)) / kRadiansPerDegree;
}

void touch_camera_step(PinchMemory& m, std::span<const glm::vec2> touches, OrthoView& view) {
  auto& old = m.oldTouchPositions;
  if (touches.empty()) {
    old[0].reset();
    old[1].reset();
    return;
  }
  if (touches.size() == 1) {
    const glm::vec2 p = touches[0];
    if (old[0] && !old[1]) {
      const glm::vec2 offset = (*old[0] - p) * view.ortho_size / view.pixel_size.y * 2.0f;
      view.position += world_direction(view, offset);
    } else {
      old[1].reset();
    }
    old[0] = p;
    return;
  }
  const glm::vec2 P = touches[0];
  const glm::vec2 Q = touches[1];
  const glm::vec2 v = P - Q;
  const float d = glm::length(v);
  if (!old[1] || !old[0]) {
    old[0] = P;
    old[1] = Q;
    m.oldTouchVector = v;
    m.oldTouchDistance = d;
    return;
  }
  // Fingers on one pixel, now or last frame, give no direction and no scale: re-anchor and
  // leave the view as it is rather than fill it with infinities.
  if (d < kMinPinchPixels || m.oldTouchDistance < kMinPinchPixels) {
    old[0] = P;
    old[1] = Q;
    m.oldTouchVector = v;
    m.oldTouchDistance = d;
    return;
  }
  const glm::vec2 S = view.pixel_size;
  view.position += world_direction(view, (*old[0] + *old[1] - S) * view.ortho_size / S.y);
  const float twist = twist_degrees(m.oldTouchVector, m.oldTouchDistance, v, d);
  view.local_rotation = glm::normalize(view.local_rotation * hf::quat_from_euler_degrees({0.0f, 0.0f, twist}));
  view.ortho_size *= m.oldTouchDistance / d;
  view.position -= world_direction(view, (P + Q - S) * view.ortho_size / S.y);
  old[0] = P;
  old[1] = Q;
  m.oldTouchVector = v;
  m.oldTouchDistance = d;
}

glm::vec2 clamp_look(glm::vec2 rotation, glm::vec2 delta, glm::vec2 x_limits, glm::vec2 y_limits) {
  return {std::clamp(rotation.x + delta.x, x_limits.x, x_limits.y),
          std::clamp(rotation.y + delta.y, y_limits.x, y_limits.y)};
}

}  // namespace touch_cameras

namespace {
void set_look(hf::Transform& t, float rotation_x, float rotation_y) {
  t.set_local_rotation(hf::quat_from_euler_degrees({-rotation_y, rotation_x, 0.0f}));
}

// Turns a look (Smooth_Camera_Movement, MouseLook_c) by `direction` times its sensitivities,
// within its limits, and points its object that way.
template <class Look>
void turn(Look& look, glm::vec2 direction) {
  const glm::vec2 r = touch_cameras::clamp_look({look.rotationX, look.rotationY},
                                                {direction.x * look.sensitivityX, direction.y * look.sensitivityY},
                                                {look.minimumX, look.maximumX}, {look.minimumY, look.maximumY});
  look.rotationX = r.x;
  look.rotationY = r.y;
  set_look(look.transform(), look.rotationX, look.rotationY);
}

// The camera on screen: cameras that film into a texture (the minimap) never count.
hf::scene::Camera* main_camera() {
  hf::scene::Camera* best = nullptr;
  for (hf::scene::Camera* c : hf::scene::Camera::all())
    if (c->active_and_enabled() && c->target_texture.empty() && (best == nullptr || c->depth > best->depth)) best = c;
  return best;
}
}  // namespace

// ---- TouchCamera

void TouchCamera::on_frame() {
  hf::Input* in = hf::services().input;
  hf::scene::Camera* cam = object().get_component<hf::scene::Camera>();
  if (in == nullptr || cam == nullptr) return;
  std::array<glm::vec2, 2> fingers{};
  size_t count = 0;
  for (const hf::Touch& t : in->touches()) {
    if (count == fingers.size()) break;
    fingers[count++] = t.position;
  }
  touch_cameras::OrthoView view;
  view.position = transform().position();
  view.local_rotation = transform().local_rotation();
  if (const hf::Transform* parent = transform().parent()) view.parent_rotation = parent->rotation();
  view.ortho_size = cam->ortho_size;
  view.pixel_size = glm::vec2(std::max(in->screen_width(), 1), std::max(in->screen_height(), 1));
  touch_cameras::touch_camera_step(memory, std::span<const glm::vec2>(fingers.data(), count), view);
  transform().set_position(view.position);
  transform().set_local_rotation(view.local_rotation);
  cam->ortho_size = view.ortho_size;
}

// ---- Smooth_Camera_Movement

void Smooth_Camera_Movement::reflect(hf::Reflect<Smooth_Camera_Movement>& r) {
  r.field("sensitivityX", &Smooth_Camera_Movement::sensitivityX)
      .field("sensitivityY", &Smooth_Camera_Movement::sensitivityY)
      .field("minimumX", &Smooth_Camera_Movement::minimumX)
      .field("maximumX", &Smooth_Camera_Movement::maximumX)
      .field("minimumY", &Smooth_Camera_Movement::minimumY)
      .field("maximumY", &Smooth_Camera_Movement::maximumY)
      .field("TouchSensMult", &Smooth_Camera_Movement::TouchSensMult)
      .field("sliderObj", &Smooth_Camera_Movement::sliderObj);
}

void Smooth_Camera_Movement::on_first_run() {
  const glm::vec2 screen = hf::ui::screen_size();
  // Seven tenths of the width: the right part of the screen keeps its buttons to itself.
  scwidth = screen.x * 0.5f + screen.x / 5.0f;
  scheight = screen.y;
  hf::SceneObject* area = engine().create_object("TouchAim", &object());
  hf::ui::TouchArea* aim = area->add_component<hf::ui::TouchArea>();
  aim->set_screen_rect({0.0f, 0.0f, scwidth, scheight}, hf::ui::TouchAnchor::kTopLeft);
  touchAim = hf::Ref<hf::ui::TouchArea>(aim);
}

void Smooth_Camera_Movement::on_frame() {
  hf::ui::TouchArea* aim = touchAim.get();
  // The drag turns the camera it carries; while that camera is not the one showing (the
  // helicopter's pilot view while the player is on foot) the area leaves the fingers to the
  // controls that are.
  if (const hf::scene::Camera* cam = object().get_component_in_children<hf::scene::Camera>(); cam != nullptr && aim != nullptr)
    aim->set_enabled(cam->enabled());
  const glm::vec2 d = aim != nullptr ? aim->smoothed_drag() : glm::vec2(0.0f);
  Aim(glm::vec2(d.x, -d.y) * TouchSensMult);
}

void Smooth_Camera_Movement::Aim(glm::vec2 direction) {
  mouseDirection = direction;
  const hf::SceneObject* o = sliderObj.get();
  if (const hf::ui::Slider* s = o != nullptr ? o->get_component<hf::ui::Slider>() : nullptr) {
    sensitivityX = s->value();
    sensitivityY = s->value();
  } else if (!warned_) {
    spdlog::warn("{}: sliderObj carries no Slider; the look keeps its sensitivity", object().path());
    warned_ = true;
  }
  turn(*this, direction);
}

// ---- MouseLook_c

void MouseLook_c::reflect(hf::Reflect<MouseLook_c>& r) {
  r.field("sensitivityX", &MouseLook_c::sensitivityX)
      .field("sensitivityY", &MouseLook_c::sensitivityY)
      .field("minimumX", &MouseLook_c::minimumX)
      .field("maximumX", &MouseLook_c::maximumX)
      .field("minimumY", &MouseLook_c::minimumY)
      .field("maximumY", &MouseLook_c::maximumY)
      .field("mouseDirection", &MouseLook_c::mouseDirection);
}

void MouseLook_c::on_first_run() {
  if (hf::Rigidbody* rb = object().get_component<hf::Rigidbody>()) rb->freeze_rotation = true;
}

void MouseLook_c::on_frame() { turn(*this, mouseDirection); }

// ---- CameraMovement

void CameraMovement::reflect(hf::Reflect<CameraMovement>& r) {
  r.field("sensX", &CameraMovement::sensX)
      .field("sensY", &CameraMovement::sensY)
      .field("minY", &CameraMovement::minY)
      .field("maxY", &CameraMovement::maxY);
}

void CameraMovement::on_frame() {
  const hf::Input* in = hf::services().input;
  if (in == nullptr || in->touch_count() < 1) return;
  const hf::Touch& t = in->touch(0);
  if (t.phase != hf::TouchPhase::kMoved) return;
  const float dt = engine().time().delta;
  rotationX += t.delta.x * sensX * dt;
  rotationY = std::clamp(rotationY + t.delta.y * sensY * dt, minY, maxY);
  set_look(transform(), rotationX, rotationY);
}

// ---- Camera_CrossAlerter

void Camera_CrossAlerter::reflect(hf::Reflect<Camera_CrossAlerter>& r) {
  r.field("ref_crossHair", &Camera_CrossAlerter::ref_crossHair);
}

bool Camera_CrossAlerter::centre_on_enemy() {
  const hf::scene::Camera* cam = main_camera();
  if (cam == nullptr) return false;
  // Through the centre of the picture a camera's ray is its own forward, whatever its lens.
  const hf::Transform& t = cam->transform();
  const auto hit = hf::ray_cast(t.position(), t.forward());
  if (!hit || hit->object == nullptr) return false;
  // The hit is usually a hit zone; the enemy is whichever object above it carries the tag (a
  // creature's root, a soldier inside its post). A body lying there until it is removed is no
  // longer a target.
  for (const hf::SceneObject* o = hit->object; o != nullptr; o = o->parent())
    if (o->tag() == "Enemy") return !Enemy_Body::enemy_down(*hit->object);
  return false;
}

void Camera_CrossAlerter::on_late_frame() {
  hf::ui::Image* cross = ref_crossHair.get();
  if (cross == nullptr) return;
  const glm::vec4 colour = centre_on_enemy() ? kOnEnemy : kSafe;
  // The ticks around the dot are part of the crosshair too; each keeps its own transparency.
  auto paint = [&colour](auto& self, hf::SceneObject& o) -> void {
    if (hf::ui::Image* image = o.get_component<hf::ui::Image>())
      image->color = glm::vec4(glm::vec3(colour), image->color.a);
    for (hf::Transform* child : o.transform().children()) self(self, child->object());
  };
  paint(paint, cross->object());
}
