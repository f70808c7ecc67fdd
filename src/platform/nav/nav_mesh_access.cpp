/*
 * Turns a tile-filled Detour mesh into a queryable NavMesh.
 */
#include "platform/nav/nav_mesh_access.h"

namespace hf {

NavMeshResult NavMeshAccess::assemble(dtNavMesh* mesh, const NavBuildSettings& settings,
                                      uint64_t geometry_hash) {
  NavMesh result;
  // Set before init_queries(), which reads its tiles; on failure ~NavMesh frees it.
  result.mesh_ = mesh;
  result.settings_ = settings;
  result.geometry_hash_ = geometry_hash;
  if (!result.init_queries()) return NavMeshResult::failure("navmesh: out of memory for the query pool");
  return result;
}

}  // namespace hf
