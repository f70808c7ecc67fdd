// The enemies as the shipped mission scenes nest them: soldiers and deer stand inside their
// level's world (Levels/WorldN/...), spawned creatures at the top. A shot on a hit zone reaches
// the enemy that carries it, however deep it stands; the soldier's rifle and the aim assist
// find that same enemy for their death checks, and the level's own ground stops the rifle.
// The first kill of the stag hunt lies where it fell through its cut-scene, and a body is no
// longer a target for the crosshair.

#include <string>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "content/content_fixture.h"
#include "enemies/Animal_Walking_AI.h"
#include "enemies/DamageEnemy.h"
#include "enemies/EnemyLiner.h"
#include "enemies/Enemy_AI.h"
#include "enemies/Enemy_Behaviour.h"
#include "enemies/Enemy_Body.h"
#include "enemies/enemy_links.h"
#include "enemies/soldier_gun.h"
#include "platform/anim/animator.h"
#include "platform/kits/fps/fps_hooks.h"
#include "core/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/scene_render/components.h"
#include "player/GPButtonsHandler.h"
#include "player/touch_cameras.h"

namespace hf::test {
namespace {

using Part = Enemy_Body::Body_Type;

// Mission 1 level 4 (the bear) is guarded by a soldier and has two deer.
constexpr int kMission = 1;
constexpr int kGuardedLevel = 4;
constexpr const char* kPost = "Levels/World4/Soldiers/Post1";
constexpr const char* kDeer = "Levels/World4/Wildlife/Deer1";
// The introduction hands over after 6 s, the waves start 0.1 s later, the first animal 1 s on.
constexpr double kFirstSpawnSeconds = 7.3;

class ShippedEnemies : public ContentTest {
 protected:
  void SetUp() override {
    start_level(kMission, level(), 0);
    seconds(0.5);
  }
  virtual int level() const { return kGuardedLevel; }

  /// The first of the level's spawned creatures, at the top of the scene.
  Enemy_AI* first_creature() {
    for (SceneObject* root : engine().roots())
      if (auto* ai = root->get_component<Enemy_AI>()) return ai;
    return nullptr;
  }

  SceneObject& at(const char* path) {
    SceneObject* o = engine().find_path(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }

  static Enemy_Body* zone(SceneObject& enemy, Part part) {
    for (Transform* t : enemy.transform().active_subtree())
      if (auto* z = t->object().get_component<Enemy_Body>(); z != nullptr && z->Selected_Body_Part == part) return z;
    return nullptr;
  }

  /// A shot onto a zone, served as the shooter kit serves its hits: a ray on every layer, and
  /// a character-layer hit handed to the kit's hook the game installs. From above, where
  /// nothing else of the body is in the way; legs, under the body, from the side.
  void shoot(SceneObject& enemy, Part part) {
    Enemy_Body* z = zone(enemy, part);
    ASSERT_NE(z, nullptr) << enemy.path();
    const glm::vec3 aim = z->transform().position();
    const glm::vec3 from = aim + (part == Part::Legs ? z->transform().right() * 3.0f : glm::vec3(0.0f, 3.0f, 0.0f));
    const auto hit = ray_cast(from, aim - from, 3.0f);
    ASSERT_TRUE(hit.has_value());
    ASSERT_EQ(hit->object, &z->object()) << "the shot meets " << (hit->object ? hit->object->path() : "nothing");
    ASSERT_EQ(static_cast<uint32_t>(hit->object->layer()), kCharacterLayer);
    ASSERT_TRUE(fps_hooks().character_hit);
    fps_hooks().character_hit(*hit->object);
  }
};

TEST_F(ShippedEnemies, HitZonesHurtTheEnemyThatCarriesThemHoweverDeepItStands) {
  SceneObject& post = at(kPost);
  SceneObject& deer = at(kDeer);
  auto* soldier_hp = post.get_component<DamageEnemy>();
  auto* deer_ai = deer.get_component<Animal_Walking_AI>();
  ASSERT_NE(soldier_hp, nullptr);
  ASSERT_NE(deer_ai, nullptr);
  EXPECT_EQ(&enemy_links::enemy_root(zone(post, Part::Head)->object()), &post);
  EXPECT_EQ(&enemy_links::enemy_root(zone(deer, Part::Head)->object()), &deer);

  // A soldier has 100 points: the first head shot leaves it standing, the second kills it.
  shoot(post, Part::Head);
  EXPECT_FLOAT_EQ(soldier_hp->health, 50.0f);
  EXPECT_FALSE(soldier_hp->isDie);
  shoot(post, Part::Head);
  EXPECT_TRUE(soldier_hp->isDie);

  // A deer falls at the first hit, and a leg shot does it no harm.
  shoot(deer, Part::Legs);
  EXPECT_NE(deer_ai->ref_enemyStatus, Animal_Walking_AI::enemyStatus::death);
  shoot(deer, Part::Head);
  EXPECT_EQ(deer_ai->ref_enemyStatus, Animal_Walking_AI::enemyStatus::death);

  // A spawned creature of the level's wave, at the top of the scene: two head shots.
  seconds(kFirstSpawnSeconds);
  Enemy_AI* bear = first_creature();
  ASSERT_NE(bear, nullptr);
  shoot(bear->object(), Part::Head);
  EXPECT_FLOAT_EQ(bear->health, 50.0f);
  shoot(bear->object(), Part::Head);
  EXPECT_EQ(bear->ref_enemyStatus, Enemy_AI::enemyStatus::death);

  seconds(1.2);
  EXPECT_EQ(engine().find_path(kPost), nullptr) << "the dead soldier's post is removed a second after death";
  EXPECT_NE(engine().find_path("Levels/World4"), nullptr) << "and the level it stood in stays";
}

TEST_F(ShippedEnemies, TheSoldiersRifleIsStoppedByTheGroundAndFallsSilentWhenItDies) {
  SceneObject& post = at(kPost);
  SceneObject& soldier = at((std::string(kPost) + "/Soldier").c_str());
  auto* gun = soldier.get_component<Soldier_Gun>();
  auto* animator = soldier.get_component<Animator>();
  ASSERT_NE(gun, nullptr);
  ASSERT_NE(animator, nullptr);
  // Held in its firing pose, at a mark of our own rather than the player far off in the car.
  soldier.get_component<Enemy_Behaviour>()->set_enabled(false);
  ASSERT_TRUE(animator->play("FireStand"));
  SceneObject* mark = engine().create_object("Mark");
  gun->ref_player_pos = mark->ref();
  const glm::vec3 feet = soldier.transform().position();

  // Four metres under the soldier's own ground, a few metres off: the ground is in the way.
  mark->transform().set_position(feet + glm::vec3(6.0f, -4.0f, 0.0f));
  seconds(2.0);
  EXPECT_EQ(gun->shots(), 0) << "no shot goes through the level's terrain";

  mark->transform().set_position(feet + glm::vec3(0.0f, 1.5f, 0.0f) + soldier.transform().forward() * 6.0f);
  seconds(2.0);
  const int32_t in_the_open = gun->shots();
  EXPECT_GT(in_the_open, 0) << "in the open, in range, it fires";

  post.send_message("ApplyDamage", 100);
  ASSERT_TRUE(post.get_component<DamageEnemy>()->isDie);
  seconds(0.8);
  EXPECT_EQ(gun->shots(), in_the_open) << "a dead soldier fires no more";
}

TEST_F(ShippedEnemies, TheAimAssistLetsGoOfADeadSoldier) {
  SceneObject& post = at(kPost);
  SceneObject& soldier = at((std::string(kPost) + "/Soldier").c_str());
  auto* liner = soldier.get_component<EnemyLiner>();
  ASSERT_NE(liner, nullptr);
  ASSERT_TRUE(liner->ref_Player.alive()) << "the assist found the player's camera when the soldier was made";
  // On foot, the soldier brought a few metres in front of the player and held there.
  seconds(kFirstSpawnSeconds);
  auto* gp = hub().ref_gpButtonsHandler.get();
  ASSERT_NE(gp, nullptr);
  gp->Switch_Car_Control();
  seconds(2.0);
  SceneObject& body = at("PlayerCar/FPS Player");
  ASSERT_TRUE(body.active_in_hierarchy());
  soldier.get_component<Enemy_Behaviour>()->set_enabled(false);
  SceneObject& camera = *liner->ref_Player;
  post.transform().set_position(body.transform().position() + camera.transform().forward() * 8.0f +
                                glm::vec3(3.0f, 0.0f, 0.0f));
  seconds(0.1);

  // The camera pointed a little to the side of the soldier, as a fresh look would find it.
  auto turned_by_assist = [&] {
    const glm::vec3 to = soldier.transform().position() + glm::vec3(0.0f, 1.4f, 0.0f) - camera.transform().position();
    const float yaw = glm::degrees(std::atan2(to.x, to.z)) + 15.0f;
    camera.transform().set_rotation(quat_from_euler_degrees({0.0f, yaw, 0.0f}));
    liner->_lookRotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
    const glm::quat before = camera.transform().rotation();
    seconds(0.1);
    return std::fabs(glm::dot(before, camera.transform().rotation())) < 0.99999f;
  };
  EXPECT_TRUE(turned_by_assist()) << "the camera eases onto a live soldier in front of it";
  post.send_message("ApplyDamage", 100);
  EXPECT_FALSE(turned_by_assist()) << "and leaves a dead one alone";
}

// Mission 1 level 1 hunts stags; its first kill runs the cut-scene that ends on foot.
class FirstKill : public ShippedEnemies {
 protected:
  int level() const override { return 1; }
};

TEST_F(FirstKill, TheStagLiesWhereItFellThroughTheCutSceneAndIsNoTargetThere) {
  seconds(kFirstSpawnSeconds);
  Enemy_AI* stag = first_creature();
  ASSERT_NE(stag, nullptr);
  // A sight of our own above every other camera, looking down onto the stag's chest.
  SceneObject* sight = engine().create_object("Sight");
  sight->add_component<scene::Camera>()->depth = 1000.0f;
  auto aim_at_chest = [&] {
    const glm::vec3 chest = zone(stag->object(), Part::Chest)->transform().position();
    sight->transform().set_position(chest + glm::vec3(0.0f, 4.0f, 2.0f));
    sight->transform().look_at(chest);
  };
  aim_at_chest();
  EXPECT_TRUE(Camera_CrossAlerter::centre_on_enemy()) << "a live stag reddens the crosshair";

  shoot(stag->object(), Part::Head);
  shoot(stag->object(), Part::Head);
  ASSERT_EQ(stag->ref_enemyStatus, Enemy_AI::enemyStatus::death);
  seconds(0.1);
  ASSERT_EQ(GamePrefs().get_int(pref_keys::resetstate, 0), 1) << "the first kill started the cut-scene";

  // Past the end of its death clip (2 s) and still inside the cut-scene (4.5 s).
  const AnimClip* death = stag->ref_anim->find_clip("death");
  ASSERT_NE(death, nullptr);
  seconds(death->length + 1.0);
  ASSERT_EQ(GamePrefs().get_int(pref_keys::effect, 0), 0) << "the cut-scene still runs";
  ASSERT_TRUE(stag->object().active_in_hierarchy());
  EXPECT_EQ(stag->ref_anim->pose().clip, "death") << "it lies as it fell, rather than standing up again";

  aim_at_chest();
  EXPECT_FALSE(Camera_CrossAlerter::centre_on_enemy()) << "a dead stag is no longer a target";
}

}  // namespace
}  // namespace hf::test
