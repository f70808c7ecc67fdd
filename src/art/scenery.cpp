/*
 * Assembles pines, broadleaf trees, rocks, bushes and grass tufts from primitive meshes, with
 * sizes, counts and shades drawn from a random stream seeded by the caller's seed hashed with a
 * constant of the kind's own. A ModelBuilder collects the meshes under parts and finish(seed)
 * turns them into the Model; meshes are placed in model space, even on a part with a raised pivot.
 * Adding, removing or reordering a draw shifts the later ones and so changes the look of existing
 * seeds. One constexpr table supplies both the name list and the lookup by name.
 */
#include "art/scenery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "art/mesh_builder.h"
#include "art/model_builder.h"

namespace hf::art {
namespace {

constexpr float kPi = 3.14159265358979f;

/// Share of a boulder's height that is cut off below its base.
constexpr float kRockBuried = 0.25f;

// Each colour channel is clamped on its own, so a bright colour with f above 1 can shift in hue;
// alpha passes through.
glm::vec4 tint(glm::vec4 c, float f) {
  return glm::vec4(glm::clamp(glm::vec3(c) * f, 0.0f, 1.0f), c.a);
}

/// Icosphere whose corners are pushed in and out: a boulder or a lump of foliage. Corners
/// that coincide move together, so the surface stays closed.
MeshData make_lumpy_sphere(float radius, int subdivisions, float roughness, uint32_t seed,
                           glm::vec4 color) {
  // Unit radius here, scaled only after hashing, so a seed gives the same bumps at any radius.
  MeshData base = make_ico_sphere(1.0f, subdivisions, color);
  // Rounding to 1/4096 makes corners that differ only by float error hash alike; without it shared
  // corners could part and open cracks.
  auto key = [](glm::vec3 p) {
    glm::ivec3 q(glm::round(p * 4096.0f));
    return hash_u32(static_cast<uint32_t>(q.x),
                    hash_u32(static_cast<uint32_t>(q.y), static_cast<uint32_t>(q.z)));
  };
  MeshData out;
  for (size_t i = 0; i + 2 < base.indices.size(); i += 3) {
    glm::vec3 p[3];
    for (size_t j = 0; j < 3; ++j) {
      glm::vec3 v = base.vertices[base.indices[i + j]].position;
      // The top 24 bits of the hash fit a float exactly, so u lies in 0..1 without reaching 1.
      // With roughness 0.2 a corner then lands between 0.8 and 1.2 times the radius.
      float u = static_cast<float>(hash_u32(seed, key(v)) >> 8) * (1.0f / 16777216.0f);
      p[j] = v * radius * (1.0f + roughness * (2.0f * u - 1.0f));
    }
    add_triangle(out, p[0], p[1], p[2], color);
  }
  return out;
}

}  // namespace

Model make_pine(uint32_t seed) {
  Rng rng(hash_u32(seed, 0x9111u));
  const float height = rng.range(5.0f, 9.0f);
  const glm::vec4 bark = srgb(0x5a3d26), needles = tint(srgb(0x2f5a2e), rng.range(0.85f, 1.1f));
  const float trunk_h = height * 0.22f;
  ModelBuilder b("pine");
  int trunk = b.add_part("trunk", -1, {0, 0, 0});
  int crown = b.add_part("crown", trunk, {0, trunk_h, 0});
  b.add(trunk, make_cylinder(height * 0.028f, height * 0.015f, height * 0.85f, 6, bark));
  // Stacked cones, each narrower, overlapping like the tiers of a spruce.
  const int tiers = rng.range_int(3, 4);
  float y = trunk_h;
  // Each tier starts 0.7 of a tier above the last, so n tiers span 0.7n + 0.3 tier heights and the
  // top cone ends at the full height. For height 8 and 3 tiers: 6.24 / 2.4 = 2.6, bases at 1.76,
  // 3.58 and 5.4, tip at 8.
  float tier_h = (height - trunk_h) / (static_cast<float>(tiers) * 0.7f + 0.3f);
  for (int t = 0; t < tiers; ++t) {
    float r = height * 0.2f * (1.0f - 0.22f * static_cast<float>(t));
    b.add(crown, make_cone(r, tier_h, 7, tint(needles, 1.0f + 0.06f * static_cast<float>(t))),
          place({0, y, 0}, {0, rng.range(0.0f, 60.0f), 0}));
    y += tier_h * 0.7f;
  }
  return b.finish(seed);
}

Model make_broadleaf(uint32_t seed) {
  Rng rng(hash_u32(seed, 0xb40au));
  const float height = rng.range(5.0f, 8.0f);
  const glm::vec4 bark = srgb(0x6b4a30), leaves = tint(srgb(0x4f7f2e), rng.range(0.85f, 1.15f));
  const float fork = height * 0.45f;
  ModelBuilder b("broadleaf");
  int trunk = b.add_part("trunk", -1, {0, 0, 0});
  int crown = b.add_part("crown", trunk, {0, fork, 0});
  const float r = height * 0.035f;
  b.add(trunk, make_tube({0, 0, 0}, {0, fork, 0}, r * 1.3f, r, 6, bark));
  const int branches = rng.range_int(2, 3);
  float crown_r = height * 0.28f;
  for (int i = 0; i < branches; ++i) {
    // The jitter covers at most half a slot, so branches cannot coincide: with two, one falls in
    // 0..90 degrees and the other in 180..270.
    float a =
        2.0f * kPi * (static_cast<float>(i) + rng.uniform() * 0.5f) / static_cast<float>(branches);
    // The tip is at about 0.70 of the height and the central mass is centred at 0.72, so the
    // branch ends hidden in the foliage.
    glm::vec3 tip{std::cos(a) * crown_r * 0.6f, fork + crown_r * 0.9f,
                  std::sin(a) * crown_r * 0.6f};
    // Starting 0.1 below the fork sinks the joint into the trunk.
    b.add(crown, make_tube({0, fork - 0.1f, 0}, tip, r * 0.8f, r * 0.4f, 5, bark));
  }
  // A big central mass and a few smaller lumps give the rounded canopy.
  glm::vec3 centre{0, height - crown_r, 0};
  // The 0.85 squash offsets the roughness: a corner pushed out fully rises 1.18 * 0.85, about 1.0
  // crown_r, so the canopy tops out at about the chosen height.
  b.add(crown, make_lumpy_sphere(crown_r, 1, 0.18f, seed, leaves),
        place(centre, {}, {1.0f, 0.85f, 1.0f}));
  const int lumps = rng.range_int(3, 5);
  for (int i = 0; i < lumps; ++i) {
    float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(lumps) + rng.uniform();
    glm::vec3 off{std::cos(a) * crown_r * 0.7f, rng.range(-0.45f, 0.1f) * crown_r,
                  std::sin(a) * crown_r * 0.7f};
    float lr = crown_r * rng.range(0.45f, 0.65f);
    b.add(crown,
          make_lumpy_sphere(lr, 1, 0.2f, hash_u32(seed, static_cast<uint32_t>(i)),
                            tint(leaves, rng.range(0.85f, 1.1f))),
          place(centre + off));
  }
  return b.finish(seed);
}

Model make_rock(uint32_t seed) {
  Rng rng(hash_u32(seed, 0x50c4u));
  const float size = rng.range(0.6f, 2.0f);
  glm::vec3 scale{size * 0.5f, size * rng.range(0.25f, 0.4f), size * rng.range(0.35f, 0.5f)};
  const glm::vec4 stone = tint(srgb(0x7f7b74), rng.range(0.85f, 1.1f));
  MeshData lump = make_lumpy_sphere(1.0f, 1, 0.22f, seed, stone);
  MeshData placed;
  append(placed, lump, place({}, {0, rng.range(0.0f, 360.0f), 0}, scale));
  // Cut the bottom off flat and stand it on the cut: a boulder resting on a point looks
  // dropped from the sky, one that sits on a face looks half buried.
  Bounds bb = mesh_bounds(placed);
  // For a lump spanning y -0.4..0.4 the cut is at -0.4 + 0.25 * 0.8 = -0.2, and the later lift by
  // 0.2 puts that face on y = 0.
  const float cut = bb.min.y + kRockBuried * bb.size().y;
  // Corners are raised to the cut, not removed, so the underside stays closed.
  for (auto& v : placed.vertices) v.position.y = std::max(v.position.y, cut);
  // Must follow the cut, which leaves the normals of the moved faces out of date.
  flatten_normals(placed);
  ModelBuilder b("rock");
  int base = b.add_part("base", -1, {0, 0, 0});
  b.add(base, placed, place({0, -cut, 0}));
  return b.finish(seed, 0.1f);
}

Model make_bush(uint32_t seed) {
  Rng rng(hash_u32(seed, 0xb05bu));
  const float size = rng.range(0.6f, 1.3f);
  const glm::vec4 leaves = tint(srgb(0x3f6e2a), rng.range(0.85f, 1.15f));
  ModelBuilder b("bush");
  int base = b.add_part("base", -1, {0, 0, 0});
  const int lumps = rng.range_int(3, 5);
  for (int i = 0; i < lumps; ++i) {
    float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(lumps) + rng.uniform();
    float r = size * rng.range(0.3f, 0.45f);
    // The first lump sits raised in the middle and the rest ring it; its angle is drawn but has no
    // effect at d = 0.
    float d = i == 0 ? 0.0f : size * 0.3f;
    // With the 0.8 squash an even lump would just touch the ground; a corner pushed out by 20%
    // reaches 0.8r - 0.96r = -0.16r.
    glm::vec3 c{std::cos(a) * d, r * 0.8f + (i == 0 ? size * 0.15f : 0.0f), std::sin(a) * d};
    b.add(base,
          make_lumpy_sphere(r, 0, 0.2f, hash_u32(seed, static_cast<uint32_t>(i)),
                            tint(leaves, rng.range(0.85f, 1.1f))),
          place(c, {0, rng.range(0.0f, 360.0f), 0}, {1.0f, 0.8f, 1.0f}));
  }
  // Lumps may dip below the ground; lift the lowest point to y = 0.
  Model m = b.finish(seed);
  Bounds bb = mesh_bounds(m.parts[0].mesh);
  for (auto& v : m.parts[0].mesh.vertices) v.position.y -= bb.min.y;
  return m;
}

Model make_grass(uint32_t seed) {
  Rng rng(hash_u32(seed, 0x62a5u));
  const float height = rng.range(0.25f, 0.5f);
  const glm::vec4 green = srgb(0x6a9a3a), tip = srgb(0xa6b957);
  ModelBuilder b("grass");
  int base = b.add_part("base", -1, {0, 0, 0});
  MeshData blades;
  const int count = rng.range_int(5, 9);
  for (int i = 0; i < count; ++i) {
    float a =
        2.0f * kPi * static_cast<float>(i) / static_cast<float>(count) + rng.range(0.0f, 0.6f);
    glm::vec3 dir{std::cos(a), 0, std::sin(a)};
    // Unit vector across the blade, level and at right angles to its lean.
    glm::vec3 side{-dir.z, 0, dir.x};
    float h = height * rng.range(0.6f, 1.0f);
    float w = height * 0.06f;
    glm::vec3 root = dir * rng.range(0.0f, height * 0.12f);
    glm::vec3 top = root + dir * h * rng.range(0.2f, 0.45f) + glm::vec3(0, h, 0);
    // Blades are thin cards seen from both sides; a bent top keeps them from looking like
    // paper triangles.
    add_double_sided_triangle(blades, root - side * w, root + side * w, top,
                              glm::mix(green, tip, rng.uniform()));
  }
  b.add(base, blades);
  return b.finish(seed, 0.1f);
}

namespace {

// The count must match the entries: a spare slot would become an empty entry.
constexpr std::array<NamedModel, 5> kScenery = {{
    {"pine", make_pine},
    {"broadleaf", make_broadleaf},
    {"rock", make_rock},
    {"bush", make_bush},
    {"grass", make_grass},
}};
constexpr auto kSceneryNames = names_of(kScenery);

}  // namespace

// The span stays valid for the whole run, as it views a constant with static storage.
std::span<const std::string_view> scenery_names() { return kSceneryNames; }

std::optional<Model> make_scenery(std::string_view name, uint32_t seed) {
  return make_named(kScenery, name, seed);
}

}  // namespace hf::art
