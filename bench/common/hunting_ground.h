#pragma once
// The ground the level-sized benchmarks stand on, and the random numbers they scatter things
// with: one definition, so the navigation and the enemies benchmarks measure the same hunting
// ground, and a change to it reaches both.

#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace hf::bench {

/// A level's side, metres.
inline constexpr float kGroundSize = 500.0f;
/// Vertex spacing, as a level's ground collider has it.
inline constexpr float kGroundStep = 2.0f;

/// A linear congruential generator: cheap, and the same sequence on every machine.
struct Lcg {
  uint32_t state;
  float next() {  // [0, 1)
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

/// Rolling ground: hills of a few metres at several wavelengths.
inline float ground_height(float x, float z) {
  return 6.0f * std::sin(x / 37.0f) * std::cos(z / 29.0f) + 3.0f * std::sin((x + z) / 17.0f) +
         1.5f * std::cos((x - 2.0f * z) / 11.0f);
}

struct GroundGrid {
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;  ///< Two triangles a cell, wound to face up.
};

/// The ground from (0, 0) to (kGroundSize, kGroundSize) as a grid of kGroundStep cells.
inline GroundGrid ground_grid() {
  GroundGrid g;
  const int n = static_cast<int>(kGroundSize / kGroundStep) + 1;
  for (int iz = 0; iz < n; ++iz)
    for (int ix = 0; ix < n; ++ix) {
      const float x = static_cast<float>(ix) * kGroundStep, z = static_cast<float>(iz) * kGroundStep;
      g.vertices.push_back({x, ground_height(x, z), z});
    }
  for (int iz = 0; iz + 1 < n; ++iz)
    for (int ix = 0; ix + 1 < n; ++ix) {
      const auto a = static_cast<uint32_t>(iz * n + ix), b = a + 1, c = a + static_cast<uint32_t>(n), d = c + 1;
      g.indices.insert(g.indices.end(), {a, c, b, b, c, d});
    }
  return g;
}

}  // namespace hf::bench
