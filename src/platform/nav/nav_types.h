#pragma once
// Plain data shared by the navigation mesh and the crowd: areas, masks, build settings, query
// results. Positions are world metres with y up.
//
// Areas follow the meaning level designers already know from Unity: area 0 is "Walkable",
// area 1 is "Not Walkable" (geometry tagged with it never becomes mesh), area 2 is "Jump"
// (walkable, costs twice as much), 3 and up are free for the game. An area mask has bit i set
// when area i may be used, so mask 1 means "Walkable only" and kNavAllAreas means everything.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

namespace hf {

inline constexpr uint8_t kNavAreaWalkable = 0;
inline constexpr uint8_t kNavAreaNotWalkable = 1;
inline constexpr uint8_t kNavAreaJump = 2;

/// Detour filters polygons on 16 flag bits, one per area, so only the first 16 of Unity's 32
/// areas exist here; mask bits above 15 are ignored.
inline constexpr int kNavMaxAreas = 16;

inline constexpr uint32_t kNavAllAreas = ~0u;
inline constexpr uint32_t kNavWalkableMask = 1u << kNavAreaWalkable;

/// Walkable triangle soup the mesh is built from. The views must stay valid during the build
/// only; nothing keeps them afterwards.
struct NavGeometry {
  std::span<const glm::vec3> vertices;  ///< World positions, metres. [Limit: finite]
  std::span<const uint32_t> indices;    ///< Triangle list. [Limit: size % 3 == 0, each < vertices.size()]
  std::span<const uint8_t> areas;       ///< One area id per triangle, or empty for all kNavAreaWalkable. [Limit: each < kNavMaxAreas]
};

/// How the geometry is voxelised and which agent the mesh is carved for. A bake remembers these
/// so a level can refuse a bake made for a different agent.
struct NavBuildSettings {
  float cell_size = 0.5f;         ///< Voxel width on x and z; finer keeps narrower gaps open but builds slower, metres. [Limit: 0.05 .. 5]
  float cell_height = 0.1f;       ///< Voxel height; mesh heights are within half of it of the ground, metres. [Limit: 0.05 .. 5]
  float agent_radius = 0.5f;      ///< Walls are pushed back by this, metres. [Limit: >= 0]
  float agent_height = 2.0f;      ///< Less headroom than this is not walkable, metres. [Limit: > 0]
  float agent_max_climb = 0.4f;   ///< Highest step an agent walks up, metres. [Limit: >= 0]
  float agent_max_slope = 45.0f;  ///< Steepest walkable ground, degrees. [Limit: 0 .. 89]
  float min_region_area = 2.0f;   ///< Isolated patches smaller than this are dropped, square metres. [Limit: >= 0]
  int tile_size = 128;            ///< Tile side in cells; tiles build in parallel, each pays a border. [Limit: 16 .. 1024]

  bool operator==(const NavBuildSettings&) const = default;
};

enum class NavPathStatus : uint8_t {
  Complete,  ///< The path reaches the goal.
  Partial,   ///< The goal is not reachable (or too far for one search); the path ends at the nearest reachable point.
  Invalid,   ///< The start or the goal is not on the mesh for the given mask; there are no corners.
};

struct NavHit {
  glm::vec3 position{0.0f};  ///< Nearest point on the mesh, metres.
  float distance = 0.0f;     ///< From the queried point to position, metres. [Limit: >= 0]
  uint8_t area = 0;          ///< Area id of the polygon hit. [Limit: < kNavMaxAreas]
};

struct NavPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<glm::vec3> corners;  ///< Start, turning points, end; empty when Invalid. Capacity is reused between queries.

  float length() const;  ///< Sum of the corner-to-corner distances, metres.
};

}  // namespace hf
