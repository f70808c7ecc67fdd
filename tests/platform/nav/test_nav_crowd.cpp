/*
 * Drives simulated agents over the shared test level and checks how they move, stop, fail and get
 * recycled. Each test gets its own crowd of 64 slots on the common mesh, spawns agents into it and
 * addresses them by handle. Orders such as a destination or a stop take effect over later calls to
 * step(), so tests give an order, run some simulated seconds and then read position, velocity and
 * path state. Handles carry a slot index and a generation, which is how a removed agent's handle
 * is told from its successor's.
 */
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_fixture.h"

namespace hf {
namespace {

constexpr float kDt = 1.0f / 30.0f;

// Leaves out height, so speed is measured along the ground.
float flat_speed(glm::vec3 v) { return std::hypot(v.x, v.z); }

// The comparisons are strict: a point exactly on the wall's edge counts as outside.
bool inside_wall(glm::vec3 p) {
  return p.x > test::kWallX0 && p.x < test::kWallX1 && p.z > test::kWallZ0 && p.z < test::kWallZ1;
}

class NavCrowdTest : public testing::Test {
 protected:
  void SetUp() override {
    NavCrowdSettings settings;
    settings.capacity = 64;
    crowd = NavCrowd::create(test::test_mesh(), settings);
    ASSERT_NE(crowd, nullptr);
  }

  // Reports a failure with EXPECT because ASSERT needs a function returning void. The default
  // handle returned then is one the crowd refuses, so later calls on it fail too.
  NavAgentHandle spawn(glm::vec3 at, float speed = 3.5f, float acceleration = 8.0f) {
    NavAgentParams params;
    params.speed = speed;
    params.acceleration = acceleration;
    const std::optional<NavAgentHandle> agent = crowd->add_agent(at, params);
    EXPECT_TRUE(agent.has_value());
    return agent.value_or(NavAgentHandle{});
  }

  // Advances in whole steps of 1/30 s, so one second takes about 30 of them and a fraction is
  // rounded up.
  void run(float seconds) {
    for (float t = 0; t < seconds; t += kDt) crowd->step(kDt);
  }

  // Rebuilt for each test, so no agents carry over. The mesh it walks on is static and outlives
  // it.
  std::unique_ptr<NavCrowd> crowd;
};

TEST_F(NavCrowdTest, WalksRoundTheWallWithinItsLimitsAndArrives) {
  const glm::vec3 goal{20, 0, 30};
  const NavAgentHandle agent = spawn({20, 0, 10}, 3.0f, 8.0f);
  ASSERT_TRUE(crowd->set_destination(agent, goal));
  EXPECT_TRUE(crowd->has_path(agent));

  crowd->step(kDt);
  // From rest, one step at 8 m/s² may add at most 8/30, about 0.27 m/s.
  EXPECT_LE(flat_speed(crowd->velocity(agent)), 8.0f * kDt + 1e-3f) << "acceleration limit";
  // The straight line is 20 m, while the way round a wall end is nearly 29 m. The limit of 25
  // tells the two apart.
  const float start_remaining = crowd->remaining_distance(agent);
  // Measured along the corridor round the wall, not straight through it.
  EXPECT_GT(start_remaining, 25.0f);
  EXPECT_TRUE(std::isfinite(start_remaining));

  float top_speed = 0.0f;
  // Twenty seconds at 3 m/s would cover 60 m, about twice the route, which leaves room for
  // speeding up and slowing down.
  for (float t = 0; t < 20.0f; t += kDt) {
    crowd->step(kDt);
    top_speed = std::max(top_speed, flat_speed(crowd->velocity(agent)));
    ASSERT_FALSE(inside_wall(crowd->position(agent))) << "at t=" << t;
  }
  EXPECT_LE(top_speed, 3.0f * 1.02f);
  EXPECT_GT(top_speed, 3.0f * 0.9f);
  // Exactly zero is the sign of arrival, and the path below still counts as present and complete.
  EXPECT_EQ(crowd->remaining_distance(agent), 0.0f);
  EXPECT_LT(glm::distance(crowd->position(agent), goal), 0.2f);
  EXPECT_EQ(crowd->velocity(agent), glm::vec3(0.0f));
  EXPECT_EQ(crowd->path_status(agent), NavPathStatus::Complete);
  EXPECT_TRUE(crowd->has_path(agent));
}

TEST_F(NavCrowdTest, DestinationSetEveryFrameStillArrives) {
  // Game code hands over its target every frame; that must not restart planning each time.
  const glm::vec3 goal{20, 0, 30};
  const NavAgentHandle agent = spawn({20, 0, 10});
  for (float t = 0; t < 20.0f; t += kDt) {
    ASSERT_TRUE(crowd->set_destination(agent, goal));
    crowd->step(kDt);
  }
  EXPECT_LT(glm::distance(crowd->position(agent), goal), 0.2f);
  EXPECT_EQ(crowd->remaining_distance(agent), 0.0f);
}

TEST_F(NavCrowdTest, ReturningToAnEarlierDestinationReplansToIt) {
  // The point asked for last is remembered so that asking again skips the mesh search; going
  // back to an older point, or asking again after the path was dropped, must plan anew.
  const glm::vec3 a{20, 0, 30}, b{38, 0, 10};
  const NavAgentHandle agent = spawn({20, 0, 10});
  ASSERT_TRUE(crowd->set_destination(agent, a));
  run(0.5f);
  ASSERT_TRUE(crowd->set_destination(agent, b));
  // The destination is compared with a tolerance because it is a point on the mesh, not
  // necessarily the exact point asked for.
  EXPECT_LT(glm::distance(crowd->destination(agent), b), 0.2f);
  run(0.5f);
  ASSERT_TRUE(crowd->set_destination(agent, a));
  EXPECT_LT(glm::distance(crowd->destination(agent), a), 0.2f);
  // The same point was requested just before the reset, so a shortcut for repeated requests would
  // leave the agent without a path here.
  ASSERT_TRUE(crowd->reset_path(agent));
  ASSERT_TRUE(crowd->set_destination(agent, a));
  EXPECT_TRUE(crowd->has_path(agent));
  run(20.0f);
  EXPECT_LT(glm::distance(crowd->position(agent), a), 0.2f);
}

TEST_F(NavCrowdTest, StopBrakesKeepingThePathAndResumeWalksOn) {
  // Start and goal share z = 10, clear of the wall, so the route is a straight 36 m. The distance
  // check after the halt relies on that.
  const glm::vec3 goal{38, 0, 10};
  const NavAgentHandle agent = spawn({2, 0, 10}, 3.5f, 8.0f);
  ASSERT_TRUE(crowd->set_destination(agent, goal));
  run(3.0f);
  const float cruising = flat_speed(crowd->velocity(agent));
  ASSERT_GT(cruising, 3.0f);

  ASSERT_TRUE(crowd->stop(agent));
  EXPECT_TRUE(crowd->is_stopped(agent));
  crowd->step(kDt);
  const float braking = flat_speed(crowd->velocity(agent));
  EXPECT_GT(braking, 0.0f) << "a stopped agent slows down, it does not freeze";
  // One step may take off no more than 8/30 m/s: from 3.5 the speed must still be at least about
  // 3.23.
  EXPECT_GE(braking, cruising - 8.0f * kDt - 1e-3f);

  // Braking from 3.5 m/s at 8 m/s² takes about 0.44 s, well inside this run.
  run(2.0f);
  EXPECT_EQ(crowd->velocity(agent), glm::vec3(0.0f));
  const glm::vec3 halted = crowd->position(agent);
  run(1.0f);
  // Exact equality is intended: a halted agent must not drift at all.
  EXPECT_EQ(crowd->position(agent), halted);
  EXPECT_TRUE(crowd->has_path(agent));
  EXPECT_EQ(crowd->path_status(agent), NavPathStatus::Complete);
  const float left = crowd->remaining_distance(agent);
  EXPECT_NEAR(left, glm::distance(halted, goal), 0.3f);

  ASSERT_TRUE(crowd->resume(agent));
  EXPECT_FALSE(crowd->is_stopped(agent));
  run(1.0f);
  EXPECT_GT(flat_speed(crowd->velocity(agent)), 2.0f);
  // About 25 m remain after the halt, roughly 7.5 s at full speed.
  run(12.0f);
  EXPECT_EQ(crowd->remaining_distance(agent), 0.0f);
  EXPECT_LT(glm::distance(crowd->position(agent), goal), 0.2f);
}

TEST_F(NavCrowdTest, ZeroSpeedBrakesLikeStop) {
  const NavAgentHandle agent = spawn({2, 0, 10});
  ASSERT_TRUE(crowd->set_destination(agent, {38, 0, 10}));
  run(2.0f);
  // At 10 m/s² the agent needs about 0.35 s to stop from 3.5 m/s, so the one-second run is ample.
  ASSERT_TRUE(crowd->set_acceleration(agent, 10.0f));
  ASSERT_TRUE(crowd->set_speed(agent, 0.0f));
  run(1.0f);
  EXPECT_EQ(crowd->velocity(agent), glm::vec3(0.0f));
  EXPECT_TRUE(crowd->has_path(agent));
  // Zero is a valid speed, a negative one is not. NaN needs its own check because it compares
  // false with everything.
  EXPECT_FALSE(crowd->set_speed(agent, -1.0f));
  EXPECT_FALSE(crowd->set_acceleration(agent, NAN));
}

TEST_F(NavCrowdTest, UnreachableDestinationIsPartialAndWarpFixesIt) {
  const glm::vec3 island{65, 0, 5};
  const NavAgentHandle agent = spawn({20, 0, 5});
  ASSERT_TRUE(crowd->set_destination(agent, island));
  run(12.0f);
  EXPECT_EQ(crowd->path_status(agent), NavPathStatus::Partial);
  EXPECT_TRUE(crowd->has_path(agent));
  // It walks as far as the ground goes towards the island and waits there.
  EXPECT_NEAR(crowd->position(agent).x, 40.0f - test::test_settings().agent_radius, 0.4f);

  // A refused warp must leave the agent where it was, which is the ground's edge at 40 m less the
  // 0.5 m radius.
  EXPECT_FALSE(crowd->warp(agent, {50, 0, 5})) << "the gap between ground and island is no mesh";
  EXPECT_NEAR(crowd->position(agent).x, 39.5f, 0.4f);

  // No new destination is given after the warp: the agent has to plan again to the one it already
  // had, now about 4.2 m away on the same island.
  ASSERT_TRUE(crowd->warp(agent, {62, 0, 2}));
  EXPECT_LT(glm::distance(crowd->position(agent), glm::vec3(62, 0, 2)), 0.2f);
  EXPECT_EQ(crowd->velocity(agent), glm::vec3(0.0f));
  run(5.0f);
  EXPECT_EQ(crowd->path_status(agent), NavPathStatus::Complete);
  EXPECT_LT(glm::distance(crowd->position(agent), island), 0.2f);
}

TEST_F(NavCrowdTest, DestinationOffTheMeshIsRefusedAndTheOldPlanKept) {
  const glm::vec3 goal{38, 0, 10};
  const NavAgentHandle agent = spawn({2, 0, 10});
  ASSERT_TRUE(crowd->set_destination(agent, goal));
  run(0.5f);
  // Neither a far-off point nor a NaN may disturb the running plan; the destination and status
  // read afterwards still belong to the first goal.
  EXPECT_FALSE(crowd->set_destination(agent, {20, 0, 200}));
  EXPECT_FALSE(crowd->set_destination(agent, {NAN, 0, 0}));
  EXPECT_LT(glm::distance(crowd->destination(agent), goal), 0.1f);
  EXPECT_EQ(crowd->path_status(agent), NavPathStatus::Complete);
}

TEST_F(NavCrowdTest, RefusesAgentsOffTheMeshOrWithBrokenParams) {
  EXPECT_FALSE(crowd->add_agent({20, 0, 20}, {}).has_value()) << "inside the wall";
  EXPECT_FALSE(crowd->add_agent({50, 0, 5}, {}).has_value()) << "between ground and island";
  NavAgentParams broken;
  broken.radius = 0.0f;
  EXPECT_FALSE(crowd->add_agent({5, 0, 5}, broken).has_value());
  // Restores the defaults, so that the speed is the only broken value in the next attempt.
  broken = {};
  broken.speed = NAN;
  EXPECT_FALSE(crowd->add_agent({5, 0, 5}, broken).has_value());
  // Refused agents must not use up a slot.
  EXPECT_EQ(crowd->agent_count(), 0);
}

TEST_F(NavCrowdTest, SlotsAreReusedAcrossManySpawnsAndDespawns) {
  std::vector<NavAgentHandle> alive;
  // Lays out 8 columns and 4 rows on the near side of the wall, with z from 2 to 12.5. Index 13 is
  // column 5, row 1, so x = 24.5 and z = 5.5. Positions repeat after 32, so agents in a full crowd
  // share spots in pairs.
  auto spot = [](int i) { return glm::vec3(2.0f + static_cast<float>(i % 8) * 4.5f, 0, 2.0f + static_cast<float>(i / 8 % 4) * 3.5f); };
  for (int i = 0; i < crowd->capacity(); ++i) alive.push_back(spawn(spot(i)));
  EXPECT_FALSE(crowd->add_agent(spot(0), {}).has_value()) << "the crowd is full";

  // A level spawning and killing creatures for a long time: every death frees exactly the slot
  // the next spawn needs.
  uint32_t seed = 12345;
  for (int cycle = 0; cycle < 1000; ++cycle) {
    seed = seed * 1664525u + 1013904223u;
    const size_t victim = (seed >> 8) % alive.size();
    const NavAgentHandle dead = alive[victim];
    ASSERT_TRUE(crowd->remove_agent(dead)) << "cycle " << cycle;
    const std::optional<NavAgentHandle> born = crowd->add_agent(spot(cycle), {});
    ASSERT_TRUE(born.has_value()) << "cycle " << cycle;
    // Checked after the respawn, when the slot is occupied again: an old handle must not come back
    // to life with it.
    EXPECT_FALSE(crowd->is_valid(dead));
    EXPECT_FALSE(crowd->has_path(*born)) << "a reused slot starts fresh";
    EXPECT_EQ(crowd->velocity(*born), glm::vec3(0.0f));
    alive[victim] = *born;
    // Gives the agents paths and movement now and then, so that recycled slots have old state to
    // clear. Without this the fresh-slot checks above would prove little.
    if (cycle % 50 == 0) {
      for (const NavAgentHandle a : alive) crowd->set_destination(a, spot(cycle + 3));
      crowd->step(kDt);
    }
  }
  EXPECT_EQ(crowd->agent_count(), crowd->capacity());
  for (const NavAgentHandle a : alive) EXPECT_TRUE(crowd->remove_agent(a));
  EXPECT_EQ(crowd->agent_count(), 0);
  // Fills the crowd once more to show that no slot was lost over the thousand cycles.
  for (int i = 0; i < crowd->capacity(); ++i) EXPECT_TRUE(crowd->add_agent(spot(i), {}).has_value());
}

TEST_F(NavCrowdTest, StaleHandleIsRefusedEverywhere) {
  const NavAgentHandle old_agent = spawn({5, 0, 5});
  ASSERT_TRUE(crowd->remove_agent(old_agent));
  const NavAgentHandle new_agent = spawn({5, 0, 5});
  // Without the same index and a different generation, the loop below would not test the
  // generation check.
  ASSERT_EQ(new_agent.index, old_agent.index) << "the freed slot is the one reused";
  ASSERT_NE(new_agent.generation, old_agent.generation);

  // Covers a reused slot with an old generation, a default handle, and an index far beyond the 64
  // slots. The arguments passed are otherwise valid, so a refusal can only come from the handle.
  for (const NavAgentHandle stale : {old_agent, NavAgentHandle{}, NavAgentHandle{9999, 1}}) {
    EXPECT_FALSE(crowd->is_valid(stale));
    EXPECT_FALSE(crowd->set_destination(stale, {30, 0, 5}));
    EXPECT_FALSE(crowd->set_speed(stale, 1.0f));
    EXPECT_FALSE(crowd->set_acceleration(stale, 1.0f));
    EXPECT_FALSE(crowd->set_radius(stale, 0.3f));
    EXPECT_FALSE(crowd->stop(stale));
    EXPECT_FALSE(crowd->resume(stale));
    EXPECT_FALSE(crowd->warp(stale, {6, 0, 6}));
    EXPECT_FALSE(crowd->reset_path(stale));
    EXPECT_FALSE(crowd->has_path(stale));
    EXPECT_EQ(crowd->path_status(stale), NavPathStatus::Invalid);
    EXPECT_EQ(crowd->position(stale), glm::vec3(0.0f));
    EXPECT_FALSE(crowd->remove_agent(stale));
  }
  // None of that reached the agent now living in the slot.
  EXPECT_TRUE(crowd->is_valid(new_agent));
  // The refused destination, stop and warp would each show up in one of these three checks.
  EXPECT_FALSE(crowd->has_path(new_agent));
  EXPECT_FALSE(crowd->is_stopped(new_agent));
  EXPECT_LT(glm::distance(crowd->position(new_agent), glm::vec3(5, 0, 5)), 0.2f);
  EXPECT_EQ(crowd->agent_count(), 1);
}

TEST_F(NavCrowdTest, ResetPathBrakesAndForgetsTheDestination) {
  const NavAgentHandle agent = spawn({2, 0, 10});
  ASSERT_TRUE(crowd->set_destination(agent, {38, 0, 10}));
  run(2.0f);
  ASSERT_TRUE(crowd->reset_path(agent));
  EXPECT_FALSE(crowd->has_path(agent));
  EXPECT_EQ(crowd->path_status(agent), NavPathStatus::Invalid);
  // Infinity means there is nowhere to go; zero would read as having arrived.
  EXPECT_TRUE(std::isinf(crowd->remaining_distance(agent)));
  run(2.0f);
  EXPECT_EQ(crowd->velocity(agent), glm::vec3(0.0f));
}

TEST_F(NavCrowdTest, AgentsPassEachOtherWithoutOverlapping) {
  // Two agents walking head-on along the same line must steer round each other.
  const NavAgentHandle a = spawn({4, 0, 10});
  // Each has 32 m to walk, a little over 9 s at 3.5 m/s, so the 15 s loop leaves time for the
  // detour.
  const NavAgentHandle b = spawn({36, 0, 10});
  ASSERT_TRUE(crowd->set_destination(a, {36, 0, 10}));
  ASSERT_TRUE(crowd->set_destination(b, {4, 0, 10}));
  float closest = INFINITY;
  for (float t = 0; t < 15.0f; t += kDt) {
    crowd->step(kDt);
    // Taken after each step, because the final positions alone would not show an overlap in
    // passing.
    closest = std::min(closest, glm::distance(crowd->position(a), crowd->position(b)));
  }
  EXPECT_GT(closest, 0.8f) << "two radii of 0.5 m, allowing a little squeeze";
  EXPECT_LT(glm::distance(crowd->position(a), glm::vec3(36, 0, 10)), 0.5f);
  EXPECT_LT(glm::distance(crowd->position(b), glm::vec3(4, 0, 10)), 0.5f);
}

}  // namespace
}  // namespace hf
