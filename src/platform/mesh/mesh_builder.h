#pragma once
// Building blocks for low-poly meshes: the game's procedural art is drawn with them, and the
// renderer's own primitives (a box, a sphere) come from them. Every primitive comes out flat shaded: each
// planar face owns its vertices, so a face normal is exact and a face can take its own colour.
// Primitives are built around the origin and placed with append(dst, src, transform).

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <span>
#include <vector>

#include "platform/render/mesh_data.h"

namespace hf::mesh {

/// Colour from a 0xRRGGBB value in sRGB (as a designer picks it) to the linear RGBA the mesh
/// stores.
glm::vec4 srgb(uint32_t rgb_hex, float alpha = 1.0f);

/// Deterministic random numbers for the generators. The standard distributions are not the same
/// across standard libraries, so the mapping from bits to numbers is done here: a seed must give
/// the same model on every build.
class Rng {
 public:
  explicit Rng(uint32_t seed);
  uint32_t next_u32();
  float uniform();                  ///< [0, 1)
  float range(float lo, float hi);  ///< [lo, hi)
  int range_int(int lo, int hi);    ///< [lo, hi] inclusive. [Limit: lo <= hi]
  bool chance(float probability);   ///< True with the given probability. [Limit: 0..1]

 private:
  uint64_t state_;
};

/// Mixes two numbers into a well-spread 32-bit hash (for per-face and per-object variation that
/// must not depend on the order things are generated in).
uint32_t hash_u32(uint32_t a, uint32_t b);

// --- Faces -----------------------------------------------------------------------------------

/// Adds one flat triangle (counter-clockwise seen from the front). A triangle with no area is
/// dropped, so cones and pointed tubes never leave slivers behind. Returns whether it was added.
bool add_triangle(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 color);

/// Adds a flat quad a-b-c-d (counter-clockwise). A planar quad shares its four vertices; a
/// bent one becomes two triangles with their own normals.
void add_quad(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 color);

/// Adds a triangle seen from both sides (grass blades, rotor discs, muzzle flash fins).
void add_double_sided_triangle(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c,
                               glm::vec4 color);

// --- Primitives (all closed, outward-facing) -------------------------------------------------

/// Axis-aligned box centred on the origin. size in metres. [Limit: each > 0]
MeshData make_box(glm::vec3 size, glm::vec4 color);

/// Frustum along +y from y = 0 to y = height; radius_top = 0 makes a cone.
/// [Limit: radii >= 0, not both 0; height > 0; segments 3..64]
MeshData make_cylinder(float radius_bottom, float radius_top, float height, int segments,
                       glm::vec4 color);

/// Cone along +y from a base at y = 0 to the tip at y = height.
MeshData make_cone(float radius, float height, int segments, glm::vec4 color);

/// Icosphere centred on the origin: subdivisions 0 gives 20 faces, 1 gives 80. [Limit: 0..3]
MeshData make_ico_sphere(float radius, int subdivisions, glm::vec4 color);

/// Latitude/longitude sphere centred on the origin. [Limit: rings >= 2, segments >= 3]
MeshData make_uv_sphere(float radius, int rings, int segments, glm::vec4 color);

/// Simple polygon in the xy plane (either winding, any convexity) extruded along z, centred
/// on z = 0. [Limit: >= 3 points, no self-crossing, depth > 0]
MeshData make_extrusion(std::span<const glm::vec2> outline, float depth, glm::vec4 color);

/// Side profile drawn in the (z, y) plane (z forward, y up), given as (z, y) pairs in either
/// winding, extruded across x by thickness and centred on x = 0. Guns, ears and blades are
/// easiest to draw this way.
MeshData make_profile(std::span<const glm::vec2> zy_outline, float thickness, glm::vec4 color);

/// One cross-section of a loft.
struct LoftRing {
  glm::vec3 center;  ///< Metres.
  float radius_x;    ///< Half-width along the ring's side axis, metres. [Limit: >= 0]
  float radius_y;    ///< Half-height along the ring's up axis, metres. [Limit: >= 0]
  glm::vec4 color;   ///< Colour of the band from this ring to the next (and of its cap).
};

/// Unit outlines for make_loft, counter-clockwise seen from the front of the loft.
std::vector<glm::vec2> circle_outline(int segments, float phase_radians = 0.0f);
std::vector<glm::vec2> square_outline();

/// Skins a chain of rings (a leg, a neck, a trunk, a barrel-shaped body). The outline is
/// scaled by each ring's radii and oriented along the path; up_hint says which way the
/// outline's y points at the first ring, and the frame is carried along the path without
/// twisting. Rings with zero radius close the end to a point; others get a flat cap.
/// [Limit: >= 2 rings with distinct consecutive centres; outline star-shaped about (0, 0)]
MeshData make_loft(std::span<const LoftRing> rings, std::span<const glm::vec2> outline,
                   glm::vec3 up_hint = {0.0f, 1.0f, 0.0f});

/// make_loft with a round outline of the given segment count, turned so that a flat side
/// faces up (a body lit from above shows a clean ridge instead of a knife edge).
MeshData make_round_loft(std::span<const LoftRing> rings, int segments,
                         glm::vec3 up_hint = {0.0f, 1.0f, 0.0f});

/// Inserts rings by linear interpolation so that no two neighbours are further apart than
/// max_spacing metres. Striped and spotted coats need faces smaller than a stripe.
/// [Limit: max_spacing > 0]
std::vector<LoftRing> resample_rings(std::span<const LoftRing> rings, float max_spacing);

/// Round tube from a to b with a radius at each end (a limb, a horn, a branch).
MeshData make_tube(glm::vec3 a, glm::vec3 b, float radius_a, float radius_b, int segments,
                   glm::vec4 color);

// --- Placing and combining -------------------------------------------------------------------

/// Appends src to dst with a transform (translation, rotation, any scale, even a mirror).
void append(MeshData& dst, const MeshData& src, const glm::mat4& transform = glm::mat4(1.0f));

/// Translation * rotation * scale. Euler angles in degrees (x pitch, y heading, z roll); a
/// point is rolled first, then pitched, then turned to its heading.
glm::mat4 place(glm::vec3 position, glm::vec3 euler_degrees = glm::vec3(0.0f),
                glm::vec3 scale = glm::vec3(1.0f));

/// Rotation that turns the +y axis onto the direction from a to b, then moves the origin to a.
/// With make_cylinder this stretches a shape between two points.
glm::mat4 span_between(glm::vec3 a, glm::vec3 b);

/// Unshares every vertex and gives each triangle its own face normal: turns any indexed mesh
/// into the flat-shaded form the renderer expects.
void flatten_normals(MeshData& mesh);

/// Varies the brightness of each flat face by up to +-amount (0.08 = 8 %) so large surfaces
/// read as facets. Faces that share vertices vary together. Deterministic from seed.
void jitter_face_colors(MeshData& mesh, uint32_t seed, float amount);

/// Recolours every triangle from its centroid, normal and current colour. The three vertices
/// are unshared first when needed, so neighbouring faces can differ.
using FaceColorFn = std::function<glm::vec4(glm::vec3 centroid, glm::vec3 normal, glm::vec4 color)>;
void recolor_faces(MeshData& mesh, const FaceColorFn& fn);

/// Paints the whole mesh one colour.
void set_color(MeshData& mesh, glm::vec4 color);

struct Bounds {
  glm::vec3 min{0.0f};  ///< Metres.
  glm::vec3 max{0.0f};  ///< Metres.
  bool empty = true;    ///< True when no vertex was seen.
  glm::vec3 size() const { return empty ? glm::vec3(0.0f) : max - min; }
  void include(glm::vec3 p);
};

Bounds mesh_bounds(const MeshData& mesh, const glm::mat4& transform = glm::mat4(1.0f));

/// Model-space pivot of every part of a posed-at-rest model (the sum of pivots up its chain).
std::vector<glm::vec3> rest_pivots(const Model& model);

/// Bounds of a whole model at rest, in model space.
Bounds model_bounds(const Model& model);

}  // namespace hf::mesh
