#pragma once
// How the build and the bake hand a finished Detour mesh to a `NavMesh`; game code never sees
// it. Above the mesh, so the mesh itself needs nothing of the code that makes it.

#include <cstdint>

#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_types.h"

namespace hf {

struct NavMeshAccess {
  /// Wraps a Detour mesh that already holds its tiles; takes ownership even on failure.
  static NavMeshResult assemble(dtNavMesh* mesh, const NavBuildSettings& settings,
                                uint64_t geometry_hash);
};

}  // namespace hf
