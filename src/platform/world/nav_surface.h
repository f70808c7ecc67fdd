#pragma once
// The level's navigation mesh, made when the level's world becomes active: NavMeshSurface
// gathers the walkable geometry from the colliders below it (or the whole scene), builds a
// NavMesh from it (or loads a bake or a cached mesh made from the same geometry and settings), and puts the
// mesh and a NavCrowd for it into services() for agents and queries. Geometry tagged by a
// NavMeshModifier on an object (or an ancestor) gets that area, or is left out.
//
// The build waits until the first thing needs the mesh (a query, an agent, the world step, or
// the surface's own first run), because a surface is switched on before the objects below it
// and would otherwise see none of their colliders.
//
// Mesh-wide queries for game code (Unity's NavMesh.SamplePosition and CalculatePath) live here
// too; they answer nothing while no mesh is loaded.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_types.h"

namespace hf {

class NavMeshSurface : public Component {
 public:
  bool collect_children = true;  ///< Only colliders below this object; false takes the whole scene.
  int32_t layer_mask = -1;       ///< Colliders on these layers (bits by layer) count; -1 is every layer.
  float cell_size = 0.4f;        ///< m. [Limit: 0.05..5]
  float cell_height = 0.2f;      ///< m. [Limit: 0.05..5]
  float agent_radius = 0.5f;     ///< m. [Limit: >= 0]
  float agent_height = 2.0f;     ///< m. [Limit: > 0]
  float agent_max_climb = 0.6f;  ///< m. [Limit: >= 0]
  float agent_max_slope = 45.0f; ///< Degrees. [Limit: 0..89]
  int32_t tile_size = 64;        ///< Cells. [Limit: 16..1024]
  int32_t agent_capacity = 1024; ///< Agents walking at once. [Limit: 1..65535]
  float max_agent_radius = 2.0f; ///< Largest agent radius the crowd plans for, m. [Limit: > 0]
  /// A bake to load instead of building, relative to the scene's folder or absolute. A
  /// missing or stale bake falls back to building, and the fresh mesh is written there, so
  /// only the first load after the level changed pays for the build.
  std::string bake_file;

  /// Collects the geometry and builds (or loads) the mesh now, replacing any previous one.
  bool rebuild();
  /// Builds from given geometry instead of the scene's (generated levels, benchmarks).
  bool build_from(const NavGeometry& geometry);
  /// Writes the current mesh as a bake. False with `error` filled on failure.
  bool save_bake(const std::string& path, std::string& error) const;

  /// Where surfaces with no bake_file keep the mesh they built, one file per scene and surface,
  /// checked like a bake (format, checksum, settings, geometry) and built again when refused.
  /// Empty (the default) keeps none.
  static void set_cache_folder(std::filesystem::path folder);
  static const std::filesystem::path& cache_folder();
  /// The file this surface's mesh is cached in; empty without a cache folder.
  std::string cache_path() const;

  NavMesh* mesh() const { return mesh_.get(); }
  NavCrowd* crowd() const { return crowd_.get(); }
  /// What went wrong with the last build or load; empty after success.
  const std::string& last_error() const { return error_; }
  /// Wall time the last build or load took, ms.
  double last_build_ms() const { return build_ms_; }
  bool loaded_from_bake() const { return from_bake_; }

  NavBuildSettings build_settings() const;
  /// The walkable triangles this surface would build from, in world space.
  void collect_geometry(std::vector<glm::vec3>& vertices, std::vector<uint32_t>& indices,
                        std::vector<uint8_t>& areas) const;

  static void reflect(Reflect<NavMeshSurface>& r);

 protected:
  void on_enabled() override;
  void on_first_run() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  friend struct WorldAccess;
  void build_pending();
  bool adopt(NavMeshResult result, const char* source);
  void publish();
  void withdraw();
  std::string resolve_bake_path() const;

  std::unique_ptr<NavMesh> mesh_;
  std::unique_ptr<NavCrowd> crowd_;
  std::string error_;
  double build_ms_ = 0.0;
  bool from_bake_ = false;
  bool built_ = false;
  size_t pending_slot_ = static_cast<size_t>(-1);
};

/// Gives the geometry of its object and everything below it another area, or leaves it out.
class NavMeshModifier : public Component {
 public:
  int32_t area = 0;             ///< Area id (0 walkable, 1 not walkable, 2 jump, 3+ game). [Limit: 0..15]
  bool ignore_from_build = false;

  static void reflect(Reflect<NavMeshModifier>& r);
};

/// Nearest point of the current mesh within `max_distance` m of `point` on an area of
/// `area_mask`; nothing when there is no mesh or no such point.
std::optional<NavHit> nav_sample_position(glm::vec3 point, float max_distance, uint32_t area_mask);

/// Path over the current mesh; false when there is no mesh (then `path` is left Invalid).
bool nav_calculate_path(glm::vec3 from, glm::vec3 to, uint32_t area_mask, NavPath& path);

}  // namespace hf
