/*
 * Builds flat-shaded procedural meshes and measures them. Shape functions work out points and hand
 * them to add_triangle and add_quad, which take the normal from counter-clockwise winding and drop
 * slivers, so a collapsed edge needs no special case in the callers. Tubes, cylinders and cones go
 * through make_loft, and profiles through make_extrusion. append bakes a matrix into a piece's
 * vertices to merge it into a larger mesh. Colour passes run on the finished mesh, and their order
 * matters: recolor_faces splits shared quads into separate triangles, while jitter_face_colors
 * tints by shared vertices.
 */
#include "platform/mesh/mesh_builder.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <glm/gtc/color_space.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <numeric>

namespace hf::mesh {
namespace {

/// Below this a triangle is a sliver that would only produce a garbage normal; 1e-8 m2 is a
/// square a tenth of a millimetre across, far below anything the art draws on purpose.
constexpr float kMinTriangleArea = 1e-8f;

/// Two halves of a quad whose normals agree this closely are treated as one planar face.
constexpr float kPlanarCos = 0.9999f;

constexpr float kPi = 3.14159265358979f;

// Appends without looking for an equal vertex, so faces share corners only where a caller reuses
// the returned index.
uint32_t push_vertex(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec4 c) {
  m.vertices.push_back(Vertex{p, n, c});
  return static_cast<uint32_t>(m.vertices.size() - 1);
}

// Rotates v by the rotation that turns unit vector from onto unit vector to (Rodrigues).
glm::vec3 rotate_between(glm::vec3 v, glm::vec3 from, glm::vec3 to) {
  // For unit inputs the cross product's length is the sine of the angle and the dot product its
  // cosine, so no trigonometric call is needed.
  glm::vec3 axis = glm::cross(from, to);
  float s = glm::length(axis);
  float c = glm::dot(from, to);
  // A near-zero sine leaves the axis without a direction, and dividing by it would blow up. The
  // cosine's sign then tells "already aligned" from "opposite".
  if (s < 1e-6f) {
    if (c > 0.0f) return v;
    // Half turn: any axis perpendicular to from will do.
    glm::vec3 perp = std::abs(from.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    axis = glm::normalize(glm::cross(from, perp));
    // This is the general formula below with cosine -1 and sine 0.
    return 2.0f * glm::dot(axis, v) * axis - v;
  }
  axis /= s;
  return v * c + glm::cross(axis, v) * s + axis * glm::dot(axis, v) * (1.0f - c);
}

// Shoelace sum: positive for a counter-clockwise outline, negative for a clockwise one. The square
// (0,0), (1,0), (1,1), (0,1) has edge terms 0, 1, 1, 0, giving 0.5 * 2 = 1.
float signed_area(std::span<const glm::vec2> poly) {
  float a = 0.0f;
  for (size_t i = 0; i < poly.size(); ++i) {
    glm::vec2 p = poly[i];
    glm::vec2 q = poly[(i + 1) % poly.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return 0.5f * a;
}

// Positive when b points counter-clockwise of a, zero when they are parallel.
float cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Expects a, b, c counter-clockwise. A point on an edge counts as inside, so a vertex that merely
// touches a candidate ear also blocks it.
bool point_in_triangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  return cross2(b - a, p - a) >= 0.0f && cross2(c - b, p - b) >= 0.0f &&
         cross2(a - c, p - c) >= 0.0f;
}

// Ear clipping of a counter-clockwise simple polygon. Outlines here have a few dozen points
// at most, so the quadratic cost does not matter.
std::vector<std::array<size_t, 3>> triangulate(std::span<const glm::vec2> poly) {
  // Triples index into poly, not into idx, and keep the counter-clockwise order of the outline. A
  // clockwise outline would make its convex corners look reflex, which is why make_extrusion
  // reverses such input first.
  std::vector<std::array<size_t, 3>> tris;
  std::vector<size_t> idx(poly.size());
  std::iota(idx.begin(), idx.end(), size_t{0});
  size_t guard = 0;
  // Each pass takes one entry out of idx, so the loop ends at three corners. With an ear found
  // every time, n points give n - 2 triangles.
  while (idx.size() > 3 && guard < poly.size() * poly.size()) {
    ++guard;
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      size_t ip = idx[(i + idx.size() - 1) % idx.size()];
      size_t ic = idx[i];
      size_t in = idx[(i + 1) % idx.size()];
      glm::vec2 a = poly[ip], b = poly[ic], c = poly[in];
      if (cross2(b - a, c - b) <= 0.0f) continue;  // reflex or straight: not an ear
      bool blocked = false;
      // Only corners still in idx can block. Those already clipped lie outside the remaining
      // polygon.
      for (size_t k : idx) {
        if (k == ip || k == ic || k == in) continue;
        if (point_in_triangle(poly[k], a, b, c)) {
          blocked = true;
          break;
        }
      }
      if (blocked) continue;
      tris.push_back({ip, ic, in});
      // The scan restarts after an erase because removing a corner changes its neighbours' angles
      // and may turn them into ears.
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    // A self-touching outline can leave no ear; drop a straight vertex and carry on rather
    // than loop forever.
    if (!clipped) idx.erase(idx.begin());
  }
  if (idx.size() == 3) tris.push_back({idx[0], idx[1], idx[2]});
  return tris;
}

// A root is its own parent. Pointing each visited entry at its grandparent shortens the chain on
// the way up, so later lookups are quicker.
size_t find_root(std::vector<uint32_t>& parent, uint32_t v) {
  while (parent[v] != v) {
    parent[v] = parent[parent[v]];
    v = parent[v];
  }
  return v;
}

}  // namespace

// Takes 0xRRGGBB and ignores the top byte. The channels are decoded to linear light while alpha
// passes through as given: 0xFF8000 has green 128/255 = 0.502, which becomes about 0.216.
glm::vec4 srgb(uint32_t rgb_hex, float alpha) {
  glm::vec3 c(static_cast<float>((rgb_hex >> 16) & 0xff) / 255.0f,
              static_cast<float>((rgb_hex >> 8) & 0xff) / 255.0f,
              static_cast<float>(rgb_hex & 0xff) / 255.0f);
  return glm::vec4(glm::convertSRGBToLinear(c), alpha);
}

// splitmix64: tiny, fast and well mixed, which is all procedural art needs.
Rng::Rng(uint32_t seed) : state_(0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) << 1)) {}

// Every call moves the state one fixed step and returns the high half of the mixed value. The
// other draws here each use exactly one call, so adding or removing a draw shifts every later
// value for that seed.
uint32_t Rng::next_u32() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

// Dropping 8 bits leaves 24, which a float holds exactly. The largest result is 16777215/16777216,
// so 1.0 is never returned.
float Rng::uniform() { return static_cast<float>(next_u32() >> 8) * (1.0f / 16777216.0f); }

float Rng::range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

// Both ends are included: range_int(2, 5) has a span of 4 and yields 2, 3, 4 or 5.
int Rng::range_int(int lo, int hi) {
  assert(lo <= hi);
  uint32_t span = static_cast<uint32_t>(hi - lo) + 1u;
  return lo + static_cast<int>(next_u32() % span);
}

// Since uniform() stays below 1, a probability of 1 always succeeds and 0 never does. Either way
// one draw is used up, which keeps the sequence in step.
bool Rng::chance(float probability) { return uniform() < probability; }

// The arguments are not interchangeable. For a fixed a, each step can be undone, so two different
// b values never give the same hash. Changing a constant changes every tint that
// jitter_face_colors derives from a seed.
uint32_t hash_u32(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

// Returns false, leaving the mesh untouched, when the triangle is too small. Each accepted
// triangle gets three vertices of its own, so its normal is not blended with a neighbour's.
bool add_triangle(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 color) {
  glm::vec3 n = glm::cross(b - a, c - a);
  float len = glm::length(n);
  // The cross product's length is twice the area. Writing the test as a negated "greater than"
  // also rejects NaN, which compares false.
  if (!(0.5f * len > kMinTriangleArea)) return false;
  n /= len;
  uint32_t i0 = push_vertex(mesh, a, n, color);
  uint32_t i1 = push_vertex(mesh, b, n, color);
  uint32_t i2 = push_vertex(mesh, c, n, color);
  mesh.indices.insert(mesh.indices.end(), {i0, i1, i2});
  return true;
}

// The back face swaps b and c to turn the winding and normal round. It has the same area as the
// front, so the front's result decides for both.
void add_double_sided_triangle(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c,
                               glm::vec4 color) {
  if (add_triangle(mesh, a, b, c, color)) add_triangle(mesh, a, c, b, color);
}

// Corners run counter-clockwise and the split follows the a-c diagonal. A planar quad becomes four
// shared vertices, which jitter_face_colors then tints as one face.
void add_quad(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 color) {
  glm::vec3 n1 = glm::cross(b - a, c - a);
  glm::vec3 n2 = glm::cross(c - a, d - a);
  float l1 = glm::length(n1);
  float l2 = glm::length(n2);
  if (0.5f * l1 > kMinTriangleArea && 0.5f * l2 > kMinTriangleArea &&
      glm::dot(n1 / l1, n2 / l2) > kPlanarCos) {
    // The unnormalised cross products weight the sum by area, so the larger half has more say in
    // the shared normal.
    glm::vec3 n = glm::normalize(n1 + n2);
    uint32_t i0 = push_vertex(mesh, a, n, color);
    uint32_t i1 = push_vertex(mesh, b, n, color);
    uint32_t i2 = push_vertex(mesh, c, n, color);
    uint32_t i3 = push_vertex(mesh, d, n, color);
    mesh.indices.insert(mesh.indices.end(), {i0, i1, i2, i0, i2, i3});
    return;
  }
  // Bent quads get one normal per half. When two neighbouring corners coincide, one half has no
  // area and is dropped, leaving a single triangle; cone tips and the top row of make_uv_sphere
  // rely on this.
  add_triangle(mesh, a, b, c, color);
  add_triangle(mesh, a, c, d, color);
}

// Centred on the origin with size as full extents. Every face lists its corners counter-clockwise
// as seen from outside, so reordering them would turn its normal inward.
MeshData make_box(glm::vec3 size, glm::vec4 color) {
  MeshData m;
  glm::vec3 h = size * 0.5f;
  glm::vec3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                    {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
  add_quad(m, p[4], p[5], p[6], p[7], color);  // +z
  add_quad(m, p[1], p[0], p[3], p[2], color);  // -z
  add_quad(m, p[5], p[1], p[2], p[6], color);  // +x
  add_quad(m, p[0], p[4], p[7], p[3], color);  // -x
  add_quad(m, p[7], p[6], p[2], p[3], color);  // +y
  add_quad(m, p[0], p[1], p[5], p[4], color);  // -y
  return m;
}

// Unit circle, counter-clockwise, with the count held to 3..64. The first point is not repeated at
// the end because make_loft wraps round by itself.
std::vector<glm::vec2> circle_outline(int segments, float phase_radians) {
  segments = std::clamp(segments, 3, 64);
  std::vector<glm::vec2> out;
  out.reserve(static_cast<size_t>(segments));
  for (int i = 0; i < segments; ++i) {
    float a = phase_radians + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    out.emplace_back(std::cos(a), std::sin(a));
  }
  return out;
}

// The corners lie at ±1, so a loft ring's radius_x and radius_y become half the width and half the
// height of the section.
std::vector<glm::vec2> square_outline() { return {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}}; }

// Sweeps the outline along the ring centres: find a direction per ring, carry a frame along the
// path, place the points, then join neighbouring rings and cap the ends. The outline must be
// counter-clockwise for the sides to face out. Fewer than two rings or three outline points give
// an empty mesh.
MeshData make_loft(std::span<const LoftRing> rings, std::span<const glm::vec2> outline,
                   glm::vec3 up_hint) {
  MeshData m;
  const size_t n = rings.size();
  const size_t k = outline.size();
  if (n < 2 || k < 3) return m;

  std::vector<glm::vec3> tangent(n);
  for (size_t i = 0; i < n; ++i) {
    glm::vec3 in = i > 0 ? rings[i].center - rings[i - 1].center : glm::vec3(0.0f);
    glm::vec3 out = i + 1 < n ? rings[i + 1].center - rings[i].center : glm::vec3(0.0f);
    // Normalising both directions first makes their sum the bisector of the bend, whatever the
    // lengths of the two segments. The end rings have one neighbour and simply use its direction.
    if (glm::length(in) > 1e-6f) in = glm::normalize(in);
    if (glm::length(out) > 1e-6f) out = glm::normalize(out);
    glm::vec3 t = in + out;
    // On an exact turn back the two directions cancel, so the outgoing one is used. If
    // neighbouring centres coincide too, +z stands in, because normalising a zero vector gives
    // NaN.
    if (glm::length(t) < 1e-6f) t = glm::length(out) > 0.0f ? out : in;
    if (glm::length(t) < 1e-6f) t = glm::vec3(0, 0, 1);
    tangent[i] = glm::normalize(t);
  }

  std::vector<glm::vec3> side(n), up(n);
  // up_hint parallel to the path gives no side vector. The tangent cannot be parallel to both z
  // and x, so one of the fallbacks works.
  glm::vec3 s0 = glm::cross(up_hint, tangent[0]);
  if (glm::length(s0) < 1e-4f) s0 = glm::cross(glm::vec3(0, 0, 1), tangent[0]);
  if (glm::length(s0) < 1e-4f) s0 = glm::cross(glm::vec3(1, 0, 0), tangent[0]);
  side[0] = glm::normalize(s0);
  up[0] = glm::cross(tangent[0], side[0]);
  // Each frame is the previous one turned by just the bend between the tangents, so the tube does
  // not twist. Rebuilding it from up_hint at every ring could flip it where the path passes
  // through that direction; the hint therefore only orients the first ring.
  for (size_t i = 1; i < n; ++i) {
    side[i] = glm::normalize(rotate_between(side[i - 1], tangent[i - 1], tangent[i]));
    up[i] = glm::cross(tangent[i], side[i]);
  }

  std::vector<glm::vec3> pts(n * k);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < k; ++j) {
      // Outline x runs along side and y along up. Point j of ring i is stored at i * k + j.
      pts[i * k + j] = rings[i].center + side[i] * (outline[j].x * rings[i].radius_x) +
                       up[i] * (outline[j].y * rings[i].radius_y);
    }
  }
  // A band takes the colour of the ring it starts from, so the last ring's colour shows only on
  // the end cap.
  for (size_t i = 0; i + 1 < n; ++i) {
    for (size_t j = 0; j < k; ++j) {
      size_t jn = (j + 1) % k;
      add_quad(m, pts[i * k + j], pts[i * k + jn], pts[(i + 1) * k + jn], pts[(i + 1) * k + j],
               rings[i].color);
    }
  }
  // An end ring with no radius has already closed to a point or a line, so it gets no cap.
  auto has_area = [](const LoftRing& r) { return r.radius_x > 1e-5f && r.radius_y > 1e-5f; };
  if (has_area(rings[0])) {
    for (size_t j = 0; j < k; ++j) {
      // The start cap runs backwards through the outline to face away from the path; the end cap
      // runs forwards. Both are fans from the ring's centre, so the outline has to be visible from
      // its origin.
      add_triangle(m, rings[0].center, pts[(j + 1) % k], pts[j], rings[0].color);
    }
  }
  if (has_area(rings[n - 1])) {
    size_t base = (n - 1) * k;
    for (size_t j = 0; j < k; ++j) {
      add_triangle(m, rings[n - 1].center, pts[base + j], pts[base + (j + 1) % k],
                   rings[n - 1].color);
    }
  }
  return m;
}

// The phase puts the middle of an edge, not a corner, in the up direction. With 4 segments the
// points fall at 135, 225, 315 and 45 degrees, a square with a flat top. The count is clamped here
// as well because the phase depends on it.
MeshData make_round_loft(std::span<const LoftRing> rings, int segments, glm::vec3 up_hint) {
  segments = std::clamp(segments, 3, 64);
  auto outline = circle_outline(segments, kPi * 0.5f + kPi / static_cast<float>(segments));
  return make_loft(rings, outline, up_hint);
}

// Keeps every original ring and adds evenly spaced ones between them. Centres 1.0 apart with a
// spacing of 0.3 give ceil(3.33) = 4 steps of 0.25. Added rings copy the earlier ring's colour
// unblended, so colour bands keep their hard edges.
std::vector<LoftRing> resample_rings(std::span<const LoftRing> rings, float max_spacing) {
  std::vector<LoftRing> out;
  if (rings.empty()) return out;
  // The lower limit keeps a zero or negative spacing from reaching the division.
  max_spacing = std::max(max_spacing, 1e-3f);
  for (size_t i = 0; i + 1 < rings.size(); ++i) {
    const LoftRing& a = rings[i];
    const LoftRing& b = rings[i + 1];
    int steps =
        std::max(1, static_cast<int>(std::ceil(glm::length(b.center - a.center) / max_spacing)));
    // Stops short of b, which the next segment emits as its own first ring; the final ring is
    // added once after the loops.
    for (int s = 0; s < steps; ++s) {
      float t = static_cast<float>(s) / static_cast<float>(steps);
      out.push_back(LoftRing{glm::mix(a.center, b.center, t), glm::mix(a.radius_x, b.radius_x, t),
                             glm::mix(a.radius_y, b.radius_y, t), a.color});
    }
  }
  out.push_back(rings.back());
  return out;
}

MeshData make_tube(glm::vec3 a, glm::vec3 b, float radius_a, float radius_b, int segments,
                   glm::vec4 color) {
  LoftRing rings[2] = {{a, radius_a, radius_a, color}, {b, radius_b, radius_b, color}};
  auto outline = circle_outline(segments, kPi / static_cast<float>(std::max(segments, 3)));
  glm::vec3 dir = b - a;
  // Within about 26 degrees of vertical, +y is too close to the tube's direction to orient the
  // section well, so +z takes over.
  glm::vec3 hint = std::abs(glm::normalize(dir).y) > 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  return make_loft(rings, outline, hint);
}

// Stands on the origin and grows along +y, unlike make_box, which is centred. span_between lays
// the same +y axis along a segment.
MeshData make_cylinder(float radius_bottom, float radius_top, float height, int segments,
                       glm::vec4 color) {
  return make_tube({0, 0, 0}, {0, height, 0}, radius_bottom, radius_top, segments, color);
}

// With a top radius of zero the side quads shrink to triangles and make_loft leaves out the top
// cap.
MeshData make_cone(float radius, float height, int segments, glm::vec4 color) {
  return make_cylinder(radius, 0.0f, height, segments, color);
}

MeshData make_ico_sphere(float radius, int subdivisions, glm::vec4 color) {
  // The golden ratio places these twelve points at the corners of a regular icosahedron.
  const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
  std::vector<glm::vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                              {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                              {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (auto& p : v) p = glm::normalize(p);
  std::vector<std::array<glm::vec3, 3>> faces;
  const int f[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                        {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                        {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                        {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (auto& tri : f)
    faces.push_back({v[static_cast<size_t>(tri[0])], v[static_cast<size_t>(tri[1])],
                     v[static_cast<size_t>(tri[2])]});
  // Each round splits a triangle into four, with the edge midpoints pushed out to the unit sphere.
  // The limit of 3 caps the mesh at 20 * 64 = 1280 triangles. The child triangles keep the
  // parent's winding.
  for (int s = 0; s < std::clamp(subdivisions, 0, 3); ++s) {
    std::vector<std::array<glm::vec3, 3>> next;
    next.reserve(faces.size() * 4);
    for (auto& tri : faces) {
      glm::vec3 ab = glm::normalize(tri[0] + tri[1]);
      glm::vec3 bc = glm::normalize(tri[1] + tri[2]);
      glm::vec3 ca = glm::normalize(tri[2] + tri[0]);
      next.push_back({tri[0], ab, ca});
      next.push_back({tri[1], bc, ab});
      next.push_back({tri[2], ca, bc});
      next.push_back({ab, bc, ca});
    }
    faces.swap(next);
  }
  MeshData m;
  for (auto& tri : faces) add_triangle(m, tri[0] * radius, tri[1] * radius, tri[2] * radius, color);
  return m;
}

MeshData make_uv_sphere(float radius, int rings, int segments, glm::vec4 color) {
  rings = std::max(rings, 2);
  segments = std::max(segments, 3);
  // r runs from the +y pole down to the -y pole. The minus on z makes s advance so that the corner
  // order used below faces outward.
  auto point = [&](int r, int s) {
    float th = kPi * static_cast<float>(r) / static_cast<float>(rings);
    float ph = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    return radius *
           glm::vec3(std::sin(th) * std::cos(ph), std::cos(th), -std::sin(th) * std::sin(ph));
  };
  MeshData m;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      glm::vec3 a = point(r, s), b = point(r + 1, s), c = point(r + 1, s + 1), d = point(r, s + 1);
      add_quad(m, a, b, c, d, color);
    }
  }
  return m;
}

// Centres the solid on z = 0, with caps at plus and minus half the depth. Concave outlines work
// because the caps go through triangulate.
MeshData make_extrusion(std::span<const glm::vec2> outline, float depth, glm::vec4 color) {
  MeshData m;
  if (outline.size() < 3) return m;
  std::vector<glm::vec2> poly(outline.begin(), outline.end());
  // Cap and wall winding both assume counter-clockwise order, so a clockwise outline is turned
  // round once here.
  if (signed_area(poly) < 0.0f) std::reverse(poly.begin(), poly.end());
  float h = depth * 0.5f;
  for (auto& t : triangulate(poly)) {
    glm::vec2 a = poly[t[0]], b = poly[t[1]], c = poly[t[2]];
    add_triangle(m, {a, h}, {b, h}, {c, h}, color);
    add_triangle(m, {a, -h}, {c, -h}, {b, -h}, color);
  }
  for (size_t i = 0; i < poly.size(); ++i) {
    glm::vec2 p = poly[i];
    glm::vec2 q = poly[(i + 1) % poly.size()];
    add_quad(m, {p, -h}, {q, -h}, {q, h}, {p, h}, color);
  }
  return m;
}

// Takes points as (z, y) and gives a solid centred on x = 0.
MeshData make_profile(std::span<const glm::vec2> zy_outline, float thickness, glm::vec4 color) {
  MeshData flat = make_extrusion(zy_outline, thickness, color);
  // Outline x becomes z and the extrusion axis becomes x: a mirror, which append handles.
  glm::mat4 swap(0.0f);
  swap[0] = glm::vec4(0, 0, 1, 0);
  swap[1] = glm::vec4(0, 1, 0, 0);
  swap[2] = glm::vec4(1, 0, 0, 0);
  swap[3] = glm::vec4(0, 0, 0, 1);
  MeshData out;
  append(out, flat, swap);
  return out;
}

// Leaves dst's existing content in place and shifts the new indices past it: with 24 vertices
// already there, source index 2 becomes 26.
void append(MeshData& dst, const MeshData& src, const glm::mat4& transform) {
  const uint32_t base = static_cast<uint32_t>(dst.vertices.size());
  // The inverse transpose keeps normals perpendicular to their faces under uneven scaling, where
  // the plain matrix would tilt them.
  glm::mat3 normal_m = glm::inverseTranspose(glm::mat3(transform));
  dst.vertices.reserve(dst.vertices.size() + src.vertices.size());
  for (const Vertex& v : src.vertices) {
    glm::vec3 p = glm::vec3(transform * glm::vec4(v.position, 1.0f));
    glm::vec3 n = normal_m * v.normal;
    float len = glm::length(n);
    dst.vertices.push_back(Vertex{p, len > 0.0f ? n / len : v.normal, v.color});
  }
  const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
  dst.indices.reserve(dst.indices.size() + src.indices.size());
  for (size_t i = 0; i + 2 < src.indices.size(); i += 3) {
    uint32_t a = src.indices[i] + base, b = src.indices[i + 1] + base,
             c = src.indices[i + 2] + base;
    // A mirroring transform reverses the winding seen from outside. Swapping two corners restores
    // it, so the winding still agrees with the transformed normals.
    if (mirrored) std::swap(b, c);
    dst.indices.insert(dst.indices.end(), {a, b, c});
  }
}

// The matrices apply to a point from last to first: scale, then turn about z, x and y, then move.
// Changing the order of these calls changes the pose.
glm::mat4 place(glm::vec3 position, glm::vec3 euler_degrees, glm::vec3 scale) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
  m = glm::rotate(m, glm::radians(euler_degrees.y), glm::vec3(0, 1, 0));
  m = glm::rotate(m, glm::radians(euler_degrees.x), glm::vec3(1, 0, 0));
  m = glm::rotate(m, glm::radians(euler_degrees.z), glm::vec3(0, 0, 1));
  return glm::scale(m, scale);
}

// Maps the origin to a and +y towards b without stretching, so the mesh placed with it must
// already be as tall as the distance. Points closer than 1e-6 fall back to +y.
glm::mat4 span_between(glm::vec3 a, glm::vec3 b) {
  glm::vec3 dir = b - a;
  float len = glm::length(dir);
  glm::vec3 y = len > 1e-6f ? dir / len : glm::vec3(0, 1, 0);
  // The reference switches to x when the span runs near z, since the cross product would otherwise
  // vanish. A vertical span gives x = y × z, leaving the axes unturned.
  glm::vec3 ref = std::abs(y.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
  glm::vec3 x = glm::normalize(glm::cross(y, ref));
  glm::vec3 z = glm::cross(x, y);
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(x, 0);
  m[1] = glm::vec4(y, 0);
  m[2] = glm::vec4(z, 0);
  m[3] = glm::vec4(a, 1);
  return m;
}

// Rebuilds the mesh with three private vertices per triangle and normals taken from the winding.
// Slivers and vertices that no triangle uses disappear, so vertex indices held from before the
// call are no longer valid.
void flatten_normals(MeshData& mesh) {
  MeshData out;
  out.vertices.reserve(mesh.indices.size());
  out.indices.reserve(mesh.indices.size());
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const Vertex& a = mesh.vertices[mesh.indices[i]];
    const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
    const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
    glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    float len = glm::length(n);
    if (!(0.5f * len > kMinTriangleArea)) continue;
    n /= len;
    uint32_t base = static_cast<uint32_t>(out.vertices.size());
    out.vertices.push_back(Vertex{a.position, n, a.color});
    out.vertices.push_back(Vertex{b.position, n, b.color});
    out.vertices.push_back(Vertex{c.position, n, c.color});
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2});
  }
  mesh = std::move(out);
}

// Gives each group of triangles linked by shared vertices one brightness factor. A flat quad from
// add_quad is one group; a mesh with corners shared throughout would get a single tint.
void jitter_face_colors(MeshData& mesh, uint32_t seed, float amount) {
  if (amount <= 0.0f || mesh.vertices.empty()) return;
  std::vector<uint32_t> parent(mesh.vertices.size());
  std::iota(parent.begin(), parent.end(), 0u);
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    for (size_t j = 1; j < 3; ++j) {
      size_t ra = find_root(parent, mesh.indices[i]);
      size_t rb = find_root(parent, mesh.indices[i + j]);
      // The lower index becomes the root, so a group is identified by its lowest vertex whatever
      // the order of its triangles, and its tint repeats for the same seed.
      if (ra != rb) parent[std::max(ra, rb)] = static_cast<uint32_t>(std::min(ra, rb));
    }
  }
  for (size_t v = 0; v < mesh.vertices.size(); ++v) {
    uint32_t root = static_cast<uint32_t>(find_root(parent, static_cast<uint32_t>(v)));
    float u = static_cast<float>(hash_u32(seed, root) >> 8) * (1.0f / 16777216.0f);
    // Maps u from 0..1 to a factor around 1: an amount of 0.1 gives 0.9 to 1.1. The clamp below
    // keeps brightened colours in range, and alpha is left alone.
    float f = 1.0f + amount * (2.0f * u - 1.0f);
    glm::vec4& c = mesh.vertices[v].color;
    c = glm::vec4(glm::clamp(glm::vec3(c) * f, 0.0f, 1.0f), c.a);
  }
}

// Flattening comes first so that each triangle owns its corners; otherwise writing one face's
// colour would also change its neighbours. fn sees the centroid, the face normal and the first
// corner's old colour, and its result is clamped, alpha included.
void recolor_faces(MeshData& mesh, const FaceColorFn& fn) {
  flatten_normals(mesh);
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    Vertex& a = mesh.vertices[mesh.indices[i]];
    Vertex& b = mesh.vertices[mesh.indices[i + 1]];
    Vertex& c = mesh.vertices[mesh.indices[i + 2]];
    glm::vec3 centroid = (a.position + b.position + c.position) / 3.0f;
    glm::vec4 col = glm::clamp(fn(centroid, a.normal, a.color), 0.0f, 1.0f);
    a.color = b.color = c.color = col;
  }
}

void set_color(MeshData& mesh, glm::vec4 color) {
  for (auto& v : mesh.vertices) v.color = color;
}

// The first point replaces both corners whatever they held, so the box never stretches to a
// placeholder value.
void Bounds::include(glm::vec3 p) {
  if (empty) {
    min = max = p;
    empty = false;
    return;
  }
  min = glm::min(min, p);
  max = glm::max(max, p);
}

// Transforms every vertex rather than the corners of a finished box, so the result stays tight
// under rotation. A mesh without vertices leaves the box marked empty.
Bounds mesh_bounds(const MeshData& mesh, const glm::mat4& transform) {
  Bounds b;
  for (const auto& v : mesh.vertices) b.include(glm::vec3(transform * glm::vec4(v.position, 1.0f)));
  return b;
}

std::vector<glm::vec3> rest_pivots(const Model& model) {
  std::vector<glm::vec3> out(model.parts.size(), glm::vec3(0.0f));
  for (size_t i = 0; i < model.parts.size(); ++i) {
    const ModelPart& p = model.parts[i];
    glm::vec3 base = p.parent >= 0 && static_cast<size_t>(p.parent) < i
                         ? out[static_cast<size_t>(p.parent)]
                         : glm::vec3(0.0f);
    out[i] = base + p.pivot;
  }
  return out;
}

// Covers the rest pose only: parts are moved to their summed pivots, with no rotation applied.
Bounds model_bounds(const Model& model) {
  Bounds b;
  auto pivots = rest_pivots(model);
  for (size_t i = 0; i < model.parts.size(); ++i) {
    for (const auto& v : model.parts[i].mesh.vertices) b.include(v.position + pivots[i]);
  }
  return b;
}

}  // namespace hf::mesh
