#pragma once
// Agents that walk a NavMesh the way Unity's NavMeshAgent does: give one a destination and it
// plans, steers round its neighbours, accelerates and brakes. Built on DetourCrowd with a fixed
// pool sized at creation, so spawning and despawning by the hundred reuses slots and never
// allocates. Handles carry a generation: a handle kept after its agent was removed is refused
// by every call instead of steering whichever agent took the slot next.
//
// Agents walk every area (Unity's "Everything" mask). Main-thread only.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_types.h"

class dtCrowd;

namespace hf {

struct NavCrowdSettings {
  int capacity = 128;              ///< Agents alive at once. [Limit: 1 .. 65535]
  float max_agent_radius = 1.0f;   ///< Largest radius any agent may get; sizes the neighbour search, metres. [Limit: > 0]
  float destination_reach = 4.0f;  ///< A destination this far off the mesh (each axis) snaps to the nearest mesh point, metres. [Limit: > 0]
};

/// Unity's NavMeshAgent defaults, so tuning carried over from the design reads the same.
struct NavAgentParams {
  float radius = 0.5f;        ///< Metres. [Limit: > 0, clamped to NavCrowdSettings::max_agent_radius]
  float height = 2.0f;        ///< Metres. [Limit: > 0]
  float speed = 3.5f;         ///< Top speed along the path, m/s. [Limit: >= 0]
  float acceleration = 8.0f;  ///< Speeding up and braking, m/s^2. [Limit: >= 0]
};

struct NavAgentHandle {
  uint32_t index = 0;       ///< Slot in the crowd.
  uint32_t generation = 0;  ///< 0 never names a live agent, so a default handle is always stale.

  bool operator==(const NavAgentHandle&) const = default;
};

class NavCrowd {
 public:
  /// The mesh must outlive the crowd. Null, with a logged reason, if the settings are out of
  /// range or Detour cannot allocate.
  static std::unique_ptr<NavCrowd> create(NavMesh& mesh, const NavCrowdSettings& settings);
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  /// Places an agent on the mesh point nearest `position` (within two radii across, one
  /// height up or down). Nothing if the crowd is full or the point is off the mesh.
  std::optional<NavAgentHandle> add_agent(glm::vec3 position, const NavAgentParams& params);
  bool remove_agent(NavAgentHandle agent);
  bool is_valid(NavAgentHandle agent) const;
  int agent_count() const { return live_; }
  int capacity() const { return static_cast<int>(slots_.size()); }

  /// Plans a path to the mesh point nearest `target`; false (and the old plan kept) if the
  /// target is not within destination_reach of the mesh. Asking again for the same point is
  /// free, so game code may call this every frame.
  bool set_destination(NavAgentHandle agent, glm::vec3 target);
  /// Drops the path; the agent brakes to a halt.
  bool reset_path(NavAgentHandle agent);

  bool set_speed(NavAgentHandle agent, float speed);               ///< m/s. [Limit: >= 0]
  bool set_acceleration(NavAgentHandle agent, float acceleration); ///< m/s^2. [Limit: >= 0]
  bool set_radius(NavAgentHandle agent, float radius);             ///< Metres. [Limit: > 0]

  /// A stopped agent keeps its path and destination and brakes at its acceleration; resume()
  /// walks on along the same path.
  bool stop(NavAgentHandle agent);
  bool resume(NavAgentHandle agent);
  bool is_stopped(NavAgentHandle agent) const;

  /// Moves the agent to the mesh point nearest `position` at once, at rest, and replans to its
  /// destination if it had one. False if the point is off the mesh.
  bool warp(NavAgentHandle agent, glm::vec3 position);

  // Reads. A stale handle reads as an agent at the origin, at rest, with no path.
  glm::vec3 position(NavAgentHandle agent) const;  ///< Metres, on the mesh.
  glm::vec3 velocity(NavAgentHandle agent) const;  ///< m/s; exactly zero once the agent has come to rest.
  glm::vec3 destination(NavAgentHandle agent) const; ///< The destination snapped onto the mesh; the agent's position when it has none.
  /// Metres left along the path corridor; 0 once within kNavArrivedDistance of the path's
  /// end. Infinity while unknown: no path, still planning, or a path longer than 256 corners.
  float remaining_distance(NavAgentHandle agent) const;
  /// Complete, Partial (the destination is unreachable, or the corridor ends short of it while
  /// the rest is planned, or the path is longer than Detour's 256-polygon corridor and will be
  /// extended as the agent nears its end), or Invalid (no destination, or planning failed).
  NavPathStatus path_status(NavAgentHandle agent) const;
  /// The agent has a destination and planning it has not failed (it may still be pending).
  bool has_path(NavAgentHandle agent) const;
  /// Planning is still running; the agent already walks the first stretch Detour found.
  bool path_pending(NavAgentHandle agent) const;

  /// Advances every agent by `dt` seconds; long frames are split so agents cannot tunnel.
  void step(float dt);

 private:
  struct Slot {
    uint32_t generation = 0;
    bool live = false;
    bool stopped = false;
    bool near_goal = false;  ///< Close enough to its path's end to stop avoiding.
    bool has_target = false;
    NavAgentParams params;
    glm::vec3 target{0.0f};  ///< Last snapped destination.
    /// The destination as asked, before snapping; asking for it again skips the mesh search.
    glm::vec3 asked{std::numeric_limits<float>::quiet_NaN()};
  };

  NavCrowd() = default;
  const Slot* slot(NavAgentHandle agent) const;
  Slot* slot(NavAgentHandle agent);
  void apply_params(uint32_t index);
  void update_goal_approach();
  /// Nearest mesh point within `reach` (half extents); false if none.
  bool place(glm::vec3 point, glm::vec3 reach, glm::vec3& placed, uint32_t& poly) const;

  NavCrowdSettings settings_;
  dtCrowd* crowd_ = nullptr;
  std::vector<Slot> slots_;
  std::unique_ptr<float[]> corners_;  ///< Scratch for remaining_distance.
  int live_ = 0;
};

/// Closer than this to the end of its path an agent counts as arrived: well under a cell, but
/// above the creep Detour's braking leaves in the last frames.
inline constexpr float kNavArrivedDistance = 0.05f;

}  // namespace hf
