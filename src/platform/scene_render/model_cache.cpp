/*
 * Turns what a MeshRenderer asks for into uploaded meshes, looked up by a string key. A slot
 * request first searches by_key_. On a miss, source_of fetches or builds the geometry,
 * textured_model may bake a picture into its vertex colours, and add uploads the result and
 * appends one entry to models_. A failed build gets an entry too, so it is logged once and not
 * tried again on later requests. Entries are not removed before the destructor, which hands their
 * meshes back to the renderer, so a slot number stays valid for the cache's whole life.
 */
#include "platform/scene_render/model_cache.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <spdlog/spdlog.h>

#include "platform/mesh/mesh_builder.h"
#include "platform/net/picture.h"
#include "platform/render/renderer.h"
#include "platform/scene_render/components.h"
#include "platform/scene_render/model_source.h"

namespace hf::scene {

namespace {

// Terrain cells per side are capped so one bad number in a scene cannot ask for a mesh of
// millions of triangles: 256 cells (131 072 flat-shaded triangles, about 16 MB of vertices)
// over a 512 m level is a cell every 2 m, finer than the hills need.
constexpr int kMaxTerrainResolution = 256;
// Water cells per side: enough for smooth per-vertex fog over a big lake.
constexpr int kWaterResolution = 16;

// Only the three colour channels go through the display curve; alpha is a blend weight and passes
// unchanged.
glm::vec4 linear_color(glm::vec4 display) { return glm::vec4(linear_from_display(glm::vec3(display)), display.a); }

// The isfinite test matters for infinity, which would pass the comparison. Zero, negative numbers
// and NaN all give the fallback.
float positive_or(float v, float fallback) { return std::isfinite(v) && v > 0.0f ? v : fallback; }

// The plane lies at y = 0, centred on the origin. Corners run counter-clockwise seen from above,
// so both triangles face +y, as their normals say, and there is no underside.
MeshData plane_mesh(float sx, float sz, glm::vec4 color) {
  MeshData m;
  const float hx = sx * 0.5f;
  const float hz = sz * 0.5f;
  const glm::vec3 up(0, 1, 0);
  m.vertices = {{{-hx, 0, hz}, up, color}, {{hx, 0, hz}, up, color}, {{hx, 0, -hz}, up, color}, {{-hx, 0, -hz}, up, color}};
  m.indices = {0, 1, 2, 2, 3, 0};
  return m;
}

}  // namespace

// Only the resolution is warned about; the other numbers are replaced silently. source_of calls
// this a second time for the map's ground with an empty `what`, so one terrain does not log the
// same warning twice.
TerrainShape terrain_shape(const TerrainParams& t, std::string_view what) {
  if (!what.empty() && (t.resolution < 1 || t.resolution > kMaxTerrainResolution))
    spdlog::warn("terrain of {}: resolution {} is outside 1..{}; using {}", what, t.resolution, kMaxTerrainResolution,
                 std::clamp(t.resolution, 1, kMaxTerrainResolution));
  TerrainShape d;
  d.seed = static_cast<uint32_t>(t.seed);
  d.size = positive_or(t.size, 512.0f);
  d.resolution = std::clamp(t.resolution, 1, kMaxTerrainResolution);
  // A negative height becomes flat ground, while a value that is not finite takes the default: -5
  // gives 0, NaN gives 28. rim_height follows the same rule.
  d.hill_height = std::isfinite(t.hill_height) ? std::max(t.hill_height, 0.0f) : 28.0f;
  d.hill_spacing = positive_or(t.hill_spacing, 150.0f);
  d.rim_height = std::isfinite(t.rim_height) ? std::max(t.rim_height, 0.0f) : 24.0f;
  // Any finite level is kept, negative ones included, as water may lie below y = 0.
  d.water_level = std::isfinite(t.water_level) ? t.water_level : 1.2f;
  return d;
}

namespace {

// One vertex below full alpha marks the whole mesh; an empty mesh counts as opaque.
bool has_see_through(const MeshData& m) {
  return std::any_of(m.vertices.begin(), m.vertices.end(), [](const Vertex& v) { return v.color.a < 1.0f; });
}

// Terrain cells per side in a map: at a texel every metre or two, cells of 10 m (on a 340 m
// level) still show the hills, the rock and the sand, for a sixteenth of a full terrain's
// triangles, which are what a software renderer's map costs.
constexpr int kMapTerrainCells = 32;

// Sides of the map's disc: at map scale an octagon reads as round.
constexpr int kDiscSides = 8;

// A fan: vertex 0 is the centre and vertices 1 to 8 are the rim, starting at +x and turning
// towards +z.
MeshData unit_disc() {
  MeshData m;
  const glm::vec3 up(0, 1, 0);
  const glm::vec4 white(1.0f);
  m.vertices.push_back({glm::vec3(0.0f), up, white});
  for (int k = 0; k < kDiscSides; ++k) {
    const float a = glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(kDiscSides);
    m.vertices.push_back({{std::cos(a), 0.0f, std::sin(a)}, up, white});
  }
  // Counter-clockwise seen from above, as front faces are.
  for (uint32_t k = 0; k < kDiscSides; ++k) {
    const uint32_t a = 1 + k;
    // The modulo closes the fan: for the last side, k = 7, b wraps back to rim vertex 1.
    const uint32_t b = 1 + (k + 1) % kDiscSides;
    // Turning from +x to +z is clockwise seen from above, so b has to come before a for the
    // triangle to face up.
    m.indices.insert(m.indices.end(), {0u, b, a});
  }
  return m;
}

}  // namespace

// Sizes that are not positive become 1 m. A sphere takes size.x as its diameter and ignores the
// other two; a plane ignores size.y. kNone still yields one part, with an empty mesh, which add
// then counts as a failure because nothing can be uploaded.
Model primitive_model(const MeshRenderer& mr) {
  Model model;
  const glm::vec4 color = linear_color(mr.color);
  const glm::vec3 size(positive_or(mr.size.x, 1.0f), positive_or(mr.size.y, 1.0f), positive_or(mr.size.z, 1.0f));
  ModelPart part;
  part.name = "base";
  switch (mr.primitive) {
    case Primitive::kNone:
      break;
    case Primitive::kBox:
      model.name = "box";
      part.mesh = mesh::make_box(size, color);
      break;
    case Primitive::kSphere:
      model.name = "sphere";
      part.mesh = mesh::make_ico_sphere(size.x * 0.5f, 2, color);
      break;
    case Primitive::kPlane:
      model.name = "plane";
      part.mesh = plane_mesh(size.x, size.z, color);
      break;
    case Primitive::kTerrain: {
      model.name = "terrain";
      const TerrainShape d = terrain_shape(mr.terrain, "'" + mr.object().path() + "'");
      // A tile's side is an eighth of the terrain's size, 64 m for 512 m. The tiles keep terrain
      // coordinates, so each becomes a root part with its pivot at the origin.
      std::vector<MeshData> tiles = split_into_tiles(model_source().terrain(d), d.size / kTerrainTilesPerSide);
      for (size_t i = 0; i < tiles.size(); ++i)
        model.parts.push_back(ModelPart{"tile_" + std::to_string(i), -1, glm::vec3(0.0f), std::move(tiles[i])});
      // Water stays a part of its own because add decides see_through per part; merged into a
      // tile, it would make that ground blended as well.
      if (mr.terrain.water) {
        ModelPart water;
        water.name = "water";
        water.mesh = model_source().water(d.size, d.water_level, kWaterResolution);
        model.parts.push_back(std::move(water));
      }
      return model;
    }
  }
  model.parts.push_back(std::move(part));
  return model;
}

namespace {

// A textured copy of a model cuts its faces until there are about two per texel the model
// covers, but never past twice its own triangles or this many, whichever is more: a 1 x 4 m
// arrow strip shows its chevrons, and a tree under texels of a metre stays as cheap as it
// was, as dozens of them are drawn at once.
constexpr size_t kMaxTexturedTriangles = 8192;
constexpr size_t kTexturedGrowth = 2;
constexpr double kFacesPerTexel = 2.0;

// Two positions are carried because the picture has to run on across part borders, which needs one
// common space, while the output must stay in part space for pivots and posing to work.
struct Corner {
  glm::vec3 at;       ///< Model space, for the projection.
  glm::vec3 local;    ///< Part space, what is drawn.
  glm::vec3 normal;
  glm::vec4 color;
  // Normals are only summed here, so their length grows with each cut; textured_model divides by
  // the length when it writes the vertices.
  Corner mid(const Corner& o) const {
    return {(at + o.at) * 0.5f, (local + o.local) * 0.5f, normal + o.normal, (color + o.color) * 0.5f};
  }
};
// Ordered by longest edge alone, which makes the standard heap functions keep the face most in
// need of a cut at the front.
struct Face {
  Corner c[3];
  float longest = 0.0f;
  int edge = 0;  ///< Index of the corner that starts the longest edge.
  bool operator<(const Face& o) const { return longest < o.longest; }
};

// Edge e runs from corner e to corner (e + 1) % 3. On a tie the first edge wins, and a face
// collapsed to a point keeps longest = 0, so it is never cut.
Face make_face(const Corner& a, const Corner& b, const Corner& c) {
  Face f{{a, b, c}};
  for (int e = 0; e < 3; ++e) {
    const float len = glm::length(f.c[(e + 1) % 3].at - f.c[e].at);
    if (len > f.longest) {
      f.longest = len;
      f.edge = e;
    }
  }
  return f;
}

// The texel under a model-space point of a face, by the face's main direction: the top and
// the sides run the picture's width along the model's length (+z), the front and back across.
glm::vec3 texel_under(const Picture& texture, glm::vec3 at, glm::vec3 normal, float metres, glm::vec2 offset) {
  const glm::vec3 n = glm::abs(normal);
  glm::vec2 uv;
  // Ties go to the top projection first, then to the sides, so a face at exactly 45 degrees always
  // picks the same one.
  if (n.y >= n.x && n.y >= n.z) {
    uv = {at.z, at.x};
  } else if (n.x >= n.z) {
    // y is negated because picture rows are counted from the top: going up a wall has to go back
    // towards row 0.
    uv = {at.z, -at.y};
  } else {
    uv = {at.x, -at.y};
  }
  // From here uv counts repeats of the picture; subtracting the floor keeps the fraction, for
  // negative positions too: -0.25 becomes 0.75.
  uv = uv / metres + offset;
  uv -= glm::floor(uv);
  // A tiny negative uv can round to exactly 1.0 after the wrap. With a width of 4 that would give
  // column 4, so it is held at 3.
  const int x = std::min(static_cast<int>(uv.x * static_cast<float>(texture.width)), texture.width - 1);
  const int y = std::min(static_cast<int>(uv.y * static_cast<float>(texture.height)), texture.height - 1);
  // Rows are stored one after another with four bytes per texel; the fourth is not read.
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(texture.width) + static_cast<size_t>(x)) * 4;
  const glm::vec3 display(texture.pixels[i] / 255.0f, texture.pixels[i + 1] / 255.0f, texture.pixels[i + 2] / 255.0f);
  return linear_from_display(display);
}

}  // namespace

// Works in three steps: measure the surface to set a triangle budget, cut faces until they are
// fine enough or the budget is spent, then give each face one flat colour. A `metres` of zero,
// below zero or NaN also returns the model unchanged.
Model textured_model(const Model& model, const Picture& texture, float metres, glm::vec2 offset) {
  if (texture.width <= 0 || texture.height <= 0 ||
      texture.pixels.size() < static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) * 4 ||
      !(metres > 0.0f))
    return model;
  // Faces are cut to half a texel, so a face never strays far across a texel's edge.
  const float finest = 0.5f * metres / static_cast<float>(std::max(texture.width, texture.height));
  // Areas can be summed in part space, as rest pivots only move parts and do not scale them.
  size_t own = 0;
  double area = 0.0;
  for (const ModelPart& p : model.parts) {
    const MeshData& m = p.mesh;
    own += m.indices.size() / 3;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
      area += 0.5 * glm::length(glm::cross(m.vertices[m.indices[t + 1]].position - m.vertices[m.indices[t]].position,
                                           m.vertices[m.indices[t + 2]].position - m.vertices[m.indices[t]].position));
  }
  // Texels counted as squares of their shorter side, so a stretched picture is not starved.
  const double side = static_cast<double>(metres) / std::max(texture.width, texture.height);
  const double texel_area = side * side;
  // A 1 x 4 m strip under a 16 x 16 picture repeating every metre covers 4 * 256 = 1024 texels, so
  // it wants 2048 faces. The 1e9 cap keeps the cast to size_t in range when texels are minute.
  const size_t wanted = static_cast<size_t>(std::min(area / texel_area * kFacesPerTexel, 1e9));
  // The lower bound is the model's own count, so no face is ever lost. A model of 100 triangles
  // may grow to 8192, one of 10 000 to 20 000. std::clamp needs its bounds in order, which holds
  // because the growth factor is at least 1.
  const size_t budget = std::clamp(wanted, own, std::max(own * kTexturedGrowth, kMaxTexturedTriangles));
  const std::vector<glm::vec3> rest = mesh::rest_pivots(model);

  std::vector<Face> faces;
  std::vector<size_t> part_of;
  for (size_t p = 0; p < model.parts.size(); ++p) {
    const MeshData& m = model.parts[p].mesh;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      Corner c[3];
      for (int k = 0; k < 3; ++k) {
        const Vertex& v = m.vertices[m.indices[t + static_cast<size_t>(k)]];
        // The rest pivot brings the vertex into model space for the projection; the plain position
        // is kept beside it for drawing.
        c[k] = {v.position + rest[p], v.position, v.normal, v.color};
      }
      faces.push_back(make_face(c[0], c[1], c[2]));
      // part_of runs parallel to faces, so both must be pushed together.
      part_of.push_back(p);
    }
  }
  // Cut the longest edge of the biggest face first, until every face is that small or the
  // budget is spent. Faces stay with their part.
  std::vector<std::pair<Face, size_t>> heap;
  heap.reserve(budget + 1);
  for (size_t i = 0; i < faces.size(); ++i) heap.emplace_back(faces[i], part_of[i]);
  const auto by_size = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::make_heap(heap.begin(), heap.end(), by_size);
  // Each round takes one face out and puts two in, so the count rises by one and cannot pass the
  // budget. Once the front face is fine enough, all the others are too.
  while (heap.size() < budget && !heap.empty() && heap.front().first.longest > finest) {
    std::pop_heap(heap.begin(), heap.end(), by_size);
    // This must be a copy: pop_back destroys the element and the pushes below may move the
    // storage, while a, b and c still refer to the face's corners.
    const auto [f, p] = heap.back();
    heap.pop_back();
    const Corner& a = f.c[f.edge];
    const Corner& b = f.c[(f.edge + 1) % 3];
    const Corner& c = f.c[(f.edge + 2) % 3];
    const Corner m = a.mid(b);
    // Both halves keep the corner order of the face they came from, so they still face the same
    // way.
    heap.emplace_back(make_face(a, m, c), p);
    std::push_heap(heap.begin(), heap.end(), by_size);
    heap.emplace_back(make_face(m, b, c), p);
    std::push_heap(heap.begin(), heap.end(), by_size);
  }

  Model out;
  out.name = model.name;
  // Every part is recreated, those without geometry included, so that parent indices and the part
  // numbers in the heap stay right.
  for (const ModelPart& p : model.parts) out.parts.push_back(ModelPart{p.name, p.parent, p.pivot, {}});
  for (const auto& [f, p] : heap) {
    const glm::vec3 centre = (f.c[0].at + f.c[1].at + f.c[2].at) / 3.0f;
    // Taken from the corners and not from the vertex normals, which may be smoothed. Its length
    // does not matter, as texel_under only compares the components.
    const glm::vec3 face_normal = glm::cross(f.c[1].at - f.c[0].at, f.c[2].at - f.c[0].at);
    const glm::vec4 own_color = (f.c[0].color + f.c[1].color + f.c[2].color) / 3.0f;
    // The texel tints the face's own colour, and alpha is carried over, so a see-through part is
    // still see-through after baking.
    const glm::vec4 color(glm::vec3(own_color) * texel_under(texture, centre, face_normal, metres, offset), own_color.a);
    MeshData& dst = out.parts[p].mesh;
    for (const Corner& k : f.c) {
      // Every face gets three vertices of its own. Shared ones would need a single colour for
      // neighbouring faces that lie on different texels.
      dst.indices.push_back(static_cast<uint32_t>(dst.vertices.size()));
      const float len = glm::length(k.normal);
      // Opposite normals can cancel out in Corner::mid; a zero sum becomes straight up, as
      // dividing by its length would give NaN.
      dst.vertices.push_back({k.local, len > 0.0f ? k.normal / len : glm::vec3(0, 1, 0), color});
    }
  }
  return out;
}

// When several parts share a name, the first one is meant. Hiding wins over choosing: if the
// chosen part or one above it is hidden, the result is a model with no parts, not null.
std::optional<Model> parts_of(const Model& model, const std::string& part, const std::vector<std::string>& hidden,
                              const std::string& what) {
  const auto index_of = [&](const std::string& name) -> int {
    for (size_t i = 0; i < model.parts.size(); ++i)
      if (model.parts[i].name == name) return static_cast<int>(i);
    return -1;
  };
  const int root = part.empty() ? -1 : index_of(part);
  if (!part.empty() && root < 0) {
    spdlog::warn("model '{}' of {} has no part '{}'", model.name, what, part);
    return std::nullopt;
  }
  std::vector<bool> dropped(model.parts.size(), false);
  for (const std::string& h : hidden)
    if (const int i = index_of(h); i >= 0) {
      dropped[static_cast<size_t>(i)] = true;
    } else {
      spdlog::warn("model '{}' of {} has no part '{}' to leave out", model.name, what, h);
    }
  // Parents come first, so one pass carries a drop (or the chosen part) down to the children.
  std::vector<bool> inside(model.parts.size(), root < 0);
  // Maps old part indices to new ones, -1 for parts left out. If part 1 of three is dropped, part
  // 2 becomes part 1, and its children must point there.
  std::vector<int> renumbered(model.parts.size(), -1);
  Model out;
  out.name = model.name;
  for (size_t i = 0; i < model.parts.size(); ++i) {
    const ModelPart& p = model.parts[i];
    if (p.parent >= 0) {
      dropped[i] = dropped[i] || dropped[static_cast<size_t>(p.parent)];
      inside[i] = inside[i] || inside[static_cast<size_t>(p.parent)];
    }
    if (static_cast<int>(i) == root) inside[i] = true;
    if (dropped[i] || !inside[i]) continue;
    ModelPart kept = p;
    if (static_cast<int>(i) == root) {
      // The chosen part loses its parent, so its old offset has no meaning; with the pivot at the
      // origin, the object turns the part about its own pivot.
      kept.parent = -1;
      kept.pivot = glm::vec3(0.0f);
    } else {
      // The parent's new number is already known here: it comes earlier in the list, and a part is
      // only kept when its parent was kept.
      kept.parent = p.parent >= 0 ? renumbered[static_cast<size_t>(p.parent)] : -1;
    }
    renumbered[i] = static_cast<int>(out.parts.size());
    out.parts.push_back(std::move(kept));
  }
  return out;
}

// Gathers two averages in one pass: `seen` over upward faces and `all` over every face, the latter
// for models with nothing facing up. Faces hidden beneath others count as well, since no overlap
// is tested.
glm::vec4 color_from_above(const Model& model) {
  // Parts at rest are only moved to their pivots, never turned, so each face's own y is the
  // one that matters.
  glm::dvec3 seen(0.0), all(0.0);
  double seen_weight = 0.0, all_weight = 0.0;
  for (const ModelPart& part : model.parts) {
    const MeshData& m = part.mesh;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      const Vertex& a = m.vertices[m.indices[t]];
      const Vertex& b = m.vertices[m.indices[t + 1]];
      const Vertex& c = m.vertices[m.indices[t + 2]];
      const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
      const double area = 0.5 * static_cast<double>(glm::length(n));
      // Skips collapsed triangles, and those with NaN positions, which would spoil both sums.
      if (!(area > 0.0)) continue;
      const glm::dvec3 color = glm::dvec3(glm::vec3(a.color + b.color + c.color) / 3.0f);
      all += color * area;
      all_weight += area;
      // Half the cross product's y is the area the face covers on the ground.
      const double from_above = 0.5 * static_cast<double>(n.y);
      // A 1 m² face tilted 60 degrees from level covers half a square metre of ground and weighs
      // 0.5; walls weigh nothing, and undersides come out negative.
      if (from_above > 0.0) {
        seen += color * from_above;
        seen_weight += from_above;
      }
    }
  }
  if (seen_weight > 0.0) return glm::vec4(glm::vec3(seen / seen_weight), 1.0f);
  if (all_weight > 0.0) return glm::vec4(glm::vec3(all / all_weight), 1.0f);
  return glm::vec4(1.0f);
}

std::vector<MeshData> split_into_tiles(const MeshData& mesh, float tile) {
  std::vector<MeshData> out;
  if (mesh.indices.size() < 3 || !(tile > 0.0f)) return out;
  mesh::Bounds b = mesh::mesh_bounds(mesh);
  // At least one tile each way, so a mesh with no extent along an axis still has somewhere to go.
  const int nx = std::max(1, static_cast<int>(std::ceil((b.max.x - b.min.x) / tile)));
  const int nz = std::max(1, static_cast<int>(std::ceil((b.max.z - b.min.z) / tile)));
  std::vector<MeshData> tiles(static_cast<size_t>(nx * nz));
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const Vertex* v[3] = {&mesh.vertices[mesh.indices[t]], &mesh.vertices[mesh.indices[t + 1]],
                          &mesh.vertices[mesh.indices[t + 2]]};
    const glm::vec3 c = (v[0]->position + v[1]->position + v[2]->position) / 3.0f;
    // A centre close to the far edge can round up to tile nx; the clamp puts it in the last one.
    const int ix = std::clamp(static_cast<int>((c.x - b.min.x) / tile), 0, nx - 1);
    const int iz = std::clamp(static_cast<int>((c.z - b.min.z) / tile), 0, nz - 1);
    MeshData& dst = tiles[static_cast<size_t>(iz * nx + ix)];
    // Corners are copied for each triangle, so tiles share no vertices and each has indices
    // starting from 0.
    for (const Vertex* p : v) {
      dst.indices.push_back(static_cast<uint32_t>(dst.vertices.size()));
      dst.vertices.push_back(*p);
    }
  }
  for (MeshData& m : tiles)
    if (!m.indices.empty()) out.push_back(std::move(m));
  return out;
}

// Whatever changes the built geometry has to be in the key, or two different objects would share
// one mesh. A named model leaves out colour and size because source_of does not use them for it.
// Hidden names are joined in the order given, so another order makes a second entry.
std::string ModelCache::key_of(const MeshRenderer& mr) {
  if (!mr.model.empty()) {
    std::string key = fmt::format("{}#{}", mr.model, mr.seed);
    if (!mr.part.empty()) key += "/" + mr.part;
    for (const std::string& hidden : mr.hidden_parts) key += "-" + hidden;
    return key;
  }
  const glm::vec4& c = mr.color;
  switch (mr.primitive) {
    case Primitive::kNone: return "none";
    case Primitive::kBox:
    case Primitive::kSphere:
    case Primitive::kPlane:
      return fmt::format("{}|{},{},{}|{},{},{},{}", static_cast<int>(mr.primitive), mr.size.x, mr.size.y, mr.size.z,
                         c.r, c.g, c.b, c.a);
    case Primitive::kTerrain: {
      const TerrainParams& t = mr.terrain;
      // The raw numbers are used, before terrain_shape corrects them: resolutions 256 and 300
      // build the same ground but hold two slots.
      return fmt::format("terrain|{}|{}|{}|{}|{}|{}|{}|{}", t.seed, t.size, t.resolution, t.hill_height, t.hill_spacing,
                         t.rim_height, t.water_level, t.water);
    }
  }
  return "none";
}

// The cache holds the renderer by reference, so the renderer must outlive it.
ModelCache::~ModelCache() {
  for (const CachedModel& m : models_) {
    for (const CachedPart& p : m.parts) renderer_.destroy_mesh(p.mesh);
    renderer_.destroy_mesh(m.far_mesh);
    renderer_.destroy_mesh(m.map_mesh);
  }
  renderer_.destroy_mesh(disc_);
  renderer_.destroy_mesh(block_);
}

// `shape` points at the member for the form asked, so a valid handle from an earlier call is
// returned without building again.
MeshHandle ModelCache::map_shape(MapForm form) {
  MeshHandle* shape = form == MapForm::kDisc ? &disc_ : form == MapForm::kBlock ? &block_ : nullptr;
  if (shape == nullptr) return {};
  if (!shape->valid()) {
    MeshResult up = renderer_.upload_mesh(form == MapForm::kDisc ? unit_disc() : mesh::make_box(glm::vec3(1.0f), glm::vec4(1.0f)));
    if (!up.ok()) spdlog::warn("the map's shared shape cannot be uploaded: {}", up.error());
    *shape = up.value();
  }
  return *shape;
}

// Named models come from the model source and keep the default kDisc form; `primitive` is only
// read when the name is empty.
ModelCache::Source ModelCache::source_of(const MeshRenderer& mr) const {
  Source src;
  const std::string what = fmt::format("'{}'", mr.object().path());
  if (!mr.model.empty()) {
    src.model = model_source().model(mr.model, static_cast<uint32_t>(mr.seed));
    // The kind decides how add names the parts' roles and whether it merges them. Hiding parts
    // alone leaves it as it is, so the rest can still be posed.
    src.kind = model_kind(mr.model);
    if (src.model && (!mr.part.empty() || !mr.hidden_parts.empty())) {
      src.model = parts_of(*src.model, mr.part, mr.hidden_parts, what);
      // A part on its own is turned by its object, not posed.
      if (!mr.part.empty()) src.kind = ModelKind::kStatic;
    }
    return src;
  }
  src.model = primitive_model(mr);
  if (mr.primitive == Primitive::kTerrain) {
    TerrainShape coarse = terrain_shape(mr.terrain);
    // A terrain already coarser than the map's limit keeps its own resolution.
    coarse.resolution = std::min(coarse.resolution, kMapTerrainCells);
    src.map_mesh = model_source().terrain(coarse);
    src.form = MapForm::kWhole;
    return src;
  }
  src.form = mr.primitive == Primitive::kBox || mr.primitive == Primitive::kPlane ? MapForm::kBlock : MapForm::kDisc;
  return src;
}

int32_t ModelCache::slot_for(const MeshRenderer& mr) {
  std::string key = key_of(mr);
  if (auto it = by_key_.find(key); it != by_key_.end()) return it->second;
  // src has to live until add returns, as add receives plain pointers into its optionals.
  const Source src = source_of(mr);
  return add(std::move(key), src.model ? &*src.model : nullptr, src.kind, fmt::format("'{}'", mr.object().path()),
             src.form, src.map_mesh ? &*src.map_mesh : nullptr);
}

int32_t ModelCache::textured_slot_for(const MeshRenderer& mr, const std::string& texture_name, const Picture& texture,
                                      float metres, glm::ivec2 texel) {
  // The picture is known by name only: other pixels under the same name would find the model baked
  // earlier.
  std::string key = fmt::format("{}|texture={}@{}|{},{}", key_of(mr), texture_name, metres, texel.x, texel.y);
  if (auto it = by_key_.find(key); it != by_key_.end()) return it->second;
  const Source src = source_of(mr);
  if (!src.model) return add(std::move(key), nullptr, src.kind, fmt::format("'{}'", mr.object().path()), src.form);
  // textured_model wants the shift in repeats: 8 texels of a picture 32 wide are 0.25. The max
  // avoids dividing by zero for an empty picture.
  const glm::vec2 offset(static_cast<float>(texel.x) / static_cast<float>(std::max(texture.width, 1)),
                         static_cast<float>(texel.y) / static_cast<float>(std::max(texture.height, 1)));
  const Model baked = textured_model(*src.model, texture, metres, offset);
  // The map keeps the plain ground mesh: a texture's texels are below a map's.
  return add(std::move(key), &baked, src.kind, fmt::format("'{}'", mr.object().path()), src.form,
             src.map_mesh ? &*src.map_mesh : nullptr);
}

// Appends exactly one entry, whether or not it works out, and returns its slot. models_ may move
// its storage when it grows, so a reference obtained from at() must not be held across a call that
// can add a model.
int32_t ModelCache::add(std::string key, const Model* model, ModelKind kind, const std::string& what, MapForm map_form,
                        const MeshData* map_mesh) {
  CachedModel entry;
  entry.key = key;
  entry.kind = kind;
  // Big ground is culled tile by tile in the screen's view, and drawn whole in a map.
  const bool cull_parts = map_form == MapForm::kWhole;
  entry.cull_parts = cull_parts;
  entry.map_form = map_form;
  // The entry is pushed only at the end, so nothing in between may add to models_, or the slot
  // would name the wrong one.
  const int32_t slot = static_cast<int32_t>(models_.size());
  by_key_.emplace(std::move(key), slot);
  if (model == nullptr || model->parts.empty()) {
    spdlog::warn("model {} for {} cannot be built; that object draws nothing", entry.key, what);
    ++stats_.failures;
    models_.push_back(std::move(entry));
    return slot;
  }

  // Models that never move are merged into one mesh: one draw per copy instead of one per part.
  std::vector<ModelPart> merged;
  const std::vector<ModelPart>* parts = &model->parts;
  // Tiles stay apart so they can be culled, and posed models because their parts move. Opaque and
  // see-through geometry is merged separately, since blended parts are drawn after the opaque
  // ones; one see-through vertex sends its whole part to `clear`.
  if (kind == ModelKind::kStatic && !cull_parts && model->parts.size() > 1) {
    const std::vector<glm::vec3> at = mesh::rest_pivots(*model);
    ModelPart opaque{"base", -1, glm::vec3(0.0f), {}};
    ModelPart clear{"clear", -1, glm::vec3(0.0f), {}};
    for (size_t i = 0; i < model->parts.size(); ++i) {
      const MeshData& m = model->parts[i].mesh;
      mesh::append(has_see_through(m) ? clear.mesh : opaque.mesh, m, glm::translate(glm::mat4(1.0f), at[i]));
    }
    if (!opaque.mesh.vertices.empty()) merged.push_back(std::move(opaque));
    if (!clear.mesh.vertices.empty()) merged.push_back(std::move(clear));
    parts = &merged;
  }

  mesh::Bounds bounds;
  // Worked out from the list that is uploaded, which after merging no longer matches the model's
  // own parts. The temporary Model is there because rest_pivots takes one.
  const std::vector<glm::vec3> rest = [&] {
    Model view;
    view.parts = *parts;
    return mesh::rest_pivots(view);
  }();
  for (size_t i = 0; i < parts->size(); ++i) {
    const ModelPart& src = (*parts)[i];
    CachedPart part;
    part.parent = src.parent;
    part.pivot = src.pivot;
    part.role = part_role(kind, src.name);
    part.see_through = has_see_through(src.mesh);
    const mesh::Bounds own = mesh::mesh_bounds(src.mesh);
    if (!own.empty) part.centre = (own.min + own.max) * 0.5f;
    // The part's radius is measured in its own space, but the model's bounds need each vertex at
    // its rest position.
    for (const Vertex& v : src.mesh.vertices) {
      part.radius = std::max(part.radius, glm::length(v.position - part.centre));
      bounds.include(v.position + rest[i]);
    }
    // A part without geometry is still pushed below, with an invalid mesh, so the parent indices
    // of later parts hold. A failed upload is treated the same way and does not stop the others.
    if (!src.mesh.vertices.empty()) {
      MeshResult up = renderer_.upload_mesh(src.mesh);
      if (!up.ok()) {
        spdlog::warn("model {} for {}: part '{}' cannot be uploaded: {}", entry.key, what, src.name, up.error());
      } else {
        part.mesh = up.value();
        ++stats_.meshes_uploaded;
        entry.triangles += static_cast<int>(src.mesh.indices.size() / 3);
      }
    }
    if (part.role == PartRole::kWheelFrontLeft || part.role == PartRole::kWheelFrontRight ||
        part.role == PartRole::kWheelBack) {
      // Tyres stand on y = 0, so the hub's height is the wheel's radius.
      entry.wheel_radius = std::max(rest[i].y, 0.05f);
    }
    entry.parts.push_back(part);
  }
  if (!bounds.empty) {
    entry.centre = (bounds.min + bounds.max) * 0.5f;
    // Half the box's diagonal: a 2 x 2 x 1 m model gets a radius of 1.5 m.
    entry.radius = glm::length(bounds.max - bounds.min) * 0.5f;
    entry.bounds_min = bounds.min;
    entry.bounds_max = bounds.max;
  }
  entry.map_color = color_from_above(*model);
  if (map_form == MapForm::kWhole) {
    // Filled only when no coarser ground was passed in. A failed upload of either leaves map_mesh
    // invalid and does not affect `ok`.
    MeshData whole;
    if (map_mesh == nullptr) {
      for (size_t i = 0; i < parts->size(); ++i)
        if (!has_see_through((*parts)[i].mesh)) mesh::append(whole, (*parts)[i].mesh, glm::translate(glm::mat4(1.0f), rest[i]));
    }
    const MeshData& source = map_mesh != nullptr ? *map_mesh : whole;
    if (!source.indices.empty()) {
      MeshResult up = renderer_.upload_mesh(source);
      if (up.ok()) {
        entry.map_mesh = up.value();
        ++stats_.meshes_uploaded;
      }
    }
  }
  // The floor keeps the posing scale above zero for a root at ground level.
  entry.root_height = std::max(parts->front().pivot.y, 0.1f);
  if (kind != ModelKind::kStatic && kind != ModelKind::kHelicopter) {
    // Every part goes in at its rest position, see-through ones included, so this mesh cannot show
    // a pose.
    MeshData whole;
    for (size_t i = 0; i < parts->size(); ++i)
      mesh::append(whole, (*parts)[i].mesh, glm::translate(glm::mat4(1.0f), rest[i]));
    if (!whole.indices.empty()) {
      MeshResult up = renderer_.upload_mesh(whole);
      if (up.ok()) {
        entry.far_mesh = up.value();
        ++stats_.meshes_uploaded;
      }
    }
  }
  // One uploaded part is enough: a model that lost some parts still draws the rest.
  entry.ok = std::any_of(entry.parts.begin(), entry.parts.end(), [](const CachedPart& p) { return p.mesh.valid(); });
  if (entry.ok) {
    ++stats_.models_built;
  } else {
    ++stats_.failures;
    spdlog::warn("model {} for {} has no geometry that could be uploaded; that object draws nothing", entry.key, what);
  }
  models_.push_back(std::move(entry));
  return slot;
}

}  // namespace hf::scene
