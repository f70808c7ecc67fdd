/*
 * Runs a navigation surface, its mesh and its crowd of agents inside an engine, on a small level
 * made in code. SetUp leaves that level switched off, so a test can still change the surface or
 * add ground. Once it is on, a stepped frame or a query brings up the mesh, which the services
 * publish for the free query functions. Agents join the crowd as frames run, and their objects
 * follow it. A test that destroys the level must call SetUp again before it touches the level or
 * surface. The bake and cache tests pass files from round to round, so their order matters.
 */
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <unistd.h>

#include "world_fixture.h"

namespace hf::test {
namespace {

// A 40 m square of ground and a 10 m island 20 m off its edge, both mesh colliders below one
// surface; fine cells so a small level builds in milliseconds.
class Level : public WorldTest {
 protected:
  void SetUp() override {
    level = make("Level");
    surface = level->add_component<NavMeshSurface>();
    surface->cell_size = 0.25f;
    surface->tile_size = 32;
    surface->agent_capacity = 16;
    // The ground objects are switched on themselves but stay dormant below the inactive level
    // until a test activates it.
    ground(make("Ground", {}, level), 0, 0, 40)->object().set_active(true);
    ground(make("Island", {}, level), 60, 0, 10)->object().set_active(true);
  }
  // The walker is not parented to the level, so it outlives a destroyed surface. Its speed is set
  // before it is switched on.
  SceneObject* walker(glm::vec3 at) {
    SceneObject* o = make("Walker", at);
    o->add_component<NavMeshAgent>()->speed = 6.0f;
    o->set_active(true);
    return o;
  }
  SceneObject* level = nullptr;
  NavMeshSurface* surface = nullptr;
};

TEST_F(Level, TheMeshIsBuiltFromTheCollidersBelowTheSurfaceWhenFirstNeeded) {
  level->set_active(true);
  EXPECT_EQ(services().nav_mesh, nullptr) << "nothing is built before anything needs it";
  const auto hit = nav_sample_position({20, 3, 20}, 5.0f, kNavWalkableMask);
  ASSERT_TRUE(hit.has_value()) << surface->last_error();
  EXPECT_NEAR(hit->position.y, 0.0f, 0.2f);
  EXPECT_EQ(services().nav_mesh, surface->mesh());
  // The point is 10 m from both the ground's edge at x = 40 and the island's at x = 60, far beyond
  // the 2 m search.
  EXPECT_FALSE(nav_sample_position({50, 0, 5}, 2.0f, kNavWalkableMask).has_value()) << "the gap has no mesh";

  NavPath path;
  ASSERT_TRUE(nav_calculate_path({5, 0, 5}, {35, 0, 35}, kNavAllAreas, path));
  EXPECT_EQ(path.status, NavPathStatus::Complete);
  // A true result does not mean the target can be reached: the call succeeds here too, and only
  // the status tells Partial from Complete.
  ASSERT_TRUE(nav_calculate_path({5, 0, 5}, {65, 0, 5}, kNavAllAreas, path));
  EXPECT_EQ(path.status, NavPathStatus::Partial) << "the island cannot be walked to";
}

TEST_F(Level, AgentsWalkAndTheirObjectsFollowFacingTheWayTheyGo) {
  level->set_active(true);
  SceneObject* o = walker({5, 0, 5});
  auto* agent = o->get_component<NavMeshAgent>();
  EXPECT_TRUE(agent->set_destination({5, 0, 30}));
  frames(1);
  EXPECT_TRUE(agent->is_on_nav_mesh());
  frames(59);
  EXPECT_GT(o->transform().position().z, 7.0f);
  EXPECT_GT(glm::dot(o->transform().forward(), glm::vec3(0, 0, 1)), 0.9f);
  EXPECT_GT(agent->velocity().z, 1.0f);

  // Stopping keeps the destination, which is why the later resume needs no new set_destination to
  // reach z = 30.
  agent->stop();
  frames(60);
  EXPECT_EQ(agent->velocity(), glm::vec3(0.0f)) << "a stopped agent comes exactly to rest";
  const float held = o->transform().position().z;
  agent->resume();
  frames(30);
  EXPECT_GT(o->transform().position().z, held + 1.0f) << "resume walks on along the same path";

  frames(300);
  EXPECT_NEAR(o->transform().position().z, 30.0f, 0.3f);
  EXPECT_LT(agent->remaining_distance(), 0.3f);
  EXPECT_EQ(agent->path_status(), NavPathStatus::Complete);
}

TEST_F(Level, PathsFromAnAgentReportCompletePartialOrNoComputation) {
  level->set_active(true);
  SceneObject* o = walker({5, 0, 5});
  auto* agent = o->get_component<NavMeshAgent>();
  NavPath path;
  ASSERT_TRUE(agent->calculate_path({30, 0, 30}, path)) << "an agent that has not stepped yet joins to answer";
  EXPECT_EQ(path.status, NavPathStatus::Complete);
  ASSERT_TRUE(agent->calculate_path({65, 0, 5}, path));
  EXPECT_EQ(path.status, NavPathStatus::Partial);
  ASSERT_TRUE(agent->calculate_path({200, 0, 200}, path));
  EXPECT_NE(path.status, NavPathStatus::Complete);

  // The call returns false only here, where the agent itself has no mesh to stand on. An
  // unreachable target, as above, still returns true.
  SceneObject* stray = walker({50, 0, 5});
  EXPECT_FALSE(stray->get_component<NavMeshAgent>()->calculate_path({30, 0, 30}, path));
  EXPECT_EQ(path.status, NavPathStatus::Invalid);
}

TEST_F(Level, MovingTheObjectWarpsItsAgent) {
  level->set_active(true);
  SceneObject* o = walker({5, 0, 5});
  // The agent must already be in the crowd before the move, or this would test joining and not the
  // warp.
  frames(2);
  o->transform().set_position({30, 0, 10});
  frames(1);
  EXPECT_TRUE(o->get_component<NavMeshAgent>()->is_on_nav_mesh());
  EXPECT_NEAR(o->transform().position().x, 30.0f, 0.1f) << "not dragged back to where the crowd had it";
}

TEST_F(Level, HundredsOfSpawnsNeverLeakCrowdSlots) {
  level->set_active(true);
  // With 16 slots and 15 walkers a wave, one slot lost per wave would leave the third wave short:
  // 2 lost + 15 needed = 17. The 40 waves make 600 spawns.
  for (int wave = 0; wave < 40; ++wave) {
    std::vector<SceneObject*> herd;
    for (int i = 0; i < 15; ++i) herd.push_back(walker({2.0f + i * 2.0f, 0, 10}));
    frames(1);
    for (SceneObject* o : herd) ASSERT_TRUE(o->get_component<NavMeshAgent>()->is_on_nav_mesh()) << "wave " << wave;
    for (SceneObject* o : herd) engine().destroy(o);
    frames(1);
    ASSERT_EQ(surface->crowd()->agent_count(), 0) << "wave " << wave;
  }
  // Disabling frees the slot too, and enabling takes one again.
  SceneObject* o = walker({5, 0, 5});
  frames(1);
  o->set_active(false);
  // No frame runs between the switch-off and this check, so the slot must be given back at once.
  // Taking one again may wait for the next frame.
  EXPECT_EQ(surface->crowd()->agent_count(), 0);
  o->set_active(true);
  frames(1);
  EXPECT_EQ(surface->crowd()->agent_count(), 1);
}

TEST_F(Level, AnAgentOffTheMeshWaitsAndReadsAsAtRest) {
  level->set_active(true);
  SceneObject* o = walker({50, 0, 5});  // the gap
  auto* agent = o->get_component<NavMeshAgent>();
  agent->set_destination({5, 0, 5});
  frames(3);
  EXPECT_FALSE(agent->is_on_nav_mesh());
  EXPECT_EQ(agent->velocity(), glm::vec3(0.0f));
  EXPECT_EQ(agent->path_status(), NavPathStatus::Invalid);
  // x = 38 is 2 m inside the ground's edge. The destination lies at x = 5, so walking on makes x
  // fall below 37.
  o->transform().set_position({38, 0, 5});
  frames(30);
  EXPECT_TRUE(agent->is_on_nav_mesh()) << "it joins once it stands on the mesh";
  EXPECT_LT(o->transform().position().x, 37.0f) << "and walks to the destination it was given before";
}

TEST_F(Level, TheSurfaceTakesItsMeshAndAgentsWithItWhenDestroyed) {
  level->set_active(true);
  SceneObject* o = walker({5, 0, 5});
  frames(1);
  engine().destroy(level);
  EXPECT_EQ(services().nav_mesh, nullptr);
  EXPECT_EQ(services().nav_crowd, nullptr);
  auto* agent = o->get_component<NavMeshAgent>();
  EXPECT_FALSE(agent->is_on_nav_mesh());
  EXPECT_FALSE(nav_sample_position({5, 0, 5}, 5.0f, kNavAllAreas).has_value());
  // The orphaned agent is stepped with no surface left, which must do no harm.
  frames(2);
  engine().destroy(o);  // leaving a crowd that is gone touches nothing
}

// Four levels share one bake file. The first saves it, the second loads it, the third has an extra
// hill and so rebuilds and rewrites it, and the fourth has the same hill and loads the rewritten
// file.
TEST_F(Level, ABakeLoadsInPlaceOfABuildAndAStaleOneIsRebuiltAndRewritten) {
  level->set_active(true);
  frames(1);
  ASSERT_NE(surface->mesh(), nullptr);
  // The process id in the name keeps test processes running side by side off each other's file.
  const std::string bake =
      (std::filesystem::temp_directory_path() / ("hf_world_bake_" + std::to_string(::getpid()) + ".navbake")).string();
  std::string error;
  ASSERT_TRUE(surface->save_bake(bake, error)) << error;
  engine().destroy(level);
  frames(1);

  SetUp();
  // The path has to be set while the level is still off, before the surface looks for a mesh.
  surface->bake_file = bake;
  level->set_active(true);
  frames(1);
  EXPECT_TRUE(surface->loaded_from_bake()) << surface->last_error();
  EXPECT_TRUE(nav_sample_position({20, 0, 20}, 1.0f, kNavAllAreas).has_value());
  engine().destroy(level);
  frames(1);

  SetUp();
  surface->bake_file = bake;
  ground(make("NewHill", {}, level), 100, 100, 10)->object().set_active(true);  // the level was edited
  level->set_active(true);
  frames(1);
  EXPECT_FALSE(surface->loaded_from_bake()) << "a bake of other geometry is stale";
  EXPECT_TRUE(nav_sample_position({105, 0, 105}, 1.0f, kNavAllAreas).has_value());
  engine().destroy(level);
  frames(1);

  SetUp();  // the edited level again: the build above wrote its bake
  surface->bake_file = bake;
  ground(make("NewHill", {}, level), 100, 100, 10)->object().set_active(true);
  level->set_active(true);
  frames(1);
  EXPECT_TRUE(surface->loaded_from_bake()) << surface->last_error();
  // (105, 105) is the middle of the hill, which spans 100 to 110, so a hit proves that the loaded
  // bake is the edited one.
  EXPECT_TRUE(nav_sample_position({105, 0, 105}, 1.0f, kNavAllAreas).has_value());
  std::filesystem::remove(bake);
}

TEST_F(Level, ACachedMeshIsReadBackAndOneDamagedOrStaleIsBuiltAgainAndReplaced) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("hf_world_cache_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  NavMeshSurface::set_cache_folder(folder / "made_on_first_write");
  const auto flip_a_byte = [](const std::string& file) {
    // Opening with in as well as out keeps the contents; out alone would empty the file. The
    // length stays the same, so only the content can give the damage away.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(std::filesystem::file_size(file) / 2));
    f.put('\x5a');
  };
  const auto cut_short = [](const std::string& file) { std::filesystem::resize_file(file, 100); };
  struct Case {
    const char* what;
    std::function<void(const std::string&)> spoil;
    bool edited;  ///< the level gained a hill since
    bool from_cache;
  };
  // The order is part of the test: each round finds the file the round before left. A false in the
  // last column means the mesh is built and cached, and the true after it proves that the new file
  // can be read.
  const Case cases[] = {
      {"nothing cached yet", nullptr, false, false},
      {"cached by the run before", nullptr, false, true},
      {"a byte of it changed", flip_a_byte, false, false},
      {"rewritten after the damage", nullptr, false, true},
      {"cut short", cut_short, false, false},
      {"cached before the level was edited", nullptr, true, false},
      {"the edited level again", nullptr, true, true},
  };
  bool first = true;
  for (const Case& c : cases) {
    // The fixture has already run SetUp for the first round; a second call there would leave an
    // extra level behind.
    if (!first) SetUp();
    first = false;
    if (c.edited) ground(make("NewHill", {}, level), 100, 100, 10)->object().set_active(true);
    const std::string file = surface->cache_path();
    if (c.spoil) c.spoil(file);
    level->set_active(true);
    frames(1);
    EXPECT_EQ(surface->loaded_from_bake(), c.from_cache) << c.what << ": " << surface->last_error();
    EXPECT_TRUE(nav_sample_position({20, 0, 20}, 1.0f, kNavAllAreas).has_value()) << c.what;
    EXPECT_TRUE(std::filesystem::exists(file)) << c.what << ": a built mesh is cached";
    engine().destroy(level);
    frames(1);
  }
  // The folder is static to NavMeshSurface and outlives this test, so without this line later
  // surfaces in the same process would go on using it.
  NavMeshSurface::set_cache_folder({});
  std::filesystem::remove_all(folder);
}

// This uses the plain WorldTest, since the Level fixture would put ground below the surface. The
// failure shows as a null mesh plus a message, not as a crash.
TEST_F(WorldTest, ASurfaceWithNoGeometrySaysSo) {
  SceneObject* empty = make("Empty");
  auto* s = empty->add_component<NavMeshSurface>();
  empty->set_active(true);
  frames(1);
  EXPECT_EQ(s->mesh(), nullptr);
  EXPECT_NE(s->last_error().find("no walkable geometry"), std::string::npos) << s->last_error();
}

}  // namespace
}  // namespace hf::test
