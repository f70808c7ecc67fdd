/*
 * Draws the weapons and small objects, such as pickups and effects, out of boxes, tubes, lofts and
 * extruded side profiles. make_prop searches the weapon table, then the prop table, and the
 * generator it finds fills its own ModelBuilder. Weapon generators end in finish_gun, which
 * appends a muzzle part, and the others call finish directly. Weapons point along +z with the root
 * pivot at the origin, so coordinates in their body mesh equal model coordinates. The soldier
 * generator reuses the rifle and reads its parts by index.
 */
#include "art/props.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "art/mesh_builder.h"
#include "art/model_builder.h"

namespace hf::art {
namespace {

constexpr float kPi = 3.14159265358979f;

// A function-local static is set up on first call, so the colour does not depend on the order in
// which globals are initialised.
const glm::vec4& gun_metal() {
  static const glm::vec4 c = srgb(0x2b2d2f);
  return c;
}

/// Tube along +z from z0 to z1 at height y (barrels, tubes, scopes).
MeshData barrel(float y, float z0, float z1, float r0, float r1, glm::vec4 c, int segments = 8) {
  return make_tube({0, y, z0}, {0, y, z1}, r0, r1, segments, c);
}

void add_box(ModelBuilder& b, int part, glm::vec3 lo, glm::vec3 hi, glm::vec4 c) {
  // Takes two opposite corners. The midpoint is the same either way round and abs keeps the size
  // positive, so lo and hi may be swapped on any axis.
  b.add(part, make_box(glm::abs(hi - lo), c), place((lo + hi) * 0.5f));
}

/// Side profile (z, y) extruded to a thickness and added to a part.
void add_profile(ModelBuilder& b, int part, std::span<const glm::vec2> zy, float thickness,
                 glm::vec4 c) {
  b.add(part, make_profile(zy, thickness, c));
}

// Adds the muzzle as an empty part that marks a point. It has to come before finish, which empties
// the builder. With one body part already there it becomes index 1, the index make_soldier reads.
Model finish_gun(ModelBuilder& b, int body, glm::vec3 muzzle, uint32_t seed) {
  b.add_part("muzzle", body, muzzle);
  return b.finish(seed, 0.03f);
}

Model make_pistol(uint32_t seed) {
  const glm::vec4 metal = gun_metal(), grip = srgb(0x3a3026);
  ModelBuilder b("pistol");
  int body = b.add_part("body", -1, {0, 0, 0});
  // The slide starts at y 0.065 and the frame reaches 0.066, so they overlap by 1 mm and no slit
  // shows between them.
  add_box(b, body, {-0.014f, 0.065f, -0.05f}, {0.014f, 0.11f, 0.16f}, metal);  // slide
  add_box(b, body, {-0.012f, 0.04f, -0.03f}, {0.012f, 0.066f, 0.14f}, metal);  // frame
  add_profile(b, body,
              std::array<glm::vec2, 4>{
                  glm::vec2{-0.05f, 0.05f}, {0.0f, 0.05f}, {-0.02f, -0.085f}, {-0.068f, -0.075f}},
              0.026f, grip);
  add_profile(b, body,
              std::array<glm::vec2, 4>{
                  glm::vec2{0.0f, 0.042f}, {0.045f, 0.042f}, {0.04f, 0.012f}, {0.005f, 0.012f}},
              0.008f, metal);  // trigger guard, solid: a ring would vanish at this size
  // The box is 0.012 high and centred at 0.116, so it stands exactly on the slide's top at 0.11.
  b.add(body, make_box({0.006f, 0.012f, 0.008f}, metal), place({0, 0.116f, 0.15f}));
  // The muzzle point lies 5 mm ahead of the slide's front at 0.16, clear of the metal.
  return finish_gun(b, body, {0, 0.09f, 0.165f}, seed);
}

Model make_smg(uint32_t seed) {
  const glm::vec4 metal = gun_metal(), dark = srgb(0x1c1d1e);
  ModelBuilder b("smg");
  int body = b.add_part("body", -1, {0, 0, 0});
  add_box(b, body, {-0.022f, 0.03f, -0.12f}, {0.022f, 0.1f, 0.2f}, metal);
  // Begins where the receiver box ends, at z 0.2. Lengthening one means moving the other and the
  // muzzle point.
  b.add(body, barrel(0.07f, 0.2f, 0.31f, 0.012f, 0.012f, dark));
  add_profile(b, body,
              std::array<glm::vec2, 4>{
                  glm::vec2{-0.03f, 0.035f}, {0.015f, 0.035f}, {0.02f, -0.08f}, {-0.02f, -0.085f}},
              0.03f, dark);
  add_profile(b, body,
              std::array<glm::vec2, 4>{
                  glm::vec2{0.08f, 0.035f}, {0.12f, 0.035f}, {0.13f, -0.17f}, {0.09f, -0.17f}},
              0.026f, dark);  // straight magazine
  // Folding wire stock.
  b.add_mirrored(
      body, make_tube({0.018f, 0.08f, -0.12f}, {0.018f, 0.05f, -0.36f}, 0.006f, 0.006f, 4, dark));
  // The plate covers z -0.38 to -0.35 and the wires end at -0.36, inside it, so their open ends
  // are hidden.
  add_box(b, body, {-0.022f, -0.0f, -0.38f}, {0.022f, 0.08f, -0.35f}, dark);
  b.add(body, make_box({0.006f, 0.02f, 0.01f}, metal), place({0, 0.11f, 0.18f}));
  return finish_gun(b, body, {0, 0.07f, 0.315f}, seed);
}

Model make_rifle(uint32_t seed) {
  const glm::vec4 metal = gun_metal(), wood = srgb(0x8a5226), dark = srgb(0x1e1f20);
  ModelBuilder b("rifle");
  int body = b.add_part("body", -1, {0, 0, 0});
  add_box(b, body, {-0.024f, 0.025f, -0.14f}, {0.024f, 0.1f, 0.25f}, metal);  // receiver
  add_box(b, body, {-0.028f, 0.035f, 0.25f}, {0.028f, 0.095f, 0.45f}, wood);  // handguard
  // The pieces run nose to tail: receiver to z 0.25, handguard to 0.45, barrel to 0.66. A change
  // to one length shifts the start of the next.
  b.add(body, barrel(0.075f, 0.45f, 0.66f, 0.011f, 0.011f, dark));
  b.add(body, barrel(0.1f, 0.3f, 0.45f, 0.008f, 0.008f, dark, 6));                // gas tube
  // Reaches down to y 0.0775, below the barrel's top at 0.086, so the post is rooted in the
  // barrel.
  b.add(body, make_box({0.008f, 0.045f, 0.012f}, dark), place({0, 0.1f, 0.6f}));  // front sight
  add_profile(b, body,
              std::array<glm::vec2, 5>{glm::vec2{-0.14f, 0.1f},
                                       {-0.14f, 0.03f},
                                       {-0.5f, -0.05f},
                                       {-0.5f, 0.07f},
                                       {-0.3f, 0.085f}},
              0.04f, wood);  // stock
  add_profile(b, body,
              std::array<glm::vec2, 4>{
                  glm::vec2{-0.03f, 0.03f}, {0.015f, 0.03f}, {0.005f, -0.085f}, {-0.04f, -0.08f}},
              0.03f, wood);  // pistol grip
  // Curved magazine: the banana shape makes the rifle read as an assault rifle.
  std::vector<glm::vec2> mag;
  // Walks down the rear edge. Squaring t bends it forward more and more: t = 0 gives (0.06, 0.03),
  // t = 0.5 gives (0.08, -0.07) and t = 1 gives (0.14, -0.17).
  for (int i = 0; i <= 4; ++i) {
    float t = static_cast<float>(i) / 4.0f;
    mag.push_back({0.06f + 0.08f * t * t + 0.0f, 0.03f - 0.2f * t});
  }
  // Comes back up the front edge, from (0.22, -0.16) to (0.12, 0.03). Running i backwards makes
  // the ten points one closed loop; counting upwards would make the outline cross itself.
  for (int i = 4; i >= 0; --i) {
    float t = static_cast<float>(i) / 4.0f;
    mag.push_back({0.12f + 0.1f * t * t, 0.03f - 0.19f * t});
  }
  add_profile(b, body, mag, 0.026f, metal);
  // The soldier's muzzle part is computed from this point, so moving it moves his as well.
  return finish_gun(b, body, {0, 0.075f, 0.665f}, seed);
}

Model make_shotgun(uint32_t seed) {
  const glm::vec4 metal = gun_metal(), wood = srgb(0x6e4020), dark = srgb(0x1e1f20);
  ModelBuilder b("shotgun");
  int body = b.add_part("body", -1, {0, 0, 0});
  add_box(b, body, {-0.025f, 0.02f, -0.1f}, {0.025f, 0.1f, 0.15f}, metal);
  b.add(body, barrel(0.082f, 0.15f, 0.68f, 0.015f, 0.015f, dark));
  b.add(body, barrel(0.045f, 0.15f, 0.6f, 0.013f, 0.013f, metal));  // magazine tube
  // Shares the magazine tube's axis at y 0.045 with twice its radius, 0.026 against 0.013, so it
  // reads as a sleeve around the tube.
  b.add(body, make_round_loft(std::vector<LoftRing>{{{0, 0.045f, 0.27f}, 0.026f, 0.026f, wood},
                                                    {{0, 0.045f, 0.46f}, 0.026f, 0.026f, wood}},
                              8));  // pump
  add_profile(b, body,
              std::array<glm::vec2, 5>{glm::vec2{-0.1f, 0.1f},
                                       {-0.1f, 0.02f},
                                       {-0.48f, -0.07f},
                                       {-0.48f, 0.07f},
                                       {-0.3f, 0.085f}},
              0.042f, wood);
  add_profile(b, body,
              std::array<glm::vec2, 4>{
                  glm::vec2{0.0f, 0.02f}, {0.05f, 0.02f}, {0.05f, -0.01f}, {0.0f, -0.01f}},
              0.01f, metal);
  // The bead's centre is 3 mm above the barrel's top at 0.097. With a radius of 6 mm its lower
  // part is buried, so it does not hover.
  b.add(body, make_ico_sphere(0.006f, 0, srgb(0xd4b040)), place({0, 0.1f, 0.67f}));  // bead sight
  return finish_gun(b, body, {0, 0.082f, 0.685f}, seed);
}

Model make_sniper(uint32_t seed) {
  const glm::vec4 metal = gun_metal(), stock = srgb(0x6b6447), dark = srgb(0x1a1b1c);
  ModelBuilder b("sniper");
  int body = b.add_part("body", -1, {0, 0, 0});
  add_box(b, body, {-0.022f, 0.03f, -0.12f}, {0.022f, 0.09f, 0.2f}, metal);
  b.add(body, barrel(0.065f, 0.2f, 0.88f, 0.014f, 0.01f, dark));
  // Starts 2 cm before the barrel's end at 0.88 and is wider, so it swallows the end of the
  // barrel.
  b.add(body, barrel(0.065f, 0.86f, 0.93f, 0.018f, 0.018f, dark));  // muzzle brake
  add_profile(b, body,
              std::array<glm::vec2, 7>{glm::vec2{0.45f, 0.07f},
                                       {0.2f, 0.075f},
                                       {-0.12f, 0.09f},
                                       {-0.3f, 0.11f},
                                       {-0.58f, 0.1f},
                                       {-0.58f, -0.08f},
                                       {0.4f, 0.025f}},
              0.045f, stock);
  // Long scope with flared bells on rings: the sniper's signature.
  b.add(body, barrel(0.15f, -0.06f, 0.26f, 0.02f, 0.02f, dark));
  // The bells meet the main tube at its own radius of 0.02, at z 0.26 here and at -0.06 behind, so
  // the outline has no step. Change the three radii together.
  b.add(body, barrel(0.15f, 0.26f, 0.32f, 0.02f, 0.03f, dark));
  b.add(body, barrel(0.15f, -0.12f, -0.06f, 0.026f, 0.02f, dark));
  // The mounts rise from the receiver's top at 0.09 to 0.135, which is 5 mm past the underside of
  // the scope at 0.13, so the two join.
  for (float z : {0.0f, 0.18f})
    add_box(b, body, {-0.01f, 0.09f, z - 0.01f}, {0.01f, 0.135f, z + 0.01f}, dark);
  b.add(body,
        make_tube({0.02f, 0.07f, 0.02f}, {0.07f, 0.05f, 0.0f}, 0.005f, 0.005f, 4, metal));  // bolt
  // Centred on the far end of the bolt tube, which it caps.
  b.add(body, make_ico_sphere(0.012f, 0, metal), place({0.07f, 0.05f, 0.0f}));
  add_profile(b, body,
              std::array<glm::vec2, 4>{
                  glm::vec2{-0.03f, 0.03f}, {0.015f, 0.03f}, {0.0f, -0.08f}, {-0.045f, -0.075f}},
              0.03f, stock);
  return finish_gun(b, body, {0, 0.065f, 0.935f}, seed);
}

Model make_bow(uint32_t seed) {
  const glm::vec4 wood = srgb(0x7a4a22), leather = srgb(0x2e2018), string = srgb(0xe8e0c8);
  ModelBuilder b("bow");
  int body = b.add_part("body", -1, {0, 0, 0});
  // No placement is given, so the wrap is centred on the origin and reaches y 0.08 either way. The
  // limbs start at 0.06 and so emerge from inside it.
  b.add(body, make_box({0.03f, 0.16f, 0.04f}, leather));  // grip wrap
  // Limbs sweep back towards the archer and flick forward at the tips (a recurve).
  const std::array<glm::vec2, 6> limb = {glm::vec2{0.0f, 0.06f}, {-0.03f, 0.25f}, {-0.09f, 0.45f},
                                         {-0.15f, 0.62f},        {-0.15f, 0.72f}, {-0.12f, 0.78f}};
  // The points are (z, y) pairs. Multiplying y by dir draws the upper limb and then the lower one
  // from the same list.
  for (float dir : {1.0f, -1.0f}) {
    std::vector<LoftRing> rings;
    for (size_t i = 0; i < limb.size(); ++i) {
      // Goes from 0 at the grip to 1 at the tip and thins the limb, for instance from 0.016 to
      // 0.006 in the first radius. The divisor is the point count less one, so the list needs at
      // least two points.
      float t = static_cast<float>(i) / static_cast<float>(limb.size() - 1);
      rings.push_back({{0, limb[i].y * dir, limb[i].x},
                       glm::mix(0.016f, 0.006f, t),
                       glm::mix(0.022f, 0.008f, t),
                       wood});
    }
    b.add(body, make_round_loft(rings, 5, {0, 0, 1}));
  }
  // The ends lie on the limbs' centre line: y 0.75 is halfway between the last two points, and so
  // is z -0.135, between -0.15 and -0.12. Reshaping the tips means recomputing both.
  b.add(body, make_tube({0, 0.75f, -0.135f}, {0, -0.75f, -0.135f}, 0.0025f, 0.0025f, 4, string));
  b.add(body, make_box({0.012f, 0.012f, 0.03f}, leather),
        place({0.018f, 0.085f, 0.0f}));  // arrow rest
  // A bow has no barrel, so the muzzle part marks the spot by the arrow rest, at z 0.
  return finish_gun(b, body, {0, 0.09f, 0.0f}, seed);
}

Model make_crossbow(uint32_t seed) {
  const glm::vec4 wood = srgb(0x6a4424), metal = gun_metal(), string = srgb(0xe8e0c8);
  const glm::vec4 shaft = srgb(0xb58a55), vane = srgb(0xc0282a), steel = srgb(0x8a8d90);
  ModelBuilder b("crossbow");
  int body = b.add_part("body", -1, {0, 0, 0});
  // Stock and tiller in one side profile: shoulder butt, pistol grip, then the straight rail.
  add_profile(b, body,
              std::array<glm::vec2, 8>{glm::vec2{0.42f, 0.085f},
                                       {-0.12f, 0.085f},
                                       {-0.42f, 0.06f},
                                       {-0.42f, -0.07f},
                                       {-0.3f, -0.04f},
                                       {-0.05f, -0.09f},
                                       {0.02f, -0.09f},
                                       {0.42f, 0.04f}},
              0.04f, wood);
  // Lies on the stock's top edge at y 0.085 and runs to the same front end, z 0.42.
  add_box(b, body, {-0.008f, 0.085f, -0.02f}, {0.008f, 0.092f, 0.42f}, metal);  // flight groove
  add_box(b, body, {-0.018f, 0.085f, 0.02f}, {0.018f, 0.11f, 0.07f}, metal);    // latch (nut)
  // The prod across the front: limbs swept back to the tips, where the string meets them.
  constexpr float kProdZ = 0.38f;
  // These points are (x, z) pairs, unlike the bow's, because the prod lies flat at y 0.075.
  const std::array<glm::vec2, 5> limb = {glm::vec2{0.02f, kProdZ}, {0.12f, kProdZ - 0.01f},
                                         {0.22f, kProdZ - 0.04f},  {0.3f, kProdZ - 0.08f},
                                         {0.34f, kProdZ - 0.12f}};
  // Each pass adds one limb and its half of the string. The string starts at the last limb point,
  // written out again as 0.34 and kProdZ - 0.12, so keep the two in step. Both halves meet at (0,
  // 0.1, 0.045), inside the latch box.
  for (float dir : {1.0f, -1.0f}) {
    std::vector<LoftRing> rings;
    for (size_t i = 0; i < limb.size(); ++i) {
      float t = static_cast<float>(i) / static_cast<float>(limb.size() - 1);
      rings.push_back({{limb[i].x * dir, 0.075f, limb[i].y}, glm::mix(0.012f, 0.006f, t),
                       glm::mix(0.02f, 0.01f, t), metal});
    }
    b.add(body, make_round_loft(rings, 5, {0, 1, 0}));
    // Drawn: the string runs from the tip back to the latch.
    b.add(body, make_tube({0.34f * dir, 0.075f, kProdZ - 0.12f}, {0.0f, 0.1f, 0.045f}, 0.0025f,
                          0.0025f, 4, string));
  }
  // Foot stirrup under the front, short of the rail's end so the bolt leaves first.
  b.add(body, make_tube({-0.04f, 0.03f, 0.4f}, {0.0f, -0.04f, 0.41f}, 0.006f, 0.006f, 4, metal));
  // Mirrors the tube above it. The two meet at (0, -0.04, 0.41) and form a V.
  b.add(body, make_tube({0.04f, 0.03f, 0.4f}, {0.0f, -0.04f, 0.41f}, 0.006f, 0.006f, 4, metal));
  // A bolt laid in the groove reads as "loaded" even at the size of a view model.
  b.add(body, make_tube({0, 0.1f, 0.05f}, {0, 0.1f, 0.4f}, 0.005f, 0.005f, 6, shaft));
  b.add(body, make_cone(0.01f, 0.03f, 4, steel), place({0, 0.1f, 0.4f}, {90.0f, 0, 0}));
  MeshData vanes;
  // A single upright fin in the plane x = 0. It has no thickness, so it needs both sides to be
  // visible from left and right.
  add_double_sided_triangle(vanes, {0, 0.105f, 0.06f}, {0, 0.105f, 0.13f}, {0, 0.12f, 0.07f},
                            vane);
  b.add(body, vanes);
  add_profile(b, body,
              std::array<glm::vec2, 4>{
                  glm::vec2{-0.02f, -0.05f}, {0.01f, -0.05f}, {0.005f, -0.07f}, {-0.015f, -0.07f}},
              0.008f, metal);  // trigger
  return finish_gun(b, body, {0, 0.1f, 0.43f}, seed);
}

Model make_assault(uint32_t seed) {
  // A modern carbine: black metal, sand-coloured furniture, a sight on a top rail. The tan is
  // what tells it from the submachine gun in a glance.
  const glm::vec4 metal = srgb(0x1f2022), tan = srgb(0x9c8a64), dark = srgb(0x141516);
  const glm::vec4 lens = srgb(0xc83a2a);
  ModelBuilder b("assault");
  int body = b.add_part("body", -1, {0, 0, 0});
  add_box(b, body, {-0.022f, 0.02f, -0.12f}, {0.022f, 0.1f, 0.2f}, metal);        // receiver
  add_box(b, body, {-0.012f, 0.1f, -0.1f}, {0.012f, 0.112f, 0.42f}, dark);        // top rail
  add_box(b, body, {-0.03f, 0.03f, 0.2f}, {0.03f, 0.1f, 0.44f}, tan);             // handguard
  for (int i = 0; i < 4; ++i) {                                                   // its vents
    // The vents start at z 0.24, 0.29, 0.34 and 0.39. The last ends at 0.415, still inside the
    // handguard, which stops at 0.44; a fifth would run past it.
    const float z = 0.24f + 0.05f * static_cast<float>(i);
    // Stands 2 mm outside the handguard's side at x 0.03. Flush with it, the two surfaces would
    // share a plane and flicker.
    add_box(b, body, {0.03f, 0.055f, z}, {0.032f, 0.075f, z + 0.025f}, dark);
    add_box(b, body, {-0.032f, 0.055f, z}, {-0.03f, 0.075f, z + 0.025f}, dark);
  }
  b.add(body, barrel(0.065f, 0.44f, 0.6f, 0.01f, 0.01f, dark));
  b.add(body, barrel(0.065f, 0.6f, 0.65f, 0.015f, 0.015f, metal, 6));  // flash hider
  // Red-dot sight on the rail.
  add_box(b, body, {-0.016f, 0.112f, 0.0f}, {0.016f, 0.125f, 0.08f}, dark);
  // With its axis at 0.145 and a radius of 0.02, the tube's underside touches the mount's top at
  // 0.125.
  b.add(body, barrel(0.145f, 0.0f, 0.08f, 0.02f, 0.02f, dark));
  // The lens begins at the tube's front, z 0.08. Its half diagonal is about 0.014, so the square
  // stays within the tube's radius of 0.02.
  b.add(body, make_box({0.02f, 0.02f, 0.004f}, lens), place({0, 0.145f, 0.082f}));
  // Straight box magazine, slightly raked, and the vertical foregrip.
  add_profile(b, body,
              std::array<glm::vec2, 4>{
                  glm::vec2{0.07f, 0.025f}, {0.13f, 0.025f}, {0.14f, -0.16f}, {0.085f, -0.165f}},
              0.028f, metal);
  // The top at y 0.03 meets the underside of the handguard.
  add_box(b, body, {-0.015f, -0.07f, 0.33f}, {0.015f, 0.03f, 0.37f}, tan);
  add_profile(b, body,
              std::array<glm::vec2, 4>{
                  glm::vec2{-0.035f, 0.025f}, {0.01f, 0.025f}, {0.0f, -0.085f}, {-0.045f, -0.08f}},
              0.03f, tan);  // pistol grip
  // Collapsible stock: a buffer tube and the tan stock riding on it.
  b.add(body, barrel(0.07f, -0.34f, -0.12f, 0.015f, 0.015f, dark));
  // The stock covers z -0.43 to -0.24, so the buffer tube's end at -0.34 is buried in it.
  add_profile(b, body,
              std::array<glm::vec2, 5>{glm::vec2{-0.24f, 0.095f},
                                       {-0.24f, 0.05f},
                                       {-0.4f, -0.04f},
                                       {-0.43f, -0.04f},
                                       {-0.43f, 0.1f}},
              0.04f, tan);
  return finish_gun(b, body, {0, 0.065f, 0.655f}, seed);
}

Model make_muzzle_flash(uint32_t seed) {
  const glm::vec4 core = srgb(0xfff4b8), flame = srgb(0xffa326), tip = srgb(0xff6a10);
  Rng rng(hash_u32(seed, 0xf1a5u));
  ModelBuilder b("muzzle_flash");
  int flash = b.add_part("flash", -1, {0, 0, 0});
  MeshData m;
  // Three crossed fins seen from both sides: a star from the front, a spike from the side.
  const float len = rng.range(0.22f, 0.3f), wid = 0.06f;
  for (int i = 0; i < 3; ++i) {
    // A fin extends to both sides of the axis, so steps of 60 degrees over half a turn fill the
    // full circle. The random turn is at most about 11 degrees, which keeps neighbouring fins at
    // least 37 degrees apart.
    float a = kPi * static_cast<float>(i) / 3.0f + rng.range(-0.2f, 0.2f);
    glm::vec3 side{std::cos(a) * wid, std::sin(a) * wid, 0};
    // The fin is widest at 35 percent of its length, for example at z 0.105 for a length of 0.3.
    // The core colour fills it up to there and the flame colour runs on to the end.
    glm::vec3 mid{0, 0, len * 0.35f}, end{0, 0, len};
    add_double_sided_triangle(m, {0, 0, 0}, mid + side, mid, core);
    add_double_sided_triangle(m, {0, 0, 0}, mid, mid - side, core);
    add_double_sided_triangle(m, mid, mid + side, end, flame);
    add_double_sided_triangle(m, mid, end, mid - side, flame);
  }
  const int points = 6;
  for (int i = 0; i < points; ++i) {
    // One star point uses three angles: a0 and a2 are its base corners and a1 its tip, halfway
    // between. For i = 0 they are 0, 30 and 60 degrees. The next point's a0 equals this a2, so the
    // star closes without gaps.
    float a0 = 2.0f * kPi * static_cast<float>(i) / points, a1 = a0 + kPi / points;
    float a2 = a0 + 2.0f * kPi / points;
    // A new reach for each point makes the star ragged, while the base radius stays at 0.025.
    float r = rng.range(0.06f, 0.09f);
    glm::vec3 c{0, 0, 0.01f};
    add_double_sided_triangle(m, c, {std::cos(a0) * 0.025f, std::sin(a0) * 0.025f, 0.01f},
                              {std::cos(a1) * r, std::sin(a1) * r, 0.02f}, tip);
    add_double_sided_triangle(m, c, {std::cos(a1) * r, std::sin(a1) * r, 0.02f},
                              {std::cos(a2) * 0.025f, std::sin(a2) * 0.025f, 0.01f}, flame);
  }
  b.add(flash, m);
  // A jitter of 0 asks for no variation in brightness, so the flame keeps the colours chosen
  // above.
  return b.finish(seed, 0.0f);
}

Model make_medikit(uint32_t seed) {
  const glm::vec4 white = srgb(0xf0f0ec), red = srgb(0xd01f1a), grey = srgb(0x505256);
  ModelBuilder b("medikit");
  int body = b.add_part("body", -1, {0, 0, 0});
  add_box(b, body, {-0.2f, 0.0f, -0.07f}, {0.2f, 0.27f, 0.07f}, white);
  // Stands 2 mm proud of the white box at front and back, otherwise the seam would be hidden
  // inside it.
  add_box(b, body, {-0.2f, 0.125f, -0.072f}, {0.2f, 0.135f, 0.072f}, grey);  // lid seam
  // The red cross on both faces is what makes a pickup read as health from afar.
  for (float z : {0.071f, -0.071f}) {
    // The bars reach from 3 mm inside the case to 5 mm outside it, which also puts them in front
    // of the seam at 0.072. Both are centred on y 0.135, so they cross in the middle.
    add_box(b, body, {-0.03f, 0.055f, z - 0.004f}, {0.03f, 0.215f, z + 0.004f}, red);
    add_box(b, body, {-0.08f, 0.105f, z - 0.004f}, {0.08f, 0.165f, z + 0.004f}, red);
  }
  add_box(b, body, {-0.09f, 0.31f, -0.015f}, {0.09f, 0.33f, 0.015f}, grey);  // handle
  // The two posts fill the gap between the lid's top at 0.27 and the underside of the handle at
  // 0.31.
  for (float x : {-0.08f, 0.08f})
    add_box(b, body, {x - 0.012f, 0.27f, -0.015f}, {x + 0.012f, 0.31f, 0.015f}, grey);
  // The latches are on the +z face only and straddle the seam, which tells front from back.
  for (float x : {-0.14f, 0.14f})
    add_box(b, body, {x - 0.015f, 0.11f, 0.07f}, {x + 0.015f, 0.15f, 0.08f}, grey);
  return b.finish(seed, 0.02f);
}

// An army-green ammunition crate with rope handles and a yellow band, so it reads as rounds
// from a few metres away; it stands on y = 0.
Model make_ammo_box(uint32_t seed) {
  const glm::vec4 green = srgb(0x4a5a2c), dark = srgb(0x2f3a1c), band = srgb(0xe0b325), rope = srgb(0xb89a62);
  ModelBuilder b("ammo_box");
  int body = b.add_part("body", -1, {0, 0, 0});
  add_box(b, body, {-0.32f, 0.0f, -0.2f}, {0.32f, 0.3f, 0.2f}, green);
  // Overhangs the crate by 1 cm on each side and starts exactly at its top, y 0.3.
  add_box(b, body, {-0.33f, 0.3f, -0.21f}, {0.33f, 0.36f, 0.21f}, dark);  // lid
  for (float z : {0.201f, -0.201f}) {
    // d takes the sign of z, so the band grows outwards on both faces: 0.201 to 0.207 in front,
    // -0.207 to -0.201 behind. Starting 1 mm off the crate's wall keeps the two surfaces from
    // sharing a plane.
    const float d = z > 0.0f ? 0.006f : -0.006f;
    add_box(b, body, {-0.32f, 0.12f, std::min(z, z + d)}, {0.32f, 0.18f, std::max(z, z + d)}, band);
  }
  for (float x : {-0.33f, 0.33f}) {
    // The same outward rule along x: the handles cover 0.33 to 0.36 on one side and -0.36 to -0.33
    // on the other.
    const float d = x > 0.0f ? 0.03f : -0.03f;
    add_box(b, body, {std::min(x, x + d), 0.2f, -0.07f}, {std::max(x, x + d), 0.23f, 0.07f}, rope);
  }
  return b.finish(seed, 0.02f);
}

Model make_arrow(uint32_t seed) {
  const glm::vec4 shaft = srgb(0xb58a55), steel = srgb(0x8a8d90), vane = srgb(0xc0282a);
  const glm::vec4 cock = srgb(0xf0f0f0);
  ModelBuilder b("arrow");
  int body = b.add_part("body", -1, {0, 0, 0});
  // The origin is at the tail and the shaft runs along +z, so code that places the arrow positions
  // its rear end, not its point.
  b.add(body, make_tube({0, 0, 0.0f}, {0, 0, 0.72f}, 0.0045f, 0.0045f, 6, shaft));
  b.add(body, make_cone(0.012f, 0.06f, 4, steel), place({0, 0, 0.715f}, {90.0f, 0, 0}));
  b.add(body, make_box({0.011f, 0.011f, 0.012f}, steel), place({0, 0, 0.006f}));
  MeshData vanes;
  for (int i = 0; i < 3; ++i) {
    // The vanes sit 120 degrees apart, at 90, 210 and 330 degrees. Number 0 therefore points
    // straight up, and it is the one that gets the pale colour.
    float a = 2.0f * kPi * static_cast<float>(i) / 3.0f + kPi * 0.5f;
    glm::vec3 out{std::cos(a), std::sin(a), 0};
    // The root radius of 0.004 is just inside the shaft's 0.0045, so the vanes grow out of the
    // shaft with no visible gap.
    glm::vec3 root0 = out * 0.004f + glm::vec3(0, 0, 0.03f),
              root1 = out * 0.004f + glm::vec3(0, 0, 0.14f);
    add_double_sided_triangle(vanes, root0, root1, out * 0.018f + glm::vec3(0, 0, 0.045f),
                              i == 0 ? cock : vane);
  }
  b.add(body, vanes);
  return b.finish(seed, 0.0f);
}

Model make_blood(uint32_t seed) {
  const glm::vec4 blood = srgb(0x8c0a0a), dark = srgb(0x5a0505);
  Rng rng(hash_u32(seed, 0xb100u));
  ModelBuilder b("blood");
  int splash = b.add_part("splash", -1, {0, 0, 0});
  b.add(splash, make_ico_sphere(0.04f, 0, blood), place({}, {}, {1.0f, 0.7f, 1.0f}));
  constexpr int kDrops = 12;  // enough to read as a spray at a hit, few enough to stay cheap
  for (int i = 0; i < kDrops; ++i) {
    // Spread over the front half-sphere: the spray leaves the wound towards the shooter.
    float yaw = rng.range(-kPi * 0.5f, kPi * 0.5f), pitch = rng.range(-0.6f, 1.0f);
    float dist = rng.range(0.08f, 0.3f);
    // This vector has length 1, so dist is the true distance from the centre. Yaw stays within a
    // quarter turn either way, which keeps z from going negative; pitch runs from about 34 degrees
    // down to 57 degrees up.
    glm::vec3 dir{std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                  std::cos(yaw) * std::cos(pitch)};
    glm::vec3 at = dir * dist;
    // Each drop is its own part with its pivot at its centre, so it can be moved and turned
    // separately. The index keeps the names unique, from drop_0 to drop_11.
    int drop = b.add_part("drop_" + std::to_string(i), splash, at);
    float r = rng.range(0.012f, 0.035f);
    // About three drops in ten take the darker colour. The geometry is placed at the same point as
    // the pivot, so in the part's own space the drop is centred on the origin.
    b.add(drop, make_ico_sphere(r, 0, rng.chance(0.3f) ? dark : blood),
          place(at, {rng.range(0.0f, 90.0f), rng.range(0.0f, 90.0f), 0},
                {1.0f, 1.0f, rng.range(1.0f, 2.2f)}));
  }
  return b.finish(seed, 0.05f);
}

// weapon_names() reports the names in this order. A new weapon needs an entry and a larger array
// size, and its generator must be defined above.
constexpr std::array<NamedModel, 8> kWeapons = {{
    {"pistol", make_pistol},
    {"smg", make_smg},
    {"rifle", make_rifle},
    {"shotgun", make_shotgun},
    {"sniper", make_sniper},
    {"bow", make_bow},
    {"crossbow", make_crossbow},
    {"assault", make_assault},
}};
constexpr std::array<NamedModel, 5> kProps = {{
    {"muzzle_flash", make_muzzle_flash},
    {"medikit", make_medikit},
    {"ammo_box", make_ammo_box},
    {"arrow", make_arrow},
    {"blood", make_blood},
}};
constexpr auto kWeaponNames = names_of(kWeapons);
constexpr auto kPropNames = names_of(kProps);

}  // namespace

// The span points at a constant with static lifetime, so callers may keep it.
std::span<const std::string_view> weapon_names() { return kWeaponNames; }
std::span<const std::string_view> prop_names() { return kPropNames; }

std::optional<Model> make_prop(std::string_view name, uint32_t seed) {
  // Weapons are searched first, so a name present in both tables would give the weapon. A miss
  // costs only the comparisons, since a generator runs on a match alone.
  if (std::optional<Model> weapon = make_named(kWeapons, name, seed)) return weapon;
  return make_named(kProps, name, seed);
}

}  // namespace hf::art
