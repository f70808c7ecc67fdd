/*
 * Checks terrain and water meshes built from known inputs: triangle counts, face colours, heights,
 * clamping of bad sizes and repeatability by seed. Most mesh tests build one and walk its index
 * list in threes. Colours are turned back into surface kinds by nearest match, and heights are
 * read by dropping a vertical ray through the triangles, so the mesh is judged by its own data
 * instead of by the functions that made it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "art/mesh_builder.h"
#include "art/terrain.h"
#include "mesh_checks.h"

namespace hf::art {
namespace {

using test::check_mesh;

constexpr float kWater = 0.5f;

// Three strips across x: a beach just above the water, a high flat meadow and a cliff.
float strips(float x, float /*z*/) {
  // Expected to come out as sand, so the 0.3 has to stay below the style's sand_band.
  if (x < -20.0f) return kWater + 0.3f;                     // beach
  if (x < 0.0f) return kWater + 0.3f + (x + 20.0f) * 0.5f;  // gentle ramp up to the meadow
  if (x < 30.0f) return 10.5f;                              // meadow
  // A slope of 3 gives a normal y of 1 / sqrt(10), about 0.32, which has to be below
  // rock_normal_y.
  return 10.5f + (x - 30.0f) * 3.0f;                        // cliff, about 72 degrees
}

struct Face {
  glm::vec3 centroid;
  glm::vec3 normal;
  glm::vec4 color;
};

std::vector<Face> faces(const MeshData& m) {
  std::vector<Face> out;
  // Adding to t instead of subtracting from size() keeps an empty mesh from wrapping the unsigned
  // count.
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vertex& a = m.vertices[m.indices[t]];
    const Vertex& b = m.vertices[m.indices[t + 1]];
    const Vertex& c = m.vertices[m.indices[t + 2]];
    // The first corner speaks for the whole triangle, which holds while all three corners share
    // one normal and colour.
    out.push_back({(a.position + b.position + c.position) / 3.0f, a.normal, a.color});
  }
  return out;
}

// Nearest base colour, so the per-face jitter does not matter.
TerrainSurface surface_of(glm::vec4 c, const TerrainStyle& s) {
  struct Cand {
    glm::vec4 col;
    TerrainSurface surf;
  };
  const Cand cands[] = {{s.sand, TerrainSurface::kSand},
                        {s.grass, TerrainSurface::kGrass},
                        {s.grass_dry, TerrainSurface::kGrass},
                        {s.rock, TerrainSurface::kRock}};
  float best = 1e9f;
  TerrainSurface out = TerrainSurface::kGrass;
  for (const auto& k : cands) {
    float d = glm::length(glm::vec3(c) - glm::vec3(k.col));
    if (d < best) {
      best = d;
      out = k.surf;
    }
  }
  return out;
}

TEST(Terrain, ColoursFollowSlopeAndHeight) {
  const TerrainStyle style = default_terrain_style();
  MeshData m = make_terrain(strips, 100.0f, 50, kWater, style);
  ASSERT_EQ(m.indices.size(), 50u * 50u * 6u);
  EXPECT_EQ(check_mesh(m), "");
  struct Region {
    const char* name;
    float x0, x1;
    TerrainSurface expect;
  };
  // Each range keeps one 2-unit cell away from the strip borders at -20, 0 and 30, so cells next
  // to a change of slope are not judged.
  const Region regions[] = {
      {"beach", -50.0f, -22.0f, TerrainSurface::kSand},
      {"meadow", 2.0f, 28.0f, TerrainSurface::kGrass},
      {"cliff", 32.0f, 50.0f, TerrainSurface::kRock},
  };
  for (const auto& r : regions) {
    SCOPED_TRACE(r.name);
    int n = 0;
    for (const Face& f : faces(m)) {
      if (f.centroid.x < r.x0 || f.centroid.x > r.x1) continue;
      ++n;
      EXPECT_EQ(surface_of(f.color, style), r.expect) << "at x = " << f.centroid.x;
      EXPECT_GT(f.normal.y, 0.0f) << "ground faces up";
    }
    // Without this a region that matched no face would pass unchecked. The beach alone has 14
    // columns of 50 cells, 1400 triangles.
    EXPECT_GT(n, 100);
  }
}

TEST(Terrain, ClassifyEdges) {
  const TerrainStyle s = default_terrain_style();
  struct Case {
    float height, normal_y;
    TerrainSurface expect;
  };
  // Pairs 0.01 either side of a limit pin down where the kind changes without depending on exact
  // equality.
  const Case cases[] = {
      {5.0f, 1.0f, TerrainSurface::kGrass},
      {kWater + s.sand_band - 0.01f, 1.0f, TerrainSurface::kSand},
      {kWater + s.sand_band + 0.01f, 1.0f, TerrainSurface::kGrass},
      {-3.0f, 1.0f, TerrainSurface::kSand},  // under water: the lake bed
      {5.0f, s.rock_normal_y - 0.01f, TerrainSurface::kRock},
      {kWater, 0.2f, TerrainSurface::kRock},  // a steep bank is rock even at the shore
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_terrain(c.height, c.normal_y, kWater, s), c.expect)
        << "height " << c.height << " normal y " << c.normal_y;
  }
}

// Vertical ray against every triangle: the height the mesh really has at (x, z).
std::optional<float> mesh_height_at(const MeshData& m, float x, float z) {
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    glm::vec3 a = m.vertices[m.indices[t]].position;
    glm::vec3 b = m.vertices[m.indices[t + 1]].position;
    glm::vec3 c = m.vertices[m.indices[t + 2]].position;
    auto cross2 = [](glm::vec2 p, glm::vec2 q) { return p.x * q.y - p.y * q.x; };
    glm::vec2 p{x, z}, A{a.x, a.z}, B{b.x, b.z}, C{c.x, c.z};
    float d = cross2(B - A, C - A);
    // Seen from above this triangle has no area, and the division below would blow up.
    if (std::abs(d) < 1e-9f) continue;
    // Weights of b and c. With A (0,0), B (2,0), C (0,2) and p (0.5,1), d is 4, u is 0.25 and v is
    // 0.5.
    float u = cross2(p - A, C - A) / d, v = cross2(B - A, p - A) / d;
    // The slack keeps a point on a shared edge from being refused by both neighbours through
    // rounding.
    if (u < -1e-5f || v < -1e-5f || u + v > 1.0f + 1e-5f) continue;
    return a.y + u * (b.y - a.y) + v * (c.y - a.y);
  }
  return std::nullopt;
}

TEST(Terrain, SurfaceHeightMatchesTheMesh) {
  TerrainDesc d;
  d.seed = 21;
  d.size = 120.0f;
  d.resolution = 24;
  MeshData m = make_terrain(d);
  Rng rng(5);
  for (int i = 0; i < 200; ++i) {
    // Stays 0.1 inside the edges at 60, so the ray has a triangle to hit.
    float x = rng.range(-59.9f, 59.9f), z = rng.range(-59.9f, 59.9f);
    auto expect = mesh_height_at(m, x, z);
    ASSERT_TRUE(expect.has_value()) << x << ", " << z;
    // Cells are 5 units wide, so this tolerance needs the same diagonal split as the mesh, not a
    // smooth blend of four corners.
    EXPECT_NEAR(terrain_surface_height(d, x, z), *expect, 1e-3f) << "at " << x << ", " << z;
  }
  // Off the edge it holds the border height instead of extrapolating.
  EXPECT_NEAR(terrain_surface_height(d, 500.0f, 0.0f), terrain_surface_height(d, 60.0f, 0.0f),
              1e-4f);
  // Between samples the smooth function stays close to the mesh.
  EXPECT_NEAR(terrain_height(d, 1.3f, -7.7f), terrain_surface_height(d, 1.3f, -7.7f), 1.5f);
}

TEST(Terrain, SeededLandIsRepeatableAndVaried) {
  TerrainDesc a;
  a.seed = 1;
  TerrainDesc b = a;
  b.seed = 2;
  int differs = 0;
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 100; ++i) {
    float x = -200.0f + 4.0f * static_cast<float>(i), z = 37.0f;
    float h = terrain_height(a, x, z);
    // Exact equality is meant: the same seed and point must give the same value on each call.
    EXPECT_EQ(h, terrain_height(a, x, z));
    differs += std::abs(h - terrain_height(b, x, z)) > 0.1f;
    lo = std::min(lo, h);
    hi = std::max(hi, h);
    EXPECT_GE(h, 0.0f);
    EXPECT_LE(h, a.hill_height + a.rim_height + 1e-3f);
  }
  EXPECT_GT(differs, 50);
  EXPECT_GT(hi - lo, 3.0f) << "the land should not be flat";
  // The rim closes the level in: the edge is higher than the middle on average.
  float middle = 0.0f, edge = 0.0f;
  for (int i = 0; i < 16; ++i) {
    float t = -200.0f + 25.0f * static_cast<float>(i);
    // Samples x from -40 to 35, while the edge row takes -200 to 175. Both sums have 16 terms, so
    // they compare without dividing.
    middle += terrain_height(a, t * 0.2f, 0.0f);
    edge += terrain_height(a, t, 255.0f);
  }
  EXPECT_GT(edge, middle);
}

TEST(Terrain, BadSizesGiveEmptyOrClampedMeshes) {
  EXPECT_TRUE(make_terrain(HeightFn{}, 10.0f, 4, 0.0f).indices.empty());
  EXPECT_TRUE(make_terrain(strips, 0.0f, 4, 0.0f).indices.empty());
  EXPECT_TRUE(make_terrain(strips, -5.0f, 4, 0.0f).indices.empty());
  EXPECT_EQ(make_terrain(strips, 10.0f, 0, 0.0f).indices.size(), 6u) << "at least one cell";
  EXPECT_EQ(terrain_surface_height(HeightFn{}, 10.0f, 4, 0.0f, 0.0f), 0.0f);
}

TEST(Terrain, WaterIsAFlatTranslucentSheet) {
  MeshData w = make_water(100.0f, 1.5f, 4);
  EXPECT_EQ(check_mesh(w), "");
  EXPECT_EQ(w.indices.size(), 4u * 4u * 6u);
  Bounds b = mesh_bounds(w);
  // Equal lowest and highest y is what proves the sheet flat.
  EXPECT_FLOAT_EQ(b.min.y, 1.5f);
  EXPECT_FLOAT_EQ(b.max.y, 1.5f);
  EXPECT_FLOAT_EQ(b.size().x, 100.0f);
  for (const auto& v : w.vertices) {
    EXPECT_GT(v.normal.y, 0.99f);
    EXPECT_LT(v.color.a, 1.0f);
    EXPECT_GT(v.color.b, v.color.r);
  }
}

}  // namespace
}  // namespace hf::art
