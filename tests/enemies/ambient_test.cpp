// The ambient animal (the shipped Ambient_Animal): it walks off once the player is within
// 30 m and runs within 20 m, each time to a point well beyond the player.

#include <gtest/gtest.h>

#include "enemies/Animal_Walking_AI.h"
#include "enemy_fixture.h"

namespace hf::test {
namespace {

class Ambient : public EnemyTest {
 protected:
  void SetUp() override {
    load_level();
    place_player({50, 1, 50});
    SceneObject* deer = engine().spawn(*engine().find_template("Ambient_Animal"), {1, 0, 1});
    animal = deer->get_component<Animal_Walking_AI>();
    frames(2);
    ASSERT_TRUE(animal->player.alive()) << "the hub's car marker";
    // On its way north before the player comes near, so it is not found standing still; all
    // within the first 3 s, before its first wander pick.
    animal->ref_agent->set_destination({1, 0, 40});
    seconds(0.5f);
    ASSERT_GT(glm::length(animal->ref_agent->velocity()), 0.5f);
  }
  /// The player `metres` from the animal, off to the -x, -z side so the point beyond the
  /// player lands on the ground.
  void player_at(float metres) {
    const glm::vec3 a = animal->transform().position();
    const glm::vec3 dir = glm::normalize(glm::vec3(-0.4f, 0, -0.92f));
    place_player(a + dir * metres + glm::vec3(0, 0.5f, 0));
    object("PlayerCar")->transform().set_position(a + dir * metres);
  }
  Animal_Walking_AI* animal = nullptr;
};

TEST_F(Ambient, BetweenTwentyAndThirtyMetresItWalksOffToOneDestinationFoundOnce) {
  player_at(25.0f);
  for (int i = 0; i < 30 && animal->can_search; ++i) frames(1);
  ASSERT_FALSE(animal->can_search) << "a reachable walk-off point was found";
  EXPECT_EQ(animal->path.status, NavPathStatus::Complete);
  const glm::vec3 destination = animal->ref_agent->destination();
  for (int i = 0; i < 60; ++i) {
    player_at(25.0f);  // the player keeps the distance
    frames(1);
  }
  EXPECT_EQ(animal->ref_agent->destination(), destination) << "it keeps going where it found to go";
  EXPECT_FLOAT_EQ(animal->ref_agent->speed, 4.0f);
  EXPECT_GT(destination.z, 40.0f) << "beyond the player, who is to the south";
}

TEST_F(Ambient, WithinTwentyMetresItRunsAndPicksAFreshPointEveryFrame) {
  player_at(15.0f);
  std::vector<glm::vec3> picks;
  for (int i = 0; i < 20; ++i) {
    player_at(15.0f);
    frames(1);
    picks.push_back(animal->hit.position);
  }
  EXPECT_FLOAT_EQ(animal->ref_agent->speed, 8.0f);
  size_t changes = 0;
  for (size_t i = 1; i < picks.size(); ++i) changes += picks[i] != picks[i - 1];
  EXPECT_GE(changes, 15u) << "a new random candidate every frame";
  EXPECT_TRUE(animal->can_search) << "running never uses up the one walk-off search";
}

TEST_F(Ambient, FarFromThePlayerItWandersOnItsOwn) {
  seconds(10.0f);
  EXPECT_FLOAT_EQ(animal->ref_agent->speed, 3.0f) << "its template pace: wandering never changes it";
  EXPECT_TRUE(animal->can_search);
  EXPECT_TRUE(nav_sample_position(animal->transform().position(), 1.0f, kNavAllAreas).has_value());
}

}  // namespace
}  // namespace hf::test
