#include <gtest/gtest.h>

#include <vector>

#include "platform/kits/minimap/minimap.h"
#include "support/recorder.h"

namespace hf::test {
namespace {

class Radar : public ::testing::Test {
 protected:
  Radar() {
    saved_ = minimap_hooks();
    minimap_hooks() = MinimapHooks{};
    car = t.engine.create_object("Car");
    car->transform().set_position({10, 0, 0});
    walker = t.engine.create_object("Walker");
    walker->transform().set_position({-20, 0, 5});
    SceneObject* m = t.engine.create_object("Map");
    map = m->add_component<Minimap>();
    map->tracked = {ObjectRef(car), ObjectRef(walker)};
    map->rotate_with_target = false;
  }
  ~Radar() override { minimap_hooks() = saved_; }
  TestEngine t;
  MinimapHooks saved_;
  SceneObject* car = nullptr;
  SceneObject* walker = nullptr;
  Minimap* map = nullptr;
};

TEST_F(Radar, FollowsWhatTheHookPicksAndKeepsItWithoutAnAnswer) {
  std::optional<int> pick = 1;
  minimap_hooks().choose_target = [&](const Minimap&) { return pick; };
  t.frames(1);
  EXPECT_EQ(map->target(), walker);
  EXPECT_FLOAT_EQ(map->transform().position().x, -20.0f);
  EXPECT_FLOAT_EQ(map->transform().position().y, map->height);
  pick = 0;
  t.frames(1);
  EXPECT_EQ(map->target(), car);
  pick.reset();
  t.frames(1);
  EXPECT_EQ(map->target(), car) << "no opinion keeps the current one";
  pick = 5;
  t.frames(1);
  EXPECT_EQ(map->target(), car) << "an index it does not track is refused";
}

TEST_F(Radar, BlipsAreTaggedRootsWithinRangeRelativeToTheTarget) {
  SceneObject* near_enemy = t.engine.create_object("Near");
  near_enemy->set_tag("Enemy");
  near_enemy->transform().set_position({10, 0, 60});
  SceneObject* far_enemy = t.engine.create_object("Far");
  far_enemy->set_tag("Enemy");
  far_enemy->transform().set_position({10, 0, 500});
  t.frames(1);
  std::vector<glm::vec2> blips;
  map->blips(blips);
  ASSERT_EQ(blips.size(), 1u);
  EXPECT_NEAR(blips[0].x, 0.0f, 1e-5f);
  EXPECT_NEAR(blips[0].y, 0.5f, 1e-5f);
  map->rotate_with_target = true;
  car->transform().set_euler_angles({0, 90, 0});  // heading +x: the enemy at +z is now to the left
  map->blips(blips);
  ASSERT_EQ(blips.size(), 1u);
  EXPECT_NEAR(blips[0].x, -0.5f, 1e-5f);
  EXPECT_NEAR(blips[0].y, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace hf::test
