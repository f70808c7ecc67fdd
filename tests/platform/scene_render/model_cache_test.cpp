// Cutting big ground meshes into tiles that can be culled one by one, and the colour a model
// shows on a map.

#include <gtest/gtest.h>

#include "art/terrain.h"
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
