// The enemies in the level's own chain: the level controller spawns the wave from the test
// creature template, each creature takes its paths, patrols, dies from its wounds, pays its
// score, and the last death wins the level.

#include <gtest/gtest.h>

#include "enemies/Enemy_Body.h"
#include "enemy_fixture.h"

namespace hf::test {
namespace {

TEST_F(EnemyTest, AWaveSpawnedByTheLevelIsHuntedDownAndTheLevelIsWon) {
  load_level();
  level().start_Game();
  seconds(5.5f);
  std::vector<Enemy_AI*> wave;
  for (SceneObject* r : engine().roots())
    if (auto* ai = r->get_component<Enemy_AI>()) wave.push_back(ai);
  ASSERT_EQ(wave.size(), 5u) << "one wave of five, one a second";
  for (Enemy_AI* ai : wave) {
    EXPECT_EQ(ai->ref_Petroling_POS.size(), 1u) << "the spawner handed over the entry's points";
    EXPECT_EQ(ai->ref_enemyStatus, Enemy_AI::enemyStatus::petroling);
    EXPECT_TRUE(ai->ref_agent->is_on_nav_mesh());
  }
  for (Enemy_AI* ai : wave) {
    for (Transform* t : ai->transform().active_subtree())
      if (auto* z = t->object().get_component<Enemy_Body>(); z && z->Selected_Body_Part == Enemy_Body::Body_Type::Head) {
        z->Damage_Enemey();
        z->Damage_Enemey();
      }
    EXPECT_EQ(ai->ref_enemyStatus, Enemy_AI::enemyStatus::death);
  }
  EXPECT_EQ(level().ref_adding_Die_Enemies, 5);
  seconds(1.0f);
  EXPECT_EQ(level().ref_gameplay_score, 5 * 150);
  EXPECT_EQ(count("level_won"), 0u);
  seconds(2.1f);
  EXPECT_EQ(count("level_won"), 1u) << "3 s after the last death";
}

}  // namespace
}  // namespace hf::test
