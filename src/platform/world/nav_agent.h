#pragma once
// A scene object that walks the level's navigation mesh: a NavCrowd agent in
// services().nav_crowd whose object follows it (see world.h for when). It joins the crowd when
// it is enabled and first stepped, and leaves it when disabled or destroyed, so spawning and
// killing creatures by the hundred reuses crowd slots rather than exhausting them.
//
// Orders given before the agent has a crowd slot (a destination set on the frame it spawned)
// are kept and applied once it has one.

#include <cstddef>
#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_types.h"

namespace hf {

class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;           ///< Top speed along the path, m/s; written any time. [Limit: >= 0]
  float acceleration = 8.0f;    ///< Speeding up and braking, m/s^2; written any time. [Limit: >= 0]
  float radius = 0.5f;          ///< m. [Limit: > 0]
  float height = 2.0f;          ///< m. [Limit: > 0]
  float angular_speed = 360.0f; ///< How fast the object turns to face the way it walks, deg/s. [Limit: >= 0]
  bool update_rotation = true;  ///< The object turns towards its walking direction.
  float base_offset = 0.0f;     ///< Height of the object's origin above the mesh, m.
  int32_t area_mask = -1;       ///< Areas its own path queries may use (bits by area); -1 is every area.

  /// Plans a path to the mesh point nearest `target`. False when the target is off the mesh
  /// (the old plan is kept) or there is no navigation at all.
  bool set_destination(glm::vec3 target);
  glm::vec3 destination() const;
  /// Brakes to a halt keeping the path; resume() walks on (Unity's isStopped).
  void stop();
  void resume();
  bool is_stopped() const { return stopped_; }
  void reset_path();
  void set_speed(float metres_per_second);
  void set_acceleration(float metres_per_second2);
  /// Moves the agent (and its object) to the mesh point nearest `position` at once.
  bool warp(glm::vec3 position);

  glm::vec3 velocity() const;         ///< m/s; exactly zero while it has no slot or is at rest.
  float remaining_distance() const;   ///< m along the path; infinity while unknown.
  NavPathStatus path_status() const;  ///< Invalid while it has no slot or no destination.
  bool has_path() const;
  bool path_pending() const;
  /// Holds a crowd slot on the current navigation mesh.
  bool is_on_nav_mesh() const;

  /// Computes a path from where the agent stands to `target` over area_mask, joining the
  /// crowd first if it has not yet. False when the computation could not run (no mesh, or the
  /// agent stands off it); otherwise `path` holds the result, complete, partial or invalid.
  bool calculate_path(glm::vec3 target, NavPath& path);

  static void reflect(Reflect<NavMeshAgent>& r);

 protected:
  void on_enabled() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  friend struct WorldAccess;

  /// Joins the current crowd if it has no slot there yet; false if it cannot (yet).
  bool attach();
  void detach();
  /// Forgets the slot without telling the crowd (the crowd is going away).
  void forget_crowd();
  bool attached() const;
  void before_crowd_step();
  void after_crowd_step(float dt);

  size_t world_slot_ = static_cast<size_t>(-1);
  NavCrowd* crowd_ = nullptr;  ///< The crowd its handle belongs to.
  NavAgentHandle handle_{};
  float applied_speed_ = -1.0f;
  float applied_acceleration_ = -1.0f;
  bool warned_off_mesh_ = false;
  bool stopped_ = false;
  std::optional<glm::vec3> wanted_destination_;  ///< Kept for a slot it does not have yet.
  glm::vec3 last_written_{0.0f};                 ///< Where the step last put the object.
  bool written_ = false;
};

}  // namespace hf
