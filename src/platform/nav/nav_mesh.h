#pragma once
// The level's navigation mesh: a tiled Detour mesh built from walkable triangles by Recast, or
// loaded from a bake. Answers the two questions game code asks: "where is the nearest walkable
// point" and "how do I get from here to there". Main-thread only: the queries share one search
// pool and scratch buffers, which keeps them free of allocation.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/status.h"
#include "platform/nav/nav_types.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace hf {

class NavMesh;
/// A mesh or the reason there is none. The message names what was wrong and where
/// ("navmesh bake 'level2.navbake': tile 4 is truncated ...").
using NavMeshResult = Result<NavMesh>;

/// What a level expects of its bake; a bake that differs is refused as stale.
struct NavBakeExpectation {
  std::optional<NavBuildSettings> settings;  ///< The agent and voxel settings the level builds with.
  std::optional<uint64_t> geometry_hash;     ///< NavMesh::geometry_hash_of() of the level's geometry.
};

class NavMesh {
 public:
  /// Voxelises the geometry tile by tile on `threads` workers (0: one per hardware thread).
  /// Touches no shared state, so a loading thread may build while the game runs.
  static NavMeshResult build(const NavGeometry& geometry, const NavBuildSettings& settings,
                             unsigned threads = 0);

  /// Reads a bake written by save(). A corrupt, truncated, foreign or stale file is refused
  /// with a message; it never reaches Detour unchecked.
  static NavMeshResult load(const std::filesystem::path& path,
                            const NavBakeExpectation& expect = {});

  /// Writes the bake next to `path` and renames it into place, so a failed write never leaves
  /// a half file behind. Returns false and fills `error` on failure.
  bool save(const std::filesystem::path& path, std::string& error) const;

  /// Fingerprint of the source geometry, stored in bakes to detect a level edited since.
  static uint64_t geometry_hash_of(const NavGeometry& geometry);

  /// Nearest mesh point within `max_distance` metres (straight-line) of `point` on an area
  /// allowed by `area_mask`, or nothing.
  std::optional<NavHit> sample_position(glm::vec3 point, float max_distance,
                                        uint32_t area_mask) const;

  /// Path over areas allowed by `area_mask`. Start and goal must each lie within
  /// placement_reach() of the mesh, else the path is Invalid. When the goal cannot be reached
  /// the path is Partial and ends at the reachable point nearest the goal. Corners start and
  /// end on the mesh, not at `from` and `to`. `out.corners` keeps its capacity.
  NavPathStatus calculate_path(glm::vec3 from, glm::vec3 to, uint32_t area_mask,
                               NavPath& out) const;
  NavPath calculate_path(glm::vec3 from, glm::vec3 to, uint32_t area_mask) const;

  /// Half size of the box searched around a path's start and goal, metres: two agent radii
  /// (at least two cells) across, as walls are eroded by one radius and the second is slack;
  /// one agent height up and down.
  glm::vec3 placement_reach() const;

  const NavBuildSettings& settings() const { return settings_; }
  uint64_t geometry_hash() const { return geometry_hash_; }
  int tile_count() const;
  int polygon_count() const;

  NavMesh(NavMesh&&) noexcept;
  NavMesh& operator=(NavMesh&&) noexcept;
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;
  ~NavMesh();

 private:
  struct Scratch;
  friend class NavCrowd;
  friend struct NavMeshAccess;  // lets the build and bake code assemble a mesh

  NavMesh();
  /// Creates the query objects once the Detour mesh holds its tiles; false if out of memory.
  bool init_queries();

  dtNavMesh* detour_mesh() const { return mesh_; }
  /// After a search that missed the goal: the searched polygon nearest the goal (0 if none),
  /// and its nearest point.
  uint32_t nearest_searched_poly(const float* goal, float* nearest_point) const;

  NavBuildSettings settings_{};
  uint64_t geometry_hash_ = 0;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  std::unique_ptr<Scratch> scratch_;
};


}  // namespace hf
