#include "platform/nav/nav_mesh.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include <DetourCommon.h>
#include <DetourNode.h>

#include "platform/nav/nav_internal.h"

namespace hf {
namespace {

/// Polygons one path search may return. A straight walk across a 500 m level crosses a few
/// hundred polygons at our tile sizes; four times that leaves room for detours.
constexpr int kMaxPathPolys = 2048;

/// Corners one path may report. Open terrain needs few; a winding path through a forest of
/// obstacles a few dozen. Longer corner lists are cut, the status is kept.
constexpr int kMaxPathCorners = 512;

/// Search nodes for one A* query. Enough to explore most of a 500 m level before giving up
/// with a partial path; Detour caps the pool at 65535.
constexpr int kMaxSearchNodes = 16384;

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

struct NavMesh::Scratch {
  std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(kMaxPathPolys);
  std::vector<float> corners = std::vector<float>(kMaxPathCorners * 3);
  dtQueryFilter filter;
  glm::vec3 bounds_lo{0.0f}, bounds_hi{0.0f};  ///< Box round every tile; no sample searches beyond it.
};

float NavPath::length() const {
  float total = 0.0f;
  for (size_t i = 1; i < corners.size(); ++i) total += glm::distance(corners[i - 1], corners[i]);
  return total;
}

NavMesh::NavMesh() : scratch_(std::make_unique<Scratch>()) {}

NavMesh::NavMesh(NavMesh&& other) noexcept
    : settings_(other.settings_),
      geometry_hash_(other.geometry_hash_),
      mesh_(std::exchange(other.mesh_, nullptr)),
      query_(std::exchange(other.query_, nullptr)),
      scratch_(std::move(other.scratch_)) {}

NavMesh& NavMesh::operator=(NavMesh&& other) noexcept {
  if (this != &other) {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    settings_ = other.settings_;
    geometry_hash_ = other.geometry_hash_;
    mesh_ = std::exchange(other.mesh_, nullptr);
    query_ = std::exchange(other.query_, nullptr);
    scratch_ = std::move(other.scratch_);
  }
  return *this;
}

NavMesh::~NavMesh() {
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

bool NavMesh::init_queries() {
  query_ = dtAllocNavMeshQuery();
  if (!query_ || dtStatusFailed(query_->init(mesh_, kMaxSearchNodes))) return false;

  glm::vec3 lo(INFINITY), hi(-INFINITY);
  const dtNavMesh* mesh = mesh_;
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    if (!tile || !tile->header) continue;
    lo = glm::min(lo, nav_vec(tile->header->bmin));
    hi = glm::max(hi, nav_vec(tile->header->bmax));
  }
  scratch_->bounds_lo = lo;
  scratch_->bounds_hi = hi;
  return true;
}

uint64_t nav_hash_bytes(const void* data, size_t size, uint64_t seed) {
  constexpr uint64_t kPrime = 0x100000001b3ull;
  const auto* bytes = static_cast<const unsigned char*>(data);
  uint64_t h = seed;
  for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * kPrime;
  return h;
}

uint64_t NavMesh::geometry_hash_of(const NavGeometry& g) {
  const uint64_t counts[3] = {g.vertices.size(), g.indices.size(), g.areas.size()};
  uint64_t h = nav_hash_bytes(counts, sizeof(counts), kNavHashSeed);
  h = nav_hash_bytes(g.vertices.data(), g.vertices.size_bytes(), h);
  h = nav_hash_bytes(g.indices.data(), g.indices.size_bytes(), h);
  return nav_hash_bytes(g.areas.data(), g.areas.size_bytes(), h);
}

glm::vec3 NavMesh::placement_reach() const {
  const float across = std::max(2.0f * settings_.agent_radius, settings_.cell_size * 2.0f);
  return {across, settings_.agent_height, across};
}

namespace {

/// Keeps the polygon whose surface comes closest to a point, measured in 3D as Unity does.
class NearestPoly final : public dtPolyQuery {
 public:
  NearestPoly(const dtNavMeshQuery& query, glm::vec3 point) : query_(query), point_(point) {}
  void process(const dtMeshTile*, dtPoly** polys, dtPolyRef* refs, int count) override {
    for (int i = 0; i < count; ++i) {
      float closest[3];
      if (dtStatusFailed(query_.closestPointOnPoly(refs[i], &point_.x, closest, nullptr))) continue;
      const glm::vec3 c = nav_vec(closest);
      const glm::vec3 d = c - point_;
      const float d2 = glm::dot(d, d);
      if (d2 < best_d2) {
        best_d2 = d2;
        best = c;
        best_area = polys[i]->getArea();
        found = true;
      }
    }
  }
  bool found = false;
  float best_d2 = INFINITY;
  glm::vec3 best{0.0f};
  uint8_t best_area = 0;

 private:
  const dtNavMeshQuery& query_;
  glm::vec3 point_;
};

}  // namespace

std::optional<NavHit> NavMesh::sample_position(glm::vec3 point, float max_distance,
                                               uint32_t area_mask) const {
  if (!finite(point) || !(max_distance >= 0.0f)) return std::nullopt;
  Scratch& s = *scratch_;
  // Detour visits every tile cell the search box covers, mesh or not, so the box is cut down
  // to the mesh's bounds: a wide radius or a far-off point must not become a long loop.
  const glm::vec3 lo = glm::max(point - glm::vec3(max_distance), s.bounds_lo);
  const glm::vec3 hi = glm::min(point + glm::vec3(max_distance), s.bounds_hi);
  if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return std::nullopt;
  const glm::vec3 center = (lo + hi) * 0.5f, extents = (hi - lo) * 0.5f;

  nav_set_filter(s.filter, area_mask);
  NearestPoly nearest(*query_, point);
  query_->queryPolygons(&center.x, &extents.x, &s.filter, &nearest);
  if (!nearest.found || nearest.best_d2 > max_distance * max_distance) return std::nullopt;
  return NavHit{nearest.best, std::sqrt(nearest.best_d2), nearest.best_area};
}

NavPathStatus NavMesh::calculate_path(glm::vec3 from, glm::vec3 to, uint32_t area_mask,
                                      NavPath& out) const {
  out.corners.clear();
  out.status = NavPathStatus::Invalid;
  if (!finite(from) || !finite(to)) return out.status;

  Scratch& s = *scratch_;
  nav_set_filter(s.filter, area_mask);
  const glm::vec3 reach = placement_reach();
  dtPolyRef start_ref = 0, goal_ref = 0;
  float start[3], goal[3];
  query_->findNearestPoly(&from.x, &reach.x, &s.filter, &start_ref, start);
  query_->findNearestPoly(&to.x, &reach.x, &s.filter, &goal_ref, goal);
  if (start_ref == 0 || goal_ref == 0) return out.status;

  int poly_count = 0;
  const dtStatus found = query_->findPath(start_ref, goal_ref, start, goal, &s.filter,
                                          s.polys.data(), &poly_count, kMaxPathPolys);
  if (dtStatusFailed(found) || poly_count == 0) return out.status;

  const bool complete = s.polys[poly_count - 1] == goal_ref;
  float end[3] = {goal[0], goal[1], goal[2]};
  if (!complete) {
    // Detour ends a failed search at the polygon whose entry point looked closest to the goal,
    // which can be metres off the truly nearest reachable point. Every polygon the search
    // touched is reachable, so the nearest of them to the goal is where the path should end.
    const dtPolyRef nearest = nearest_searched_poly(goal, end);
    if (nearest != 0 && nearest != s.polys[poly_count - 1]) {
      query_->findPath(start_ref, nearest, start, end, &s.filter, s.polys.data(), &poly_count, kMaxPathPolys);
      if (poly_count == 0) return out.status;
    }
    if (nearest == 0 || s.polys[poly_count - 1] != nearest)
      query_->closestPointOnPoly(s.polys[poly_count - 1], goal, end, nullptr);
  }

  int corner_count = 0;
  query_->findStraightPath(start, end, s.polys.data(), poly_count, s.corners.data(), nullptr,
                           nullptr, &corner_count, kMaxPathCorners);
  out.corners.reserve(static_cast<size_t>(corner_count));
  for (int i = 0; i < corner_count; ++i) out.corners.push_back(nav_vec(&s.corners[i * 3]));
  out.status = complete ? NavPathStatus::Complete : NavPathStatus::Partial;
  return out.status;
}

dtPolyRef NavMesh::nearest_searched_poly(const float* goal, float* nearest_point) const {
  const dtNodePool* pool = query_->getNodePool();
  dtPolyRef best = 0;
  float best_d2 = INFINITY;
  for (int i = 1; i <= pool->getNodeCount(); ++i) {
    const dtNode* node = pool->getNodeAtIdx(static_cast<unsigned>(i));
    if (!node || !node->id) continue;
    float p[3];
    if (dtStatusFailed(query_->closestPointOnPoly(node->id, goal, p, nullptr))) continue;
    const float d2 = dtVdistSqr(p, goal);
    if (d2 < best_d2) {
      best_d2 = d2;
      best = node->id;
      dtVcopy(nearest_point, p);
    }
  }
  return best;
}

NavPath NavMesh::calculate_path(glm::vec3 from, glm::vec3 to, uint32_t area_mask) const {
  NavPath path;
  calculate_path(from, to, area_mask, path);
  return path;
}

int NavMesh::tile_count() const {
  int count = 0;
  const dtNavMesh* mesh = mesh_;
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    if (tile && tile->header) ++count;
  }
  return count;
}

int NavMesh::polygon_count() const {
  int count = 0;
  const dtNavMesh* mesh = mesh_;
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    if (tile && tile->header) count += tile->header->polyCount;
  }
  return count;
}

}  // namespace hf
