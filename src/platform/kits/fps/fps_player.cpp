/*
 * Moves the player by ray casts and splits the look between the body and the camera pivot. Each
 * frame on_frame() polls the input, then turns, walks and finally acts on what the eye rests on,
 * so each step works from the pose the one before it left. Walls trim the horizontal step first,
 * then gravity and a downward ray settle the height. Ground contact found in one frame decides
 * whether a jump may start in the next. Death sets restarting, which stops these steps until
 * reset_player() clears it.
 */
#include "platform/kits/fps/fps_player.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "platform/core/services.h"
#include "platform/kits/fps/fps_hooks.h"
#include "platform/kits/fps/fps_input.h"
#include "platform/world/world.h"

namespace hf {

namespace {
// Feet find the ground a little below the sole as well, so walking down a gentle slope keeps
// the player on it instead of hopping off every frame.
constexpr float kGroundSkin = 0.05f;
// Walls are felt at knee height above the step height, so a ledge the feet can climb is not
// taken for a wall; and again at the waist and just below the eyes, so a body that stands clear
// of the ground (a car's chassis above its wheels, a low branch) stops the walk too.
constexpr float kWallProbeAboveStep = 0.05f;
constexpr float kWallProbeWaist = 1.0f;
constexpr float kWallProbeBelowEye = 0.15f;
constexpr float kGroundSnapTolerance = 1e-3f;
}  // namespace

void FpsPlayer::reflect(Reflect<FpsPlayer>& r) {
  r.field("walk_speed", &FpsPlayer::walk_speed)
      .field("sprint_speed", &FpsPlayer::sprint_speed)
      .field("jump_speed", &FpsPlayer::jump_speed)
      .field("gravity", &FpsPlayer::gravity)
      .field("radius", &FpsPlayer::radius)
      .field("step_height", &FpsPlayer::step_height)
      .field("eye_height", &FpsPlayer::eye_height)
      .field("look_sensitivity", &FpsPlayer::look_sensitivity)
      .field("max_pitch", &FpsPlayer::max_pitch)
      .field("use_distance", &FpsPlayer::use_distance)
      .field("ground_layers", &FpsPlayer::ground_layers)
      .field("camera_pivot", &FpsPlayer::camera_pivot)
      .field("crosshair", &FpsPlayer::crosshair)
      .field("third_person_view", &FpsPlayer::third_person_view)
      .field("third_person_body", &FpsPlayer::third_person_body)
      .field("input", &FpsPlayer::input)
      .field("weapons", &FpsPlayer::weapons)
      .field("hitPoints", &FpsPlayer::hitPoints)
      .field("maximumHitPoints", &FpsPlayer::maximumHitPoints)
      .field("invulnerable", &FpsPlayer::invulnerable)
      .method("HealPlayer", &FpsPlayer::heal_method)
      .method("ApplyPlayerDamage", &FpsPlayer::apply_damage_method)
      .method("ShowCrosshair", &FpsPlayer::show_crosshair);
}

FpsInput* FpsPlayer::input_state() const {
  if (FpsInput* in = input.get()) return in;
  return object().get_component<FpsInput>();
}

void FpsPlayer::on_first_run() {
  const glm::vec3 euler = transform().euler_angles();
  yaw_ = euler.y;
  floor_y_ = transform().position().y;
  if (SceneObject* pivot = camera_pivot.get()) {
    // Pitch is positive upwards, the opposite of the pivot's x angle, and is folded into -180..180
    // before the clamp: an x of 350 gives -350, then 10 degrees up. Unfolded, -350 would clamp to
    // the lowest pitch.
    float p = -pivot->transform().euler_angles().x;
    if (p > 180.0f) p -= 360.0f;
    if (p < -180.0f) p += 360.0f;
    pitch_ = std::clamp(p, -max_pitch, max_pitch);
  }
  show_crosshair(crosshair_shown_);
  set_third_person(third_person_);
  if (fps_hooks().player_first_run) fps_hooks().player_first_run(*this);
}

void FpsPlayer::on_frame() {
  FpsInput* in = input_state();
  if (in == nullptr) return;
  in->poll();
  if (restarting || dead()) {
    // move() does not run in this state, so the velocity is cleared here; otherwise velocity()
    // would go on reporting the last step.
    velocity_ = glm::vec3(0.0f);
    return;
  }
  if (in->toggleCameraDown && !toggle_held_) set_third_person(!third_person_);
  toggle_held_ = in->toggleCameraDown;
  const float dt = engine().time().delta;
  look(*in);
  move(*in, dt);
  use(*in);
}

void FpsPlayer::set_look(float yaw_degrees, float pitch_degrees) {
  // Keeps the angle small however long the player turns; fmod keeps the sign, so -370 becomes -10.
  yaw_ = std::fmod(yaw_degrees, 360.0f);
  pitch_ = std::clamp(pitch_degrees, -max_pitch, max_pitch);
  transform().set_rotation(quat_from_euler_degrees({0.0f, yaw_, 0.0f}));
  if (SceneObject* pivot = camera_pivot.get())
    pivot->transform().set_local_rotation(quat_from_euler_degrees({-pitch_, 0.0f, 0.0f}));
}

void FpsPlayer::look(const FpsInput& in) {
  if (in.lookX == 0.0f && in.lookY == 0.0f) return;
  set_look(yaw_ + in.lookX * look_sensitivity, pitch_ + in.lookY * look_sensitivity);
}

uint32_t FpsPlayer::ground_mask() const {
  if (ground_layers == -1) return kAllLayers & ~layer_bit(kCharacterLayer);
  return static_cast<uint32_t>(ground_layers);
}

void FpsPlayer::move(const FpsInput& in, float dt) {
  const float yaw = glm::radians(yaw_);
  // Yaw 0 faces +z; yaw 90 faces +x, with right pointing along -z.
  const glm::vec3 forward{std::sin(yaw), 0.0f, std::cos(yaw)};
  const glm::vec3 right{std::cos(yaw), 0.0f, -std::sin(yaw)};
  glm::vec3 wish = right * in.moveX + forward * in.moveY;
  const float wish_length = glm::length(wish);
  // Only a wish longer than 1 is shortened, so a diagonal (1, 1) is no faster than straight ahead,
  // while a half push still walks at half speed.
  if (wish_length > 1.0f) wish /= wish_length;
  const float speed = in.sprintHold && in.moveY > 0.0f ? sprint_speed : walk_speed;
  glm::vec3 horizontal = wish * speed;

  glm::vec3 pos = transform().position();
  const bool have_physics = services().physics != nullptr;
  const uint32_t mask = ground_mask();

  if (have_physics && dt > 0.0f) {
    const float eye = camera_pivot.get() != nullptr ? camera_pivot.get()->transform().position().y - pos.y : eye_height;
    const float knee = step_height + kWallProbeAboveStep;
    // With the defaults and no pivot the probes sit at 0.45, 1.0 and 1.45 m. The max() calls keep
    // the upper two from dropping below the knee when the eye is low or the step high. Each probe
    // tests the motion the earlier ones left over.
    for (const float height : {knee, std::max(knee, kWallProbeWaist), std::max(knee, eye - kWallProbeBelowEye)}) {
      if (glm::length(horizontal) <= 0.0f) break;
      const glm::vec3 dir = glm::normalize(horizontal);
      // Body radius plus this frame's travel: at 4 m/s and 0.02 s that is 0.35 + 0.08 = 0.43 m.
      const float reach = radius + glm::length(horizontal) * dt;
      const glm::vec3 probe = pos + glm::vec3(0.0f, height, 0.0f);
      if (auto hit = cast_excluding_self(probe, dir, reach, mask, nullptr)) {
        glm::vec3 n{hit->normal.x, 0.0f, hit->normal.z};
        if (glm::length(n) > 1e-4f) {
          n = glm::normalize(n);
          // Removes only the part heading into the wall, so the player slides along it: (3, 0, 4)
          // against a normal of (0, 0, -1) leaves (3, 0, 0). The min() leaves motion away from the
          // wall untouched.
          horizontal -= n * std::min(glm::dot(horizontal, n), 0.0f);
        } else {
          // A normal that points straight up or down gives no direction to slide along, so the
          // walk stops.
          horizontal = glm::vec3(0.0f);
        }
      }
    }
  }

  if (grounded_ && in.jumpPress && jump_speed > 0.0f) {
    vertical_speed_ = jump_speed;
    grounded_ = false;
  }
  // Also applies in the frame of take-off: a jump at 5 m/s with a 0.02 s step rises at about 4.8
  // m/s.
  if (!grounded_) vertical_speed_ -= gravity * dt;

  pos += horizontal * dt;
  float new_y = pos.y + vertical_speed_ * dt;

  if (have_physics) {
    // The ground is not probed while rising: just after take-off the feet are still within the
    // ray's reach and would be pulled back down, ending the jump.
    if (vertical_speed_ <= 0.0f) {
      const float probe_up = step_height;
      // The ray starts a step height above the feet, which lets them climb a ledge, and includes
      // this frame's fall so a fast drop cannot pass the floor: falling 0.2 m gives 0.4 + 0.2 +
      // 0.05 = 0.65 m.
      const float reach = probe_up + std::max(0.0f, pos.y - new_y) + kGroundSkin;
      const glm::vec3 origin = pos + glm::vec3(0.0f, probe_up, 0.0f);
      if (auto hit = cast_excluding_self(origin, {0.0f, -1.0f, 0.0f}, reach, mask, nullptr)) {
        // Standing still, the ray's own rounding would make the feet creep by fractions of a
        // millimetre every frame.
        new_y = std::fabs(hit->point.y - pos.y) < kGroundSnapTolerance ? pos.y : hit->point.y;
        vertical_speed_ = 0.0f;
        grounded_ = true;
      } else {
        // Walking off an edge leaves the vertical speed at 0, so the fall starts from rest in the
        // next frame.
        grounded_ = false;
      }
    }
  } else {
    // Without a physics world the floor is the height the player started at.
    grounded_ = vertical_speed_ <= 0.0f && new_y <= floor_y_;
    if (grounded_) {
      new_y = floor_y_;
      vertical_speed_ = 0.0f;
    }
  }
  const glm::vec3 before = transform().position();
  pos.y = new_y;
  transform().set_position(pos);
  // Measured from the actual change of position, so it includes wall trimming and steps up or
  // down, not just the speed asked for.
  velocity_ = dt > 0.0f ? (pos - before) / dt : glm::vec3(0.0f);
}

void FpsPlayer::use(const FpsInput& in) {
  FpsUsable* target = nullptr;
  if (services().physics != nullptr) {
    SceneObject* hit_object = nullptr;
    if (cast_excluding_self(eye_position(), eye_forward(), use_distance, kAllLayers, &hit_object) && hit_object)
      target = hit_object->get_component_in_parent<FpsUsable>();
  }
  // FpsUsable is not itself a Component, so a cross-cast reaches the object. The reference is
  // stored before use_by(), which may destroy that object.
  use_target_ = target != nullptr ? ObjectRef(&dynamic_cast<Component*>(target)->object()) : ObjectRef();
  if (fps_hooks().use_reticle) fps_hooks().use_reticle(target != nullptr);
  // Runs in every frame the button is held, not once per press.
  if (target != nullptr && in.useHold) target->use_by(*this);
}

FpsUsable* FpsPlayer::use_target() const {
  SceneObject* o = use_target_.get();
  return o != nullptr ? o->get_component<FpsUsable>() : nullptr;
}

glm::vec3 FpsPlayer::eye_position() const {
  if (SceneObject* pivot = camera_pivot.get()) return pivot->transform().position();
  return transform().position() + glm::vec3(0.0f, eye_height, 0.0f);
}

glm::vec3 FpsPlayer::eye_forward() const {
  if (SceneObject* pivot = camera_pivot.get()) return pivot->transform().forward();
  return quat_from_euler_degrees({-pitch_, yaw_, 0.0f}) * glm::vec3(0.0f, 0.0f, 1.0f);
}

std::optional<RayHit> FpsPlayer::cast_excluding_self(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                     uint32_t layer_mask, SceneObject** hit_object) const {
  PhysicsWorld* physics = services().physics;
  if (physics == nullptr || glm::length(direction) <= 0.0f) return std::nullopt;
  // The loop below returns the first foreign hit, so it relies on the hits coming nearest first.
  // The next cast overwrites hits_, which is why the result is returned by value.
  physics->raycast_all(origin, direction, hits_, max_distance, layer_mask, hit_object != nullptr);
  // Only the player's own body and what it carries are skipped: the player may ride inside a
  // vehicle's hierarchy, and that vehicle is still something to stand on and walk around.
  const auto own = [this](const SceneObject* o) {
    for (; o != nullptr; o = o->parent())
      if (o == &object()) return true;
    return false;
  };
  for (const RayHit& h : hits_) {
    SceneObject* o = object_of_user_id(h.user_id);
    if (own(o)) continue;
    // Trigger volumes only matter to the use reticle (pick-ups may be triggers); the physics
    // world hands them back only when asked, and only that caller passes hit_object.
    if (hit_object != nullptr) *hit_object = o;
    return h;
  }
  return std::nullopt;
}

float FpsPlayer::apply_damage(float damage) {
  if (invulnerable || dead() || !(damage > 0.0f)) return 0.0f;
  // Capped at what is left, so hit points end at exactly 0: 30 damage against 20 points takes 20.
  const float effective = std::min(damage, hitPoints);
  hitPoints -= effective;
  HF_TRACE("player_hit", {{"damage", damage}, {"hit_points", hitPoints}});
  if (fps_hooks().damage) fps_hooks().damage(damage);
  if (dead()) {
    restarting = true;
    HF_TRACE("player_died", {{"object", object().path()}});
  }
  return effective;
}

// Does not clear restarting: healing after death raises the hit points, but input stays ignored
// until reset_player().
float FpsPlayer::heal(float amount) {
  if (!(amount > 0.0f)) return 0.0f;
  const float before = hitPoints;
  hitPoints = std::min(maximumHitPoints, hitPoints + amount);
  HF_TRACE("player_heal", {{"amount", amount}, {"hit_points", hitPoints}});
  return hitPoints - before;
}

void FpsPlayer::reset_player(const glm::vec3& position) {
  hitPoints = maximumHitPoints;
  restarting = false;
  vertical_speed_ = 0.0f;
  // The next move() finds the ground again at the new place; until then no jump can start.
  grounded_ = false;
  transform().set_position(position);
  floor_y_ = position.y;
}

void FpsPlayer::set_third_person(bool on) {
  // Guards only the trace. The objects are switched even when the mode stays the same, which
  // on_first_run() needs to bring them in line with the starting view.
  const bool changed = on != third_person_;
  third_person_ = on;
  if (SceneObject* v = third_person_view.get()) v->set_active(on);
  if (SceneObject* b = third_person_body.get()) b->set_active(on);
  if (changed) HF_TRACE("view_changed", {{"third_person", on}});
}

void FpsPlayer::show_crosshair(bool shown) {
  crosshair_shown_ = shown;
  if (SceneObject* o = crosshair.get()) o->set_active(shown);
}

}  // namespace hf
