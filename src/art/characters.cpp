/*
 * Builds the soldier and the bird from simple shapes drawn in model-space metres. make_character
 * finds the name in kCharacters through make_named, which runs the matching generator. A generator
 * adds its parts to a ModelBuilder, parent before child, then hangs geometry on them and ends with
 * finish, which empties the builder. Seed 0 takes fixed base colours, while other seeds draw
 * theirs from an Rng. The soldier also calls make_prop for his rifle, so he depends on the order
 * of that model's parts.
 */
#include "art/characters.h"

#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "art/mesh_builder.h"
#include "art/model_builder.h"
#include "art/props.h"

namespace hf::art {
namespace {

using Rings = std::vector<LoftRing>;

// The clamp keeps a tone above 1 within range: a channel of 0.95 at tone 1.1 would be 1.045 and
// becomes 1. Alpha is passed through unscaled.
glm::vec4 tint(glm::vec4 c, float f) {
  return glm::vec4(glm::clamp(glm::vec3(c) * f, 0.0f, 1.0f), c.a);
}

LoftRing ring(glm::vec3 c, float r, glm::vec4 col) { return LoftRing{c, r, r, col}; }

Model make_soldier(uint32_t seed) {
  Rng rng(hash_u32(seed, 0x501du));
  static constexpr std::array<uint32_t, 4> kSkins = {0xe0b48e, 0xc18e62, 0x8d5a3a, 0x5c3a24};
  // Skin is drawn before tone, so an extra draw ahead of either changes the look of nonzero seeds.
  // Seed 0 draws nothing here and takes entry 1.
  const glm::vec4 skin = srgb(kSkins[seed == 0 ? 1 : static_cast<size_t>(rng.range_int(0, 3))]);
  const float tone = seed == 0 ? 1.0f : rng.range(0.9f, 1.1f);
  const glm::vec4 camo = tint(srgb(0x5a6b3a), tone), vest = tint(srgb(0x3c4729), tone);
  const glm::vec4 helmet = tint(srgb(0x4a5631), tone), boot = srgb(0x2a231c), belt = srgb(0x1f1f1a);
  const glm::vec4 patch = tint(srgb(0x3b4526), tone);

  ModelBuilder b("soldier");
  // The body comes first because add_part reads the parent's stored pivot. Pivots are given in
  // model space, not relative to the parent.
  int body = b.add_part("body", -1, {0, 0.95f, 0});
  int head = b.add_part("head", body, {0, 1.5f, 0});
  const glm::vec3 shoulder{0.23f, 1.42f, 0.0f};
  int arm_l = b.add_part("arm_l", body, {-shoulder.x, shoulder.y, shoulder.z});
  int arm_r = b.add_part("arm_r", body, shoulder);
  const glm::vec3 hip{0.1f, 0.93f, 0.0f};
  int leg_l = b.add_part("leg_l", body, {-hip.x, hip.y, hip.z});
  int leg_r = b.add_part("leg_r", body, hip);

  // Torso, vest with pouches, belt.
  MeshData torso = make_loft(
      Rings{LoftRing{{0, 0.9f, 0}, 0.17f, 0.1f, camo}, LoftRing{{0, 1.2f, 0}, 0.18f, 0.11f, camo},
            LoftRing{{0, 1.45f, 0}, 0.21f, 0.11f, camo},
            LoftRing{{0, 1.5f, 0}, 0.12f, 0.08f, camo}},
      square_outline(), {0, 0, 1});
  // Blotchy camouflage from face positions: darker patches every few hand-widths.
  auto camouflage = [&](MeshData& m, glm::vec3 offset) {
    recolor_faces(m, [&, offset](glm::vec3 c, glm::vec3, glm::vec4 col) {
      // An exact colour match limits the pattern to camo faces, so boot-coloured ones keep their
      // colour. It also means this has to run before finish, which jitters the colours.
      if (col != camo) return col;
      glm::vec3 w = c + offset;
      // The sum lies between -2 and 2, so a threshold of 0.7 leaves patches in the minority. At w
      // = (0, 1.2, 0.1) it is sin(20.4) + sin(32.9), about 2.0, which gives a patch.
      float s = std::sin(w.x * 23.0f + w.y * 17.0f) + std::sin(w.y * 29.0f - w.z * 19.0f);
      return s > 0.7f ? patch : col;
    });
  };
  camouflage(torso, b.pivot_of(body));
  b.add(body, torso);
  b.add(body, make_box({0.44f, 0.34f, 0.27f}, vest), place({0, 1.27f, 0}));
  // The pouches span z 0.13 to 0.18 and the vest's front is at 0.135, so they sink 5 mm into it
  // and leave no gap.
  for (float x : {-0.11f, 0.0f, 0.11f})
    b.add(body, make_box({0.08f, 0.1f, 0.05f}, vest), place({x, 1.18f, 0.155f}));
  b.add(body, make_box({0.36f, 0.05f, 0.24f}, belt), place({0, 0.98f, 0}));
  b.add(body, make_box({0.1f, 0.14f, 0.08f}, vest), place({0.0f, 1.3f, -0.17f}));  // radio pack

  b.add(head, make_cylinder(0.055f, 0.055f, 0.1f, 6, skin), place({0, 1.47f, 0}));
  b.add(head, make_ico_sphere(0.105f, 1, skin), place({0, 1.64f, 0.01f}, {}, {0.9f, 1.05f, 1.0f}));
  b.add(head, make_ico_sphere(0.135f, 1, helmet),
        place({0, 1.7f, -0.01f}, {}, {1.0f, 0.72f, 1.05f}));
  b.add(head, make_box({0.26f, 0.02f, 0.05f}, helmet), place({0, 1.68f, 0.12f}));  // helmet brim
  b.add_mirrored(head, make_box({0.025f, 0.02f, 0.01f}, srgb(0x111111)),
                 place({0.04f, 1.64f, 0.105f}));

  // Arms at the ready: right hand on the grip, left hand under the handguard.
  const glm::vec3 grip{0.08f, 1.2f, 0.3f};
  // The last ring stops 4 cm behind grip, where the hand box takes over. The weapon's pivot and
  // mesh use grip too, so changing it moves hand and rifle together.
  b.add(arm_r, make_round_loft(Rings{ring({0.23f, 1.45f, 0}, 0.065f, camo),
                                     ring({0.26f, 1.2f, 0.02f}, 0.055f, camo),
                                     ring({0.26f, 1.18f, 0.05f}, 0.05f, camo),
                                     ring(grip + glm::vec3(0.02f, 0, -0.04f), 0.04f, camo)},
                               6, {0, 0, 1}));
  b.add(arm_r, make_box({0.05f, 0.08f, 0.08f}, skin), place(grip));
  // Kept by hand in step with grip and the rifle: the handguard runs from z 0.25 to 0.45 in rifle
  // space, hence 0.55 to 0.75 here, and 0.6 falls inside it.
  const glm::vec3 fore{0.08f, 1.21f, 0.6f};
  b.add(arm_l, make_round_loft(Rings{ring({-0.23f, 1.45f, 0}, 0.065f, camo),
                                     ring({-0.18f, 1.2f, 0.22f}, 0.055f, camo),
                                     ring({-0.14f, 1.19f, 0.3f}, 0.05f, camo),
                                     ring(fore + glm::vec3(-0.02f, -0.03f, -0.06f), 0.04f, camo)},
                               6, {0, 0, 1}));
  b.add(arm_l, make_box({0.05f, 0.07f, 0.08f}, skin), place(fore + glm::vec3(0, -0.04f, 0)));

  for (int side = -1; side <= 1; side += 2) {
    float s = static_cast<float>(side);
    int part = side < 0 ? leg_l : leg_r;
    // One outline serves both legs: s flips x, and the part index follows the same sign.
    MeshData leg = make_round_loft(
        Rings{ring({0.1f * s, 0.98f, 0}, 0.09f, camo), ring({0.11f * s, 0.52f, 0.03f}, 0.07f, camo),
              ring({0.11f * s, 0.14f, 0}, 0.055f, camo), ring({0.11f * s, 0.1f, 0}, 0.06f, boot)},
        6, {0, 0, 1});
    camouflage(leg, {});
    b.add(part, leg);
    // The box is 0.12 high and centred at 0.06, which puts the sole on y = 0.
    b.add(part, make_box({0.12f, 0.12f, 0.28f}, boot), place({0.11f * s, 0.06f, 0.04f}));
  }

  // The rifle comes from the weapon generator, so the soldier's gun matches the player's.
  Model rifle = *make_prop("rifle", seed);
  // As a child of arm_r the weapon follows the arm. place(grip) moves the rifle's origin to the
  // hand, and add then subtracts the same pivot, so the stored mesh is back in rifle coordinates.
  int weapon = b.add_part("weapon", arm_r, grip);
  b.add(weapon, rifle.parts[0].mesh, place(grip));
  // Relies on make_rifle adding its body first, at the origin, and the muzzle second, so
  // parts[1].pivot is the muzzle in rifle space: (0.08, 1.2, 0.3) + (0, 0.075, 0.665) = (0.08,
  // 1.275, 0.965).
  b.add_part("muzzle", weapon, grip + rifle.parts[1].pivot);
  return b.finish(seed, 0.04f);
}

Model make_bird(uint32_t seed) {
  Rng rng(hash_u32(seed, 0xb12du));
  const float tone = seed == 0 ? 1.0f : rng.range(0.85f, 1.15f);
  const glm::vec4 back = tint(srgb(0x5a4030), tone), belly = tint(srgb(0xcbb79a), tone);
  const glm::vec4 tip = srgb(0x1f1a16), beak = srgb(0xe0b030);
  ModelBuilder b("bird");
  const float y = 0.08f;
  int body = b.add_part("body", -1, {0, y, 0});
  int head = b.add_part("head", body, {0, y + 0.02f, 0.1f});
  int tail = b.add_part("tail", body, {0, y, -0.12f});
  int wing_l = b.add_part("wing_l", body, {-0.04f, y + 0.02f, 0.03f});
  int wing_r = b.add_part("wing_r", body, {0.04f, y + 0.02f, 0.03f});
  MeshData torso = make_round_loft(Rings{LoftRing{{0, y, -0.13f}, 0.025f, 0.02f, back},
                                         LoftRing{{0, y, -0.02f}, 0.055f, 0.05f, back},
                                         LoftRing{{0, y + 0.01f, 0.08f}, 0.045f, 0.045f, back},
                                         LoftRing{{0, y + 0.02f, 0.11f}, 0.03f, 0.03f, back}},
                                   6);
  // Faces whose normal dips more than about 17 degrees below the horizon take the belly colour.
  recolor_faces(torso,
                [&](glm::vec3, glm::vec3 n, glm::vec4 c) { return n.y < -0.3f ? belly : c; });
  b.add(body, torso);
  b.add(head, make_ico_sphere(0.04f, 0, belly), place({0, y + 0.03f, 0.13f}));
  b.add(head, make_cone(0.015f, 0.045f, 4, beak), place({0, y + 0.025f, 0.16f}, {90.0f, 0, 0}));
  b.add_mirrored(head, make_box({0.008f, 0.012f, 0.012f}, tip), place({0.033f, y + 0.04f, 0.145f}));
  // The outline is drawn in x and y. The quarter turn about x maps y to z, so its -0.12 edge ends
  // up behind the body.
  b.add(tail,
        make_extrusion(
            std::array<glm::vec2, 4>{
                glm::vec2{-0.02f, 0.0f}, {0.02f, 0.0f}, {0.06f, -0.12f}, {-0.06f, -0.12f}},
            0.01f, back),
        place({0, y, -0.11f}, {90.0f, 0, 0}));
  // Wings drawn flat in the xz plane: a long hand that sweeps back to a dark tip.
  const std::array<glm::vec2, 6> wing = {glm::vec2{0.0f, 0.05f}, {0.22f, 0.06f}, {0.45f, 0.0f},
                                         {0.43f, -0.05f},        {0.2f, -0.08f}, {0.0f, -0.06f}};
  for (int side = -1; side <= 1; side += 2) {
    float s = static_cast<float>(side);
    int part = side < 0 ? wing_l : wing_r;
    MeshData w = make_extrusion(wing, 0.012f, back);
    // Recolouring happens in the outline's own frame, before any mirroring, so the single test x >
    // 0.3 finds the tip of either wing.
    recolor_faces(w, [&](glm::vec3 c, glm::vec3, glm::vec4 col) { return c.x > 0.3f ? tip : col; });
    glm::mat4 xf = place({0.03f * s, y + 0.02f, 0.03f}, {90.0f, 0, 0});
    // The left wing is the right wing's placement reflected afterwards. Shifting it to -0.03 alone
    // would leave it pointing to +x, across the body.
    if (side < 0)
      xf = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) *
           place({0.03f, y + 0.02f, 0.03f}, {90.0f, 0, 0});
    b.add(part, w, xf);
  }
  return b.finish(seed, 0.05f);
}

// Both the name list and the lookup come from this table, so a new character needs one entry here
// and the matching array size.
constexpr std::array<NamedModel, 2> kCharacters = {{{"soldier", make_soldier}, {"bird", make_bird}}};
constexpr auto kCharacterNames = names_of(kCharacters);

}  // namespace

std::span<const std::string_view> character_names() { return kCharacterNames; }

std::optional<Model> make_character(std::string_view name, uint32_t seed) {
  return make_named(kCharacters, name, seed);
}

}  // namespace hf::art
