#pragma once
// Cutting a large mesh (the ground of a whole level) into square tiles across its x and z, so
// the renderer can treat each tile as a draw of its own: tiles out of view cost no vertex work,
// tiles wholly beyond the shadow's reach skip the shadow look-up, and tiles sort front to back
// among the other draws.

#include <vector>

#include "platform/render/mesh_data.h"

namespace hf {

/// Meshes whose bounds reach at least this far across x or z are cut into tiles.
inline constexpr float kTiledMeshMinExtentMetres = 128.0f;
/// Meshes with fewer triangles are drawn whole: the extra draws would cost more than they save.
inline constexpr size_t kTiledMeshMinTriangles = 2048;

/// The tiles of `mesh`, `tile_metres` a side across its x and z, each triangle in the tile that
/// holds its centroid and each tile holding only the vertices it uses (in their first order).
/// Empty when the mesh is too small to be worth cutting (see the limits above) or `tile_metres`
/// is not positive. Empty tiles are left out. Indices must be valid (the renderer checks first).
std::vector<MeshData> cut_into_tiles(const MeshData& mesh, float tile_metres);

}  // namespace hf
