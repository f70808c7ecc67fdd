/*
 * Runs the world step over rosters of live colliders, groups, agents and pending surfaces, and
 * turns physics ray hits back into scene objects. The rosters are process-wide statics, and
 * WorldAccess is the way from them into the members' private slots and hooks. A step builds
 * waiting surfaces, moves agents, pushes poses, steps physics and pulls poses back, each stage
 * reading what the one before wrote. The ray casts read services().physics directly and need no
 * roster.
 */
#include "platform/world/world.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <spdlog/spdlog.h>

#include "platform/core/services.h"
#include "platform/nav/nav_crowd.h"
#include "platform/world/collider.h"
#include "platform/world/collider_group.h"
#include "platform/world/nav_agent.h"
#include "platform/world/nav_surface.h"
#include "platform/world/world_registry.h"

namespace hf {

/// The one place that reaches into colliders and agents on behalf of the step.
struct WorldAccess {
  // Returned by reference, because a roster rewrites a member's slot when it moves that member.
  static size_t& slot(Collider* c) { return c->world_slot_; }
  static size_t& slot(ColliderGroup* g) { return g->world_slot_; }
  static void push(ColliderGroup* g) { g->push_pose(); }
  // Drops the handle without destroying the body, so it can be used when the physics world is
  // about to go away.
  static void forget(ColliderGroup* g) {
    g->body_ = {};
    g->world_ = nullptr;
  }
  static size_t& slot(NavMeshAgent* a) { return a->world_slot_; }
  static size_t& slot(NavMeshSurface* s) { return s->pending_slot_; }
  static void build(NavMeshSurface* s) { s->build_pending(); }
  static void push(Collider* c) { c->push_pose(); }
  static void pull(Collider* c) { c->pull_pose(); }
  static void forget(Collider* c) {
    c->body_ = {};
    c->world_ = nullptr;
  }
  static void before_crowd(NavMeshAgent* a) { a->before_crowd_step(); }
  static void after_crowd(NavMeshAgent* a, float dt) { a->after_crowd_step(dt); }
  static void forget(NavMeshAgent* a) { a->forget_crowd(); }
  static const NavCrowd* crowd_of(const NavMeshAgent* a) { return a->crowd_; }
};

namespace world_detail {

// Roster::leave() fills the gap with the last member and corrects that member's slot through this.
// With three members, removing slot 0 moves the third there and changes its slot from 2 to 0. A
// new Roster type needs its own specialisation.
template <>
size_t& Roster<Collider>::slot_of(Collider* item) {
  return WorldAccess::slot(item);
}
template <>
size_t& Roster<ColliderGroup>::slot_of(ColliderGroup* item) {
  return WorldAccess::slot(item);
}
template <>
size_t& Roster<NavMeshAgent>::slot_of(NavMeshAgent* item) {
  return WorldAccess::slot(item);
}

template <>
size_t& Roster<NavMeshSurface>::slot_of(NavMeshSurface* item) {
  return WorldAccess::slot(item);
}

Roster<NavMeshSurface>& pending_surfaces() {
  static Roster<NavMeshSurface> roster;
  return roster;
}

// Ends because build_pending() takes the surface off the roster even if its build fails. The
// newest surface is built first: with A enabled before B, B publishes and then A replaces it.
void build_pending_surfaces() {
  // Building takes the surface off the list, so always take the last one.
  auto& pending = pending_surfaces();
  while (!pending.items().empty()) WorldAccess::build(pending.items().back());
}

Roster<Collider>& colliders() {
  static Roster<Collider> roster;
  return roster;
}
Roster<ColliderGroup>& collider_groups() {
  static Roster<ColliderGroup> roster;
  return roster;
}
Roster<NavMeshAgent>& agents() {
  static Roster<NavMeshAgent> roster;
  return roster;
}

// Compares addresses only and does not look inside the crowd. Forgetting an agent must not add or
// remove roster members, as the loop walks the array directly.
void forget_agents_of(const NavCrowd* crowd) {
  for (NavMeshAgent* a : agents().items())
    if (WorldAccess::crowd_of(a) == crowd) WorldAccess::forget(a);
}

}  // namespace world_detail

int install_world(Engine& engine) { return engine.add_system(SystemPhase::Simulate, "world", step_world); }

void step_world(float dt) {
  // Comes first so that a crowd published by these builds is already current for the agents and
  // the crowd step below.
  world_detail::build_pending_surfaces();
  // Index loops throughout: nothing here adds or removes members, but the arrays are read
  // afresh each pass in case a kit's callback does.
  auto& agents = world_detail::agents().items();
  for (size_t i = 0; i < agents.size(); ++i) WorldAccess::before_crowd(agents[i]);
  // With dt at 0 the crowd stands still, but the agent hooks on either side still run. The service
  // is read after the first hooks, not cached before them.
  if (NavCrowd* crowd = services().nav_crowd; crowd != nullptr && dt > 0.0f) crowd->step(dt);
  for (size_t i = 0; i < agents.size(); ++i) WorldAccess::after_crowd(agents[i], dt);

  auto& colliders = world_detail::colliders().items();
  // Runs after the agents have moved their objects, so physics steps with this frame's poses.
  // Which bodies really take a pose is left to push_pose().
  for (size_t i = 0; i < colliders.size(); ++i) WorldAccess::push(colliders[i]);
  auto& groups = world_detail::collider_groups().items();
  for (size_t i = 0; i < groups.size(); ++i) WorldAccess::push(groups[i]);
  if (PhysicsWorld* physics = services().physics) physics->step(dt);
  for (size_t i = 0; i < colliders.size(); ++i) WorldAccess::pull(colliders[i]);
}

// The rosters keep their members; only the links to bodies and crowds are cut. It has to run while
// the components are still alive, since it writes to each of them.
void detach_world() {
  for (Collider* c : world_detail::colliders().items()) WorldAccess::forget(c);
  for (ColliderGroup* g : world_detail::collider_groups().items()) WorldAccess::forget(g);
  for (NavMeshAgent* a : world_detail::agents().items()) WorldAccess::forget(a);
}

namespace {

// Returns a hit even when no object or collider is found for the body; callers must expect null in
// both fields.
std::optional<WorldHit> to_world_hit(const RayHit& hit) {
  WorldHit out;
  out.object = object_of_user_id(hit.user_id);
  out.point = hit.point;
  out.normal = hit.normal;
  out.distance = hit.distance;
  if (out.object != nullptr) {
    // An object can carry several colliders, so the one hit is picked out by its body handle. If
    // two shared a body, the later one would be reported.
    for (Collider* c : out.object->get_components<Collider>())
      if (c->body() == hit.body) out.collider = c;
  }
  return out;
}

}  // namespace

std::optional<WorldHit> ray_cast(glm::vec3 origin, glm::vec3 direction, float max_distance, uint32_t layer_mask,
                                 bool hit_triggers) {
  PhysicsWorld* physics = services().physics;
  if (physics == nullptr) return std::nullopt;
  // Both tests are needed: NaN <= 0 is false, so the first lets NaN through and isfinite() stops
  // it. Opposite infinities add up to NaN and are caught as well. A tiny direction such as (1e-30,
  // 0, 0) counts as zero, because its square underflows in float.
  if (glm::dot(direction, direction) <= 0.0f || !std::isfinite(direction.x + direction.y + direction.z)) {
    spdlog::warn("ray_cast: direction ({}, {}, {}) is zero or not finite; no hit", direction.x, direction.y,
                 direction.z);
    return std::nullopt;
  }
  const auto hit = physics->raycast(origin, direction, max_distance, layer_mask, hit_triggers);
  if (!hit) return std::nullopt;
  return to_world_hit(*hit);
}

std::optional<WorldHit> ray_cast(const Ray& ray, float max_distance, uint32_t layer_mask, bool hit_triggers) {
  return ray_cast(ray.origin, ray.direction, max_distance, layer_mask, hit_triggers);
}

std::optional<Ray> camera_ray(const Transform& camera, const CameraLens& lens, glm::vec2 viewport_size,
                              glm::vec2 screen_point) {
  // A zero viewport height would divide by zero in the aspect ratio below. The lens tests are
  // written as negations so that a NaN, which fails every ordering comparison, is refused too.
  if (viewport_size.x <= 0.0f || viewport_size.y <= 0.0f || !(lens.near_clip > 0.0f) ||
      !(lens.far_clip > lens.near_clip) || !(lens.vertical_fov_degrees >= 1.0f && lens.vertical_fov_degrees <= 179.0f))
    return std::nullopt;
  const glm::vec3 eye = camera.position();
  // glm::lookAt looks down its own -Z towards the target, which turns our +Z-forward camera
  // into the usual OpenGL view; mirroring x then keeps the camera's +X on the screen's right,
  // as the renderer draws scene cameras. The projection is the plain OpenGL one.
  const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) *
                         glm::lookAt(eye, eye + camera.forward(), camera.up());
  // The angle is the vertical one, so the width follows from the aspect ratio: 1920 x 1080 gives
  // about 1.78.
  const glm::mat4 projection = glm::perspective(glm::radians(lens.vertical_fov_degrees),
                                                viewport_size.x / viewport_size.y, lens.near_clip, lens.far_clip);
  return screen_point_ray(view, projection, viewport_size, screen_point);
}

std::optional<WorldHit> ray_cast_screen(const Transform& camera, const CameraLens& lens, glm::vec2 viewport_size,
                                        glm::vec2 screen_point, float max_distance, uint32_t layer_mask) {
  const auto ray = camera_ray(camera, lens, viewport_size, screen_point);
  if (!ray) return std::nullopt;
  // hit_triggers keeps its default of false, so a screen pick passes through triggers.
  return ray_cast(*ray, max_distance, layer_mask);
}

}  // namespace hf
