#pragma once
// The smallest level that shows every navigation fault we care about: a 40 m square of ground
// with a wall across its middle (paths must go round it), a strip of a second area along its
// far edge (masks must be able to exclude it), and a separate island (unreachable on foot).
//
//   z
//   40 +------------------------+
//      |      mud (area 3)      |
//   34 +------------------------+
//      |                        |        +------+ island, x 60..70, z 0..10
//   22 |    +==============+    |        |      |
//      |    |  wall, 3 m   |    |        |      |
//   18 |    +==============+    |        |      |
//      |                        |        |      |
//    0 +------------------------+        +------+
//      0    8             32    40      60     70  x

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/nav/nav_mesh.h"

namespace hf::test {

inline constexpr uint8_t kAreaMud = 3;
inline constexpr float kWallX0 = 8.0f, kWallX1 = 32.0f, kWallZ0 = 18.0f, kWallZ1 = 22.0f;
inline constexpr float kMudZ = 34.0f;

struct NavLevel {
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;
  std::vector<uint8_t> areas;

  NavGeometry geometry() const { return {vertices, indices, areas}; }

  void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, uint8_t area) {
    const auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    // Counter-clockwise seen from above (Recast treats winding as irrelevant, but keep it tidy).
    indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    areas.insert(areas.end(), {area, area});
  }
  void ground(float x0, float z0, float x1, float z1, uint8_t area) {
    quad({x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, area);
  }
};

inline NavLevel make_test_level() {
  NavLevel level;
  constexpr float kQuad = 2.0f;
  for (float z = 0; z < 40.0f; z += kQuad) {
    for (float x = 0; x < 40.0f; x += kQuad) {
      const bool under_wall = x >= kWallX0 && x < kWallX1 && z >= kWallZ0 && z < kWallZ1;
      if (!under_wall) level.ground(x, z, x + kQuad, z + kQuad, z >= kMudZ ? kAreaMud : kNavAreaWalkable);
    }
  }
  // The wall's top is tagged Not Walkable so it does not become a patch of mesh of its own.
  constexpr float kTop = 3.0f;
  level.quad({kWallX0, kTop, kWallZ0}, {kWallX1, kTop, kWallZ0}, {kWallX1, kTop, kWallZ1}, {kWallX0, kTop, kWallZ1},
             kNavAreaNotWalkable);
  level.quad({kWallX0, 0, kWallZ0}, {kWallX1, 0, kWallZ0}, {kWallX1, kTop, kWallZ0}, {kWallX0, kTop, kWallZ0}, 0);
  level.quad({kWallX0, 0, kWallZ1}, {kWallX1, 0, kWallZ1}, {kWallX1, kTop, kWallZ1}, {kWallX0, kTop, kWallZ1}, 0);
  level.quad({kWallX0, 0, kWallZ0}, {kWallX0, 0, kWallZ1}, {kWallX0, kTop, kWallZ1}, {kWallX0, kTop, kWallZ0}, 0);
  level.quad({kWallX1, 0, kWallZ0}, {kWallX1, 0, kWallZ1}, {kWallX1, kTop, kWallZ1}, {kWallX1, kTop, kWallZ0}, 0);
  level.ground(60, 0, 70, 10, kNavAreaWalkable);
  return level;
}

/// Fine enough cells for a 40 m level, tiles small enough that paths cross several of them.
inline NavBuildSettings test_settings() {
  NavBuildSettings s;
  s.cell_size = 0.25f;
  s.tile_size = 32;
  return s;
}

/// Built once per test program: every test reads it, none changes it.
inline NavMesh& test_mesh() {
  static NavMesh mesh = [] {
    const NavLevel level = make_test_level();
    NavMeshResult built = NavMesh::build(level.geometry(), test_settings(), 2);
    if (!built) std::abort();  // build() has already logged why
    return std::move(built).value();
  }();
  return mesh;
}

}  // namespace hf::test
