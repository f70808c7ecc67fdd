/*
 * Fires two real weapon shots at a spawned bear's head and follows its health down to death. The
 * player leaves the car, is placed facing the head, and each shot goes through the fire button's
 * calls, so aiming, hit detection and damage are tested together.
 */
#include <gtest/gtest.h>

#include "enemies/Enemy_AI.h"
#include "enemies/Enemy_Body.h"
#include "player_fixture.h"

namespace hf::test {
namespace {

// The shipped bear: its head zone is a collider on the character layer with an Enemy_Body.
class CreatureShot : public PlayerTest {
 protected:
  void SetUp() override {
    load(false);
    gp->Switch_Car_Control();
    seconds(1.6f);
    ASSERT_EQ(weapons->current(), 0);
  }
};

TEST_F(CreatureShot, TwoKitShotsThroughTheRayCastKillACreatureByItsHead) {
  const Template* bear = engine().find_template("Creature_Bear");
  ASSERT_NE(bear, nullptr);
  SceneObject* root = engine().spawn(*bear, {20, 0, 30});  // clear of the car
  ASSERT_NE(root, nullptr);
  frames(1);
  Enemy_Body* head = nullptr;
  // Searches the spawned parts for the one marked as the head, as its place in the tree is not
  // assumed.
  for (Transform* t : root->transform().active_subtree())
    if (Enemy_Body* b = t->object().get_component<Enemy_Body>(); b && b->Selected_Body_Part == Enemy_Body::Body_Type::Head)
      head = b;
  ASSERT_NE(head, nullptr);
  ASSERT_EQ(head->object().layer(), static_cast<int>(kCharacterLayer));
  Enemy_AI* ai = root->get_component<Enemy_AI>();
  ASSERT_NE(ai, nullptr);

  // Stand 8 m in front of the head and look straight at it.
  const glm::vec3 target = head->transform().position();
  const glm::vec3 stand = target + glm::vec3(0, 0, -8);
  player->reset_player({stand.x, 0.0f, stand.z});
  frames(1);
  // Read after the move and a frame, because the angles must start from the eye's new place.
  const glm::vec3 eye = player->eye_position();
  const glm::vec3 to = target - eye;
  player->set_look(glm::degrees(std::atan2(to.x, to.z)), glm::degrees(std::atan2(to.y, glm::length(glm::vec2(to.x, to.z)))));

  auto fire = [&] {
    ui_c->weapon_Fire_Down();
    frames(1);
    // The release lets the next press count; 20 frames separate the shots.
    ui_c->weapon_Fire_UP();
    frames(20);
  };
  fire();
  EXPECT_FLOAT_EQ(ai->health, 50.0f) << "a head shot takes 50";
  EXPECT_NE(ai->ref_enemyStatus, Enemy_AI::enemyStatus::death);
  fire();
  EXPECT_LE(ai->health, 0.0f);
  EXPECT_EQ(ai->ref_enemyStatus, Enemy_AI::enemyStatus::death) << "dead after the second";
  EXPECT_EQ(traced("shot_hit"), 2);
}

}  // namespace
}  // namespace hf::test
