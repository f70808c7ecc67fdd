#include "art/terrain.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/noise.hpp>

#include "art/mesh_builder.h"

namespace hf::art {
namespace {

constexpr int kMaxResolution = 1024;

/// Octaves of hill noise: five take the detail down to a few metres at the default spacing,
/// the size of one grid cell; more would only alias.
constexpr int kHillOctaves = 5;

/// Valleys are flattened by raising the 0..1 noise to this power, so the land has wide
/// walkable floors and fewer, steeper hills.
constexpr float kValleyFlattening = 1.7f;

/// Part of the 0..1 hill noise that is stretched to the full height range (see terrain_height).
constexpr float kNoiseLow = 0.2f;
constexpr float kNoiseHigh = 0.85f;

/// The rim starts rising at this fraction of the half-size from the centre.
constexpr float kRimStart = 0.62f;

/// Dry-grass patches are about this many metres across, and at most this dry: a hint of
/// savanna, never so yellow that it reads as sand.
constexpr float kDryPatchSize = 60.0f;
constexpr float kDryPatchMix = 0.6f;

glm::vec2 seed_offset(uint32_t seed, uint32_t salt) {
  uint32_t h = hash_u32(seed, salt);
  // Offsets far into the noise field, away from the origin where simplex noise is symmetric.
  return glm::vec2(static_cast<float>(h & 0xffff), static_cast<float>(h >> 16)) * 0.37f + 1000.0f;
}

float fbm(glm::vec2 p, int octaves) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * glm::simplex(p);
    norm += amp;
    p = p * 2.03f + glm::vec2(17.1f, -9.3f);
    amp *= 0.5f;
  }
  return sum / norm;
}

struct Grid {
  float size;
  int res;
  float cell;
  float origin;
};

Grid make_grid(float size, int resolution) {
  Grid g;
  g.size = size;
  g.res = std::clamp(resolution, 1, kMaxResolution);
  g.cell = size / static_cast<float>(g.res);
  g.origin = -0.5f * size;
  return g;
}

}  // namespace

TerrainStyle default_terrain_style() {
  TerrainStyle s;
  s.grass = srgb(0x6f8f3a);
  s.grass_dry = srgb(0xa89a52);
  s.rock = srgb(0x8a8378);
  s.sand = srgb(0xd8c58e);
  s.rock_normal_y = 0.8f;
  s.sand_band = 1.0f;
  s.jitter = 0.05f;
  return s;
}

TerrainSurface classify_terrain(float height, float normal_y, float water_level,
                                const TerrainStyle& style) {
  if (normal_y < style.rock_normal_y) return TerrainSurface::kRock;
  if (height < water_level + style.sand_band) return TerrainSurface::kSand;
  return TerrainSurface::kGrass;
}

float terrain_height(const TerrainDesc& d, float x, float z) {
  glm::vec2 p(x, z);
  float spacing = std::max(d.hill_spacing, 1.0f);
  float n = fbm(p / spacing + seed_offset(d.seed, 1), kHillOctaves);
  // Summed octaves rarely reach their extremes; stretching the middle of the range lets the
  // lowest valleys bottom out below the water line (lakes) and the highest become real hills.
  float n01 = glm::clamp((0.5f + 0.5f * n - kNoiseLow) / (kNoiseHigh - kNoiseLow), 0.0f, 1.0f);
  float hills = std::pow(n01, kValleyFlattening);
  float half = std::max(d.size * 0.5f, 1.0f);
  float edge = std::max(std::abs(x), std::abs(z)) / half;
  float rim = glm::smoothstep(kRimStart, 1.0f, edge);
  return d.hill_height * hills + d.rim_height * rim * rim;
}

HeightFn terrain_height_fn(const TerrainDesc& desc) {
  return [desc](float x, float z) { return terrain_height(desc, x, z); };
}

MeshData make_terrain(const HeightFn& height, float size, int resolution, float water_level,
                      const TerrainStyle& style) {
  MeshData m;
  if (!height || !(size > 0.0f)) {
    spdlog::warn(
        "art: terrain needs a height function and a size above 0 m (size {}); no mesh built", size);
    return m;
  }
  if (resolution < 1 || resolution > kMaxResolution)
    spdlog::warn("art: terrain resolution {} is outside 1..{}; clamped", resolution,
                 kMaxResolution);
  Grid g = make_grid(size, resolution);
  const int n = g.res + 1;
  std::vector<float> h(static_cast<size_t>(n * n));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      h[static_cast<size_t>(j * n + i)] = height(g.origin + static_cast<float>(i) * g.cell,
                                                 g.origin + static_cast<float>(j) * g.cell);

  m.vertices.reserve(static_cast<size_t>(g.res * g.res * 6));
  m.indices.reserve(static_cast<size_t>(g.res * g.res * 6));
  auto at = [&](int i, int j) {
    return glm::vec3(g.origin + static_cast<float>(i) * g.cell, h[static_cast<size_t>(j * n + i)],
                     g.origin + static_cast<float>(j) * g.cell);
  };
  auto face = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, uint32_t id) {
    glm::vec3 nrm = glm::normalize(glm::cross(b - a, c - a));
    float mean = (a.y + b.y + c.y) / 3.0f;
    glm::vec4 col;
    switch (classify_terrain(mean, nrm.y, water_level, style)) {
      case TerrainSurface::kRock:
        col = style.rock;
        break;
      case TerrainSurface::kSand:
        col = style.sand;
        break;
      case TerrainSurface::kGrass: {
        glm::vec3 cen = (a + b + c) / 3.0f;
        float patch = 0.5f + 0.5f * glm::simplex(glm::vec2(cen.x, cen.z) / kDryPatchSize + 71.3f);
        col = glm::mix(style.grass, style.grass_dry,
                       kDryPatchMix * glm::smoothstep(0.6f, 0.9f, patch));
        break;
      }
    }
    float u = static_cast<float>(hash_u32(id, 0x7e77u) >> 8) * (1.0f / 16777216.0f);
    col = glm::vec4(
        glm::clamp(glm::vec3(col) * (1.0f + style.jitter * (2.0f * u - 1.0f)), 0.0f, 1.0f), col.a);
    add_triangle(m, a, b, c, col);
  };
  for (int j = 0; j < g.res; ++j) {
    for (int i = 0; i < g.res; ++i) {
      glm::vec3 p00 = at(i, j), p10 = at(i + 1, j), p01 = at(i, j + 1), p11 = at(i + 1, j + 1);
      uint32_t id = static_cast<uint32_t>((j * g.res + i) * 2);
      // Counter-clockwise seen from above (+y looking down): x right, z towards the viewer.
      face(p00, p11, p10, id);
      face(p00, p01, p11, id + 1);
    }
  }
  return m;
}

MeshData make_terrain(const TerrainDesc& desc, const TerrainStyle& style) {
  return make_terrain(terrain_height_fn(desc), desc.size, desc.resolution, desc.water_level, style);
}

float terrain_surface_height(const HeightFn& height, float size, int resolution, float x, float z) {
  if (!height || !(size > 0.0f)) return 0.0f;
  Grid g = make_grid(size, resolution);
  float fx = glm::clamp((x - g.origin) / g.cell, 0.0f, static_cast<float>(g.res));
  float fz = glm::clamp((z - g.origin) / g.cell, 0.0f, static_cast<float>(g.res));
  int i = std::min(static_cast<int>(fx), g.res - 1);
  int j = std::min(static_cast<int>(fz), g.res - 1);
  float u = fx - static_cast<float>(i), v = fz - static_cast<float>(j);
  float x0 = g.origin + static_cast<float>(i) * g.cell,
        z0 = g.origin + static_cast<float>(j) * g.cell;
  float h00 = height(x0, z0), h11 = height(x0 + g.cell, z0 + g.cell);
  // Same diagonal as the mesh: below it the triangle (00, 11, 10), above it (00, 01, 11).
  if (u >= v) {
    float h10 = height(x0 + g.cell, z0);
    return h00 + (h10 - h00) * u + (h11 - h10) * v;
  }
  float h01 = height(x0, z0 + g.cell);
  return h00 + (h01 - h00) * v + (h11 - h01) * u;
}

float terrain_surface_height(const TerrainDesc& desc, float x, float z) {
  return terrain_surface_height(terrain_height_fn(desc), desc.size, desc.resolution, x, z);
}

MeshData make_water(float size, float level, int resolution) {
  MeshData m;
  if (!(size > 0.0f)) return m;
  int res = std::clamp(resolution, 1, 256);
  float cell = size / static_cast<float>(res), o = -0.5f * size;
  const glm::vec4 water = srgb(0x3b7fa8, 0.72f);
  for (int j = 0; j < res; ++j)
    for (int i = 0; i < res; ++i) {
      float x0 = o + static_cast<float>(i) * cell, z0 = o + static_cast<float>(j) * cell;
      add_quad(m, {x0, level, z0}, {x0, level, z0 + cell}, {x0 + cell, level, z0 + cell},
               {x0 + cell, level, z0}, water);
    }
  return m;
}

}  // namespace hf::art
