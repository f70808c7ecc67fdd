/*
 * Builds small meshes whose right answer can be worked out by hand and checks the mesh and model
 * builders against it. A table of primitives passes through the shared soundness, closedness and
 * volume checks; the positive sign of the volume is what proves that faces point outward. The
 * other tests feed a helper or two with simple input, and the last one follows pivots and bounds
 * through a three-part model. Each test makes its own data, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "art/mesh_builder.h"
#include "art/model_builder.h"
#include "mesh_checks.h"

namespace hf::art {
namespace {

using test::check_closed;
using test::check_mesh;
using test::signed_volume;

constexpr float kPi = 3.14159265358979f;
const glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};

struct PrimitiveCase {
  const char* name;
  std::function<MeshData()> make;
  double volume;     ///< Expected enclosed volume, m3 (0 = only check it is positive).
  double tolerance;  ///< Relative.
};

// An L-shaped outline: concave, so the cap triangulation has to clip ears properly.
const std::vector<glm::vec2> kEll = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};

std::vector<PrimitiveCase> primitive_cases() {
  const float r = 0.5f, h = 2.0f;
  const int n = 8;
  // Area of a regular n-gon of circumradius r, which is what a low-poly cylinder really is.
  const double ngon = 0.5 * n * r * r * std::sin(2.0 * kPi / n);
  // The lambdas copy r, h and n because they are called after this function has returned. With 8
  // sides the base area is 0.707 m2, so the cylinder holds 1.414 m3, where a true circle would
  // give 1.571. The frustum halves the top radius: the relative areas 1 and 0.25 and their
  // geometric mean 0.5 add up to 1.75, and a third of that scales the prism.
  return {
      {"box",
       [] {
         return make_box({1, 2, 3}, kGrey);
       },
       6.0, 1e-5},
      {"cylinder", [=] { return make_cylinder(r, r, h, n, kGrey); }, ngon * h, 1e-4},
      {"frustum", [=] { return make_cylinder(r, r * 0.5f, h, n, kGrey); },
       ngon * h * (1 + 0.5 + 0.25) / 3.0, 1e-4},
      {"cone", [=] { return make_cone(r, h, n, kGrey); }, ngon * h / 3.0, 1e-4},
      {"ico sphere", [] { return make_ico_sphere(1.0f, 1, kGrey); }, 0.0, 0.0},
      {"uv sphere", [] { return make_uv_sphere(1.0f, 6, 8, kGrey); }, 0.0, 0.0},
      {"concave extrusion", [] { return make_extrusion(kEll, 0.5f, kGrey); }, 4.0 * 0.5, 1e-5},
      {"reversed extrusion",
       [] {
         // The L covers 2 x 1 plus 1 x 2, so 4 m2. Reversing it turns the outline clockwise; the
         // expected volume stays positive, so make_extrusion must cope with either direction.
         std::vector<glm::vec2> cw(kEll.rbegin(), kEll.rend());
         return make_extrusion(cw, 0.5f, kGrey);
       },
       4.0 * 0.5, 1e-5},
      {"profile", [] { return make_profile(kEll, 0.25f, kGrey); }, 4.0 * 0.25, 1e-5},
      {"bent loft with a point",
       [] {
         std::vector<LoftRing> rings = {{{0, 0, 0}, 0.3f, 0.2f, kGrey},
                                        {{0, 1, 0.2f}, 0.25f, 0.25f, kGrey},
                                        {{0, 1.5f, 1.0f}, 0.2f, 0.1f, kGrey},
                                        {{0, 1.4f, 1.6f}, 0.0f, 0.0f, kGrey}};
         return make_round_loft(rings, 7);
       },
       0.0, 0.0},
      {"square loft",
       [] {
         std::vector<LoftRing> rings = {{{0, 0, 0}, 0.5f, 0.5f, kGrey},
                                        {{0, 0, 2}, 0.5f, 0.5f, kGrey}};
         return make_loft(rings, square_outline());
       },
       2.0, 1e-5},
  };
}

TEST(MeshBuilder, PrimitivesAreClosedOutwardAndSound) {
  for (const auto& c : primitive_cases()) {
    SCOPED_TRACE(c.name);
    MeshData m = c.make();
    // An empty mesh would pass both checks below, since neither finds a triangle to complain
    // about.
    ASSERT_FALSE(m.indices.empty());
    EXPECT_EQ(check_mesh(m), "");
    EXPECT_EQ(check_closed(m), "");
    double v = signed_volume(m);
    EXPECT_GT(v, 0.0) << "faces point inward";
    if (c.volume > 0.0) {
      EXPECT_NEAR(v, c.volume, c.volume * c.tolerance);
    }
  }
}

TEST(MeshBuilder, AppendKeepsFacesOutwardUnderMirrorAndScale) {
  const MeshData cone = make_cone(0.5f, 1.0f, 6, kGrey);
  const double v = signed_volume(cone);
  struct Case {
    const char* name;
    glm::mat4 xf;
    double scale;  ///< Volume factor.
  };
  // A mirror along one axis turns the triangles inside out unless their corner order is swapped.
  // Two mirrored axes cancel out and need no swap. The volume factor is the product of the scales
  // without its sign: 2 x 0.5 x 1 is 1, and 2 x 2 x 1 is 4.
  const Case cases[] = {
      {"mirror x", place({}, {}, {-1, 1, 1}), 1.0},
      {"squash and turn", place({1, 2, 3}, {30, 45, 60}, {2, 0.5f, 1}), 1.0},
      {"mirror two axes and grow", place({}, {}, {-2, -2, 1}), 4.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MeshData out;
    append(out, cone, c.xf);
    EXPECT_EQ(check_mesh(out), "");
    EXPECT_NEAR(signed_volume(out), v * c.scale, 1e-4);
  }
}

TEST(MeshBuilder, DegenerateTrianglesAreDropped) {
  MeshData m;
  EXPECT_FALSE(add_triangle(m, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, kGrey));  // collinear
  EXPECT_FALSE(add_triangle(m, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, kGrey));  // repeated corner
  EXPECT_TRUE(m.vertices.empty());
  // A quad folded onto a line leaves nothing behind either.
  add_quad(m, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, kGrey);
  // The mesh is still empty here, which the count of exactly six indices further down depends on.
  EXPECT_TRUE(m.indices.empty());
  // A bent quad becomes two triangles with their own normals.
  add_quad(m, {0, 0, 0}, {1, 0, 0}, {1, 1, 0.5f}, {0, 1, 0}, kGrey);
  EXPECT_EQ(m.indices.size(), 6u);
  EXPECT_EQ(check_mesh(m), "");
}

TEST(MeshBuilder, FlattenNormalsUnsharesAnIndexedMesh) {
  // A tetrahedron with shared corners and made-up normals, as a hand-built mesh would be.
  MeshData m;
  const glm::vec3 p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Every normal points along +y, which is wrong for all four faces, so check_mesh can pass only
  // if flatten_normals computes new ones. Four faces with three corners each make the 12 vertices.
  for (auto q : p) m.vertices.push_back({q, {0, 1, 0}, kGrey});
  m.indices = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  flatten_normals(m);
  EXPECT_EQ(m.vertices.size(), 12u);
  EXPECT_EQ(check_mesh(m), "");
  EXPECT_NEAR(signed_volume(m), 1.0 / 6.0, 1e-6);
}

TEST(MeshBuilder, JitterIsDeterministicBoundedAndPerFace) {
  MeshData base = make_box({1, 1, 1}, kGrey);
  MeshData a = base, b = base, c = base;
  jitter_face_colors(a, 7, 0.1f);
  jitter_face_colors(b, 7, 0.1f);
  jitter_face_colors(c, 8, 0.1f);
  std::set<float> shades;
  bool differs = false;
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    EXPECT_EQ(a.vertices[i].color, b.vertices[i].color);
    differs |= a.vertices[i].color != c.vertices[i].color;
    // The grey is 0.5, so an amount of 0.1 allows shades from 0.45 to 0.55; the ratio removes the
    // base colour.
    float f = a.vertices[i].color.r / kGrey.r;
    EXPECT_GE(f, 0.9f - 1e-5f);
    EXPECT_LE(f, 1.1f + 1e-5f);
    EXPECT_FLOAT_EQ(a.vertices[i].color.a, 1.0f);
    shades.insert(a.vertices[i].color.r);
  }
  EXPECT_TRUE(differs) << "another seed should give other shades";
  // Each box side is one planar face: its corners share one shade, so at most six shades.
  EXPECT_LE(shades.size(), 6u);
  EXPECT_GT(shades.size(), 1u);
  for (size_t t = 0; t < a.indices.size(); t += 3) {
    EXPECT_EQ(a.vertices[a.indices[t]].color, a.vertices[a.indices[t + 1]].color);
    EXPECT_EQ(a.vertices[a.indices[t]].color, a.vertices[a.indices[t + 2]].color);
  }
}

TEST(MeshBuilder, RecolorFacesSeesCentroidsAndNormals) {
  MeshData m = make_box({2, 2, 2}, kGrey);
  const glm::vec4 red{1, 0, 0, 1};
  recolor_faces(m, [&](glm::vec3 c, glm::vec3 n, glm::vec4 col) {
    // On a box with sides of 2 m a triangle's centre lies 1 m out and a third of a metre off the
    // axis in both other directions: the square root of 1 + 2/9, about 1.11.
    EXPECT_NEAR(glm::length(c), 1.0f, 0.5f);
    return n.y > 0.9f ? red : col;
  });
  int red_tris = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3)
    if (m.vertices[m.indices[t]].color == red) {
      ++red_tris;
      EXPECT_GT(m.vertices[m.indices[t]].position.y, 0.99f);
    }
  EXPECT_EQ(red_tris, 2);  // the top face's two triangles
}

TEST(MeshBuilder, ResampleKeepsEndsAndLimitsSpacing) {
  const std::vector<LoftRing> rings = {
      {{0, 0, 0}, 1, 1, kGrey}, {{0, 0, 1}, 0.5f, 0.5f, kGrey}, {{0, 0, 1.05f}, 0.2f, 0.2f, kGrey}};
  auto out = resample_rings(rings, 0.3f);
  // The path is 1.05 m long; at 0.3 m per step it takes at least four steps, so five rings.
  ASSERT_GE(out.size(), 5u);
  EXPECT_EQ(out.front().center, rings.front().center);
  EXPECT_EQ(out.back().center, rings.back().center);
  EXPECT_FLOAT_EQ(out.back().radius_x, 0.2f);
  for (size_t i = 1; i < out.size(); ++i)
    EXPECT_LE(glm::length(out[i].center - out[i - 1].center), 0.3f + 1e-5f);
}

TEST(MeshBuilder, SrgbMapsEndpointsAndDarkensMidtones) {
  EXPECT_EQ(srgb(0x000000), glm::vec4(0, 0, 0, 1));
  glm::vec4 white = srgb(0xffffff, 0.5f);
  EXPECT_NEAR(white.r, 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(white.a, 0.5f);
  glm::vec4 mid = srgb(0x808080);
  EXPECT_NEAR(mid.g, 0.216f, 0.01f);  // sRGB 50 % grey is about 22 % linear light
  glm::vec4 rgb = srgb(0xff0000);
  EXPECT_GT(rgb.r, 0.99f);
  EXPECT_EQ(rgb.g, 0.0f);
}

TEST(MeshBuilder, RngIsRepeatableAndInRange) {
  Rng a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    float u = a.uniform();
    EXPECT_EQ(u, b.uniform());
    differs |= u != c.uniform();
    EXPECT_GE(u, 0.0f);
    EXPECT_LT(u, 1.0f);
    int k = a.range_int(-2, 2);
    // The other two generators draw as well, so all three stay at the same place in their
    // sequences for the next uniform().
    b.range_int(-2, 2);
    c.range_int(-2, 2);
    EXPECT_GE(k, -2);
    EXPECT_LE(k, 2);
  }
  EXPECT_TRUE(differs);
}

TEST(ModelBuilder, PartsStoreGeometryRelativeToTheirPivots) {
  ModelBuilder b("toy");
  int body = b.add_part("body", -1, {0, 1, 0});
  int arm = b.add_part("arm", body, {0.5f, 1.5f, 0});
  int hand = b.add_part("hand", arm, {0.5f, 0.8f, 0.2f});
  b.add(arm, make_box({0.1f, 0.1f, 0.1f}, kGrey), place({0.5f, 1.2f, 0}));
  b.add_mirrored(hand, make_box({0.1f, 0.1f, 0.1f}, kGrey), place({0.5f, 0.8f, 0.2f}));
  Model m = b.finish(1, 0.0f);

  ASSERT_EQ(m.parts.size(), 3u);
  EXPECT_EQ(m.name, "toy");
  EXPECT_EQ(m.parts[0].pivot, glm::vec3(0, 1, 0));
  // Pivots go in as model positions and come out relative to the parent: (0.5, 1.5) minus (0, 1)
  // gives (0.5, 0.5).
  EXPECT_EQ(m.parts[1].pivot, glm::vec3(0.5f, 0.5f, 0)) << "child pivot is in the parent's space";
  EXPECT_EQ(m.parts[2].parent, arm);
  EXPECT_NEAR(glm::length(m.parts[2].pivot - glm::vec3(0, -0.7f, 0.2f)), 0.0f, 1e-6f);
  Bounds arm_local = mesh_bounds(m.parts[1].mesh);
  EXPECT_NEAR(arm_local.min.y + arm_local.max.y, -0.6f, 1e-5f);  // centred 0.3 m below the pivot
  // The mirrored copy lands at x = -0.5 in model space, i.e. 1 m left of the hand's pivot.
  Bounds hand_local = mesh_bounds(m.parts[2].mesh);
  // Both the original and its mirror image are kept: the box is 0.1 m wide, so the part reaches
  // from -1 - 0.05 to 0 + 0.05.
  EXPECT_NEAR(hand_local.min.x, -1.05f, 1e-5f);
  EXPECT_NEAR(hand_local.max.x, 0.05f, 1e-5f);
  EXPECT_GT(signed_volume(m.parts[2].mesh), 0.0) << "mirroring keeps faces outward";

  auto pivots = rest_pivots(m);
  // Adding the stored pivots up the chain must lead back to the model position given to add_part.
  EXPECT_NEAR(glm::length(pivots[2] - glm::vec3(0.5f, 0.8f, 0.2f)), 0.0f, 1e-6f);
  Bounds all = model_bounds(m);
  // The body has no mesh, so the bounds come from the other two parts: the mirrored hand at -0.5 -
  // 0.05 and the top of the arm's box at 1.2 + 0.05.
  EXPECT_NEAR(all.min.x, -0.55f, 1e-5f);
  EXPECT_NEAR(all.max.y, 1.25f, 1e-5f);
  EXPECT_EQ(body, 0);
  EXPECT_EQ(hand, 2);
}

}  // namespace
}  // namespace hf::art
