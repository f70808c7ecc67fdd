// Navigation at level scale: a 500 m x 500 m rolling terrain scattered with rocks and trees,
// the size of the largest hunting ground. Build time decides whether levels can build their
// mesh at load or need a bake; crowd step cost decides how many creatures a level can run.

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/geometric.hpp>
#include <unistd.h>

#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh.h"

#include "../common/hunting_ground.h"

namespace hf {
namespace {

using bench::ground_height;
using bench::Lcg;

constexpr float kLevelSize = bench::kGroundSize;
constexpr int kRocks = 250;
constexpr int kTrees = 600;
constexpr float kFrame = 1.0f / 30.0f;
/// Creatures patrol and flee within this of where they stand.
constexpr float kTargetRange = 50.0f;

struct Terrain {
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;
  std::vector<uint8_t> areas;

  NavGeometry geometry() const { return {vertices, indices, areas}; }

  void box(glm::vec3 lo, glm::vec3 hi) {
    const auto b = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                                     {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}});
    const uint32_t faces[] = {4, 6, 5, 4, 7, 6,   // top
                              0, 1, 5, 0, 5, 4,   3, 7, 6, 3, 6, 2,   // sides
                              0, 4, 7, 0, 7, 3,   1, 2, 6, 1, 6, 5};
    for (uint32_t i : faces) indices.push_back(b + i);
    // A rock's top is no place to stand (Unity levels mark such meshes Not Walkable).
    areas.insert(areas.end(), {kNavAreaNotWalkable, kNavAreaNotWalkable});
    areas.insert(areas.end(), 8, kNavAreaWalkable);
  }
};

Terrain make_terrain() {
  Terrain t;
  bench::GroundGrid grid = bench::ground_grid();
  t.vertices = std::move(grid.vertices);
  t.indices = std::move(grid.indices);
  t.areas.assign(t.indices.size() / 3, kNavAreaWalkable);

  Lcg rng{7};
  for (int i = 0; i < kRocks + kTrees; ++i) {
    const bool rock = i < kRocks;
    const float x = 5.0f + rng.next() * (kLevelSize - 10.0f), z = 5.0f + rng.next() * (kLevelSize - 10.0f);
    // Rocks are wide and lower than an agent, so nothing walks under them; trunks are thin
    // enough that erosion leaves nothing inside.
    const float half = rock ? 0.5f + rng.next() * 2.0f : 0.3f;
    const float height = rock ? 1.2f + rng.next() * 0.6f : 8.0f;
    const float ground = ground_height(x, z);
    t.box({x - half, ground - 0.5f, z - half}, {x + half, ground + height, z + half});
  }
  return t;
}

const Terrain& terrain() {
  static const Terrain t = make_terrain();
  return t;
}

NavMesh& level_mesh() {
  static NavMesh mesh = [] {
    NavMeshResult r = NavMesh::build(terrain().geometry(), NavBuildSettings{});
    if (!r) std::abort();
    return std::move(r).value();
  }();
  return mesh;
}

glm::vec3 random_point_near(Lcg& rng, glm::vec3 centre, float range) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const glm::vec3 p{centre.x + (rng.next() * 2.0f - 1.0f) * range, centre.y,
                      centre.z + (rng.next() * 2.0f - 1.0f) * range};
    if (auto hit = level_mesh().sample_position(p, 10.0f, kNavAllAreas)) return hit->position;
  }
  return centre;
}

void BM_BuildTerrain500m(benchmark::State& state) {
  const Terrain& t = terrain();
  const auto threads = static_cast<unsigned>(state.range(0));
  int polys = 0, tiles = 0;
  for (auto _ : state) {
    NavMeshResult r = NavMesh::build(t.geometry(), NavBuildSettings{}, threads);
    if (!r) {
      state.SkipWithError(r.error().c_str());
      return;
    }
    polys = r->polygon_count();
    tiles = r->tile_count();
  }
  state.counters["triangles"] = static_cast<double>(t.indices.size() / 3);
  state.counters["tiles"] = tiles;
  state.counters["polys"] = polys;
}
// 0 = one worker per hardware thread.
BENCHMARK(BM_BuildTerrain500m)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadBake500m(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("hf_bench_nav_" + std::to_string(::getpid()) + ".navbake");
  std::string error;
  if (!level_mesh().save(path, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    NavMeshResult r = NavMesh::load(path);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadBake500m)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SamplePosition(benchmark::State& state) {
  level_mesh();  // built before the clock starts
  Lcg rng{3};
  for (auto _ : state) {
    const glm::vec3 p{rng.next() * kLevelSize, 0.0f, rng.next() * kLevelSize};
    benchmark::DoNotOptimize(level_mesh().sample_position(p, 10.0f, 1u));
  }
}
BENCHMARK(BM_SamplePosition);

// What a destination picker pays: a path of up to kTargetRange from a creature.
void BM_CalculatePath50m(benchmark::State& state) {
  level_mesh();
  Lcg rng{5};
  NavPath path;
  for (auto _ : state) {
    state.PauseTiming();
    const glm::vec3 from = random_point_near(rng, {250, 0, 250}, 200.0f);
    const glm::vec3 to = random_point_near(rng, from, kTargetRange);
    state.ResumeTiming();
    benchmark::DoNotOptimize(level_mesh().calculate_path(from, to, kNavAllAreas, path));
  }
}
BENCHMARK(BM_CalculatePath50m)->Unit(benchmark::kMicrosecond);

void BM_CrowdStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  NavCrowdSettings settings;
  settings.capacity = count;
  std::unique_ptr<NavCrowd> crowd = NavCrowd::create(level_mesh(), settings);
  Lcg rng{11};
  std::vector<NavAgentHandle> agents;
  std::vector<glm::vec3> targets;
  for (int i = 0; i < count; ++i) {
    const glm::vec3 at = random_point_near(rng, {250, 0, 250}, 240.0f);
    if (auto agent = crowd->add_agent(at, {})) {
      agents.push_back(*agent);
      targets.push_back(random_point_near(rng, at, kTargetRange));
      crowd->set_destination(*agent, targets.back());
    }
  }
  // Let the first plans finish so the timed frames are a herd on the move, not a queue.
  for (int i = 0; i < 60; ++i) crowd->step(kFrame);

  size_t next_check = 0;
  int frame = 0;
  for (auto _ : state) {
    crowd->step(kFrame);
    if (++frame % 30 == 0) {
      // Once a second of game time, arrived creatures pick a new point, as patrols do.
      state.PauseTiming();
      for (size_t k = 0; k < agents.size(); ++k, next_check = (next_check + 1) % agents.size()) {
        const glm::vec3 p = crowd->position(agents[next_check]);
        if (glm::distance(p, targets[next_check]) < 2.0f || !crowd->has_path(agents[next_check])) {
          targets[next_check] = random_point_near(rng, p, kTargetRange);
          crowd->set_destination(agents[next_check], targets[next_check]);
        }
      }
      state.ResumeTiming();
    }
  }
  int moving = 0;
  for (const NavAgentHandle a : agents) moving += glm::length(crowd->velocity(a)) > 0.1f ? 1 : 0;
  state.counters["agents"] = static_cast<double>(agents.size());
  // Share of the herd walking when the clock stopped: a step is only cheap if agents move.
  state.counters["moving"] = static_cast<double>(moving) / static_cast<double>(agents.size());
  state.counters["per_agent"] = benchmark::Counter(static_cast<double>(agents.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdStep)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hf
