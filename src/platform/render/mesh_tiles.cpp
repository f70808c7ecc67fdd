/*
 * Drops each triangle whole into the grid square that holds its centroid, then builds one small
 * mesh for each square that got any. Early returns hand back an empty list when cutting would not
 * pay. The first pass records just where triangles start; the second renumbers vertices through
 * one shared map, so a vertex used on both sides of a border is copied into both tiles.
 */
#include "platform/render/mesh_tiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace hf {

std::vector<MeshData> cut_into_tiles(const MeshData& mesh, float tile_metres) {
  // Negated so that a NaN tile size fails the test as well.
  if (!(tile_metres > 0.0f) || mesh.indices.size() / 3 < kTiledMeshMinTriangles) return {};
  glm::vec2 lo(std::numeric_limits<float>::max());
  glm::vec2 hi(std::numeric_limits<float>::lowest());
  for (const Vertex& v : mesh.vertices) {
    lo = glm::min(lo, glm::vec2(v.position.x, v.position.z));
    hi = glm::max(hi, glm::vec2(v.position.x, v.position.z));
  }
  const glm::vec2 extent = hi - lo;
  if (std::max(extent.x, extent.y) < kTiledMeshMinExtentMetres) return {};
  const int columns = std::max(1, static_cast<int>(std::ceil(extent.x / tile_metres)));
  const int rows = std::max(1, static_cast<int>(std::ceil(extent.y / tile_metres)));
  if (columns * rows < 2) return {};

  // Triangles by tile first, then each tile's vertices through one map, cleared after use.
  std::vector<std::vector<uint32_t>> triangles(static_cast<size_t>(columns * rows));
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t* tri = &mesh.indices[t];
    const glm::vec3 c = (mesh.vertices[tri[0]].position + mesh.vertices[tri[1]].position +
                         mesh.vertices[tri[2]].position) / 3.0f;
    // An upright triangle on the far edge gives an index one too high: 128 m of extent and 64 m
    // tiles make 128 / 64 = 2, while the columns are 0 and 1.
    const int col = std::clamp(static_cast<int>((c.x - lo.x) / tile_metres), 0, columns - 1);
    const int row = std::clamp(static_cast<int>((c.z - lo.y) / tile_metres), 0, rows - 1);
    triangles[static_cast<size_t>(row * columns + col)].push_back(static_cast<uint32_t>(t));
  }
  constexpr uint32_t kUnused = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> map(mesh.vertices.size(), kUnused);
  std::vector<MeshData> tiles;
  for (const std::vector<uint32_t>& in_tile : triangles) {
    if (in_tile.empty()) continue;
    MeshData& tile = tiles.emplace_back();
    tile.indices.reserve(in_tile.size() * 3);
    for (const uint32_t t : in_tile) {
      for (int corner = 0; corner < 3; ++corner) {
        const uint32_t source = mesh.indices[t + static_cast<uint32_t>(corner)];
        if (map[source] == kUnused) {
          map[source] = static_cast<uint32_t>(tile.vertices.size());
          tile.vertices.push_back(mesh.vertices[source]);
        }
        tile.indices.push_back(map[source]);
      }
    }
    // Clears just the entries this tile set. Left in place, they would point the next tile's
    // triangles at this tile's vertices.
    for (const uint32_t t : in_tile)
      for (int corner = 0; corner < 3; ++corner) map[mesh.indices[t + static_cast<uint32_t>(corner)]] = kUnused;
  }
  return tiles;
}

}  // namespace hf
