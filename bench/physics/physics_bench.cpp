// A busy level: 55 characters, each with 4 kinematic capsule hit zones that follow its
// animation, standing on a terrain mesh, and the ray casts that shots, the crosshair and AI
// sight lines make in a frame.

#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/physics_world.h"

namespace hf {
namespace {

constexpr int kCharacters = 55;
constexpr int kZonesPerCharacter = 4;  // head, chest, two legs
constexpr int kRaysPerFrame = 1000;
constexpr float kTerrainHalfSize = 200.0f;
constexpr int kTerrainQuads = 128;  // per side: 32k triangles, a typical level's ground
constexpr float kFrame = 1.0f / 60.0f;

float terrain_height(float x, float z) {
  return 3.0f * std::sin(x * 0.05f) * std::cos(z * 0.04f) + 0.5f * std::sin(x * 0.3f + z * 0.2f);
}

struct Zone {
  glm::vec3 offset;  // from the character's feet
  float radius;
  float height;
};

constexpr Zone kZones[kZonesPerCharacter] = {
    {{0.0f, 1.65f, 0.0f}, 0.15f, 0.35f},   // head
    {{0.0f, 1.20f, 0.0f}, 0.25f, 0.70f},   // chest
    {{-0.12f, 0.45f, 0.0f}, 0.10f, 0.9f},  // left leg
    {{0.12f, 0.45f, 0.0f}, 0.10f, 0.9f},   // right leg
};

struct Level {
  // `tiles` per side: the ground is one mesh, or a grid of meshes the broadphase can cull.
  explicit Level(int tiles = 1) {
    build_terrain(tiles);
    build_characters();
    build_rays();
  }

  void build_terrain(int tiles) {
    const int n = kTerrainQuads / tiles;  // quads per tile side
    const float tile_size = 2.0f * kTerrainHalfSize / static_cast<float>(tiles);
    for (int tz = 0; tz < tiles; ++tz) {
      for (int tx = 0; tx < tiles; ++tx) {
        vertices.clear();
        indices.clear();
        for (int z = 0; z <= n; ++z) {
          for (int x = 0; x <= n; ++x) {
            const float px = -kTerrainHalfSize + tile_size * (tx + static_cast<float>(x) / n);
            const float pz = -kTerrainHalfSize + tile_size * (tz + static_cast<float>(z) / n);
            vertices.push_back({px, terrain_height(px, pz), pz});
          }
        }
        for (int z = 0; z < n; ++z) {
          for (int x = 0; x < n; ++x) {
            const auto a = static_cast<uint32_t>(z * (n + 1) + x);
            const auto c = a + static_cast<uint32_t>(n + 1);
            indices.insert(indices.end(), {a, c, a + 1, a + 1, c, c + 1});
          }
        }
        BodyDesc ground;
        ground.shape = ShapeDesc::mesh(vertices, indices);
        ground.user_id = 1;
        world.add_body(ground);
      }
    }
  }

  void build_characters() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> spread(-60.0f, 60.0f);
    for (int i = 0; i < kCharacters; ++i) {
      const glm::vec3 home{spread(rng), 0.0f, spread(rng)};
      homes.push_back(home);
      for (const Zone& zone : kZones) {
        BodyDesc desc;
        desc.shape = ShapeDesc::capsule(zone.radius, zone.height);
        desc.pose.position = feet(home) + zone.offset;
        desc.kinematic = true;
        desc.mass = 60.0f;
        desc.layer = kCharacterLayer;
        desc.user_id = 100 + static_cast<uint64_t>(i);
        zones.push_back(world.add_body(desc).handle);
      }
    }
  }

  void build_rays() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> spread(-80.0f, 80.0f);
    std::uniform_real_distribution<float> jitter(-0.5f, 0.5f);
    const glm::vec3 eye = feet({0.0f, 0.0f, 90.0f}) + glm::vec3(0.0f, 1.7f, 0.0f);
    for (int i = 0; i < kRaysPerFrame; ++i) {
      if (i % 2 == 0) {
        // Aimed at a character, as shots and the crosshair are.
        const glm::vec3 target = feet(homes[static_cast<std::size_t>(i / 2) % homes.size()]) +
                                 glm::vec3(jitter(rng), 1.0f + jitter(rng), jitter(rng));
        rays.push_back({eye, glm::normalize(target - eye)});
      } else {
        // Straight down onto the ground, as placement and sight-line checks are.
        rays.push_back({{spread(rng), 50.0f, spread(rng)}, {0.0f, -1.0f, 0.0f}});
      }
    }
  }

  static glm::vec3 feet(glm::vec3 p) { return {p.x, terrain_height(p.x, p.z), p.z}; }

  // Every character strolls round a small circle, so every hit zone moves every frame.
  void animate(float time) {
    for (int i = 0; i < kCharacters; ++i) {
      const float phase = time + static_cast<float>(i);
      const glm::vec3 base = feet(homes[static_cast<std::size_t>(i)] +
                                  glm::vec3(std::cos(phase), 0.0f, std::sin(phase)) * 2.0f);
      const glm::quat facing = glm::angleAxis(-phase, glm::vec3(0.0f, 1.0f, 0.0f));
      for (int z = 0; z < kZonesPerCharacter; ++z) {
        const BodyHandle zone = zones[static_cast<std::size_t>(i * kZonesPerCharacter + z)];
        world.set_transform(zone, {base + facing * kZones[z].offset, facing});
      }
    }
  }

  PhysicsWorld world;
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;
  std::vector<glm::vec3> homes;
  std::vector<BodyHandle> zones;
  std::vector<Ray> rays;
};

void BM_StepWithKinematicCharacters(benchmark::State& state) {
  Level level;
  float time = 0.0f;
  for (auto _ : state) {
    level.animate(time);
    benchmark::DoNotOptimize(level.world.step(kFrame));
    time += kFrame;
  }
  state.counters["zones"] = static_cast<double>(level.zones.size());
}
BENCHMARK(BM_StepWithKinematicCharacters)->Unit(benchmark::kMicrosecond);

void BM_Raycast1000(benchmark::State& state) {
  Level level(static_cast<int>(state.range(1)));
  level.animate(0.0f);
  level.world.step(kFrame);
  const auto mask = static_cast<uint32_t>(state.range(0));
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const Ray& ray : level.rays) {
      const auto hit = level.world.raycast(ray, std::numeric_limits<float>::infinity(), mask);
      hits += hit.has_value() ? 1 : 0;
      benchmark::DoNotOptimize(hit);
    }
  }
  state.counters["hits"] = hits;
  state.SetItemsProcessed(state.iterations() * kRaysPerFrame);
}
// Arguments: the layer mask (everything, or the character hit zones only) and the number of
// terrain tiles per side.
BENCHMARK(BM_Raycast1000)
    ->ArgNames({"mask", "tiles"})
    ->Args({static_cast<int64_t>(kAllLayers), 1})
    ->Args({static_cast<int64_t>(layer_bit(kCharacterLayer)), 1})
    ->Args({static_cast<int64_t>(kAllLayers), 8})
    ->Unit(benchmark::kMicrosecond);

void BM_RaycastAll1000(benchmark::State& state) {
  Level level;
  level.animate(0.0f);
  level.world.step(kFrame);
  std::vector<RayHit> hits;
  hits.reserve(64);
  for (auto _ : state) {
    for (const Ray& ray : level.rays) {
      benchmark::DoNotOptimize(level.world.raycast_all(ray.origin, ray.direction, hits));
    }
  }
  state.SetItemsProcessed(state.iterations() * kRaysPerFrame);
}
BENCHMARK(BM_RaycastAll1000)->Unit(benchmark::kMicrosecond);

void BM_AddTerrainMesh(benchmark::State& state) {
  Level level;
  for (auto _ : state) {
    PhysicsWorld world;
    BodyDesc ground;
    ground.shape = ShapeDesc::mesh(level.vertices, level.indices);
    benchmark::DoNotOptimize(world.add_body(ground));
  }
}
BENCHMARK(BM_AddTerrainMesh)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hf
