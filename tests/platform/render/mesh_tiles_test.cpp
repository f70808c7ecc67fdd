// A level's ground cut into tiles for drawing: every triangle lands in exactly one tile, small
// meshes stay whole, and the picture is the one the whole mesh gives, shadows and fog included,
// while the tiles out of sight cost nothing.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/mesh_tiles.h"
#include "render_fixture.h"

namespace hf::test {
namespace {

// A rolling square of ground `size` metres a side, `cells` a side, flat shaded: three vertices
// of its own per triangle, each shade of green a little different so a misplaced face shows.
MeshData make_hills(float size, int cells) {
  MeshData mesh;
  const float step = size / static_cast<float>(cells);
  const auto at = [&](int i, int j) {
    const float x = -size * 0.5f + static_cast<float>(i) * step;
    const float z = -size * 0.5f + static_cast<float>(j) * step;
    return glm::vec3(x, 3.0f * std::sin(x * 0.05f) * std::cos(z * 0.07f), z);
  };
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      const glm::vec3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      for (const std::array<glm::vec3, 3>& t : {std::array{a, d, c}, std::array{a, c, b}}) {
        const glm::vec3 n = glm::normalize(glm::cross(t[1] - t[0], t[2] - t[0]));
        const glm::vec4 color(0.3f, 0.5f + 0.1f * static_cast<float>((i * 7 + j * 3) % 4), 0.2f, 1.0f);
        for (const glm::vec3& p : t) {
          mesh.indices.push_back(static_cast<uint32_t>(mesh.vertices.size()));
          mesh.vertices.push_back({p, n, color});
        }
      }
    }
  }
  return mesh;
}

// Triangles by their corners, so two meshes can be compared however their vertices are shared.
std::map<std::array<float, 9>, int> triangles_of(const MeshData& mesh) {
  std::map<std::array<float, 9>, int> out;
  for (size_t t = 0; t < mesh.indices.size(); t += 3) {
    std::array<float, 9> key{};
    for (int k = 0; k < 3; ++k) {
      const glm::vec3 p = mesh.vertices[mesh.indices[t + k]].position;
      key[k * 3] = p.x;
      key[k * 3 + 1] = p.y;
      key[k * 3 + 2] = p.z;
    }
    ++out[key];
  }
  return out;
}

TEST(MeshTiles, OnlyLargeDenseMeshesAreCut) {
  struct Case {
    const char* what;
    float size;
    int cells;
    float tile;
    bool cut;
  };
  const Case cases[] = {
      {"a level's ground", 300.0f, 40, 48.0f, true},
      {"wide but with few triangles (a lake)", 300.0f, 16, 48.0f, false},
      {"dense but small (a rock)", 40.0f, 60, 48.0f, false},
      {"tiling switched off", 300.0f, 40, 0.0f, false},
      {"one tile larger than the mesh", 300.0f, 40, 400.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(!cut_into_tiles(make_hills(c.size, c.cells), c.tile).empty(), c.cut);
  }
}

TEST(MeshTiles, EveryTriangleLandsInExactlyOneTileAndKeepsItsVertices) {
  const MeshData ground = make_hills(300.0f, 40);
  const float tile = 48.0f;
  const std::vector<MeshData> tiles = cut_into_tiles(ground, tile);
  ASSERT_EQ(tiles.size(), 49u) << "300 m in 48 m tiles is seven a side";
  std::map<std::array<float, 9>, int> together;
  for (const MeshData& t : tiles) {
    ASSERT_FALSE(t.indices.empty());
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i < t.indices.size(); i += 3) {
      ASSERT_LT(*std::max_element(t.indices.begin() + i, t.indices.begin() + i + 3), t.vertices.size());
      const glm::vec3 c = (t.vertices[t.indices[i]].position + t.vertices[t.indices[i + 1]].position +
                           t.vertices[t.indices[i + 2]].position) / 3.0f;
      lo = glm::min(lo, glm::vec2(c.x, c.z));
      hi = glm::max(hi, glm::vec2(c.x, c.z));
    }
    EXPECT_LE(hi.x - lo.x, tile) << "a tile's triangles sit in one square";
    EXPECT_LE(hi.y - lo.y, tile);
    for (const auto& [key, n] : triangles_of(t)) together[key] += n;
  }
  EXPECT_EQ(together, triangles_of(ground));
  // Normals and colours travel with their corners.
  for (const MeshData& t : tiles) {
    for (const Vertex& v : t.vertices) {
      const auto same = [&](const Vertex& w) { return w.position == v.position && w.normal == v.normal && w.color == v.color; };
      ASSERT_TRUE(std::any_of(ground.vertices.begin(), ground.vertices.end(), same));
    }
  }
}

// The same frame from a renderer that cuts the ground and from one that does not: a low sun
// with shadows near the camera, fog far off, casters of both kinds, and a view that sees only
// part of the ground.
TEST_F(RenderTest, ACutGroundDrawsTheSamePictureAsAWholeOne) {
  const MeshData hills = make_hills(400.0f, 60);
  Environment env;
  env.sun_direction = {0.5f, 0.6f, 0.3f};
  env.shadow_distance = 40.0f;
  env.fog_start = 60.0f;
  env.fog_end = 180.0f;
  const Camera camera = Camera::look_at({10, 12, 30}, {-20, 0, -40});
  const auto picture = [&](float tile_metres, FrameStats& stats) {
    RendererConfig config;
    config.shadow_map_size = 1024;
    config.mesh_tile_metres = tile_metres;
    recreate(config);
    renderer_->set_environment(env);
    const MeshHandle ground = upload(hills);
    const MeshHandle cube = upload(make_cube(2.0f, {0.8f, 0.3f, 0.2f, 1.0f}));
    Image image;
    // Twice: the second frame draws on the kept still shadows.
    for (int frame = 0; frame < 2; ++frame) {
      renderer_->begin_frame(camera);
      renderer_->draw(ground, glm::mat4(1.0f), glm::vec4(1.0f), {ShadowRole::kStill, true});
      renderer_->draw(cube, glm::translate(glm::mat4(1.0f), {0, 6, 10}), glm::vec4(1.0f), {ShadowRole::kMoving, true});
      renderer_->draw(cube, glm::translate(glm::mat4(1.0f), {-12, 5, -5}), glm::vec4(1.0f), {ShadowRole::kStill, true});
      renderer_->end_frame();
      image = renderer_->read_pixels();
    }
    stats = renderer_->stats();
    renderer_->destroy_mesh(ground);
    return image;
  };
  FrameStats whole_stats, cut_stats;
  const Image whole = picture(0.0f, whole_stats);
  const Image cut = picture(48.0f, cut_stats);
  ASSERT_EQ(whole.rgba.size(), cut.rgba.size());
  size_t differing = 0;
  for (size_t i = 0; i < whole.rgba.size(); ++i) differing += whole.rgba[i] != cut.rgba[i];
  EXPECT_EQ(differing, 0u);
  EXPECT_LT(cut_stats.triangles, whole_stats.triangles / 2) << "the tiles out of sight were drawn";
}

TEST_F(RenderTest, ADestroyedCutMeshIsNoLongerDrawn) {
  const MeshHandle ground = upload(make_hills(300.0f, 40));
  renderer_->destroy_mesh(ground);
  renderer_->begin_frame(Camera::look_at({0, 20, 30}, {0, 0, 0}));
  renderer_->draw(ground, glm::mat4(1.0f));
  renderer_->end_frame();
  EXPECT_EQ(renderer_->stats().triangles, 0);
  EXPECT_EQ(renderer_->stats().dropped, 1);
  // Its slots go back to the pool: uploading it again takes no more than it gave.
  const MeshHandle again = upload(make_hills(300.0f, 40));
  EXPECT_LE(again.index, 49u);
}

}  // namespace
}  // namespace hf::test
