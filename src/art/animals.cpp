/*
 * Builds low-poly animals from lofts, spheres, cones and boxes and hands them out by name.
 * make_animal finds a builder in kAnimals, the builder makes a tree of parts in a ModelBuilder and
 * fills it with meshes, and vary_individual then resizes and tints the result by seed. Geometry is
 * written in model space in metres: y up from the ground at 0, z towards the head, positive x on
 * the right. A mesh read back from the ModelBuilder is relative to its part's pivot instead. Coats
 * are painted face by face, so a pattern needs faces smaller than its details.
 */
#include "art/animals.h"

#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "art/model_builder.h"

namespace hf::art {
namespace {

using Rings = std::vector<LoftRing>;

// Besides the eyes, this colours the nose tip of the wolf, the stag and the bear, through the last
// ring of the head or muzzle loft.
constexpr glm::vec4 kEyeBlack{0.01f, 0.01f, 0.01f, 1.0f};

/// Seeds other than 0 scale an animal by up to this fraction either way: a herd should not
/// look cloned, but a wolf must never grow into a bear.
constexpr float kSizeVariation = 0.06f;

/// Coats vary by up to this much in brightness between individuals.
constexpr float kCoatVariation = 0.08f;

// Shorthand for one cross-section of a loft: centre, half-width across x, the other half-width,
// colour. The order of the rings in a list is the order in which the loft joins them.
LoftRing ring(float x, float y, float z, float rx, float ry, glm::vec4 c) {
  return LoftRing{{x, y, z}, rx, ry, c};
}

// Scales the brightness and leaves alpha alone. A factor above 1 lightens, and the clamp then
// stops each channel at 1, so a bright colour can shift in hue: red 0.95 times 1.1 stays at 1
// while the other channels still grow.
glm::vec4 shade(glm::vec4 c, float f) {
  return glm::vec4(glm::clamp(glm::vec3(c) * f, 0.0f, 1.0f), c.a);
}

/// Shape of one leg from the shoulder or hip down to the ground.
struct LegShape {
  float r_top;    ///< Radius where the leg meets the body, m.
  float r_knee;   ///< Radius at the knee, m.
  float r_ankle;  ///< Radius just above the hoof or paw, m.
  float r_foot;   ///< Radius of the hoof or paw, m.
  float knee_y;   ///< Height of the knee, m.
  float knee_dz;  ///< Knee forward (+) or back (-) of the shoulder, m.
  float foot_h;   ///< Height of the hoof or paw, m.
  float foot_dz;  ///< Foot forward of the shoulder, m.
  // Covers the four rings from the shoulder to the ankle. The coat passes of the giraffe and the
  // zebra look for exactly this colour in the finished leg, so it must equal their base coat
  // colour.
  glm::vec4 color;
  glm::vec4 foot_color;
  // Sides of the leg's loft. It comes last so the brace lists can leave it out; the elephant asks
  // for 8, the bear and the rhino for 7.
  int segments = 6;
};

// Legs start a little inside the body so no gap opens when the leg swings.
void add_leg(ModelBuilder& b, int part, glm::vec3 top, const LegShape& s, float band = 0.0f) {
  // Heights are measured from the ground, but knee_dz and foot_dz both from the shoulder, so
  // moving the knee does not move the foot. The wolf's front leg, with its top at 0.62 and r_top
  // 0.055, gets rings at 0.653, 0.5925, 0.33, 0.055, 0.035 and 0. The rings must keep descending:
  // knee_y has to lie between foot_h + 0.02 and the second ring, or the loft folds back on itself.
  Rings r = {
      ring(top.x, top.y + s.r_top * 0.6f, top.z, s.r_top * 0.9f, s.r_top, s.color),
      ring(top.x, top.y - s.r_top * 0.5f, top.z, s.r_top, s.r_top, s.color),
      ring(top.x, s.knee_y, top.z + s.knee_dz, s.r_knee, s.r_knee, s.color),
      ring(top.x, s.foot_h + 0.02f, top.z + s.foot_dz, s.r_ankle, s.r_ankle, s.color),
      ring(top.x, s.foot_h, top.z + s.foot_dz, s.r_foot, s.r_foot, s.foot_color),
      // Straight down from the hoof: the ring at y = 0 must lie flat or it digs into the ground.
      ring(top.x, 0.0f, top.z + s.foot_dz, s.r_foot * 1.05f, s.r_foot * 1.05f, s.foot_color),
  };
  // With the default band of 0 the six rings are used as they are, which is enough for a leg of
  // one plain colour.
  if (band > 0.0f) {
    // Zebra legs: short rings so the stripes have faces to land on; the hoof keeps its ring.
    Rings upper(r.begin(), r.begin() + 4);
    // Only the first four rings, which share the leg colour, are subdivided. The number 4 here and
    // below is tied to the ring list above: a ring added over the hoof must raise it.
    Rings fine = resample_rings(upper, band);
    // The two foot rings are put back untouched, so the change from leg colour to foot colour
    // stays in the 2 cm between the ankle ring and the hoof.
    fine.insert(fine.end(), r.begin() + 4, r.end());
    r = fine;
  }
  // The rings are in model space, like the pivot given to add_part, so the leg lands at its
  // shoulder or hip without a placement matrix.
  b.add(part, make_round_loft(r, s.segments));
}

// Part indices as add_part returned them. In the leg names f and b are front and back, l and r the
// sides at negative and positive x.
struct QuadParts {
  int body, neck, head, jaw, tail, fl, fr, bl, br;
};

/// Where the standard quadruped parts pivot, in model space.
struct QuadFrame {
  // These are joints, not centres of the meshes: a part turns about its pivot. quad_parts and
  // add_four_legs must be given the same frame, or the legs would swing about points away from
  // their tops.
  glm::vec3 body;
  glm::vec3 neck;
  glm::vec3 head;
  glm::vec3 jaw;
  glm::vec3 tail;
  glm::vec3 shoulder;  ///< Right front shoulder (x > 0); the others mirror it.
  glm::vec3 hip;       ///< Right hip (x > 0).
};

// Creates the nine parts shared by the four-legged animals, still without any mesh. Head hangs
// from neck and jaw from head, so turning the neck carries both along, while the tail and the legs
// follow the body directly.
QuadParts quad_parts(ModelBuilder& b, const QuadFrame& f) {
  QuadParts p{};
  // The parent -1 marks the root. Each parent is created before its children because they need its
  // index.
  p.body = b.add_part("body", -1, f.body);
  p.neck = b.add_part("neck", p.body, f.neck);
  p.head = b.add_part("head", p.neck, f.head);
  p.jaw = b.add_part("jaw", p.head, f.jaw);
  p.tail = b.add_part("tail", p.body, f.tail);
  // Only x changes sign for the left side, so the two front legs stay at the same height and the
  // same distance along the body.
  p.fl = b.add_part("leg_fl", p.body, {-f.shoulder.x, f.shoulder.y, f.shoulder.z});
  p.fr = b.add_part("leg_fr", p.body, f.shoulder);
  p.bl = b.add_part("leg_bl", p.body, {-f.hip.x, f.hip.y, f.hip.z});
  p.br = b.add_part("leg_br", p.body, f.hip);
  return p;
}

// Builds the legs at the pivots quad_parts gave them, one shape for the front pair and one for the
// hind pair. The left and right legs are separate parts so that each can swing alone, which is why
// they are built one by one and not with add_mirrored.
void add_four_legs(ModelBuilder& b, const QuadParts& p, const QuadFrame& f, const LegShape& front,
                   const LegShape& back, float band = 0.0f) {
  add_leg(b, p.fl, {-f.shoulder.x, f.shoulder.y, f.shoulder.z}, front, band);
  add_leg(b, p.fr, f.shoulder, front, band);
  add_leg(b, p.bl, {-f.hip.x, f.hip.y, f.hip.z}, back, band);
  add_leg(b, p.br, f.hip, back, band);
}

// Takes the position of the right eye; the left one is its mirror image on the same part. The box
// is narrower across the head than it is high and long, 0.6 of size, so it bulges less from the
// side of the skull.
void add_eyes(ModelBuilder& b, int part, glm::vec3 right_eye, float size) {
  b.add_mirrored(part, make_box(glm::vec3(size * 0.6f, size, size), kEyeBlack), place(right_eye));
}

/// Pointed ear on the right side (mirrored), leaning out by tilt degrees.
void add_pointed_ears(ModelBuilder& b, int part, glm::vec3 base, float radius, float height,
                      float tilt, glm::vec4 color) {
  // Written for the right ear: the turn of -10 degrees about x leans the tip back, and the
  // negative turn about z leans it towards positive x, outwards. Mirroring gives the left ear the
  // opposite lean.
  b.add_mirrored(part, make_cone(radius, height, 4, color), place(base, {-10.0f, 0.0f, -tilt}));
}

/// A tapering curve of tubes through points (antlers, horns, tails).
MeshData make_curve(std::span<const glm::vec3> pts, float r0, float r1, int segments, glm::vec4 c0,
                    glm::vec4 c1) {
  Rings r;
  for (size_t i = 0; i < pts.size(); ++i) {
    // Runs from 0 at the first point to 1 at the last and counts points, not distance, so unevenly
    // spaced points taper unevenly. At least two points are needed, since a single one would
    // divide 0 by 0. The giraffe's mane, three points from 0.04 to 0.03, gets radii 0.04, 0.035
    // and 0.03.
    float t = static_cast<float>(i) / static_cast<float>(pts.size() - 1);
    float rad = glm::mix(r0, r1, t);
    r.push_back(LoftRing{pts[i], rad, rad, glm::mix(c0, c1, t)});
  }
  return make_round_loft(r, segments, {0, 0, 1});
}

/// Lighter underside and darker back on a part, read off the face normals.
void countershade(MeshData& m, glm::vec4 belly, float back_darken) {
  // Each face is judged by the direction it points, not by its height, so this works on a body of
  // any size. Faces between the two limits, the flanks, keep the colour of their ring.
  recolor_faces(m, [&](glm::vec3, glm::vec3 n, glm::vec4 c) {
    // -0.45 catches faces that point more than about 27 degrees below the horizontal. They get the
    // belly colour outright, whatever colour they had.
    if (n.y < -0.45f) return belly;
    // Faces pointing more than about 49 degrees upwards. The factor multiplies the existing
    // colour, so a value above 1 lightens the back instead: the bear passes 1.08 and the bull 1.1.
    if (n.y > 0.75f) return shade(c, back_darken);
    return c;
  });
}

// --- Individual animals ----------------------------------------------------------------------

// A four-legged body lofted through its rings, darkened along the back over a lighter belly,
// and the neck lofted through its own rings towards the head.
void add_body_and_neck(ModelBuilder& b, const QuadParts& p, const Rings& body_rings, int body_segments, glm::vec4 belly,
                       float back_darken, const Rings& neck_rings, int neck_segments) {
  // The body is coloured as a loose mesh and only then handed to the builder. The neck is not
  // countershaded and keeps its ring colours.
  MeshData body = make_round_loft(body_rings, body_segments);
  countershade(body, belly, back_darken);
  b.add(p.body, body);
  // Every caller starts the neck rings inside the body, as the wolf does with its neck from z 0.36
  // and its body ending at 0.52. The overlap keeps the joint closed when the neck turns.
  b.add(p.neck, make_round_loft(neck_rings, neck_segments));
}

// The pattern most builders follow: a frame of pivots, quad_parts for the part tree, the body and
// neck, then head, jaw, tail and legs, and finish at the end. The meshes have to agree with the
// frame by hand, for instance the tail's first ring lies exactly on the tail pivot.
Model make_wolf(uint32_t seed) {
  const glm::vec4 fur = srgb(0x77736c), light = srgb(0xc9c2b4), dark = srgb(0x4d4a46);
  QuadFrame f{{0, 0.62f, 0},      {0, 0.70f, 0.42f},     {0, 0.84f, 0.62f},     {0, 0.79f, 0.66f},
              {0, 0.67f, -0.48f}, {0.09f, 0.62f, 0.32f}, {0.09f, 0.60f, -0.36f}};
  ModelBuilder b("wolf");
  QuadParts p = quad_parts(b, f);
  add_body_and_neck(b, p,
      Rings{ring(0, 0.64f, -0.52f, 0.08f, 0.08f, fur), ring(0, 0.63f, -0.42f, 0.13f, 0.14f, fur),
            ring(0, 0.62f, -0.05f, 0.13f, 0.14f, fur), ring(0, 0.64f, 0.28f, 0.16f, 0.19f, fur),
            ring(0, 0.66f, 0.44f, 0.14f, 0.17f, fur), ring(0, 0.70f, 0.52f, 0.08f, 0.09f, fur)},
      8, light, 0.8f,
      Rings{ring(0, 0.66f, 0.36f, 0.12f, 0.14f, fur),
            ring(0, 0.78f, 0.55f, 0.10f, 0.11f, fur),
            ring(0, 0.86f, 0.64f, 0.08f, 0.09f, fur)},
      7);
  // Ruff: the thick fur round the neck that makes a wolf read heavier in front.
  b.add(p.neck, make_ico_sphere(0.13f, 1, shade(fur, 1.1f)),
        place({0, 0.72f, 0.48f}, {}, {1.0f, 1.1f, 0.9f}));
  // The rings run from the back of the skull to the nose. The fur changes to the light colour on
  // the muzzle, and the last ring, 2 cm further on, is the black nose.
  b.add(p.head, make_round_loft(Rings{ring(0, 0.87f, 0.56f, 0.07f, 0.07f, fur),
                                      ring(0, 0.87f, 0.64f, 0.085f, 0.08f, fur),
                                      ring(0, 0.85f, 0.72f, 0.06f, 0.055f, fur),
                                      ring(0, 0.82f, 0.84f, 0.03f, 0.03f, light),
                                      ring(0, 0.815f, 0.86f, 0.02f, 0.02f, kEyeBlack)},
                                6));
  add_eyes(b, p.head, {0.05f, 0.89f, 0.70f}, 0.02f);
  add_pointed_ears(b, p.head, {0.045f, 0.92f, 0.62f}, 0.03f, 0.09f, 12.0f, dark);
  b.add(p.jaw, make_box({0.06f, 0.025f, 0.16f}, light), place({0, 0.785f, 0.75f}));
  // The last ring has radius 0, which draws the loft together to a point. The other tails with a
  // zero last ring end the same way.
  b.add(p.tail, make_round_loft(Rings{ring(0, 0.67f, -0.48f, 0.035f, 0.035f, fur),
                                      ring(0, 0.58f, -0.62f, 0.06f, 0.06f, fur),
                                      ring(0, 0.45f, -0.78f, 0.07f, 0.07f, fur),
                                      ring(0, 0.33f, -0.88f, 0.045f, 0.045f, dark),
                                      ring(0, 0.28f, -0.9f, 0.0f, 0.0f, dark)},
                                6));
  // Filled by position in the order of the LegShape fields: four radii from top to foot, knee
  // height and offset, foot height and offset, two colours. Swapping two numbers still compiles,
  // so check against the struct.
  LegShape leg{0.055f, 0.04f, 0.028f, 0.032f, 0.33f, 0.02f, 0.035f, 0.02f, fur, dark};
  // The hind leg starts as a copy, so the feet match the front ones, and only the thigh and the
  // knee differ. A negative knee_dz puts the joint behind the hip, the backward bend of a hock.
  LegShape hind = leg;
  hind.r_top = 0.07f;
  hind.knee_dz = -0.06f;
  hind.knee_y = 0.36f;
  add_four_legs(b, p, f, leg, hind);
  return b.finish(seed);
}

Model make_stag(uint32_t seed) {
  const glm::vec4 coat = srgb(0x8a5a33), belly = srgb(0xd8c3a0), dark = srgb(0x3a2a1e);
  const glm::vec4 antler = srgb(0xd9ccb0), rump = srgb(0xeee5d6);
  QuadFrame f{{0, 1.08f, 0},      {0, 1.22f, 0.55f},     {0, 1.68f, 0.86f},     {0, 1.60f, 0.92f},
              {0, 1.18f, -0.72f}, {0.12f, 1.02f, 0.48f}, {0.12f, 1.02f, -0.52f}};
  ModelBuilder b("stag");
  QuadParts p = quad_parts(b, f);
  MeshData body = make_round_loft(
      Rings{ring(0, 1.12f, -0.76f, 0.10f, 0.10f, coat), ring(0, 1.10f, -0.66f, 0.18f, 0.22f, coat),
            ring(0, 1.08f, -0.1f, 0.19f, 0.24f, coat), ring(0, 1.12f, 0.45f, 0.19f, 0.26f, coat),
            ring(0, 1.18f, 0.64f, 0.13f, 0.16f, coat)},
      8);
  // Has to come before the rump pass. The other way round, the upward faces of the rump would be
  // darkened to 0.85 along with the back.
  countershade(body, belly, 0.85f);
  // Paints the pale patch on the hindquarters: faces centred behind z -0.6, apart from those
  // pointing clearly down, which keep the belly colour. The mesh is not in the builder yet, so c
  // is in model space and -0.6 can be compared with the ring positions.
  recolor_faces(body, [&](glm::vec3 c, glm::vec3 n, glm::vec4 col) {
    return c.z < -0.6f && n.y > -0.5f ? rump : col;
  });
  b.add(p.body, body);
  b.add(p.neck, make_round_loft(Rings{ring(0, 1.12f, 0.50f, 0.12f, 0.17f, coat),
                                      ring(0, 1.42f, 0.72f, 0.09f, 0.11f, coat),
                                      ring(0, 1.70f, 0.86f, 0.08f, 0.08f, coat)},
                                7));
  b.add(p.head, make_round_loft(Rings{ring(0, 1.72f, 0.80f, 0.07f, 0.07f, coat),
                                      ring(0, 1.72f, 0.90f, 0.085f, 0.085f, coat),
                                      ring(0, 1.66f, 1.02f, 0.06f, 0.06f, coat),
                                      ring(0, 1.61f, 1.13f, 0.04f, 0.04f, dark),
                                      ring(0, 1.60f, 1.15f, 0.025f, 0.025f, kEyeBlack)},
                                6));
  add_eyes(b, p.head, {0.075f, 1.74f, 0.94f}, 0.025f);
  // Ears stick out sideways, which with the antlers gives the stag its head shape.
  b.add_mirrored(p.head, make_cone(0.035f, 0.14f, 4, coat),
                 place({0.07f, 1.77f, 0.84f}, {0, 0, -65.0f}));
  b.add(p.jaw, make_box({0.06f, 0.03f, 0.14f}, belly), place({0, 1.60f, 1.02f}, {-15.0f, 0, 0}));
  // Antlers: a main beam sweeping up, out and back, with tines turned forward.
  const std::array<glm::vec3, 5> beam = {glm::vec3{0.05f, 1.78f, 0.86f},
                                         {0.16f, 1.95f, 0.82f},
                                         {0.28f, 2.15f, 0.76f},
                                         {0.36f, 2.36f, 0.70f},
                                         {0.38f, 2.52f, 0.72f}};
  // One beam is described, on the right, and mirrored. It belongs to the head part, so the antlers
  // follow every turn of the head.
  b.add_mirrored(p.head, make_curve(beam, 0.025f, 0.012f, 5, antler, antler));
  // Each pair is the root and the tip of one tine. The roots lie on the beam just short of its
  // second, third and fourth points: (0.14, 1.92, 0.83) is close before (0.16, 1.95, 0.82). If the
  // beam is moved the roots must move too, or the tines float beside it.
  const std::array<std::array<glm::vec3, 2>, 3> tines = {{
      {glm::vec3{0.14f, 1.92f, 0.83f}, {0.16f, 2.02f, 1.02f}},
      {glm::vec3{0.26f, 2.12f, 0.77f}, {0.30f, 2.30f, 0.92f}},
      {glm::vec3{0.35f, 2.34f, 0.71f}, {0.46f, 2.48f, 0.80f}},
  }};
  for (const auto& t : tines)
    b.add_mirrored(p.head, make_tube(t[0], t[1], 0.016f, 0.006f, 4, antler));
  b.add(p.tail, make_round_loft(Rings{ring(0, 1.18f, -0.72f, 0.04f, 0.03f, rump),
                                      ring(0, 1.08f, -0.82f, 0.05f, 0.03f, rump),
                                      ring(0, 1.0f, -0.85f, 0.0f, 0.0f, rump)},
                                5));
  // The front foot sits 2 cm ahead of the shoulder; the hind leg below overrides foot_dz as well
  // as the knee, which sets the hind foot 2 cm behind the hip.
  LegShape leg{0.07f, 0.04f, 0.03f, 0.035f, 0.52f, 0.02f, 0.05f, 0.02f, coat, dark};
  LegShape hind = leg;
  hind.r_top = 0.10f;
  hind.knee_y = 0.56f;
  hind.knee_dz = -0.14f;
  hind.foot_dz = -0.02f;
  add_four_legs(b, p, f, leg, hind);
  return b.finish(seed);
}

Model make_lion(uint32_t seed) {
  const glm::vec4 coat = srgb(0xc8963f), belly = srgb(0xe6cf98), mane = srgb(0x6e3f17);
  const glm::vec4 paw = srgb(0xa0773a), nose = srgb(0x3a2418);
  QuadFrame f{{0, 0.82f, 0},      {0, 0.92f, 0.72f},     {0, 1.08f, 0.98f},     {0, 0.94f, 1.08f},
              {0, 0.95f, -0.92f}, {0.15f, 0.82f, 0.62f}, {0.15f, 0.82f, -0.72f}};
  ModelBuilder b("lion");
  QuadParts p = quad_parts(b, f);
  add_body_and_neck(b, p,
      Rings{ring(0, 0.92f, -0.96f, 0.12f, 0.12f, coat), ring(0, 0.88f, -0.82f, 0.22f, 0.22f, coat),
            ring(0, 0.82f, -0.1f, 0.23f, 0.24f, coat), ring(0, 0.86f, 0.5f, 0.27f, 0.29f, coat),
            ring(0, 0.92f, 0.78f, 0.2f, 0.22f, coat)},
      8, belly, 0.9f,
      Rings{ring(0, 0.88f, 0.62f, 0.18f, 0.2f, coat),
            ring(0, 1.05f, 0.95f, 0.15f, 0.16f, coat)},
      7);
  // The mane is what tells a lion from a lioness or a big dog at a glance: big, dark, round.
  b.add(p.neck, make_ico_sphere(0.36f, 1, mane),
        place({0, 1.06f, 0.86f}, {}, {1.0f, 1.15f, 0.85f}));
  // A second, darker ball under the main one. Scaled, it reaches down to about y 0.60 where the
  // main ball ends near 0.65, so the mane hangs a little onto the chest. Both balls belong to the
  // neck part and stay put when only the head turns.
  b.add(p.neck, make_ico_sphere(0.22f, 1, shade(mane, 0.85f)),
        place({0, 0.86f, 0.86f}, {}, {1.0f, 1.2f, 1.1f}));
  b.add(p.head, make_round_loft(Rings{ring(0, 1.10f, 0.94f, 0.15f, 0.15f, coat),
                                      ring(0, 1.08f, 1.12f, 0.14f, 0.13f, coat),
                                      ring(0, 1.02f, 1.24f, 0.09f, 0.08f, belly),
                                      ring(0, 1.02f, 1.28f, 0.05f, 0.05f, nose)},
                                7));
  add_eyes(b, p.head, {0.085f, 1.15f, 1.16f}, 0.03f);
  // Balls flattened to half depth along z, so the ears are round seen from the front and thin from
  // the side.
  b.add_mirrored(p.head, make_ico_sphere(0.05f, 0, coat),
                 place({0.13f, 1.26f, 1.02f}, {}, {1, 1, 0.5f}));
  b.add(p.jaw, make_box({0.14f, 0.05f, 0.16f}, belly), place({0, 0.95f, 1.16f}));
  b.add(p.tail, make_round_loft(Rings{ring(0, 0.95f, -0.92f, 0.035f, 0.035f, coat),
                                      ring(0, 0.85f, -1.2f, 0.03f, 0.03f, coat),
                                      ring(0, 0.6f, -1.42f, 0.025f, 0.025f, coat),
                                      ring(0, 0.42f, -1.5f, 0.02f, 0.02f, coat)},
                                5));
  // The tuft is centred just past the last tail ring, at z -1.52 against -1.5, and so covers the
  // open end of the tail, which does not taper to a point.
  b.add(p.tail, make_ico_sphere(0.06f, 0, mane), place({0, 0.4f, -1.52f}, {}, {1, 1.4f, 1}));
  LegShape leg{0.1f, 0.075f, 0.06f, 0.075f, 0.4f, 0.02f, 0.05f, 0.04f, coat, paw};
  LegShape hind = leg;
  hind.r_top = 0.14f;
  hind.knee_dz = -0.1f;
  hind.knee_y = 0.42f;
  add_four_legs(b, p, f, leg, hind);
  return b.finish(seed);
}

Model make_elephant(uint32_t seed) {
  const glm::vec4 skin = srgb(0x8c8a86), dark = srgb(0x64625e), ivory = srgb(0xf1ead6);
  const glm::vec4 nail = srgb(0xbdb6a6), ear_in = srgb(0xa58f88);
  QuadFrame f{{0, 2.15f, 0},      {0, 2.4f, 1.35f},      {0, 2.55f, 1.75f},    {0, 1.95f, 2.1f},
              {0, 2.55f, -1.75f}, {0.55f, 1.75f, 0.95f}, {0.55f, 1.75f, -1.1f}};
  ModelBuilder b("elephant");
  QuadParts p = quad_parts(b, f);
  add_body_and_neck(b, p,
      Rings{ring(0, 2.35f, -1.85f, 0.4f, 0.4f, skin), ring(0, 2.25f, -1.6f, 0.8f, 0.78f, skin),
            ring(0, 2.2f, -0.6f, 0.9f, 0.86f, skin), ring(0, 2.25f, 0.6f, 0.9f, 0.84f, skin),
            ring(0, 2.35f, 1.35f, 0.75f, 0.7f, skin), ring(0, 2.45f, 1.6f, 0.45f, 0.45f, skin)},
      10, dark, 0.92f,
      Rings{ring(0, 2.4f, 1.3f, 0.6f, 0.6f, skin),
            ring(0, 2.5f, 1.8f, 0.55f, 0.6f, skin)},
      9);
  // The skull is a single ball almost as wide as the neck; the trunk, tusks, ears and jaw around
  // it make up the face.
  b.add(p.head, make_ico_sphere(0.62f, 1, skin), place({0, 2.6f, 1.95f}, {}, {0.95f, 1.0f, 0.9f}));
  add_eyes(b, p.head, {0.44f, 2.62f, 2.2f}, 0.06f);
  // Big flat ears on their own parts so they can flap.
  const std::array<glm::vec2, 9> ear = {glm::vec2{0.0f, 0.4f}, {-0.3f, 0.62f},  {-0.85f, 0.55f},
                                        {-1.15f, 0.1f},        {-1.1f, -0.6f},  {-0.75f, -1.15f},
                                        {-0.35f, -1.3f},       {-0.1f, -0.85f}, {0.05f, -0.2f}};
  // Goes over side -1 and 1, the left and then the right ear. Each is a part of its own under the
  // head, which add_mirrored could not give, since it puts both copies on one part.
  for (int side = -1; side <= 1; side += 2) {
    // Used twice: as the joint the ear flaps about and as the place where the outline's origin
    // lands. The two must stay the same point or the ear would swing off the head.
    glm::vec3 pivot{0.5f * static_cast<float>(side), 2.75f, 1.85f};
    int part = b.add_part(side < 0 ? "ear_l" : "ear_r", p.head, pivot);
    // The outline points are (z, y) with the thickness along x, so before it is turned the ear is
    // a flat plate reaching 1.15 m back from the pivot.
    MeshData e = make_profile(ear, 0.06f, skin);
    // Done before the ear is placed, while the normals are still in the outline's own space: there
    // negative x is the side that ends up towards the head and the rear. After the turn of 50
    // degrees the test would no longer pick out one flat side.
    recolor_faces(e, [&](glm::vec3, glm::vec3 n, glm::vec4 c) { return n.x < -0.5f ? ear_in : c; });
    // Flared out from the head: seen head-on the ears make the elephant twice as wide.
    glm::mat4 xf = place(pivot, {0, -50.0f * static_cast<float>(side), 0});
    // The flip is multiplied on the right, so it acts first, in the ear's own space, and the turn
    // follows. That keeps the coloured side towards the head on the left ear too. On the right,
    // the point 1.15 m behind the pivot ends up about 0.88 m further out, near x 1.38.
    if (side < 0) xf = xf * glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
    b.add(part, e, xf);
  }
  // The trunk hangs from the face almost to the ground and curls forward at the tip.
  int trunk = b.add_part("trunk", p.head, {0, 2.45f, 2.4f});
  // The first ring lies above and behind the trunk's pivot, inside the head, so the root stays
  // covered when the trunk swings.
  b.add(trunk, make_round_loft(Rings{ring(0, 2.55f, 2.3f, 0.26f, 0.26f, skin),
                                     ring(0, 2.1f, 2.58f, 0.2f, 0.2f, skin),
                                     ring(0, 1.5f, 2.68f, 0.15f, 0.15f, skin),
                                     ring(0, 0.95f, 2.66f, 0.11f, 0.11f, skin),
                                     ring(0, 0.55f, 2.76f, 0.09f, 0.09f, skin),
                                     ring(0, 0.38f, 2.92f, 0.08f, 0.08f, dark)},
                               7, {0, 0, 1}));
  const std::array<glm::vec3, 4> tusk = {glm::vec3{0.26f, 2.1f, 2.3f},
                                         {0.3f, 1.75f, 2.55f},
                                         {0.3f, 1.5f, 2.85f},
                                         {0.26f, 1.45f, 3.05f}};
  // The tusks are on the head, not on the jaw, and so keep still when the mouth opens.
  b.add_mirrored(p.head, make_curve(tusk, 0.07f, 0.015f, 6, ivory, ivory));
  b.add(p.jaw, make_box({0.3f, 0.12f, 0.3f}, dark), place({0, 1.95f, 2.3f}));
  b.add(p.tail, make_round_loft(Rings{ring(0, 2.55f, -1.75f, 0.06f, 0.06f, skin),
                                      ring(0, 2.1f, -1.95f, 0.04f, 0.04f, skin),
                                      ring(0, 1.5f, -2.0f, 0.03f, 0.03f, skin),
                                      ring(0, 1.3f, -2.0f, 0.06f, 0.06f, dark),
                                      ring(0, 1.1f, -2.0f, 0.0f, 0.0f, dark)},
                                5));
  // Both offsets along z are 0, which makes straight columns, and the radii hardly shrink from
  // 0.38 to 0.3. The hind leg differs only in its thicker top.
  LegShape leg{0.38f, 0.32f, 0.3f, 0.34f, 0.85f, 0.0f, 0.12f, 0.0f, skin, nail, 8};
  LegShape hind = leg;
  hind.r_top = 0.42f;
  add_four_legs(b, p, f, leg, hind);
  return b.finish(seed);
}

Model make_bear(uint32_t seed) {
  const glm::vec4 fur = srgb(0x4e3321), snout = srgb(0x8e6d4c), dark = srgb(0x2c1d14);
  QuadFrame f{{0, 0.85f, 0},      {0, 0.95f, 0.68f},    {0, 0.98f, 0.98f},   {0, 0.86f, 1.1f},
              {0, 0.95f, -0.86f}, {0.2f, 0.78f, 0.55f}, {0.2f, 0.78f, -0.6f}};
  ModelBuilder b("bear");
  QuadParts p = quad_parts(b, f);
  // The shoulder hump sits above the front legs: the grizzly outline.
  add_body_and_neck(b, p,
      Rings{ring(0, 0.9f, -0.92f, 0.22f, 0.2f, fur), ring(0, 0.88f, -0.74f, 0.36f, 0.34f, fur),
            ring(0, 0.86f, -0.2f, 0.38f, 0.36f, fur), ring(0, 0.95f, 0.38f, 0.39f, 0.44f, fur),
            ring(0, 0.93f, 0.7f, 0.3f, 0.32f, fur), ring(0, 0.93f, 0.82f, 0.16f, 0.18f, fur)},
      9, dark, 1.08f,
      Rings{ring(0, 0.93f, 0.62f, 0.24f, 0.26f, fur),
            ring(0, 0.97f, 0.95f, 0.2f, 0.2f, fur)},
      8);
  // Round head, short muzzle and round ears: what separates a bear from a big dog.
  b.add(p.head, make_ico_sphere(0.24f, 1, fur), place({0, 1.02f, 1.0f}, {}, {1.1f, 0.95f, 1.0f}));
  // The muzzle starts inside the ball of the head and comes out of its front, with the black nose
  // as the last ring.
  b.add(p.head, make_round_loft(Rings{ring(0, 0.97f, 1.12f, 0.12f, 0.11f, snout),
                                      ring(0, 0.94f, 1.29f, 0.08f, 0.07f, snout),
                                      ring(0, 0.95f, 1.32f, 0.045f, 0.04f, kEyeBlack)},
                                6));
  add_eyes(b, p.head, {0.12f, 1.1f, 1.17f}, 0.035f);
  b.add_mirrored(p.head, make_ico_sphere(0.085f, 0, fur),
                 place({0.17f, 1.22f, 0.94f}, {}, {1, 1, 0.5f}));
  // The lighter inside of the ear. It is smaller than the ball above but set 3 cm further forward:
  // by their radii the outer ball ends at z 0.9825 and this one at 0.99, so it shows in front by a
  // few millimetres.
  b.add_mirrored(p.head, make_ico_sphere(0.05f, 0, snout),
                 place({0.17f, 1.22f, 0.97f}, {}, {1, 1, 0.4f}));
  b.add(p.jaw, make_box({0.12f, 0.05f, 0.18f}, snout), place({0, 0.86f, 1.18f}));
  b.add(p.tail, make_ico_sphere(0.07f, 0, fur), place({0, 0.94f, -0.92f}));
  LegShape leg{0.17f, 0.14f, 0.13f, 0.14f, 0.38f, 0.02f, 0.06f, 0.05f, fur, dark, 7};
  LegShape hind = leg;
  hind.r_top = 0.2f;
  hind.knee_dz = -0.04f;
  add_four_legs(b, p, f, leg, hind);
  return b.finish(seed);
}

/// Reticulated giraffe coat: brown patches divided by pale lines, from a jittered grid of
/// cell centres. A face is pale when it lies near the border between two cells.
glm::vec4 giraffe_coat(glm::vec3 c, uint32_t seed, glm::vec4 patch, glm::vec4 line) {
  // The grid below works in units of this size, so its other lengths are fractions of a patch, not
  // metres.
  constexpr float kCell = 0.3f;  // a patch is about two hands across
  glm::vec3 g = c / kCell;
  // Rounds down rather than towards zero, so cells left of the middle of the animal, at negative
  // x, are as wide as the others.
  glm::ivec3 base(glm::floor(g));
  // Distances to the nearest and the second nearest centre found so far. They start far larger
  // than any distance within the 27 cells, so the first centre replaces d1 and the second fills
  // d2.
  float d1 = 1e9f, d2 = 1e9f;
  uint32_t id = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz) {
        // The neighbours are searched because each centre is shifted within its cell, so the one
        // nearest to the face often belongs to the cell next door.
        glm::ivec3 cell = base + glm::ivec3(dx, dy, dz);
        // A pure function of the seed and the cell: two faces that look at the same cell agree on
        // its centre and its shade, which makes a patch hold together across faces and parts.
        // Negative cell numbers wrap round when cast to unsigned, which is well defined and keeps
        // them distinct.
        uint32_t h = hash_u32(
            seed, hash_u32(static_cast<uint32_t>(cell.x),
                           hash_u32(static_cast<uint32_t>(cell.y), static_cast<uint32_t>(cell.z))));
        // The low three bytes give the shift along x, y and z, from 0 to 1 cell. The top byte is
        // left for the patch's shade below.
        glm::vec3 jitter(static_cast<float>(h & 0xff), static_cast<float>((h >> 8) & 0xff),
                         static_cast<float>((h >> 16) & 0xff));
        glm::vec3 centre = glm::vec3(cell) + jitter / 255.0f;
        float d = glm::length(g - centre);
        if (d < d1) {
          // The old nearest becomes the second nearest before it is overwritten; in the other
          // order both distances would be equal and every face would count as border.
          d2 = d1;
          d1 = d;
          id = h;
        } else if (d < d2) {
          d2 = d;
        }
      }
  // On the border between two cells both distances are equal, so a small difference means a place
  // near it. For centres one cell apart, the limit 0.08 is reached 0.04 cells from the border,
  // about 1.2 cm on either side.
  if (d2 - d1 < 0.08f) return line;
  // Gives each patch its own brightness between 0.9 and 1.1 of the base colour. It depends on the
  // nearest cell only, so it does not change within a patch.
  return shade(patch, 0.9f + 0.2f * static_cast<float>((id >> 24) & 0xff) / 255.0f);
}

Model make_giraffe(uint32_t seed) {
  const glm::vec4 patch = srgb(0x9c5a22), line = srgb(0xeedbb0), dark = srgb(0x3b2a1d);
  const glm::vec4 pale = srgb(0xe9d6a8);
  QuadFrame f{{0, 2.3f, 0},      {0, 2.55f, 0.6f},    {0, 4.85f, 1.45f},   {0, 4.72f, 1.62f},
              {0, 2.3f, -0.82f}, {0.17f, 2.2f, 0.5f}, {0.15f, 2.0f, -0.6f}};
  ModelBuilder b("giraffe");
  QuadParts p = quad_parts(b, f);
  // Paints a mesh that is still in model space. Body and neck are both coloured in that space with
  // the same seed, so the patches run on from one to the other.
  auto coat = [&](MeshData& m) {
    recolor_faces(m, [&](glm::vec3 c, glm::vec3 n, glm::vec4 col) {
      // The pale colour also marks the faces still to be patterned. Anything that is not exactly
      // this colour, such as a hoof, is left as it is.
      if (col != pale) return col;
      if (n.y < -0.6f) return pale;
      return giraffe_coat(c, seed, patch, line);
    });
  };
  // Body slopes down from the high shoulders to the hips.
  Rings body_r = {
      ring(0, 2.22f, -0.88f, 0.16f, 0.16f, pale), ring(0, 2.2f, -0.74f, 0.32f, 0.36f, pale),
      ring(0, 2.28f, -0.1f, 0.36f, 0.44f, pale), ring(0, 2.42f, 0.5f, 0.36f, 0.48f, pale),
      ring(0, 2.58f, 0.74f, 0.22f, 0.28f, pale)};
  // A face carries one colour, so the body is cut into rings about 0.09 m apart, roughly three to
  // a 0.3 m patch. With the five rings above alone, the patches would smear into long blocks.
  MeshData body = make_round_loft(resample_rings(body_r, 0.09f), 12);
  coat(body);
  b.add(p.body, body);
  Rings neck_r = {ring(0, 2.45f, 0.48f, 0.22f, 0.3f, pale),
                  ring(0, 3.2f, 0.85f, 0.15f, 0.18f, pale), ring(0, 4.2f, 1.25f, 0.1f, 0.11f, pale),
                  ring(0, 4.9f, 1.45f, 0.09f, 0.09f, pale)};
  MeshData neck = make_round_loft(resample_rings(neck_r, 0.09f), 8, {0, 0, -1});
  coat(neck);
  b.add(p.neck, neck);
  // Short dark mane running up the back of the neck.
  const std::array<glm::vec3, 3> mane = {
      glm::vec3{0, 2.75f, 0.5f}, {0, 3.8f, 0.98f}, {0, 4.85f, 1.33f}};
  // Added after the neck has been coated and in its own dark colour, so the pattern does not touch
  // it.
  b.add(p.neck, make_curve(mane, 0.04f, 0.03f, 4, dark, dark));
  b.add(p.head, make_round_loft(Rings{ring(0, 4.95f, 1.38f, 0.09f, 0.09f, patch),
                                      ring(0, 4.95f, 1.52f, 0.1f, 0.1f, patch),
                                      ring(0, 4.84f, 1.76f, 0.07f, 0.07f, patch),
                                      ring(0, 4.8f, 1.84f, 0.05f, 0.05f, dark)},
                                6));
  add_eyes(b, p.head, {0.09f, 4.99f, 1.56f}, 0.03f);
  // Ossicones: the two knobbed horns on top of the head.
  b.add_mirrored(p.head,
                 make_tube({0.05f, 5.0f, 1.44f}, {0.06f, 5.18f, 1.42f}, 0.025f, 0.02f, 5, patch));
  b.add_mirrored(p.head, make_ico_sphere(0.035f, 0, dark), place({0.06f, 5.19f, 1.42f}));
  b.add_mirrored(p.head, make_cone(0.03f, 0.13f, 4, patch),
                 place({0.08f, 5.02f, 1.4f}, {0, 0, -70.0f}));
  b.add(p.jaw, make_box({0.08f, 0.04f, 0.18f}, pale), place({0, 4.74f, 1.72f}, {-10.0f, 0, 0}));
  b.add(p.tail, make_round_loft(Rings{ring(0, 2.3f, -0.82f, 0.03f, 0.03f, patch),
                                      ring(0, 1.8f, -0.95f, 0.025f, 0.025f, patch),
                                      ring(0, 1.55f, -0.97f, 0.05f, 0.05f, dark),
                                      ring(0, 1.3f, -0.97f, 0.0f, 0.0f, dark)},
                                5));
  LegShape leg{0.11f, 0.07f, 0.05f, 0.06f, 1.05f, 0.03f, 0.07f, 0.02f, pale, dark};
  LegShape hind = leg;
  hind.r_top = 0.13f;
  hind.knee_y = 1.0f;
  hind.knee_dz = -0.15f;
  hind.foot_dz = -0.03f;
  // The band matters here: without it the loft would run in one piece from the ring at 2.145 m to
  // the knee at 1.05 m, with no faces small enough to carry patches.
  add_four_legs(b, p, f, leg, hind, 0.12f);
  // Spot the upper legs too; the lower legs of a giraffe fade to pale.
  for (int part : {p.fl, p.fr, p.bl, p.br}) {
    // A reference to the mesh inside the builder, recoloured in place. This has to follow
    // add_four_legs, which fills it.
    MeshData& m = b.part_mesh(part);
    glm::vec3 pivot = b.pivot_of(part);
    recolor_faces(m, [&](glm::vec3 c, glm::vec3, glm::vec4 col) {
      // The leg's mesh is stored relative to its pivot. Adding the pivot returns to model space,
      // where the body was painted; otherwise the patches would not line up with the body and all
      // four legs would repeat nearly the same pattern.
      glm::vec3 world = c + pivot;
      // 1.1 m is just above the knees, at 1.05 m in front and 1.0 m behind, so the patches stop
      // there.
      if (col != pale || world.y < 1.1f) return col;
      return giraffe_coat(world, seed, patch, line);
    });
  }
  return b.finish(seed);
}

Model make_zebra(uint32_t seed) {
  const glm::vec4 white = srgb(0xefefe8), black = srgb(0x1b1b1b);
  QuadFrame f{{0, 1.05f, 0},    {0, 1.2f, 0.7f},     {0, 1.72f, 1.0f},     {0, 1.5f, 1.32f},
              {0, 1.2f, -0.9f}, {0.14f, 1.0f, 0.6f}, {0.14f, 1.0f, -0.68f}};
  ModelBuilder b("zebra");
  QuadParts p = quad_parts(b, f);
  // Bold stripes are the whole identity of a zebra, so they run across the body, the neck and
  // the legs; bands a hand wide read from across a savanna.
  constexpr float kStripe = 0.09f;
  // Paints bands kStripe wide across the direction dir. The origin is what has to be added to a
  // face centre to reach model space: nothing for a loose mesh, the pivot for one already in the
  // builder.
  auto stripes = [&](MeshData& m, glm::vec3 origin, glm::vec3 dir, float lean) {
    recolor_faces(m, [&, origin, dir, lean](glm::vec3 c, glm::vec3, glm::vec4 col) {
      if (col != white) return col;
      // The distance along dir, plus a share of the height that tilts the bands. On the body, with
      // dir along z and lean 0.25, a band shifts 0.25 m back for each metre up.
      float s = glm::dot(c + origin, dir) + lean * (c.y + origin.y);
      // Odd bands are black. A body face at z 0.5, y 1.1 gives s 0.775, band 8, white; at z 0.6 s
      // is 0.875, band 9, black. The floor matters for negative s towards the tail: a plain cast
      // rounds towards zero, so the bands either side of 0 would merge into one of double width.
      return (static_cast<int>(std::floor(s / kStripe)) & 1) ? black : white;
    });
  };
  Rings body_r = {
      ring(0, 1.12f, -0.96f, 0.12f, 0.12f, white), ring(0, 1.08f, -0.84f, 0.24f, 0.26f, white),
      ring(0, 1.05f, -0.1f, 0.25f, 0.29f, white), ring(0, 1.1f, 0.55f, 0.24f, 0.3f, white),
      ring(0, 1.16f, 0.8f, 0.14f, 0.18f, white)};
  // Half a stripe between rings gives every stripe about two rows of faces. With wider faces,
  // whole stripes would be skipped.
  MeshData body = make_round_loft(resample_rings(body_r, kStripe * 0.5f), 10);
  stripes(body, {}, {0, 0, 1}, 0.25f);
  // Runs after the stripes and wipes them from the underside, which leaves a white belly. Before
  // them it would do nothing, as white faces are the ones that get striped.
  recolor_faces(body,
                [&](glm::vec3, glm::vec3 n, glm::vec4 col) { return n.y < -0.7f ? white : col; });
  b.add(p.body, body);
  Rings neck_r = {ring(0, 1.15f, 0.62f, 0.13f, 0.2f, white),
                  ring(0, 1.5f, 0.88f, 0.1f, 0.15f, white),
                  ring(0, 1.78f, 1.02f, 0.08f, 0.11f, white)};
  MeshData neck = make_round_loft(resample_rings(neck_r, kStripe * 0.5f), 8, {0, 0, -1});
  // Normalised so that a band is really kStripe wide. The mane below uses the same direction, so
  // neck and mane are cut by the same planes.
  stripes(neck, {}, glm::normalize(glm::vec3(0, 0.55f, 0.84f)), 0.0f);
  b.add(p.neck, neck);
  // Upright striped mane along the crest of the neck.
  MeshData mane = make_profile(
      std::array<glm::vec2, 4>{
          glm::vec2{0.62f, 1.38f}, {1.0f, 1.9f}, {1.06f, 1.84f}, {0.72f, 1.3f}},
      0.03f, white);
  stripes(mane, {}, glm::normalize(glm::vec3(0, 0.55f, 0.84f)), 0.0f);
  b.add(p.neck, mane);
  MeshData head = make_round_loft(
      Rings{ring(0, 1.82f, 0.98f, 0.09f, 0.1f, white), ring(0, 1.75f, 1.1f, 0.09f, 0.1f, white),
            ring(0, 1.55f, 1.35f, 0.065f, 0.07f, white), ring(0, 1.46f, 1.43f, 0.06f, 0.06f, black),
            ring(0, 1.43f, 1.46f, 0.04f, 0.04f, black)},
      6);
  stripes(head, {}, glm::normalize(glm::vec3(0, 0.8f, 0.6f)), 0.0f);
  b.add(p.head, head);
  add_eyes(b, p.head, {0.08f, 1.78f, 1.1f}, 0.025f);
  // Added after the head was striped, so the ears stay white.
  add_pointed_ears(b, p.head, {0.05f, 1.87f, 0.97f}, 0.035f, 0.14f, 15.0f, white);
  b.add(p.jaw, make_box({0.08f, 0.04f, 0.14f}, black), place({0, 1.47f, 1.36f}, {-40.0f, 0, 0}));
  b.add(p.tail, make_round_loft(Rings{ring(0, 1.2f, -0.9f, 0.03f, 0.03f, white),
                                      ring(0, 0.95f, -1.02f, 0.025f, 0.025f, white),
                                      ring(0, 0.75f, -1.04f, 0.045f, 0.045f, black),
                                      ring(0, 0.55f, -1.04f, 0.0f, 0.0f, black)},
                                5));
  LegShape leg{0.09f, 0.055f, 0.045f, 0.05f, 0.48f, 0.02f, 0.07f, 0.02f, white, black};
  LegShape hind = leg;
  hind.r_top = 0.12f;
  hind.knee_y = 0.52f;
  hind.knee_dz = -0.12f;
  add_four_legs(b, p, f, leg, hind, kStripe * 0.5f);
  // The legs are striped where they lie in the builder, after add_four_legs has filled them. The
  // direction is straight up, so the bands run level round the leg, and they are counted from the
  // ground, the same on all four. The hooves are black and are passed over.
  for (int part : {p.fl, p.fr, p.bl, p.br}) {
    glm::vec3 pivot = b.pivot_of(part);
    stripes(b.part_mesh(part), pivot, {0, 1, 0}, 0.0f);
  }
  return b.finish(seed);
}

Model make_rhino(uint32_t seed) {
  const glm::vec4 skin = srgb(0x8d867c), dark = srgb(0x5f5a53), horn = srgb(0xc9bca3);
  QuadFrame f{{0, 1.15f, 0},      {0, 1.2f, 1.2f},      {0, 1.2f, 1.5f},      {0, 0.85f, 1.9f},
              {0, 1.35f, -1.45f}, {0.36f, 1.0f, 0.85f}, {0.36f, 1.0f, -0.95f}};
  ModelBuilder b("rhino");
  QuadParts p = quad_parts(b, f);
  add_body_and_neck(b, p,
      Rings{ring(0, 1.25f, -1.55f, 0.3f, 0.3f, skin), ring(0, 1.2f, -1.3f, 0.55f, 0.52f, skin),
            ring(0, 1.15f, -0.3f, 0.6f, 0.56f, skin), ring(0, 1.2f, 0.55f, 0.6f, 0.6f, dark),
            ring(0, 1.25f, 0.7f, 0.6f, 0.62f, skin), ring(0, 1.25f, 1.3f, 0.45f, 0.48f, skin)},
      10, dark, 0.92f,
      Rings{ring(0, 1.22f, 1.1f, 0.42f, 0.45f, skin),
            ring(0, 1.18f, 1.55f, 0.34f, 0.38f, skin)},
      8);
  // A long, low head that ends in the big front horn: the rhino silhouette.
  b.add(p.head, make_round_loft(Rings{ring(0, 1.22f, 1.45f, 0.3f, 0.32f, skin),
                                      ring(0, 1.08f, 1.85f, 0.24f, 0.26f, skin),
                                      ring(0, 0.92f, 2.25f, 0.17f, 0.17f, skin),
                                      ring(0, 0.86f, 2.36f, 0.12f, 0.12f, dark)},
                                8));
  // The first point lies inside the snout, whose top is near y 1.09 at this place, so the wide
  // base of the horn is sunk in and no rim shows. The smaller horn behind starts about 0.1 m below
  // the surface in the same way.
  const std::array<glm::vec3, 4> big = {
      glm::vec3{0, 0.98f, 2.2f}, {0, 1.3f, 2.32f}, {0, 1.6f, 2.34f}, {0, 1.78f, 2.26f}};
  b.add(p.head, make_curve(big, 0.13f, 0.01f, 6, horn, horn));
  const std::array<glm::vec3, 3> small = {
      glm::vec3{0, 1.2f, 1.92f}, {0, 1.35f, 1.95f}, {0, 1.45f, 1.93f}};
  b.add(p.head, make_curve(small, 0.08f, 0.01f, 6, horn, horn));
  add_eyes(b, p.head, {0.22f, 1.2f, 1.85f}, 0.035f);
  add_pointed_ears(b, p.head, {0.17f, 1.46f, 1.52f}, 0.06f, 0.18f, 20.0f, skin);
  b.add(p.jaw, make_box({0.2f, 0.08f, 0.3f}, dark), place({0, 0.8f, 2.1f}));
  b.add(p.tail, make_round_loft(Rings{ring(0, 1.35f, -1.45f, 0.04f, 0.04f, skin),
                                      ring(0, 1.0f, -1.62f, 0.03f, 0.03f, skin),
                                      ring(0, 0.85f, -1.63f, 0.0f, 0.0f, dark)},
                                5));
  // The leg hardly narrows, 0.2 at the top and 0.16 at the ankle, and the hind leg keeps the knee
  // height of the front one.
  LegShape leg{0.2f, 0.17f, 0.16f, 0.18f, 0.5f, 0.02f, 0.08f, 0.04f, skin, dark, 7};
  LegShape hind = leg;
  hind.r_top = 0.24f;
  hind.knee_dz = -0.05f;
  add_four_legs(b, p, f, leg, hind);
  return b.finish(seed);
}

Model make_bull(uint32_t seed) {
  const glm::vec4 hide = srgb(0x2f2420), muzzle = srgb(0x70625a), horn = srgb(0xe4d8bc);
  const glm::vec4 tip = srgb(0x2a2622), hoof = srgb(0x161210);
  QuadFrame f{{0, 1.1f, 0},       {0, 1.3f, 0.85f},      {0, 1.3f, 1.15f},      {0, 1.02f, 1.38f},
              {0, 1.28f, -0.98f}, {0.24f, 0.95f, 0.62f}, {0.22f, 0.98f, -0.72f}};
  ModelBuilder b("bull");
  QuadParts p = quad_parts(b, f);
  // Deep chest and a high hump behind the head: the bull is built to charge.
  add_body_and_neck(b, p,
      Rings{ring(0, 1.16f, -1.0f, 0.22f, 0.22f, hide), ring(0, 1.12f, -0.86f, 0.38f, 0.38f, hide),
            ring(0, 1.08f, -0.2f, 0.4f, 0.44f, hide), ring(0, 1.16f, 0.45f, 0.48f, 0.58f, hide),
            ring(0, 1.24f, 0.78f, 0.42f, 0.52f, hide), ring(0, 1.3f, 0.98f, 0.22f, 0.26f, hide)},
      9, shade(hide, 1.3f), 1.1f,
      Rings{ring(0, 1.25f, 0.8f, 0.3f, 0.36f, hide),
            ring(0, 1.3f, 1.2f, 0.22f, 0.28f, hide)},
      8);
  // Part of the neck, so it swings with it.
  b.add(p.neck, make_box({0.1f, 0.3f, 0.35f}, hide), place({0, 0.9f, 0.95f}));  // dewlap
  b.add(p.head, make_round_loft(Rings{ring(0, 1.38f, 1.1f, 0.17f, 0.16f, hide),
                                      ring(0, 1.28f, 1.3f, 0.16f, 0.16f, hide),
                                      ring(0, 1.1f, 1.5f, 0.13f, 0.12f, muzzle),
                                      ring(0, 1.04f, 1.56f, 0.1f, 0.09f, muzzle)},
                                7));
  add_eyes(b, p.head, {0.15f, 1.36f, 1.3f}, 0.03f);
  // A turn beyond 90 degrees: the ears stick out sideways and droop slightly below level, under
  // the horns.
  b.add_mirrored(p.head, make_cone(0.04f, 0.14f, 4, hide),
                 place({0.17f, 1.38f, 1.14f}, {0, 0, -95.0f}));
  // Horns sweep out sideways, then forward and up.
  const std::array<glm::vec3, 5> h = {glm::vec3{0.1f, 1.46f, 1.16f},
                                      {0.3f, 1.5f, 1.16f},
                                      {0.45f, 1.56f, 1.2f},
                                      {0.52f, 1.68f, 1.3f},
                                      {0.52f, 1.8f, 1.38f}};
  // The colour blends along the curve, so each horn darkens gradually from the pale base to the
  // tip.
  b.add_mirrored(p.head, make_curve(h, 0.06f, 0.012f, 6, horn, tip));
  b.add(p.jaw, make_box({0.16f, 0.06f, 0.22f}, muzzle), place({0, 1.0f, 1.43f}, {-25.0f, 0, 0}));
  b.add(p.tail, make_round_loft(Rings{ring(0, 1.28f, -0.98f, 0.04f, 0.04f, hide),
                                      ring(0, 0.9f, -1.06f, 0.025f, 0.025f, hide),
                                      ring(0, 0.6f, -1.06f, 0.05f, 0.05f, tip),
                                      ring(0, 0.45f, -1.06f, 0.0f, 0.0f, tip)},
                                5));
  LegShape leg{0.15f, 0.1f, 0.075f, 0.085f, 0.42f, 0.02f, 0.08f, 0.03f, hide, hoof};
  LegShape hind = leg;
  hind.r_top = 0.17f;
  hind.knee_y = 0.5f;
  hind.knee_dz = -0.1f;
  add_four_legs(b, p, f, leg, hind);
  return b.finish(seed);
}

Model make_kingkong(uint32_t seed) {
  const glm::vec4 fur = srgb(0x3d3531), skin = srgb(0x5e5450), chest = srgb(0x4a403c);
  const glm::vec4 palm = srgb(0x3e3634), silver = srgb(0x8a8580);
  ModelBuilder b("kingkong");
  // Builds its own part tree, because arm_l, arm_r, leg_l and leg_r take the place of four legs
  // and there is no tail. The body turns about a point at the height of the hips, so leaning it
  // carries the arms and the head.
  int body = b.add_part("body", -1, {0, 1.5f, -0.2f});
  int neck = b.add_part("neck", body, {0, 3.15f, 0.6f});
  int head = b.add_part("head", neck, {0, 3.35f, 0.75f});
  int jaw = b.add_part("jaw", head, {0, 3.3f, 0.98f});
  const glm::vec3 shoulder{0.92f, 3.0f, 0.45f};
  int arm_l = b.add_part("arm_l", body, {-shoulder.x, shoulder.y, shoulder.z});
  int arm_r = b.add_part("arm_r", body, shoulder);
  const glm::vec3 hip{0.42f, 1.5f, -0.2f};
  int leg_l = b.add_part("leg_l", body, {-hip.x, hip.y, hip.z});
  int leg_r = b.add_part("leg_r", body, hip);

  // A hunched silverback: pot belly, huge shoulders, head sunk forward between them.
  MeshData torso = make_round_loft(
      Rings{ring(0, 1.25f, -0.28f, 0.5f, 0.42f, fur), ring(0, 1.8f, -0.15f, 0.7f, 0.58f, fur),
            ring(0, 2.5f, 0.15f, 0.86f, 0.62f, fur), ring(0, 3.0f, 0.45f, 0.95f, 0.6f, fur),
            ring(0, 3.3f, 0.62f, 0.5f, 0.4f, fur)},
      9, {0, 0, 1});
  recolor_faces(torso, [&](glm::vec3 c, glm::vec3 n, glm::vec4 col) {
    glm::vec3 w = c + b.pivot_of(body);
    if (n.z > 0.55f && w.y > 1.9f && w.y < 2.9f && std::abs(w.x) < 0.55f) return chest;
    if (n.z < -0.3f && w.y > 1.7f && w.y < 3.0f) return silver;
    return col;
  });
  b.add(body, torso);
  // The shoulder balls belong to the body and not to the arms. They stay in place when an arm
  // swings and cover the joint, whose pivot lies inside them.
  b.add_mirrored(body, make_ico_sphere(0.4f, 1, fur), place({0.8f, 3.05f, 0.4f}));
  b.add(neck, make_round_loft(Rings{ring(0, 3.1f, 0.5f, 0.38f, 0.32f, fur),
                                    ring(0, 3.4f, 0.72f, 0.32f, 0.3f, fur)},
                              8));
  b.add(head, make_ico_sphere(0.4f, 1, fur), place({0, 3.55f, 0.8f}, {}, {0.9f, 1.0f, 0.9f}));
  b.add(head, make_cone(0.26f, 0.3f, 6, fur), place({0, 3.75f, 0.7f}, {-25.0f, 0, 0}));  // crest
  b.add(head, make_ico_sphere(0.3f, 1, skin), place({0, 3.45f, 1.04f}, {}, {0.95f, 0.85f, 0.6f}));
  b.add(head, make_box({0.62f, 0.1f, 0.16f}, fur),
        place({0, 3.68f, 1.1f}, {-10.0f, 0, 0}));  // brow
  add_eyes(b, head, {0.13f, 3.6f, 1.18f}, 0.05f);
  b.add(head, make_box({0.16f, 0.07f, 0.08f}, palm), place({0, 3.46f, 1.22f}));  // nostrils
  b.add(jaw, make_box({0.38f, 0.15f, 0.3f}, skin), place({0, 3.22f, 1.05f}));

  // Long arms with heavy forearms, knuckles on the ground ahead of the feet.
  for (int side = -1; side <= 1; side += 2) {
    // Mirrors by hand, multiplying each x by -1 or 1, because the two arms are different parts.
    float s = static_cast<float>(side);
    int part = side < 0 ? arm_l : arm_r;
    b.add(part, make_round_loft(Rings{ring(0.95f * s, 3.15f, 0.45f, 0.32f, 0.32f, fur),
                                      ring(1.15f * s, 2.05f, 0.65f, 0.27f, 0.27f, fur),
                                      ring(1.2f * s, 1.5f, 0.78f, 0.32f, 0.32f, fur),
                                      ring(1.22f * s, 0.5f, 0.95f, 0.22f, 0.22f, fur),
                                      ring(1.22f * s, 0.38f, 0.97f, 0.22f, 0.22f, palm)},
                                8, {0, 0, 1}));
    // The fist is 0.4 m high and centred at 0.2, so it rests on the ground at y 0. The height and
    // the centre have to change together.
    b.add(part, make_box({0.38f, 0.4f, 0.4f}, palm), place({1.22f * s, 0.2f, 1.0f}));
  }
  for (int side = -1; side <= 1; side += 2) {
    float s = static_cast<float>(side);
    int part = side < 0 ? leg_l : leg_r;
    b.add(part, make_round_loft(Rings{ring(0.42f * s, 1.6f, -0.2f, 0.32f, 0.32f, fur),
                                      ring(0.58f * s, 0.85f, 0.0f, 0.28f, 0.28f, fur),
                                      ring(0.52f * s, 0.2f, -0.12f, 0.2f, 0.2f, fur),
                                      ring(0.52f * s, 0.12f, -0.12f, 0.2f, 0.2f, palm)},
                                8, {0, 0, 1}));
    // The same rule as for the fists: 0.16 m high, centred at 0.08. The foot is longer than the
    // leg is thick and reaches mostly forward of the ankle.
    b.add(part, make_box({0.36f, 0.16f, 0.62f}, palm), place({0.52f * s, 0.08f, 0.05f}));
  }
  return b.finish(seed);
}

Model make_dino(uint32_t seed) {
  const glm::vec4 hide = srgb(0x56663a), belly = srgb(0xb9b277), dark = srgb(0x33401f);
  const glm::vec4 tooth = srgb(0xf0ead2), claw = srgb(0x2a2a20), mouth = srgb(0x7a2a24);
  ModelBuilder b("dino");
  // A two-legged tree: the hips are close to the body's pivot, so the trunk tips over the legs,
  // with the neck in front and the tail behind each on a joint of its own.
  int body = b.add_part("body", -1, {0, 2.7f, 0});
  int neck = b.add_part("neck", body, {0, 3.0f, 1.4f});
  int head = b.add_part("head", neck, {0, 3.55f, 2.2f});
  int jaw = b.add_part("jaw", head, {0, 3.35f, 2.25f});
  int tail = b.add_part("tail", body, {0, 2.8f, -1.2f});
  int arm_l = b.add_part("arm_l", body, {-0.42f, 2.55f, 1.35f});
  int arm_r = b.add_part("arm_r", body, {0.42f, 2.55f, 1.35f});
  int leg_l = b.add_part("leg_l", body, {-0.55f, 2.6f, 0.0f});
  int leg_r = b.add_part("leg_r", body, {0.55f, 2.6f, 0.0f});

  // Used on the trunk, neck, skull and tail while they are still loose and in model space, so the
  // bands on the back fall at the same z from one part to the next.
  auto striped = [&](MeshData& m) {
    recolor_faces(m, [&](glm::vec3 c, glm::vec3 n, glm::vec4 col) {
      if (n.y < -0.35f) return belly;
      // Bands 0.45 m long, on upward faces only. The offset of 20 keeps the sum positive along the
      // whole animal and fixes where the bands fall: the tail's end at z -5.7 gives 31.8, band 31,
      // dark; z 1 gives 46.7, band 46, plain hide.
      if (n.y > 0.5f && (static_cast<int>(std::floor((c.z + 20.0f) / 0.45f)) & 1)) return dark;
      return col;
    });
  };
  // Horizontal body balanced over the hips, heavy tail behind, big head in front.
  MeshData trunk = make_round_loft(
      Rings{ring(0, 2.85f, -1.3f, 0.55f, 0.6f, hide), ring(0, 2.75f, -0.4f, 0.7f, 0.8f, hide),
            ring(0, 2.75f, 0.6f, 0.68f, 0.82f, hide), ring(0, 2.9f, 1.4f, 0.5f, 0.6f, hide),
            ring(0, 3.0f, 1.6f, 0.4f, 0.45f, hide)},
      9);
  striped(trunk);
  b.add(body, trunk);
  MeshData neck_m = make_round_loft(
      Rings{ring(0, 2.95f, 1.3f, 0.45f, 0.5f, hide), ring(0, 3.3f, 1.85f, 0.38f, 0.42f, hide),
            ring(0, 3.55f, 2.2f, 0.34f, 0.38f, hide)},
      8);
  striped(neck_m);
  b.add(neck, neck_m);
  // Deep boxy skull with the upper teeth showing.
  MeshData skull = make_loft(
      Rings{ring(0, 3.7f, 2.0f, 0.34f, 0.34f, hide), ring(0, 3.72f, 2.5f, 0.3f, 0.3f, hide),
            ring(0, 3.6f, 3.2f, 0.22f, 0.22f, hide), ring(0, 3.52f, 3.35f, 0.16f, 0.14f, hide)},
      square_outline());
  striped(skull);
  b.add(head, skull);
  add_eyes(b, head, {0.3f, 3.85f, 2.55f}, 0.07f);
  b.add_mirrored(head, make_box({0.12f, 0.06f, 0.3f}, dark),
                 place({0.26f, 3.98f, 2.5f}, {0, 0, -10.0f}));
  // The dark red roof of the mouth is fixed to the head, so it comes into view when the jaw part
  // drops.
  b.add(head, make_box({0.36f, 0.05f, 1.1f}, mouth), place({0, 3.38f, 2.75f}));
  // Six teeth a side, from z 2.5 to 3.2. Each pair sits 1 cm closer to the middle than the last,
  // following the skull as it narrows, and the half turn about x points the cones down.
  for (int i = 0; i < 6; ++i) {
    float z = 2.5f + 0.14f * static_cast<float>(i);
    b.add_mirrored(head, make_cone(0.035f, 0.1f, 4, tooth),
                   place({0.19f - 0.01f * static_cast<float>(i), 3.4f, z}, {180.0f, 0, 0}));
  }
  MeshData jaw_m = make_loft(
      Rings{ring(0, 3.25f, 2.15f, 0.28f, 0.12f, hide), ring(0, 3.2f, 2.8f, 0.22f, 0.1f, hide),
            ring(0, 3.22f, 3.3f, 0.15f, 0.07f, hide)},
      square_outline());
  // The jaw gets only the belly colour beneath and no bands.
  recolor_faces(jaw_m,
                [&](glm::vec3, glm::vec3 n, glm::vec4 c) { return n.y < -0.3f ? belly : c; });
  b.add(jaw, jaw_m);
  // These teeth belong to the jaw and move with it. They start at z 2.6 against 2.5 above, with
  // the same spacing of 0.14, so they stand between the upper ones and not tip to tip.
  for (int i = 0; i < 5; ++i) {
    float z = 2.6f + 0.14f * static_cast<float>(i);
    b.add_mirrored(jaw, make_cone(0.03f, 0.09f, 4, tooth), place({0.17f, 3.3f, z}));
  }
  MeshData tail_m = make_round_loft(
      Rings{ring(0, 2.85f, -1.1f, 0.52f, 0.56f, hide), ring(0, 2.75f, -2.5f, 0.35f, 0.4f, hide),
            ring(0, 2.5f, -4.0f, 0.2f, 0.22f, hide), ring(0, 2.25f, -5.3f, 0.08f, 0.08f, hide),
            ring(0, 2.2f, -5.7f, 0.0f, 0.0f, hide)},
      8);
  striped(tail_m);
  b.add(tail, tail_m);
  // Tiny two-fingered arms: the giveaway of a tyrannosaur.
  for (int side = -1; side <= 1; side += 2) {
    float s = static_cast<float>(side);
    int part = side < 0 ? arm_l : arm_r;
    b.add(part,
          make_tube({0.42f * s, 2.55f, 1.35f}, {0.5f * s, 2.25f, 1.55f}, 0.09f, 0.07f, 5, hide));
    b.add(part,
          make_tube({0.5f * s, 2.25f, 1.55f}, {0.5f * s, 2.2f, 1.85f}, 0.07f, 0.05f, 5, hide));
    // A turn of 90 degrees would point the claw straight ahead; the extra 10 tip it slightly down.
    b.add(part, make_cone(0.03f, 0.12f, 4, claw), place({0.5f * s, 2.2f, 1.88f}, {100.0f, 0, 0}));
  }
  for (int side = -1; side <= 1; side += 2) {
    float s = static_cast<float>(side);
    int part = side < 0 ? leg_l : leg_r;
    b.add(part, make_round_loft(Rings{ring(0.55f * s, 3.0f, -0.05f, 0.42f, 0.6f, hide),
                                      ring(0.62f * s, 2.25f, 0.15f, 0.4f, 0.5f, hide),
                                      ring(0.64f * s, 1.45f, 0.38f, 0.24f, 0.26f, hide),
                                      ring(0.64f * s, 0.6f, -0.2f, 0.16f, 0.16f, hide),
                                      ring(0.62f * s, 0.12f, 0.05f, 0.13f, 0.13f, hide)},
                                8, {0, 0, 1}));
    // Rests on the ground, 0.14 m high and centred at 0.07. It is centred 0.2 m ahead of the ankle
    // ring, which makes a long forward foot.
    b.add(part, make_box({0.4f, 0.14f, 0.55f}, dark), place({0.62f * s, 0.07f, 0.25f}));
    // Three claws side by side, 0.12 m apart, turned by 90 degrees to point forward from the front
    // edge of the foot.
    for (int t = -1; t <= 1; ++t) {
      b.add(part, make_cone(0.04f, 0.16f, 4, claw),
            place({0.62f * s + 0.12f * static_cast<float>(t), 0.05f, 0.52f}, {90.0f, 0, 0}));
    }
  }
  return b.finish(seed);
}

// The one place where an animal is registered: both animal_names and make_animal read this table.
// The size is written out, so a new row must raise the 11; a size larger than the number of rows
// still compiles and leaves blank entries.
constexpr std::array<NamedModel, 11> kAnimals = {{
    {"stag", make_stag},
    {"lion", make_lion},
    {"elephant", make_elephant},
    {"bear", make_bear},
    {"giraffe", make_giraffe},
    {"wolf", make_wolf},
    {"zebra", make_zebra},
    {"rhino", make_rhino},
    {"bull", make_bull},
    {"kingkong", make_kingkong},
    {"dino", make_dino},
}};

// Derived from the table, so the names cannot drift from what make_animal accepts.
constexpr auto kAnimalNames = names_of(kAnimals);

// Gives a finished model its own size and tone, the same each time for the same seed. Running
// last, it reaches every part whichever builder made it, and the eyes and hooves are tinted along
// with the coat.
void vary_individual(Model& m, uint32_t seed) {
  // Seed 0 is the reference animal, with exactly the size and colours written in its builder.
  if (seed == 0) return;
  Rng rng(hash_u32(seed, 0xA11u));
  // Between 0.94 and 1.06. The size is drawn before the tone; swapping the two draws would change
  // the look of every seeded animal.
  float scale = 1.0f + rng.range(-kSizeVariation, kSizeVariation);
  float tone = 1.0f + rng.range(-kCoatVariation, kCoatVariation);
  for (auto& part : m.parts) {
    // The pivots have to grow by the same factor as the meshes, or the joints would come apart: at
    // 1.05 the wolf's shoulder goes from 0.62 to 0.651 m. Scaling is about the model's origin, so
    // the feet stay on the ground at y 0.
    part.pivot *= scale;
    for (auto& v : part.mesh.vertices) {
      v.position *= scale;
      v.color = shade(v.color, tone);
    }
  }
}

}  // namespace

// The span points at a constant with static storage, so it stays valid for the whole run and the
// caller owns nothing.
std::span<const std::string_view> animal_names() { return kAnimalNames; }

// Builds a new model on each call. The seed goes to the builder, where for instance it lays out
// the giraffe's patches, and then to vary_individual; the same name and seed therefore give the
// same size and tone again.
std::optional<Model> make_animal(std::string_view name, uint32_t seed) {
  std::optional<Model> m = make_named(kAnimals, name, seed);
  // Without a model there is nothing to vary, and the empty result goes back to the caller as it
  // is.
  if (m) vary_individual(*m, seed);
  return m;
}

}  // namespace hf::art
