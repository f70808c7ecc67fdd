#pragma once
// Geometry checks shared by the art tests. Each returns an empty string when the mesh is sound
// and otherwise a message naming the first problem, so a failing EXPECT says what and where.

#include <fmt/format.h>

#include <cmath>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <tuple>

#include "platform/render/mesh_data.h"

namespace hf::art::test {

/// Smallest triangle area a model may contain, m2 (a square 0.03 mm across).
inline constexpr float kMinArea = 1e-9f;

/// Indices in range, whole triangles, no slivers, unit normals that agree with the winding,
/// colours within 0..1.
inline std::string check_mesh(const MeshData& m) {
  if (m.indices.size() % 3 != 0)
    return fmt::format("{} indices is not whole triangles", m.indices.size());
  for (uint32_t i : m.indices)
    if (i >= m.vertices.size())
      return fmt::format("index {} past {} vertices", i, m.vertices.size());
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const Vertex& a = m.vertices[m.indices[t]];
    const Vertex& b = m.vertices[m.indices[t + 1]];
    const Vertex& c = m.vertices[m.indices[t + 2]];
    glm::vec3 cr = glm::cross(b.position - a.position, c.position - a.position);
    float area = 0.5f * glm::length(cr);
    if (!(area > kMinArea)) return fmt::format("triangle {} has area {}", t / 3, area);
    glm::vec3 face = glm::normalize(cr);
    for (const Vertex* v : {&a, &b, &c}) {
      float len = glm::length(v->normal);
      if (std::abs(len - 1.0f) > 1e-3f)
        return fmt::format("triangle {} normal length {}", t / 3, len);
      // Flat shading: every corner carries the face normal.
      if (glm::dot(v->normal, face) < 0.99f)
        return fmt::format("triangle {} normal disagrees with its winding (dot {})", t / 3,
                           glm::dot(v->normal, face));
      for (int k = 0; k < 4; ++k)
        if (!(v->color[k] >= 0.0f && v->color[k] <= 1.0f))
          return fmt::format("triangle {} colour channel {} = {}", t / 3, k, v->color[k]);
    }
  }
  return {};
}

/// Volume enclosed by a closed mesh (positive when the faces point outward), m3.
inline double signed_volume(const MeshData& m) {
  double v = 0.0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    glm::dvec3 a = m.vertices[m.indices[t]].position;
    glm::dvec3 b = m.vertices[m.indices[t + 1]].position;
    glm::dvec3 c = m.vertices[m.indices[t + 2]].position;
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return v;
}

/// A closed, consistently wound surface uses every edge once in each direction. Positions are
/// compared on a 0.01 mm grid because flat shading repeats vertices per face.
inline std::string check_closed(const MeshData& m) {
  using Key = std::tuple<long, long, long>;
  auto key = [](glm::vec3 p) {
    return Key{std::lround(p.x * 1e5f), std::lround(p.y * 1e5f), std::lround(p.z * 1e5f)};
  };
  std::map<std::pair<Key, Key>, int> edges;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    for (int e = 0; e < 3; ++e) {
      Key a = key(m.vertices[m.indices[t + static_cast<size_t>(e)]].position);
      Key b = key(m.vertices[m.indices[t + static_cast<size_t>((e + 1) % 3)]].position);
      edges[{a, b}] += 1;
    }
  }
  for (const auto& [edge, count] : edges) {
    auto rev = edges.find({edge.second, edge.first});
    int back = rev == edges.end() ? 0 : rev->second;
    if (back != count) {
      auto [x, y, z] = edge.first;
      return fmt::format("edge from ({}, {}, {}) x1e-5 m is used {} times forward, {} back", x, y,
                         z, count, back);
    }
  }
  return {};
}

}  // namespace hf::art::test
