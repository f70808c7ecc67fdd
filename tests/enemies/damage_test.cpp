// How shots become damage: a ray hits a zone collider on the character layer, the shooter
// kit's hit hook hands the zone to Enemy_Body, and the zone's damage reaches every receiver on
// the enemy's root as "ApplyDamage".

#include <gtest/gtest.h>

#include "enemies/Animal_Walking_AI.h"
#include "enemies/Bullet.h"
#include "enemies/DamageEnemy.h"
#include "enemies/Enemy_Body.h"
#include "enemy_fixture.h"
#include "platform/kits/fps/fps_hooks.h"

namespace hf::test {
namespace {

using Part = Enemy_Body::Body_Type;

// The tests enter the damage chain at different links: shoot() starts with a ray, a zone's
// Damage_Enemey() skips the ray, and send_message skips the zone too.
class Damage : public EnemyTest {
 protected:
  void SetUp() override { load_level(); }
  /// A creature standing still, facing +z, so its zones are where the template puts them.
  Enemy_AI* still_creature(glm::vec3 at) {
    Enemy_AI* ai = spawn(at);
    frames(2);
    ai->Test();
    ai->ref_agent->stop();
    frames(30);
    // glm::quat takes w first, so this is the identity, which faces +z. It follows the 30 settling
    // frames so that a last turn cannot undo it.
    ai->transform().set_rotation(glm::quat(1, 0, 0, 0));
    frames(1);
    return ai;
  }
  // Searches the active subtree only and returns the first match. ADD_FAILURE marks the test
  // failed without ending it, so the null still reaches the caller.
  Enemy_Body* zone(SceneObject& enemy, Part part) {
    for (Transform* t : enemy.transform().active_subtree())
      if (auto* z = t->object().get_component<Enemy_Body>(); z != nullptr && z->Selected_Body_Part == part) return z;
    ADD_FAILURE() << "no zone of that part on " << enemy.path();
    return nullptr;
  }
  /// A shot as the shooter kit makes it: a ray on every layer; a character-layer hit goes to
  /// the kit's hook. Returns what was hit.
  SceneObject* shoot(glm::vec3 from, glm::vec3 to) {
    const auto hit = ray_cast(from, to - from);
    if (!hit || hit->object == nullptr) return nullptr;
    // The hook runs for the character layer alone, yet the object is returned whatever its layer,
    // so callers compare it with the zone they aimed at.
    if (static_cast<uint32_t>(hit->object->layer()) == kCharacterLayer && fps_hooks().character_hit)
      fps_hooks().character_hit(*hit->object);
    return hit->object;
  }
  Enemy_AI* ai = nullptr;
};

TEST_F(Damage, EachZoneSendsItsDamageThroughARealShot) {
  struct Case {
    Part part;
    float damage;
  };
  // Creatures start with 100 health, so a head shot must leave 50, a body shot 75 and a leg shot
  // 100.
  const Case cases[] = {{Part::Head, 50}, {Part::Chest, 50}, {Part::FullBody, 25}, {Part::Legs, 0}};
  float x = 10.0f;
  for (const Case& c : cases) {
    Enemy_AI* creature = still_creature({x, 0, 20});
    x += 10.0f;
    Enemy_Body* z = zone(creature->object(), c.part);
    ASSERT_NE(z, nullptr);
    const glm::vec3 aim = z->transform().position();
    engine().tracer().clear_captured();
    // The ray runs towards -x, where the earlier creatures stand. The second shot starts near x =
    // 26 and so meets the creature at 20 before the one at 10.
    SceneObject* hit = shoot(aim + glm::vec3(6, 0, 0), aim);
    ASSERT_EQ(hit, &z->object()) << "the shot from the side meets this zone first";
    EXPECT_FLOAT_EQ(creature->health, 100.0f - c.damage);
    ASSERT_EQ(count("enemy_hit"), 1u);
    EXPECT_EQ(traced("enemy_hit")[0]["damage"], c.damage);
  }
}

TEST_F(Damage, TheDamageTableHasNothingForLegsOrAnUnsetZone) {
  EXPECT_EQ(Enemy_Body::damage_of(Part::Head), 50);
  EXPECT_EQ(Enemy_Body::damage_of(Part::Chest), 50);
  EXPECT_EQ(Enemy_Body::damage_of(Part::FullBody), 25);
  // Legs yield an empty optional rather than 0, although the trace of a leg hit reports 0.
  EXPECT_FALSE(Enemy_Body::damage_of(Part::Legs).has_value());
  EXPECT_FALSE(Enemy_Body::damage_of(Part::None).has_value());
}

TEST_F(Damage, TwoHeadOrChestHitsOrFourBodyHitsKillCreaturesAndSoldiers) {
  struct Case {
    Part part;
    int hits;
    bool dies;
  };
  // With 100 health, two hits of 50 or four of 25 reach zero. No row goes past the fatal hit, so
  // zone() never searches a dead body.
  const Case cases[] = {{Part::Head, 2, true},     {Part::Head, 1, false},  {Part::Chest, 2, true},
                        {Part::FullBody, 4, true}, {Part::FullBody, 3, false}, {Part::Legs, 10, false}};
  float x = 8.0f;
  // Refs are kept instead of pointers because the dead soldiers are removed before the final loop
  // asks about them.
  std::vector<std::pair<ObjectRef, bool>> posts;
  for (const Case& c : cases) {
    Enemy_AI* creature = spawn({x, 0, 15});
    const Template* t = engine().find_template("Enemy_Soldier");
    SceneObject* post = engine().spawn(*t, {x, 0, 40});
    x += 8.0f;
    frames(2);
    auto* soldier = post->get_component<DamageEnemy>();
    for (int i = 0; i < c.hits; ++i) {
      zone(creature->object(), c.part)->Damage_Enemey();
      zone(*post, c.part)->Damage_Enemey();
    }
    const char* part = EnumNames<Part>::names()[static_cast<size_t>(c.part)].first.c_str();
    EXPECT_EQ(creature->ref_enemyStatus == Enemy_AI::enemyStatus::death, c.dies) << c.hits << " x " << part;
    EXPECT_EQ(soldier->isDie, c.dies) << c.hits << " x " << part;
    posts.emplace_back(post->ref(), c.dies);
  }
  seconds(1.1f);
  for (const auto& [post, died] : posts) EXPECT_EQ(post.alive(), !died) << "dead soldiers go 1 s later";
}

TEST_F(Damage, HitsAfterDeathAreIgnoredByEveryReceiver) {
  Enemy_AI* creature = spawn({20, 0, 20});
  SceneObject* post = engine().spawn(*engine().find_template("Enemy_Soldier"), {20, 0, 40});
  SceneObject* deer = engine().spawn(*engine().find_template("Ambient_Animal"), {40, 0, 20});
  frames(2);
  const int32_t enemies = level().total_enemies;

  // These first messages are the fatal ones; 100 takes all the health of creature and soldier.
  creature->object().send_message("ApplyDamage", 100);
  post->send_message("ApplyDamage", 100);
  deer->send_message("ApplyDamage", 25);
  auto* soldier = post->get_component<DamageEnemy>();
  auto* animal = deer->get_component<Animal_Walking_AI>();
  // Health is sampled after the fatal hits, so the three further hits of 50 would show as a drop
  // of 150 if a receiver still took them.
  const float creature_health = creature->health, soldier_health = soldier->health, deer_health = animal->health;

  for (int i = 0; i < 3; ++i) {
    creature->object().send_message("ApplyDamage", 50);
    post->send_message("ApplyDamage", 50);
    deer->send_message("ApplyDamage", 50);
  }
  EXPECT_FLOAT_EQ(creature->health, creature_health);
  EXPECT_FLOAT_EQ(soldier->health, soldier_health);
  EXPECT_FLOAT_EQ(animal->health, deer_health);
  EXPECT_EQ(level().total_enemies, enemies - 1) << "one death reported";
  EXPECT_EQ(count("creature_death"), 1u);
  EXPECT_EQ(count("soldier_death"), 1u);
  EXPECT_EQ(count("animal_death"), 1u);
  EXPECT_EQ(level().ref_adding_Die_Enemies, 1);
  seconds(1.0f);
  EXPECT_EQ(level().ref_gameplay_score, 150) << "one score paid";
}

TEST_F(Damage, AnAmbientAnimalDiesFromAnyHitAndPaysNothing) {
  SceneObject* deer = engine().spawn(*engine().find_template("Ambient_Animal"), {40, 0, 20});
  auto* animal = deer->get_component<Animal_Walking_AI>();
  // Set far above one body hit of 25: plain subtraction would leave 975, so death here cannot come
  // from health running out.
  animal->health = 1000.0f;
  frames(2);
  const int32_t enemies = level().total_enemies;
  zone(*deer, Part::FullBody)->Damage_Enemey();
  EXPECT_EQ(animal->ref_enemyStatus, Animal_Walking_AI::enemyStatus::death);
  EXPECT_FALSE(animal->can_Move);
  EXPECT_EQ(level().total_enemies, enemies) << "not counted by the level";
  const ObjectRef ref = deer->ref();
  // 4.9 s and then 0.2 s more bracket a removal 5 s after death.
  seconds(4.9f);
  EXPECT_TRUE(ref.alive());
  seconds(0.2f);
  EXPECT_FALSE(ref.alive());
  EXPECT_EQ(level().ref_gameplay_score, 0);
}

TEST_F(Damage, ABulletIsFrozenByTimeScaleZeroButStillGoesAfterTwoRealSeconds) {
  const Template* t = engine().find_template("Enemy_Bullet");
  ASSERT_NE(t, nullptr);
  SceneObject* moving = engine().spawn(*t, {0, 1, 0});
  // Sixty frames make one second. A frame moves the bullet about 0.013 m, so the tolerance allows
  // roughly two frames of difference.
  frames(60);
  EXPECT_NEAR(moving->transform().position().z, 0.8f, 0.03f) << "0.8 m/s along its forward axis";

  engine().set_time_scale(0.0f);
  SceneObject* paused = engine().spawn(*t, {5, 1, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  const ObjectRef ref = paused->ref();
  frames(100);
  EXPECT_EQ(paused->transform().position(), glm::vec3(5, 1, 0)) << "scaled time stands still";
  EXPECT_TRUE(ref.alive());
  frames(25);  // 125 frames: just past 2 s of real time since it first ran
  EXPECT_FALSE(ref.alive());
  // The checks since the freeze are EXPECTs, which do not leave the test, so the scale is restored
  // even when one fails.
  engine().set_time_scale(1.0f);
}

}  // namespace
}  // namespace hf::test
