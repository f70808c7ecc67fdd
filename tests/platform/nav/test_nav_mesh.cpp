/*
 * Tests building a navmesh and asking it two kinds of question: the nearest allowed point, and the
 * path between two points. Queries run on the shared test mesh, with an area mask deciding which
 * surfaces may be used. The build tests make their own meshes, once from deliberately broken input
 * and once with different thread counts. Path results are judged by status first, since corners
 * mean something only when the status is Complete or Partial.
 */
#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "platform/nav/nav_fixture.h"
#include "platform/nav/nav_mesh.h"

namespace hf {
namespace {

using test::kAreaMud;
using test::test_mesh;
using test::test_settings;

// One query and its expected answer. When no hit is expected, the area is not looked at.
struct SampleCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  glm::vec3 point;
  float max_distance;
  uint32_t mask;
  std::optional<glm::vec3> expected;  ///< Where the hit should land, or no hit.
  uint8_t area;
};

// GoogleTest finds this through the type's namespace and prints the name in place of the raw
// bytes.
void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

class NavSampleTest : public testing::TestWithParam<SampleCase> {};

TEST_P(NavSampleTest, FindsNearestAllowedPointWithinReach) {
  const SampleCase& c = GetParam();
  const std::optional<NavHit> hit = test_mesh().sample_position(c.point, c.max_distance, c.mask);
  // Both sides must agree before either is dereferenced; the return below then leaves the cases
  // that rightly found nothing.
  ASSERT_EQ(hit.has_value(), c.expected.has_value());
  if (!hit) return;
  // Detail meshes are accurate to a cell height; x and z snap no further than a cell.
  EXPECT_NEAR(hit->position.x, c.expected->x, 0.3f);
  EXPECT_NEAR(hit->position.y, c.expected->y, 0.2f);
  EXPECT_NEAR(hit->position.z, c.expected->z, 0.3f);
  EXPECT_EQ(hit->area, c.area);
  // The distance is measured in three dimensions from the point asked about, so height uses up
  // reach as well.
  EXPECT_NEAR(hit->distance, glm::distance(hit->position, c.point), 1e-4f);
  EXPECT_LE(hit->distance, c.max_distance);
}

// Bit n of a mask admits area n, so mud, area 3, is removed by clearing the bit worth 8.
constexpr uint32_t kNoMud = kNavAllAreas & ~(1u << kAreaMud);

// Several cases come in pairs on either side of a limit. A point 5 m up is missed with reach 2 and
// found with 6. From z = 37 the edge of the mud at 34 is 3 m away, so reach 2 finds nothing
// without mud and reach 4 finds the edge. The middle of the wall is at least 2 m from any ground,
// beyond its reach of 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavSampleTest,
    testing::Values(
        SampleCase{"just_above_ground", {5, 1, 5}, 2, kNavAllAreas, glm::vec3{5, 0, 5}, kNavAreaWalkable},
        SampleCase{"too_high_for_reach", {5, 5, 5}, 2, kNavAllAreas, std::nullopt, 0},
        SampleCase{"high_but_reach_enough", {5, 5, 5}, 6, kNavAllAreas, glm::vec3{5, 0, 5}, kNavAreaWalkable},
        SampleCase{"mud_reports_its_area", {20, 0.5f, 37}, 2, kNavAllAreas, glm::vec3{20, 0, 37}, kAreaMud},
        SampleCase{"mud_excluded_nothing_near", {20, 0, 37}, 2, kNoMud, std::nullopt, 0},
        SampleCase{"mud_excluded_walkable_edge", {20, 0, 37}, 4, kNoMud, glm::vec3{20, 0, test::kMudZ}, 0},
        SampleCase{"unity_mask_one_is_walkable", {20, 0, 37}, 4, kNavWalkableMask, glm::vec3{20, 0, test::kMudZ}, 0},
        SampleCase{"empty_mask", {5, 0, 5}, 2, 0u, std::nullopt, 0},
        // The wall's footprint is no mesh; the nearest ground is past the eroded edge.
        SampleCase{"inside_wall", {20, 0, 20}, 1, kNavAllAreas, std::nullopt, 0},
        // An absurd radius must still answer (Detour would otherwise loop over a huge grid).
        SampleCase{"huge_radius", {-1e6f, 0, -1e6f}, 1e30f, kNavAllAreas, glm::vec3{0.5f, 0, 0.5f}, 0},
        SampleCase{"nan_point", {NAN, 0, 0}, 2, kNavAllAreas, std::nullopt, 0},
        SampleCase{"negative_reach", {5, 0, 5}, -1, kNavAllAreas, std::nullopt, 0}),
    [](const testing::TestParamInfo<SampleCase>& info) { return info.param.name; });

// Tests 101 evenly spaced points including both ends. On a 40 m segment they are 0.4 m apart,
// close enough to notice a crossing of the 4 m thick wall, though not a tiny clip of a corner.
bool crosses_wall(glm::vec3 a, glm::vec3 b) {
  for (int i = 0; i <= 100; ++i) {
    const glm::vec3 p = glm::mix(a, b, static_cast<float>(i) / 100.0f);
    if (p.x > test::kWallX0 && p.x < test::kWallX1 && p.z > test::kWallZ0 && p.z < test::kWallZ1) return true;
  }
  return false;
}

TEST(NavPathTest, GoesRoundTheWall) {
  const glm::vec3 from{20, 0, 10}, to{20, 0, 30};
  const NavPath path = test_mesh().calculate_path(from, to, kNavAllAreas);
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  // A straight line would have two corners; going round the wall needs at least one turn between
  // them.
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_LT(glm::distance(path.corners.front(), from), 0.3f);
  EXPECT_LT(glm::distance(path.corners.back(), to), 0.3f);
  // Starts at 1 because each corner is paired with the one before it.
  for (size_t i = 1; i < path.corners.size(); ++i) {
    EXPECT_FALSE(crosses_wall(path.corners[i - 1], path.corners[i])) << "segment " << i;
  }
  // Round either end of the wall: two legs of at least sqrt(12^2 + 8^2).
  EXPECT_GT(path.length(), 28.0f);
}

TEST(NavPathTest, UnreachableIslandGivesPartialPathEndingAtNearestShore) {
  // One start lies behind the wall. All three must end at the same place, so the end may not
  // depend on where the search began.
  for (const glm::vec3 from : {glm::vec3{20, 0, 10}, glm::vec3{20, 0, 5}, glm::vec3{5, 0, 30}}) {
    const NavPath path = test_mesh().calculate_path(from, {65, 0, 5}, kNavAllAreas);
    ASSERT_EQ(path.status, NavPathStatus::Partial);
    ASSERT_GE(path.corners.size(), 2u);
    // The ground's east edge, pushed in by the agent radius, level with the goal: not just
    // some point on the shore the search happened to end at.
    EXPECT_NEAR(path.corners.back().x, 40.0f - test_settings().agent_radius, 0.4f) << from.z;
    EXPECT_NEAR(path.corners.back().z, 5.0f, 0.3f) << from.z;
  }
}

TEST(NavPathTest, OffMeshEndsOrExcludedAreasAreInvalid) {
  // Each case has one reason to fail: an end off the mesh, too high above it, on an excluded area,
  // or not finite.
  struct Case { const char* name; glm::vec3 from, to; uint32_t mask; };
  const Case cases[] = {
      {"start_outside_level", {20, 0, -10}, {20, 0, 10}, kNavAllAreas},
      {"goal_outside_level", {20, 0, 10}, {20, 0, 100}, kNavAllAreas},
      {"goal_inside_wall", {20, 0, 10}, {20, 0, 20}, kNavAllAreas},
      {"start_high_above", {20, 10, 10}, {20, 0, 30}, kNavAllAreas},
      {"start_on_excluded_mud", {20, 0, 38}, {20, 0, 10}, kNoMud},
      {"nan_goal", {20, 0, 10}, {NAN, 0, 10}, kNavAllAreas},
  };
  NavPath path;
  path.corners.assign(3, glm::vec3(1.0f));  // left over from an earlier query
  for (const Case& c : cases) {
    // This overload fills a path owned by the caller, so a failed query must also empty it, or old
    // corners could be taken for a route.
    EXPECT_EQ(test_mesh().calculate_path(c.from, c.to, c.mask, path), NavPathStatus::Invalid) << c.name;
    EXPECT_TRUE(path.corners.empty()) << c.name;
  }
}

TEST(NavPathTest, MaskKeepsPathOffExcludedArea) {
  // Straight along the mud is shortest; without mud the path must stay on the walkable side.
  const glm::vec3 from{2, 0, 33}, to{38, 0, 33};
  const NavPath any = test_mesh().calculate_path(from, to, kNavAllAreas);
  const NavPath dry = test_mesh().calculate_path(from, to, kNoMud);
  ASSERT_EQ(any.status, NavPathStatus::Complete);
  ASSERT_EQ(dry.status, NavPathStatus::Complete);
  // The small allowance lets a corner lie on the border itself at z = 34.
  for (const glm::vec3& c : dry.corners) EXPECT_LT(c.z, test::kMudZ + 0.01f);

  // Shows that ground and mud are connected when both are allowed, so the refusal below comes from
  // the mask.
  const NavPath through = test_mesh().calculate_path({20, 0, 38}, {20, 0, 30}, kNavAllAreas);
  EXPECT_EQ(through.status, NavPathStatus::Complete);
  // The goal is 4 m inside the excluded strip. The answer is Invalid, not a partial path up to its
  // edge.
  const NavPath blocked = test_mesh().calculate_path({20, 0, 30}, {20, 0, 38}, kNoMud);
  EXPECT_EQ(blocked.status, NavPathStatus::Invalid);
}

TEST(NavBuildTest, RejectsBrokenInputWithAReason) {
  const test::NavLevel level = test::make_test_level();
  // The small inputs are one triangle each, varied by a single fault, so that the expected message
  // cannot be hidden by another complaint.
  const std::vector<glm::vec3> three = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  const std::vector<glm::vec3> nan_vertex = {{0, 0, 0}, {NAN, 0, 0}, {0, 0, 1}};
  const std::vector<uint32_t> tri = {0, 2, 1};
  const std::vector<uint32_t> bad_index = {0, 2, 7};
  const std::vector<uint32_t> not_triangles = {0, 2, 1, 0};
  const std::vector<uint8_t> two_areas = {0, 0};
  const std::vector<uint8_t> huge_area = {40};
  const std::vector<uint8_t> not_walkable = {kNavAreaNotWalkable};

  // The text in the last field need only occur somewhere in the error, which leaves the rest of
  // the wording free.
  struct Case { const char* name; NavGeometry geometry; NavBuildSettings settings; const char* says; };
  NavBuildSettings zero_cell = test_settings();
  zero_cell.cell_size = 0.0f;
  NavBuildSettings tiny_tiles = test_settings();
  tiny_tiles.tile_size = 4;
  const Case cases[] = {
      {"empty", {}, test_settings(), "no triangles"},
      {"index_past_vertices", {three, bad_index, {}}, test_settings(), "triangle 0 uses vertex 7"},
      {"ragged_indices", {three, not_triangles, {}}, test_settings(), "not a multiple of 3"},
      {"area_count", {three, tri, two_areas}, test_settings(), "2 area ids given for 1 triangles"},
      {"area_out_of_range", {three, tri, huge_area}, test_settings(), "triangle 0 has area 40"},
      {"nan_vertex", {nan_vertex, tri, {}}, test_settings(), "vertex 1 is not finite"},
      {"zero_cell_size", level.geometry(), zero_cell, "cell_size"},
      {"tile_size_too_small", level.geometry(), tiny_tiles, "tile_size"},
      {"nothing_walkable", {three, tri, not_walkable}, test_settings(), "no walkable surface"},
  };
  for (const Case& c : cases) {
    const NavMeshResult result = NavMesh::build(c.geometry, c.settings, 1);
    EXPECT_FALSE(result) << c.name;
    EXPECT_NE(result.error().find(c.says), std::string::npos) << c.name << ": " << result.error();
  }
}

TEST(NavBuildTest, SameMeshWhateverTheThreadCount) {
  const test::NavLevel level = test::make_test_level();
  const NavMeshResult one = NavMesh::build(level.geometry(), test_settings(), 1);
  const NavMeshResult four = NavMesh::build(level.geometry(), test_settings(), 4);
  // Both builds must have succeeded before their meshes are read below.
  ASSERT_TRUE(one && four);
  EXPECT_EQ(one->polygon_count(), four->polygon_count());
  EXPECT_EQ(one->tile_count(), four->tile_count());
  const NavPath a = one->calculate_path({20, 0, 10}, {20, 0, 30}, kNavAllAreas);
  const NavPath b = four->calculate_path({20, 0, 10}, {20, 0, 30}, kNavAllAreas);
  // Corners are compared exactly, without tolerance: the number of threads may not change even the
  // last bit of a coordinate.
  EXPECT_EQ(a.corners, b.corners);
}

}  // namespace
}  // namespace hf
