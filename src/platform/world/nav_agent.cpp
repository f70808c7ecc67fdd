/*
 * Ties a scene object to an agent in services().nav_crowd: orders and limits go to the crowd,
 * position and heading come back. Orders are also kept in the component, so attach can replay them
 * whenever the agent gets a slot, in the first crowd or in a later one. before_crowd_step has to
 * run ahead of the crowd's update and after_crowd_step behind it; last_written_ links the two and
 * tells a move by game code from the agent's own walking. Crowd positions lie base_offset below
 * the object's origin, so each crossing between the two adds or subtracts it.
 */
#include "platform/world/nav_agent.h"

#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>
#include <spdlog/spdlog.h>

#include "platform/core/services.h"
#include "platform/world/world_registry.h"

namespace hf {

namespace {

/// An object further than this from where the step last put it was moved by game code (a
/// respawn, a level start) and its agent is warped after it; closer is float round-off.
constexpr float kTeleportTolerance = 0.01f;

/// Below this horizontal speed the heading is noise (an agent braking, jostled at rest), so
/// the object keeps facing where it was going.
constexpr float kTurnMinSpeed = 0.1f;

}  // namespace

void NavMeshAgent::reflect(Reflect<NavMeshAgent>& r) {
  r.field("speed", &NavMeshAgent::speed)
      .field("acceleration", &NavMeshAgent::acceleration)
      .field("radius", &NavMeshAgent::radius)
      .field("height", &NavMeshAgent::height)
      .field("angular_speed", &NavMeshAgent::angular_speed)
      .field("update_rotation", &NavMeshAgent::update_rotation)
      .field("base_offset", &NavMeshAgent::base_offset)
      .field("area_mask", &NavMeshAgent::area_mask);
}

void NavMeshAgent::on_enabled() {
  world_detail::agents().join(this, world_slot_);
  // The object may have been moved while disabled, so the old last_written_ must not be compared;
  // attach starts from the current transform anyway.
  written_ = false;
}

void NavMeshAgent::on_disabled() {
  detach();
  world_detail::agents().leave(world_slot_);
}

void NavMeshAgent::on_destroyed() {
  detach();
  world_detail::agents().leave(world_slot_);
}

bool NavMeshAgent::attached() const {
  // The pointer is compared with the current crowd before it is used, so a crowd that has been
  // replaced is never dereferenced.
  return crowd_ != nullptr && crowd_ == services().nav_crowd && crowd_->is_valid(handle_);
}

bool NavMeshAgent::attach() {
  if (attached()) return true;
  // Comes before nav_crowd is read, so the pointer taken is the one that holds after any building.
  world_detail::build_pending_surfaces();
  NavCrowd* crowd = services().nav_crowd;
  if (crowd == nullptr || !active_and_enabled()) return false;
  if (crowd_ != crowd) handle_ = {};  // a handle into another (gone) crowd means nothing here
  // An object at y = 3 with base_offset 0.5 asks for a slot at y = 2.5.
  const glm::vec3 at = transform().position() - glm::vec3(0.0f, base_offset, 0.0f);
  NavAgentParams p;
  p.radius = radius;
  p.height = height;
  p.speed = speed;
  p.acceleration = acceleration;
  const auto added = crowd->add_agent(at, p);
  if (!added) {
    // Attaching is retried at every step, so the flag limits this to one warning until a slot is
    // found.
    if (!warned_off_mesh_)
      spdlog::warn("NavMeshAgent on '{}': no crowd slot at ({:.1f}, {:.1f}, {:.1f}): off the navigation mesh or the "
                   "crowd is full ({} of {}); it will try again each frame",
                   object().path(), at.x, at.y, at.z, crowd->agent_count(), crowd->capacity());
    warned_off_mesh_ = true;
    return false;
  }
  warned_off_mesh_ = false;
  crowd_ = crowd;
  handle_ = *added;
  // add_agent already received both values; noting them here keeps before_crowd_step from sending
  // them again.
  applied_speed_ = speed;
  applied_acceleration_ = acceleration;
  // The destination goes first and the stop after it, so an agent halted before it had a slot has
  // its target but does not set off. A destination refused here stays in wanted_destination_ for
  // the next attach.
  if (wanted_destination_) crowd_->set_destination(handle_, *wanted_destination_);
  if (stopped_) crowd_->stop(handle_);
  return true;
}

void NavMeshAgent::detach() {
  if (crowd_ != nullptr && crowd_ == services().nav_crowd) crowd_->remove_agent(handle_);
  forget_crowd();
}

void NavMeshAgent::forget_crowd() {
  crowd_ = nullptr;
  handle_ = {};
}

bool NavMeshAgent::set_destination(glm::vec3 target) {
  if (!attach()) {
    // Kept for when it gets a slot; a spawned creature is told where to go before the world
    // has stepped once.
    wanted_destination_ = target;
    // True here means only that the order is kept; the target has not yet been tested against the
    // mesh.
    return services().nav_crowd != nullptr;
  }
  const bool ok = crowd_->set_destination(handle_, target);
  // A refused target leaves the earlier one in place, so a later attach replays the last order the
  // crowd accepted.
  if (ok) wanted_destination_ = target;
  return ok;
}

glm::vec3 NavMeshAgent::destination() const {
  if (attached()) return crowd_->destination(handle_);
  return wanted_destination_.value_or(transform().position());
}

void NavMeshAgent::stop() {
  stopped_ = true;
  if (attached()) crowd_->stop(handle_);
}

void NavMeshAgent::resume() {
  stopped_ = false;
  if (attached()) crowd_->resume(handle_);
}

void NavMeshAgent::reset_path() {
  wanted_destination_.reset();
  if (attached()) crowd_->reset_path(handle_);
}

void NavMeshAgent::set_speed(float metres_per_second) {
  // The field is written even without a slot, because attach passes it on when the agent joins.
  speed = metres_per_second;
  if (attached() && applied_speed_ != speed) {
    crowd_->set_speed(handle_, speed);
    applied_speed_ = speed;
  }
}

void NavMeshAgent::set_acceleration(float metres_per_second2) {
  acceleration = metres_per_second2;
  if (attached() && applied_acceleration_ != acceleration) {
    crowd_->set_acceleration(handle_, acceleration);
    applied_acceleration_ = acceleration;
  }
}

bool NavMeshAgent::warp(glm::vec3 position) {
  // The object moves before attach, which reads the transform to choose where the agent joins. It
  // therefore stays at the new position even when no slot is found.
  transform().set_position(position);
  if (!attach()) return false;
  const bool ok = crowd_->warp(handle_, position - glm::vec3(0.0f, base_offset, 0.0f));
  if (ok) {
    // The crowd may settle on a slightly different point, so its answer is read back. Recording it
    // also keeps the next before_crowd_step from taking this move for another teleport.
    last_written_ = crowd_->position(handle_) + glm::vec3(0.0f, base_offset, 0.0f);
    transform().set_position(last_written_);
    written_ = true;
  }
  return ok;
}

glm::vec3 NavMeshAgent::velocity() const { return attached() ? crowd_->velocity(handle_) : glm::vec3(0.0f); }

float NavMeshAgent::remaining_distance() const {
  return attached() ? crowd_->remaining_distance(handle_) : std::numeric_limits<float>::infinity();
}

NavPathStatus NavMeshAgent::path_status() const {
  return attached() ? crowd_->path_status(handle_) : NavPathStatus::Invalid;
}

bool NavMeshAgent::has_path() const { return attached() && crowd_->has_path(handle_); }
bool NavMeshAgent::path_pending() const { return attached() && crowd_->path_pending(handle_); }
bool NavMeshAgent::is_on_nav_mesh() const { return attached(); }

bool NavMeshAgent::calculate_path(glm::vec3 target, NavPath& path) {
  // Cleared before the early returns, so a caller reusing a path never sees old corners after a
  // failure.
  path.status = NavPathStatus::Invalid;
  path.corners.clear();
  if (!attach()) return false;
  NavMesh* mesh = services().nav_mesh;
  if (mesh == nullptr) return false;
  // The cast turns the default mask of -1 into all 32 bits set, which admits every area.
  mesh->calculate_path(crowd_->position(handle_), target, static_cast<uint32_t>(area_mask), path);
  return true;
}

void NavMeshAgent::before_crowd_step() {
  if (!attach()) return;
  // Catches direct writes to the public fields, which reach the crowd only here or through the
  // setters.
  if (applied_speed_ != speed) set_speed(speed);
  if (applied_acceleration_ != acceleration) set_acceleration(acceleration);
  if (!written_) return;
  const glm::vec3 now = transform().position();
  // An object last put at x = 5 and now at 5.004 is left alone, while one at 5.5 warps its agent.
  // A move within the tolerance is lost, since after_crowd_step writes the crowd's position over
  // it.
  if (glm::distance(now, last_written_) > kTeleportTolerance) {
    crowd_->warp(handle_, now - glm::vec3(0.0f, base_offset, 0.0f));
  }
}

void NavMeshAgent::after_crowd_step(float dt) {
  if (!attached()) return;
  const glm::vec3 at = crowd_->position(handle_) + glm::vec3(0.0f, base_offset, 0.0f);
  transform().set_position(at);
  // Read back through the getter, so the next comparison starts from the value the transform
  // really returns, rounding included.
  last_written_ = transform().position();
  written_ = true;
  if (!update_rotation || dt <= 0.0f) return;
  const glm::vec3 v = crowd_->velocity(handle_);
  const float flat_speed = std::sqrt(v.x * v.x + v.z * v.z);
  if (flat_speed < kTurnMinSpeed) return;
  // Velocity (1, 0, 0) gives a yaw of 90 degrees, which turns +Z onto +X. The target rotation
  // holds yaw alone, so any tilt of the object is levelled as it turns.
  const float yaw = std::atan2(v.x, v.z);  // +Z forward
  const glm::quat wanted = glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f));
  const glm::quat current = transform().rotation();
  // A quaternion and its negative are the same rotation; the absolute value picks the shorter way
  // round. The min below keeps rounding just above 1 from making acos return NaN.
  float cos_half = std::fabs(glm::dot(current, wanted));
  const float angle = 2.0f * std::acos(std::min(cos_half, 1.0f));  // radians between them
  const float step = glm::radians(angular_speed) * dt;
  // At 360 deg/s and a dt of 1/60 s the step is 6 degrees, so a 90 degree turn takes about 15
  // steps. A remainder no larger than the step snaps to the target, which keeps the slerp fraction
  // below 1 and its divisor above zero.
  if (angle <= step || angle <= 1e-4f) {
    transform().set_rotation(wanted);
  } else {
    transform().set_rotation(glm::slerp(current, wanted, step / angle));
  }
}

// ---------------------------------------------------------------------------------------------

std::optional<NavHit> nav_sample_position(glm::vec3 point, float max_distance, uint32_t area_mask) {
  world_detail::build_pending_surfaces();
  NavMesh* mesh = services().nav_mesh;
  if (mesh == nullptr) return std::nullopt;
  return mesh->sample_position(point, max_distance, area_mask);
}

bool nav_calculate_path(glm::vec3 from, glm::vec3 to, uint32_t area_mask, NavPath& path) {
  world_detail::build_pending_surfaces();
  NavMesh* mesh = services().nav_mesh;
  // Reset ahead of the null check, so without a mesh the caller gets an empty, invalid path and
  // not an earlier result.
  path.status = NavPathStatus::Invalid;
  path.corners.clear();
  if (mesh == nullptr) return false;
  mesh->calculate_path(from, to, area_mask, path);
  return true;
}

}  // namespace hf
