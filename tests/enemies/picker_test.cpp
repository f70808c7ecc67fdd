// The three destination pickers share one procedure: scatter a candidate round a base point,
// put it on the mesh, and keep it only if the creature can walk there. On the level the island
// 30 m off the ground can be seen but not reached, and beyond it there is no mesh at all.

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "enemy_fixture.h"

namespace hf::test {
namespace {

/// Collects the log lines of a test, so the pickers' "Partial ..." and "Invalid ..." lines can
/// be counted.
class LogLines : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> lines;
  size_t count(const std::string& text) const {
    size_t n = 0;
    for (const auto& l : lines)
      if (l == text) ++n;
    return n;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    lines.emplace_back(msg.payload.data(), msg.payload.size());
  }
  void flush_() override {}
};

class Pickers : public EnemyTest {
 protected:
  void SetUp() override {
    load_level();
    sink = std::make_shared<LogLines>();
    spdlog::default_logger()->sinks().push_back(sink);
    level_before = spdlog::get_level();
    spdlog::set_level(spdlog::level::debug);
    ai = spawn({20, 0, 20});
    frames(2);
    ai->Test();  // stands, so nothing but the picks under test moves its target
  }
  void TearDown() override {
    spdlog::set_level(level_before);
    auto& sinks = spdlog::default_logger()->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
  }
  glm::vec3 common() { return object("commonDestination1")->transform().position(); }

  std::shared_ptr<LogLines> sink;
  spdlog::level::level_enum level_before = spdlog::level::info;
  Enemy_AI* ai = nullptr;
};

TEST_F(Pickers, AReachableForwardPointIsKept) {
  // The forward base lies 10..20 m along +x and 20 m along +z of the player: on the ground.
  place_player({10, 1, 10});
  const glm::vec3 p = ai->get_forwardPt();
  EXPECT_TRUE(ai->isvalidPath);
  EXPECT_NE(p, common());
  EXPECT_EQ(ai->path.status, NavPathStatus::Complete);
  EXPECT_TRUE(nav_sample_position(p, 0.5f, kNavAllAreas).has_value()) << "the point is on the mesh";
  EXPECT_EQ(sink->count("Partial forward") + sink->count("Invalid forward"), 0u);
}

TEST_F(Pickers, PointsOnlyOnTheIslandExhaustTheRetriesAndFallBackToTheCommonDestination) {
  // The forward base lands on the island (x 90..110, z 0..20) whatever the scatter.
  place_player({80, 1, -10});
  const glm::vec3 p = ai->get_forwardPt();
  EXPECT_FALSE(ai->isvalidPath);
  EXPECT_EQ(p, common());
  EXPECT_EQ(ai->path.status, NavPathStatus::Partial);
  EXPECT_EQ(sink->count("Partial forward"), static_cast<size_t>(Enemy_AI::kDestinationPickAttempts))
      << "one try per candidate up to the bound, no more";
}

TEST_F(Pickers, PointsOffEveryMeshAreInvalidAndFallBackToo) {
  place_player({300, 1, 300});
  ai->isvalidPath = true;  // a valid earlier pick must not leak into this one
  const glm::vec3 p = ai->get_forwardPt();
  EXPECT_FALSE(ai->isvalidPath);
  EXPECT_EQ(p, common());
  EXPECT_EQ(sink->count("Invalid forward"), static_cast<size_t>(Enemy_AI::kDestinationPickAttempts));
}

TEST_F(Pickers, PatrolAndFarPointsStayNearTheCreatureAndOnReachableGround) {
  struct Case {
    const char* what;
    bool far;
    float reach_x, reach_z;  // base range plus the 10 m scatter
  };
  const Case cases[] = {{"patrol", false, 10 + 10, 5 + 10}, {"far", true, 50 + 10, 50 + 10}};
  for (const Case& c : cases) {
    for (int i = 0; i < 20; ++i) {
      const glm::vec3 me = ai->transform().position();
      const glm::vec3 p = c.far ? ai->get_FakePOS() : ai->get_PetrolingPOS();
      if (!ai->isvalidPath) {
        EXPECT_EQ(p, common()) << c.what;
        continue;
      }
      EXPECT_LE(std::abs(p.x - me.x), c.reach_x + 0.5f) << c.what;
      EXPECT_LE(std::abs(p.z - me.z), c.reach_z + 0.5f) << c.what;
      EXPECT_LE(p.x, 60.5f) << c.what << ": never the island";
    }
  }
}

TEST_F(Pickers, WhenNoPathCanBeComputedTheStoredOutcomeDecides) {
  // A creature off the mesh has no agent slot, so no path can be computed from it; the pick
  // ends at once and follows what the previous pick found.
  Enemy_AI* stray = spawn({75, 0, 10});
  frames(2);
  ASSERT_FALSE(stray->ref_agent->is_on_nav_mesh());
  place_player({20, 1, 10});  // the sample itself succeeds, on the ground
  stray->isvalidPath = true;
  EXPECT_EQ(stray->get_forwardPt(), stray->hit.position);
  stray->isvalidPath = false;
  EXPECT_EQ(stray->get_forwardPt(), common());
}

}  // namespace
}  // namespace hf::test
