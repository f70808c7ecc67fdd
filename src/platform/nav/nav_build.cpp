// Recast pipeline, one tile at a time: voxelise the triangles around a tile, carve what an
// agent can stand on, trace it into convex polygons, hand them to Detour. Tiles are
// independent until Detour links them, so workers build them in parallel and only the final
// addTile runs on the calling thread.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/nav/nav_internal.h"
#include "platform/nav/nav_mesh_access.h"

namespace hf {
namespace {

/// Long edges on open ground become thin slivers that make agents hug odd lines; 12 m keeps
/// polygons chunky without inflating their number.
constexpr float kMaxEdgeLength = 12.0f;

/// How far a traced contour may stray from the voxel border, in cells. Below one cell the
/// voxel staircase shows through; much above two, polygons cut into walls.
constexpr float kMaxSimplificationError = 1.3f;

/// Detour's maximum; fewer, larger polygons make every search cheaper.
constexpr int kVertsPerPoly = 6;

/// The detail mesh samples terrain height every this many cells (3 m at the default cell
/// size, a tenth of the shortest hill) and may stray this far from it, metres. Tighter than
/// a hand's width costs more build time than anything else in the pipeline.
constexpr float kDetailSampleCells = 6.0f;
constexpr float kDetailMaxError = 0.2f;

/// Regions smaller than this merge into a neighbour, so open ground is not chopped into
/// confetti of polygons; square metres.
constexpr float kMergeRegionArea = 20.0f;

/// Voxels beyond the erosion radius rasterised around each tile, so neighbouring tiles agree
/// on the walls near their shared edge.
constexpr int kTileBorderPadCells = 3;

/// 32-bit polygon references keep 10 bits of salt, leaving 22 for the tile and polygon index.
constexpr int kTileAndPolyBits = 22;

struct HeightfieldDeleter { void operator()(rcHeightfield* p) const { rcFreeHeightField(p); } };
struct CompactDeleter { void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); } };
struct ContourDeleter { void operator()(rcContourSet* p) const { rcFreeContourSet(p); } };
struct PolyMeshDeleter { void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); } };
struct DetailDeleter { void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); } };
struct NavMeshDeleter { void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); } };

/// Keeps Recast's own complaint so a failed tile can say why.
class BuildContext : public rcContext {
 public:
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string last_error;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) {
      last_error.assign(msg, static_cast<size_t>(len));
    } else if (category == RC_LOG_WARNING) {
      // Recast's warnings are triangulation hiccups it already repaired; nothing a level can act on.
      spdlog::debug("navmesh build: {}", std::string_view(msg, static_cast<size_t>(len)));
    }
  }
};

struct TileOutput {
  unsigned char* data = nullptr;  ///< Detour tile, dtAlloc'ed; null for a tile with no ground.
  int size = 0;
  int polys = 0;
};

int ceil_log2(unsigned v) {
  int bits = 0;
  while ((1u << bits) < v) ++bits;
  return bits;
}

std::string check_settings(const NavBuildSettings& s) {
  auto in = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
  if (!in(s.cell_size, 0.05f, 5.0f)) return fmt::format("cell_size {} is outside 0.05 .. 5 m", s.cell_size);
  if (!in(s.cell_height, 0.05f, 5.0f)) return fmt::format("cell_height {} is outside 0.05 .. 5 m", s.cell_height);
  if (!in(s.agent_radius, 0.0f, 50.0f)) return fmt::format("agent_radius {} is outside 0 .. 50 m", s.agent_radius);
  if (!in(s.agent_height, 0.01f, 50.0f) ) return fmt::format("agent_height {} is outside 0.01 .. 50 m", s.agent_height);
  if (!in(s.agent_max_climb, 0.0f, 50.0f)) return fmt::format("agent_max_climb {} is outside 0 .. 50 m", s.agent_max_climb);
  if (!in(s.agent_max_slope, 0.0f, 89.0f)) return fmt::format("agent_max_slope {} is outside 0 .. 89 degrees", s.agent_max_slope);
  if (!in(s.min_region_area, 0.0f, 1e6f)) return fmt::format("min_region_area {} is negative or absurd", s.min_region_area);
  if (s.tile_size < 16 || s.tile_size > 1024) return fmt::format("tile_size {} is outside 16 .. 1024 cells", s.tile_size);
  return {};
}

std::string check_geometry(const NavGeometry& g) {
  if (g.indices.empty()) return "geometry has no triangles";
  if (g.indices.size() % 3 != 0) return fmt::format("index count {} is not a multiple of 3", g.indices.size());
  if (g.vertices.size() > static_cast<size_t>(INT32_MAX) || g.indices.size() / 3 > static_cast<size_t>(INT32_MAX))
    return "geometry is too large for Recast (more than 2^31 vertices or triangles)";
  const size_t tris = g.indices.size() / 3;
  if (!g.areas.empty() && g.areas.size() != tris)
    return fmt::format("{} area ids given for {} triangles", g.areas.size(), tris);
  for (size_t i = 0; i < g.vertices.size(); ++i) {
    const glm::vec3 v = g.vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return fmt::format("vertex {} is not finite", i);
  }
  for (size_t i = 0; i < g.indices.size(); ++i) {
    if (g.indices[i] >= g.vertices.size())
      return fmt::format("triangle {} uses vertex {}, but there are only {}", i / 3, g.indices[i], g.vertices.size());
  }
  for (size_t t = 0; t < g.areas.size(); ++t) {
    if (g.areas[t] >= kNavMaxAreas)
      return fmt::format("triangle {} has area {}, the highest is {}", t, g.areas[t], kNavMaxAreas - 1);
  }
  return {};
}

/// Everything a worker needs, shared read-only between workers.
struct BuildJob {
  const NavGeometry* geometry = nullptr;
  const NavBuildSettings* settings = nullptr;
  rcConfig base{};                   ///< Per-tile config without the tile's bounds.
  float bmin[3]{}, bmax[3]{};        ///< Bounds of all geometry.
  float tile_world = 0.0f;           ///< Tile side, metres.
  int tiles_x = 0, tiles_z = 0;
  std::vector<unsigned char> areas;  ///< Recast area per triangle: ours + 1, 0 for not walkable or too steep.
  std::vector<uint32_t> bin_start;   ///< Triangles of tile i are bin_tris[bin_start[i] .. bin_start[i+1]).
  std::vector<uint32_t> bin_tris;
};

/// Buckets triangles by the tiles (plus border) their footprint touches, so each tile
/// rasterises only its neighbourhood instead of the whole level.
void bin_triangles(BuildJob& job) {
  const NavGeometry& g = *job.geometry;
  const size_t tris = g.indices.size() / 3;
  const float pad = static_cast<float>(job.base.borderSize) * job.base.cs;
  const int tile_count = job.tiles_x * job.tiles_z;
  auto range = [&](size_t t, int& x0, int& x1, int& z0, int& z1) {
    const glm::vec3 a = g.vertices[g.indices[t * 3]], b = g.vertices[g.indices[t * 3 + 1]],
                    c = g.vertices[g.indices[t * 3 + 2]];
    const float lo_x = std::min({a.x, b.x, c.x}) - pad - job.bmin[0];
    const float hi_x = std::max({a.x, b.x, c.x}) + pad - job.bmin[0];
    const float lo_z = std::min({a.z, b.z, c.z}) - pad - job.bmin[2];
    const float hi_z = std::max({a.z, b.z, c.z}) + pad - job.bmin[2];
    x0 = std::clamp(static_cast<int>(std::floor(lo_x / job.tile_world)), 0, job.tiles_x - 1);
    x1 = std::clamp(static_cast<int>(std::floor(hi_x / job.tile_world)), 0, job.tiles_x - 1);
    z0 = std::clamp(static_cast<int>(std::floor(lo_z / job.tile_world)), 0, job.tiles_z - 1);
    z1 = std::clamp(static_cast<int>(std::floor(hi_z / job.tile_world)), 0, job.tiles_z - 1);
  };
  job.bin_start.assign(static_cast<size_t>(tile_count) + 1, 0);
  int x0, x1, z0, z1;
  for (size_t t = 0; t < tris; ++t) {
    range(t, x0, x1, z0, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) ++job.bin_start[static_cast<size_t>(z * job.tiles_x + x) + 1];
  }
  for (int i = 0; i < tile_count; ++i) job.bin_start[i + 1] += job.bin_start[i];
  job.bin_tris.resize(job.bin_start.back());
  std::vector<uint32_t> fill(job.bin_start.begin(), job.bin_start.end() - 1);
  for (size_t t = 0; t < tris; ++t) {
    range(t, x0, x1, z0, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) job.bin_tris[fill[static_cast<size_t>(z * job.tiles_x + x)]++] = static_cast<uint32_t>(t);
  }
}

/// Per-worker buffers, reused from tile to tile.
struct WorkerScratch {
  std::vector<int> tris;
  std::vector<unsigned char> areas;
};

/// Builds one tile. Returns an empty output for a tile with no walkable ground, or an error.
std::string build_tile(const BuildJob& job, int tx, int tz, BuildContext& ctx, WorkerScratch& scratch,
                       TileOutput& out) {
  const NavGeometry& g = *job.geometry;
  const size_t tile_index = static_cast<size_t>(tz * job.tiles_x + tx);
  const uint32_t first = job.bin_start[tile_index], last = job.bin_start[tile_index + 1];
  if (first == last) return {};

  rcConfig cfg = job.base;
  const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[0] = job.bmin[0] + static_cast<float>(tx) * job.tile_world - pad;
  cfg.bmin[1] = job.bmin[1];
  cfg.bmin[2] = job.bmin[2] + static_cast<float>(tz) * job.tile_world - pad;
  cfg.bmax[0] = job.bmin[0] + static_cast<float>(tx + 1) * job.tile_world + pad;
  cfg.bmax[1] = job.bmax[1];
  cfg.bmax[2] = job.bmin[2] + static_cast<float>(tz + 1) * job.tile_world + pad;

  scratch.tris.clear();
  scratch.areas.clear();
  for (uint32_t i = first; i < last; ++i) {
    const uint32_t t = job.bin_tris[i];
    for (int k = 0; k < 3; ++k) scratch.tris.push_back(static_cast<int>(g.indices[t * 3 + k]));
    scratch.areas.push_back(job.areas[t]);
  }
  auto fail = [&](const char* stage) {
    return fmt::format("tile ({}, {}): {} failed{}{}", tx, tz, stage, ctx.last_error.empty() ? "" : ": ",
                       ctx.last_error);
  };

  std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield allocation");
  if (!rcRasterizeTriangles(&ctx, &g.vertices.data()->x, static_cast<int>(g.vertices.size()), scratch.tris.data(),
                            scratch.areas.data(), static_cast<int>(scratch.areas.size()), *solid, cfg.walkableClimb))
    return fail("rasterisation");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return fail("compaction");
  solid.reset();
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erosion");
  // Monotone regions: a quarter of the watershed's cost, which is what lets a whole level
  // build at load. Their polygons are longer and thinner, which the path string-pulling and
  // the crowd's corridor optimisation smooth out. (Layer regions were cheaper still on small
  // tiles but blew up triangulating large ones.)
  if (!rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
    return fail("region partition");

  std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return fail("contour tracing");
  if (contours->nconts == 0) return {};

  std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) return fail("polygon mesh");
  if (pmesh->npolys == 0) return {};
  std::unique_ptr<rcPolyMeshDetail, DetailDeleter> detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
    return fail("detail mesh");
  chf.reset();
  contours.reset();

  // Recast reserves area 0 for "nothing here", so triangles carried our area + 1; undo that
  // and give each polygon its area's flag bit, which is what a mask filters on.
  for (int i = 0; i < pmesh->npolys; ++i) {
    const auto area = static_cast<uint8_t>(pmesh->areas[i] - 1);
    pmesh->areas[i] = area;
    pmesh->flags[i] = nav_area_flag(area);
  }

  // A surface lies somewhere inside its top voxel, but Recast reports the voxel's top, so the
  // mesh floats up to a cell above the ground. Reporting the voxel's middle halves the worst
  // error and centres it on the ground, so agents neither hover nor sink.
  const float half_cell = cfg.ch * 0.5f;
  for (int i = 0; i < detail->nverts; ++i) detail->verts[i * 3 + 1] -= half_cell;

  const float* lo = pmesh->bmin;
  const float* hi = pmesh->bmax;
  const NavBuildSettings& agent = *job.settings;
  dtNavMeshCreateParams params{
      .verts = pmesh->verts, .vertCount = pmesh->nverts, .polys = pmesh->polys, .polyFlags = pmesh->flags,
      .polyAreas = pmesh->areas, .polyCount = pmesh->npolys, .nvp = pmesh->nvp,
      .detailMeshes = detail->meshes, .detailVerts = detail->verts, .detailVertsCount = detail->nverts,
      .detailTris = detail->tris, .detailTriCount = detail->ntris,
      .tileX = tx, .tileY = tz, .tileLayer = 0,
      // The bounds follow the detail vertices down by the same half cell.
      .bmin = {lo[0], lo[1] - half_cell, lo[2]}, .bmax = {hi[0], hi[1] - half_cell, hi[2]},
      .walkableHeight = agent.agent_height, .walkableRadius = agent.agent_radius,
      .walkableClimb = agent.agent_max_climb, .cs = cfg.cs, .ch = cfg.ch, .buildBvTree = true};
  if (!dtCreateNavMeshData(&params, &out.data, &out.size))
    return fmt::format("tile ({}, {}): Detour refused the tile data ({} polygons, {} vertices)", tx, tz,
                       pmesh->npolys, pmesh->nverts);
  out.polys = pmesh->npolys;
  return {};
}

}  // namespace

NavMeshResult NavMesh::build(const NavGeometry& geometry, const NavBuildSettings& settings, unsigned threads) {
  auto failure = [](std::string why) {
    spdlog::warn("navmesh build: {}", why);
    return NavMeshResult::failure("navmesh build: " + why);
  };
  if (std::string why = check_settings(settings); !why.empty()) return failure(why);
  if (std::string why = check_geometry(geometry); !why.empty()) return failure(why);

  BuildJob job;
  job.geometry = &geometry;
  job.settings = &settings;
  const float* verts = &geometry.vertices.data()->x;
  const int vert_count = static_cast<int>(geometry.vertices.size());
  const int tri_count = static_cast<int>(geometry.indices.size() / 3);
  rcCalcBounds(verts, vert_count, job.bmin, job.bmax);

  rcConfig& cfg = job.base;
  cfg.cs = settings.cell_size;
  cfg.ch = settings.cell_height;
  cfg.walkableSlopeAngle = settings.agent_max_slope;
  cfg.walkableHeight = static_cast<int>(std::ceil(settings.agent_height / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(settings.agent_max_climb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(settings.agent_radius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(kMaxEdgeLength / cfg.cs);
  cfg.maxSimplificationError = kMaxSimplificationError;
  cfg.minRegionArea = static_cast<int>(settings.min_region_area / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(kMergeRegionArea / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = kVertsPerPoly;
  cfg.tileSize = settings.tile_size;
  cfg.borderSize = cfg.walkableRadius + kTileBorderPadCells;
  cfg.width = cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = kDetailSampleCells * cfg.cs;
  cfg.detailSampleMaxError = kDetailMaxError;

  // Spans store heights in 13 bits; a taller level needs coarser height cells.
  if ((job.bmax[1] - job.bmin[1]) / cfg.ch >= static_cast<float>(RC_SPAN_MAX_HEIGHT))
    return failure(fmt::format("geometry spans {:.0f} m vertically, too much for cell_height {} (raise it)",
                               job.bmax[1] - job.bmin[1], cfg.ch));

  int grid_w = 0, grid_h = 0;
  rcCalcGridSize(job.bmin, job.bmax, cfg.cs, &grid_w, &grid_h);
  job.tiles_x = std::max(1, (grid_w + cfg.tileSize - 1) / cfg.tileSize);
  job.tiles_z = std::max(1, (grid_h + cfg.tileSize - 1) / cfg.tileSize);
  job.tile_world = static_cast<float>(cfg.tileSize) * cfg.cs;
  const int tile_count = job.tiles_x * job.tiles_z;
  const int tile_bits = ceil_log2(static_cast<unsigned>(tile_count));
  const int poly_bits = kTileAndPolyBits - tile_bits;
  if (poly_bits < 6)
    return failure(fmt::format("{} x {} tiles leave too few polygon ids per tile; raise tile_size or cell_size",
                               job.tiles_x, job.tiles_z));

  // Recast's area 0 means "not walkable", so walkable areas travel as area + 1.
  job.areas.resize(static_cast<size_t>(tri_count));
  for (int t = 0; t < tri_count; ++t) {
    const uint8_t area = geometry.areas.empty() ? kNavAreaWalkable : geometry.areas[static_cast<size_t>(t)];
    job.areas[static_cast<size_t>(t)] = area == kNavAreaNotWalkable ? RC_NULL_AREA : static_cast<unsigned char>(area + 1);
  }
  {
    BuildContext ctx;
    // Recast reads indices as int; uint32_t and int may alias, and every index was checked
    // to be below 2^31.
    rcClearUnwalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, vert_count,
                               reinterpret_cast<const int*>(geometry.indices.data()), tri_count, job.areas.data());
  }
  bin_triangles(job);

  std::vector<TileOutput> tiles(static_cast<size_t>(tile_count));
  std::atomic<int> next_tile{0};
  std::atomic<bool> stop{false};
  std::mutex error_mutex;
  std::string first_error;
  auto worker = [&] {
    BuildContext ctx;
    WorkerScratch scratch;
    for (int i = next_tile++; i < tile_count && !stop; i = next_tile++) {
      ctx.last_error.clear();
      std::string why = build_tile(job, i % job.tiles_x, i / job.tiles_x, ctx, scratch, tiles[static_cast<size_t>(i)]);
      if (!why.empty()) {
        std::lock_guard lock(error_mutex);
        if (first_error.empty()) first_error = std::move(why);
        stop = true;
      }
    }
  };
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = std::min(threads, static_cast<unsigned>(tile_count));
  {
    std::vector<std::jthread> pool;
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
  }
  auto free_tiles = [&] {
    for (TileOutput& t : tiles) dtFree(t.data);
  };
  if (!first_error.empty()) {
    free_tiles();
    return failure(first_error);
  }

  std::unique_ptr<dtNavMesh, NavMeshDeleter> nav(dtAllocNavMesh());
  dtNavMeshParams params{};
  rcVcopy(params.orig, job.bmin);
  params.tileWidth = params.tileHeight = job.tile_world;
  params.maxTiles = 1 << tile_bits;
  params.maxPolys = 1 << poly_bits;
  if (!nav || dtStatusFailed(nav->init(&params))) {
    free_tiles();
    return failure("Detour could not set up the tile grid (out of memory?)");
  }
  bool any = false;
  for (size_t i = 0; i < tiles.size(); ++i) {
    TileOutput& t = tiles[i];
    if (!t.data) continue;
    if (t.polys > params.maxPolys) {
      free_tiles();
      return failure(fmt::format("a tile holds {} polygons, more than the {} ids available; lower tile_size",
                                 t.polys, params.maxPolys));
    }
    if (dtStatusFailed(nav->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      free_tiles();
      return failure(fmt::format("Detour refused tile {}", i));
    }
    t.data = nullptr;  // The mesh owns it now.
    any = true;
  }
  if (!any) return failure("no walkable surface: every triangle is too steep, too low or marked Not Walkable");
  return NavMeshAccess::assemble(nav.release(), settings, geometry_hash_of(geometry));
}

}  // namespace hf
