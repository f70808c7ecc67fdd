// Cutting big ground meshes into tiles that can be culled one by one, and the colour a model
// shows on a map.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "art/art.h"
#include "art/terrain.h"
#include "platform/net/picture.h"
#include "platform/scene_render/model_cache.h"

namespace hf::scene {
namespace {

TEST(SplitIntoTiles, EveryTriangleLandsInTheTileUnderItsCentreUnchanged) {
  art::TerrainDesc desc;
  desc.size = 80.0f;
  desc.resolution = 16;
  const MeshData whole = art::make_terrain(desc);
  const std::vector<MeshData> tiles = split_into_tiles(whole, 20.0f);
  ASSERT_EQ(tiles.size(), 16u) << "an 80 m square in 20 m tiles";

  size_t triangles = 0;
  for (const MeshData& tile : tiles) {
    ASSERT_EQ(tile.indices.size() % 3, 0u);
    triangles += tile.indices.size() / 3;
    // All of a tile's triangles have their centres in one 20 m square.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (size_t t = 0; t < tile.indices.size(); t += 3) {
      glm::vec3 c(0.0f);
      for (int k = 0; k < 3; ++k) c += tile.vertices[tile.indices[t + static_cast<size_t>(k)]].position / 3.0f;
      lo = glm::min(lo, glm::vec2(c.x, c.z));
      hi = glm::max(hi, glm::vec2(c.x, c.z));
    }
    EXPECT_LT(hi.x - lo.x, 20.0f);
    EXPECT_LT(hi.y - lo.y, 20.0f);
  }
  EXPECT_EQ(triangles, whole.indices.size() / 3) << "no triangle lost or doubled";

  // Tiles keep the mesh's own coordinates: every vertex of a tile is a vertex of the whole,
  // bit for bit, so neighbouring tiles share their edges exactly.
  const Vertex& sample = tiles[5].vertices[7];
  bool found = false;
  for (const Vertex& v : whole.vertices)
    found = found || (v.position == sample.position && v.color == sample.color && v.normal == sample.normal);
  EXPECT_TRUE(found);
}

TEST(SplitIntoTiles, DegenerateInputGivesNoTiles) {
  EXPECT_TRUE(split_into_tiles(MeshData{}, 10.0f).empty());
  art::TerrainDesc desc;
  desc.size = 10.0f;
  desc.resolution = 2;
  EXPECT_TRUE(split_into_tiles(art::make_terrain(desc), 0.0f).empty());
  EXPECT_EQ(split_into_tiles(art::make_terrain(desc), 1000.0f).size(), 1u) << "a tile bigger than the mesh holds it all";
}

// A square of side `side` facing `normal` (up, down or sideways along +x), one colour.
MeshData square(glm::vec3 normal, float side, glm::vec4 color) {
  MeshData m;
  const glm::vec3 u = std::abs(normal.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  const glm::vec3 v = glm::cross(normal, u);
  const float h = side * 0.5f;
  for (const glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
    m.vertices.push_back({(u * c.x + v * c.y) * h, normal, color});
  m.indices = {0, 1, 2, 2, 3, 0};
  return m;
}

TEST(ColorFromAbove, TheFacesTheSkySeesDecideByTheGroundTheyCover) {
  const glm::vec4 green(0, 1, 0, 1), red(1, 0, 0, 1), blue(0, 0, 1, 1), grey(0.5f, 0.5f, 0.5f, 1);
  struct Case {
    const char* name;
    std::vector<MeshData> parts;
    glm::vec4 expected;
  };
  const Case cases[] = {
      // A big red wall and a blue underside are not what a map shows of a small green roof.
      {"roof over walls", {square({0, 0, 1}, 4, red), square({0, -1, 0}, 3, blue), square({0, 1, 0}, 1, green)}, green},
      {"two roofs by area", {square({0, 1, 0}, 1, green), square({0, 1, 0}, std::sqrt(3.0f), red)}, {0.75f, 0.25f, 0, 1}},
      {"nothing faces up", {square({1, 0, 0}, 1, grey), square({0, -1, 0}, 1, grey)}, grey},
      {"no faces", {}, glm::vec4(1)},
  };
  for (const Case& c : cases) {
    Model model;
    for (const MeshData& m : c.parts) model.parts.push_back(ModelPart{"p", -1, glm::vec3(0.0f), m});
    const glm::vec4 got = color_from_above(model);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.expected[k], 1e-4f) << c.name << " channel " << k;
  }
}

}  // namespace
}  // namespace hf::scene

namespace hf::scene {
namespace {

int part_index(const Model& m, const std::string& name) {
  for (size_t i = 0; i < m.parts.size(); ++i)
    if (m.parts[i].name == name) return static_cast<int>(i);
  return -1;
}

// A helicopter's rotors are drawn by objects of their own, which spin them.
TEST(PartsOf, APartAloneSitsOnItsPivotAndHiddenPartsGoWithTheirChildren) {
  const std::optional<Model> heli = art::make_model("helicopter", 0);
  ASSERT_TRUE(heli);
  const std::optional<Model> rotor = parts_of(*heli, "rotor", {}, "test");
  ASSERT_TRUE(rotor);
  ASSERT_EQ(rotor->parts.size(), 1u);
  EXPECT_EQ(rotor->parts[0].name, "rotor");
  EXPECT_EQ(rotor->parts[0].parent, -1);
  EXPECT_EQ(rotor->parts[0].pivot, glm::vec3(0.0f));
  EXPECT_EQ(rotor->parts[0].mesh.indices, heli->parts[static_cast<size_t>(part_index(*heli, "rotor"))].mesh.indices);

  const std::optional<Model> body = parts_of(*heli, "", {"rotor", "tail_rotor"}, "test");
  ASSERT_TRUE(body);
  EXPECT_EQ(part_index(*body, "rotor"), -1);
  EXPECT_EQ(part_index(*body, "tail_rotor"), -1);
  EXPECT_EQ(body->parts.size(), heli->parts.size() - 2);
  for (size_t i = 0; i < body->parts.size(); ++i) EXPECT_LT(body->parts[i].parent, static_cast<int>(i));

  const std::optional<Model> whole_without_body = parts_of(*heli, "", {"body"}, "test");
  ASSERT_TRUE(whole_without_body);
  EXPECT_TRUE(whole_without_body->parts.empty()) << "the rotors hang below the body, so they go with it";
  EXPECT_FALSE(parts_of(*heli, "wing", {}, "test")) << "no such part";
}

// A plane twice as long as its picture repeats shows the picture twice: big faces are cut, each
// face takes the texel under its centre (one repeat every 2 m along +z: red, then blue), and an
// offset of one texel moves the picture by one.
TEST(TexturedModel, FacesTakeTheTexelUnderTheirCentreAndTheOffsetMovesIt) {
  Model plane;
  ModelPart part;
  part.name = "base";
  const glm::vec3 up(0, 1, 0);
  const glm::vec4 white(1.0f);
  part.mesh.vertices = {{{-0.5f, 0, 2}, up, white}, {{0.5f, 0, 2}, up, white}, {{0.5f, 0, -2}, up, white}, {{-0.5f, 0, -2}, up, white}};
  part.mesh.indices = {0, 1, 2, 2, 3, 0};
  plane.parts.push_back(part);
  Picture halves;
  halves.width = 2;
  halves.height = 1;
  halves.pixels = {255, 0, 0, 255, 0, 0, 255, 255};
  for (const float offset : {0.0f, 0.5f}) {
    SCOPED_TRACE(offset);
    const Model baked = textured_model(plane, halves, 2.0f, {offset, 0.0f});
    const MeshData& mesh = baked.parts[0].mesh;
    EXPECT_GT(mesh.indices.size(), plane.parts[0].mesh.indices.size()) << "big faces are cut";
    EXPECT_LE(mesh.indices.size() / 3, 8192u) << "within the budget";
    int red = 0, blue = 0;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
      float z = 0.0f;
      for (size_t k = 0; k < 3; ++k) z += mesh.vertices[mesh.indices[t + k]].position.z / 3.0f;
      const float u = z / 2.0f + offset;
      const bool first_texel = u - std::floor(u) < 0.5f;
      const glm::vec4 c = mesh.vertices[mesh.indices[t]].color;
      EXPECT_EQ(c, mesh.vertices[mesh.indices[t + 2]].color) << "one colour a face";
      EXPECT_GT(first_texel ? c.r : c.b, 0.99f) << "face at z " << z;
      (first_texel ? red : blue)++;
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0);
  }

  Picture broken;
  broken.width = 4;
  broken.height = 4;  // no pixels
  EXPECT_EQ(textured_model(plane, broken, 2.0f, {}).parts[0].mesh.indices, plane.parts[0].mesh.indices)
      << "an unusable texture leaves the model as it is";
}

}  // namespace
}  // namespace hf::scene
