#pragma once
// Ground for the hunting grounds: a height function, the flat-shaded mesh built from it and a
// water plane. Colour comes from the ground itself: steep faces are rock, ground just above
// the water is sand, the rest is grass.
//
// The mesh is a grid of (resolution + 1)^2 samples over a square of side `size` centred on the
// origin, each cell cut into two triangles along its (x0, z0)-(x1, z1) diagonal.
// terrain_surface_height answers "how high is the mesh here" exactly, for putting things on it;
// the smooth function itself may differ from the mesh by a few centimetres between samples.

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>

#include "platform/render/mesh_data.h"

namespace hf::art {

/// Height of the ground at (x, z), metres. Must be defined for the whole square.
using HeightFn = std::function<float(float x, float z)>;

struct TerrainDesc {
  uint32_t seed = 0;     ///< Same seed, same land.
  float size = 512.0f;   ///< Side of the square centred on the origin, m. [Limit: > 0]
  int resolution = 128;  ///< Cells per side. [Limit: 1..1024]
  float hill_height =
      22.0f;  ///< Height of the highest hills above the valley floor, m. [Limit: >= 0]
  float hill_spacing = 150.0f;  ///< Typical distance between hilltops, m. [Limit: > 0]
  float rim_height =
      24.0f;  ///< Extra rise towards the edge that closes the level in, m. [Limit: >= 0]
  float water_level = 1.2f;  ///< Height of the water plane, m.
};

enum class TerrainSurface : int32_t { kSand = 0, kGrass = 1, kRock = 2 };

struct TerrainStyle {
  glm::vec4 grass;      ///< Linear RGBA of lush grass.
  glm::vec4 grass_dry;  ///< Linear RGBA of dry grass, mixed in by patches.
  glm::vec4 rock;       ///< Linear RGBA of bare rock on steep faces.
  glm::vec4 sand;       ///< Linear RGBA of the shore.
  float rock_normal_y;  ///< Faces whose normal has a smaller y are rock (0.8 is about 37 degrees).
                        ///< [Limit: 0..1]
  float sand_band;      ///< Ground less than this far above the water is sand, m. [Limit: >= 0]
  float jitter;         ///< Per-face brightness variation. [Limit: 0..0.5]
};

/// The default look: savanna greens, grey rock, pale sand.
TerrainStyle default_terrain_style();

/// Which surface a face gets from its mean height and the y of its unit normal.
TerrainSurface classify_terrain(float height, float normal_y, float water_level,
                                const TerrainStyle& style);

/// The smooth height function of a seeded terrain, metres.
float terrain_height(const TerrainDesc& desc, float x, float z);

/// terrain_height bound to a description, ready for make_terrain.
HeightFn terrain_height_fn(const TerrainDesc& desc);

/// Flat-shaded, surface-coloured mesh of any height function. resolution is clamped to
/// 1..1024 cells per side.
MeshData make_terrain(const HeightFn& height, float size, int resolution, float water_level,
                      const TerrainStyle& style = default_terrain_style());

/// Mesh of a seeded terrain.
MeshData make_terrain(const TerrainDesc& desc, const TerrainStyle& style = default_terrain_style());

/// Height of the mesh make_terrain builds, at (x, z): the same samples and the same diagonal.
/// Outside the square the edge height is used.
float terrain_surface_height(const HeightFn& height, float size, int resolution, float x, float z);

/// Height of a seeded terrain's mesh at (x, z).
float terrain_surface_height(const TerrainDesc& desc, float x, float z);

/// Translucent water plane at y = level covering the square, cut into resolution^2 cells so
/// per-vertex fog and lighting stay smooth on a large lake. [Limit: resolution 1..256]
MeshData make_water(float size, float level, int resolution = 16);

}  // namespace hf::art
