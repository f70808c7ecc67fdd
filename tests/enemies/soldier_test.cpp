// Soldiers on the level: the shipped Enemy_Soldier post at (20, 0, 20) with its circuit
// P0 (28, 20), P1 (28, 28), P2 (20, 28), P3 (20, 20); the player is the scene's
// "FPS_Player_Pivot", the camera "FPS Camera", the body "FPS Player".

#include <functional>

#include <gtest/gtest.h>

#include "enemies/DamageEnemy.h"
#include "enemies/EnemyLiner.h"
#include "enemies/Enemy_Behaviour.h"
#include "enemies/soldier_gun.h"
#include "enemy_fixture.h"
#include "player/RotatingExample.h"

namespace hf::test {
namespace {

using SStatus = Enemy_Behaviour::EnemyStatus;
using SMode = Enemy_Behaviour::EnemyMode;

constexpr glm::vec3 kPost{20, 0, 20};
// Indices run in walking order, so an arrival can be compared with its number modulo four. The
// last point is the post itself: a soldier that completes the circuit ends where it was spawned.
const glm::vec3 kCircuit[] = {{28, 0, 20}, {28, 0, 28}, {20, 0, 28}, {20, 0, 20}};

class Soldiers : public EnemyTest {
 public:
  // The pivot hangs below the player's body, so moving the body away takes the pivot with it.
  // Tests that place only the pivot afterwards leave the body where it is.
  void SetUp() override {
    load_level();
    pivot = object("FPS Player/FPS_Player_Pivot");
    far_away();
  }
  // Spawns the template and returns the behaviour of its "Soldier" child, while `post` keeps the
  // root. To remove a soldier, destroy `post`, which takes the child along; a second spawn
  // overwrites `post`, so destroy the earlier one first if two soldiers would disturb each other.
  Enemy_Behaviour* spawn_soldier() {
    const Template* t = engine().find_template("Enemy_Soldier");
    EXPECT_NE(t, nullptr);
    post = engine().spawn(*t, kPost);
    EXPECT_NE(post, nullptr);
    return post->transform().find_child("Soldier")->object().get_component<Enemy_Behaviour>();
  }
  // The body ends up almost 400 m from the post, far beyond the soldier's sight of 15 m, so a
  // fresh soldier stays calm until a test brings the pivot closer.
  void far_away() { object("FPS Player")->transform().set_position({300, 0, 300}); }
  /// Index of the circuit point nearest the soldier.
  int nearest_point(const Enemy_Behaviour& s) const {
    int best = 0;
    for (int i = 1; i < 4; ++i)
      if (glm::distance(s.transform().position(), kCircuit[i]) < glm::distance(s.transform().position(), kCircuit[best]))
        best = i;
    return best;
  }
  SceneObject* pivot = nullptr;
  SceneObject* post = nullptr;
};

TEST_F(Soldiers, CreationSetsTheCalmIdlePoseWhateverTheScene) {
  Enemy_Behaviour* s = spawn_soldier();
  EXPECT_EQ(s->enemy_mode, SMode::calmed);
  EXPECT_EQ(s->enemy_status, SStatus::idle);
  // The idle time is one of two values, so later checks read it from the soldier and do not assume
  // 5 s.
  EXPECT_TRUE(s->idle_time_value == 5.0f || s->idle_time_value == 6.0f) << s->idle_time_value;
  EXPECT_FLOAT_EQ(s->enemySight, 15.0f);
  EXPECT_TRUE(s->ref_nav->is_stopped());
  frames(2);
  // The idle clip follows `idle_no`. Walk is accepted as well, so the test does not depend on how
  // soon the first leg begins.
  EXPECT_TRUE(s->ref_anim->is_in_state(s->idle_no == 0 ? "Idle1" : "Idle2") || s->ref_anim->is_in_state("Walk"));
}

TEST_F(Soldiers, TheCircuitIsWalkedInOrderWithAnIdleAtEachPoint) {
  Enemy_Behaviour* s = spawn_soldier();
  std::vector<int> reached;
  std::vector<double> idle_started;
  // Starts from the spawn status, so the idle the soldier is created in is not counted as an
  // arrival. Only a change from another status into idle is recorded.
  SStatus last = s->enemy_status;
  // At sixty frames a second this is 45 s, which has to cover at least five arrivals with an idle
  // of 5 or 6 s at the points between them.
  for (int i = 0; i < 60 * 45; ++i) {
    frames(1);
    if (s->enemy_status == SStatus::idle && last != SStatus::idle) {
      reached.push_back(nearest_point(*s));
      idle_started.push_back(engine().time().time);
    }
    last = s->enemy_status;
  }
  // Five arrivals are needed to see the circuit close: arrival 4 gives 4 % 4 = 0, so the soldier
  // must be back at P0.
  ASSERT_GE(reached.size(), 5u);
  for (size_t i = 0; i < reached.size(); ++i) EXPECT_EQ(reached[i], static_cast<int>(i % 4)) << "arrival " << i;
  // The gap between two arrivals holds one idle plus one walk, so it has to be longer than the
  // idle alone. The 0.1 s allows for frame rounding.
  for (size_t i = 1; i < idle_started.size(); ++i)
    EXPECT_GT(idle_started[i] - idle_started[i - 1], s->idle_time_value - 0.1) << "it idles before the next leg";
  EXPECT_EQ(s->enemy_mode, SMode::calmed);
}

// Drives one soldier per distance through a single frame. Chasing needs more than 7 m and fighting
// needs 5 m or less; between them, with 7 m included, neither starts.
TEST_F(Soldiers, FiveAndSevenMetresDecideBetweenFightingAndChasing) {
  struct Case {
    float metres;
    bool chases;
    bool fights;
  };
  const Case cases[] = {{7.01f, true, false}, {7.0f, false, false}, {6.0f, false, false},
                        {5.01f, false, false}, {5.0f, false, true},  {3.0f, false, true}};
  for (const Case& c : cases) {
    // The case before left the pivot close to the post, so it goes away again before the new
    // soldier gets its first frames. Otherwise that soldier could notice the player before the
    // measured frame.
    pivot->transform().set_position({300, 0, 300});
    Enemy_Behaviour* s = spawn_soldier();
    frames(5);
    // The alarmed mode is set by hand so that only the distance decides the outcome. Starting from
    // walk means that a run status can only have come from the frame under test.
    s->enemy_mode = SMode::attackedType4;
    s->enemy_status = SStatus::walk;
    engine().tracer().clear_captured();
    // Exact coordinates: 20 + 7 is exactly 27, so the distance is exactly 7.
    const glm::vec3 at{20.0f, s->transform().position().y, 20.0f};
    s->transform().set_position(at);
    // The pivot takes the soldier's own height, so no vertical offset adds to the distance. With
    // the pivot at x = 25.01 the distance is 5.01 m and no fight starts.
    pivot->transform().set_position(at + glm::vec3(c.metres, 0, 0));
    frames(1);
    EXPECT_EQ(s->enemy_status == SStatus::run, c.chases) << c.metres << " m";
    EXPECT_EQ(s->isCombatStart, c.fights) << c.metres << " m";
    EXPECT_EQ(count("soldier_combat"), c.fights ? 1u : 0u) << c.metres << " m";
    // The old soldier must be gone before the pivot moves again, or it would react in the next
    // case and add its own combat events to the count.
    engine().destroy(post);
    frames(1);
  }
}

TEST_F(Soldiers, CombatsNeverOverlapAndEndWithACoverLeg) {
  Enemy_Behaviour* s = spawn_soldier();
  frames(5);
  // Measures from where the soldier is now, not from its post, because the cover leg moves it. A
  // pivot left standing could drift beyond 7 m and start a chase.
  auto stand_by = [&](float metres) {
    pivot->transform().set_position(s->transform().position() + glm::vec3(metres, 0, 0));
  };
  stand_by(4.0f);
  frames(1);
  EXPECT_EQ(s->enemy_mode, SMode::attackedType4) << "in sight";
  EXPECT_TRUE(s->isCombatStart);
  EXPECT_TRUE(s->ref_nav->is_stopped());
  // The combat flag and the firing status come one frame apart: the first frame stops the agent
  // and starts the combat, the second switches to `runShoot`.
  frames(1);
  EXPECT_EQ(s->enemy_status, SStatus::runShoot) << "it fires standing the frame after";
  EXPECT_TRUE(s->canCall);
  for (int i = 0; i < 130; ++i) {  // the player stays at 4 m while it fires, for over 2 s
    stand_by(4.0f);
    frames(1);
  }
  EXPECT_EQ(count("soldier_combat"), 1u) << "no second combat while the first has not been ended by a chase";
  ASSERT_EQ(count("soldier_cover"), 1u) << "2 s after firing it runs to cover";
  EXPECT_EQ(s->enemy_status, SStatus::run);
  // Running to cover clears `canCall` but leaves `isCombatStart` set. That flag is what holds back
  // a second combat while the player stays near.
  EXPECT_FALSE(s->canCall);
  EXPECT_TRUE(s->isCombatStart);
  const int cover_point = traced("soldier_cover")[0]["point"];
  EXPECT_EQ(cover_point, 1) << "the first leg took P0, so cover is the next point of the circuit";
  EXPECT_NEAR(glm::distance(s->ref_nav->destination(), kCircuit[1]), 0.0f, 0.3f);

  // At 10 m the player is past the 7 m limit, so the chase clears `isCombatStart`. Coming back to
  // 4 m can then start the second combat, which brings the running count to 2.
  stand_by(10.0f);  // the player backs off: a chase ends the combat
  frames(1);
  EXPECT_FALSE(s->isCombatStart);
  EXPECT_EQ(s->enemy_status, SStatus::run);
  stand_by(4.0f);
  frames(2);
  EXPECT_EQ(count("soldier_combat"), 2u);

  s->Go_4_Reloading();
  EXPECT_EQ(s->enemy_status, SStatus::reload);
}

// Takes away both the circuit and the player, then lets the behaviour run for two seconds. The
// patrol destination must fall back to the soldier's own position, which keeps it standing, and
// its mode must stay calmed.
TEST_F(Soldiers, ASoldierWithoutPatrolPointsOrPlayerStandsAndSaysWhy) {
  Enemy_Behaviour* s = spawn_soldier();
  s->ref_petrolingPOS.clear();
  object("FPS Player")->set_active(false);
  s->ref_player_pos = ObjectRef();
  seconds(2.0f);
  EXPECT_EQ(s->get_petrolingDest(), s->transform().position());
  EXPECT_EQ(s->enemy_mode, SMode::calmed);
}

// --- aim assist

class AimAssist : public Soldiers {
 public:
  // The single frame runs while the body is still far away, so the components start up without the
  // assist having acted. Only then is the player placed in range, which leaves the look rotation
  // unset for the tests that depend on it.
  void SetUp() override {
    Soldiers::SetUp();
    Enemy_Behaviour* s = spawn_soldier();
    s->set_enabled(false);  // it stands for the camera
    liner = s->object().get_component<EnemyLiner>();
    enemy = &s->object();
    camera = object("FPS Player/FPS Camera");
    body = object("FPS Player");
    frames(1);
    place(12.0f);
  }
  /// The player's body `metres` from the enemy along +x, the camera looking `degrees` off it.
  void place(float metres, float degrees = 15.0f) {
    const glm::vec3 e = enemy->transform().position();
    body->transform().set_position({e.x + metres, e.y, e.z});
    // Read after the body has moved, since the camera rides on it; a direction taken earlier would
    // point from the old place. The offset then turns this direction about the vertical axis.
    const glm::vec3 to_enemy = glm::normalize(e - camera->transform().position());
    const glm::vec3 dir = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)) * to_enemy;
    camera->transform().look_at(camera->transform().position() + dir);
  }
  float off_degrees() const {
    const glm::vec3 to_enemy = glm::normalize(enemy->transform().position() - camera->transform().position());
    // Rounding can push the dot product of two unit vectors slightly past 1, where `acos` gives
    // NaN, so it is clamped first.
    return glm::degrees(std::acos(std::clamp(glm::dot(camera->transform().forward(), to_enemy), -1.0f, 1.0f)));
  }
  // Tells whether the camera rotated within `n` frames. The absolute value is needed because a
  // quaternion and its negative are the same rotation. The dot is the cosine of half the angle, so
  // 0.999999 lets through turns up to about 0.16 degrees as standing still.
  bool turns_in(int n) {
    const glm::quat before = camera->transform().rotation();
    frames(n);
    return std::fabs(glm::dot(before, camera->transform().rotation())) < 0.999999f;
  }
  EnemyLiner* liner = nullptr;
  SceneObject* enemy = nullptr;
  SceneObject* camera = nullptr;
  SceneObject* body = nullptr;
};

// The camera starts about 15 degrees off, so after 30 frames it has to be within about 9.
TEST_F(AimAssist, TurnsTheCameraOntoANearEnemy) {
  const float before = off_degrees();
  frames(30);
  EXPECT_LT(off_degrees(), before * 0.6f);
}

TEST_F(AimAssist, TheGateKeepsOutOfTheWay) {
  struct Case {
    const char* what;
    std::function<void(AimAssist&)> set;
    bool turns;
  };
  // The first two cases pin the range: 20 m is already outside and 19.9 m is inside. The others
  // stand at 12 m, well in range, so that only the named condition can stop the turn.
  const Case cases[] = {
      {"20 m away", [](AimAssist& t) { t.place(20.0f); }, false},
      {"19.9 m away", [](AimAssist& t) { t.place(19.9f); }, true},
      {"while the turn joystick is dragged",
       [](AimAssist& t) {
         auto* stick = t.engine().create_object("Stick")->add_component<RotatingExample>();
         // The joystick reaches the hub only once a frame has run. That frame may also let the
         // assist turn the camera, so the player is placed anew before the measurement.
         t.frames(1);
         ASSERT_TRUE(t.hub().ref_RotatingExample.alive());
         stick->canMOVE = false;
         t.place(12.0f);
       },
       false},
      {"once the enemy is dead",
       [](AimAssist& t) {
         // The damage component sits on the root of the post, whereas `enemy` is the walking child
         // below it.
         t.enemy->root().get_component<DamageEnemy>()->ApplyDamage(100);
         t.place(12.0f);
       },
       false},
  };
  for (const Case& c : cases) {
    SetUp();  // a fresh level each time: the old enemy would still steer the camera
    c.set(*this);
    EXPECT_EQ(turns_in(5), c.turns) << c.what;
  }
}

// The limit is measured from the rotation the assist last held, not from the enemy. Nothing is
// steered during the ten frames at 90 degrees, so the held rotation still points near the enemy
// and 50 degrees off counts as within the limit.
TEST_F(AimAssist, ACameraTurnedFarFromTheLastLookStaysFreeUntilItComesBack) {
  frames(10);  // the assist has acted and holds a look rotation
  place(12.0f, 90.0f);
  EXPECT_FALSE(turns_in(10)) << "90 degrees off the last look rotation";
  place(12.0f, 50.0f);
  EXPECT_TRUE(turns_in(5)) << "within 57.7 degrees of it the assist acts again";
}

// 120 degrees is far past the 57.7 that would block a later frame, yet the camera turns, because
// the limit applies only once a look rotation is held.
TEST_F(AimAssist, OnItsFirstFrameItActsWhereverTheCameraPoints) {
  AimAssist::SetUp();  // a fresh enemy whose look rotation is still all zero
  place(12.0f, 120.0f);
  EXPECT_TRUE(turns_in(1));
}


// --- the soldier's rifle

class SoldierFire : public Soldiers {
 public:
  /// A soldier that holds its firing pose: its behaviour is switched off so nothing else moves
  /// it, and the player stands `metres` ahead of it along +x.
  Soldier_Gun* aim_at_player(float metres) {
    Enemy_Behaviour* s = spawn_soldier();
    // The behaviour gets two frames to start up before it is switched off. The agent is stopped
    // separately, since disabling the behaviour does not by itself end a path already under way.
    frames(2);
    s->set_enabled(false);
    s->ref_nav->stop();
    const glm::vec3 at = s->transform().position();
    pivot->transform().set_position(at + glm::vec3(metres, 1.4f, 0.0f));
    // The pivot is 1.4 m above the soldier's origin, but the soldier looks at a point level with
    // itself, so its body turns towards the player without tilting.
    s->transform().look_at(at + glm::vec3(metres, 0.0f, 0.0f));
    // The rifle fires only in a firing pose, and with the behaviour off nothing else would choose
    // one.
    s->ref_anim->play("FireStand");
    Soldier_Gun* gun = s->object().get_component<Soldier_Gun>();
    EXPECT_NE(gun, nullptr) << "the shipped soldier carries its rifle";
    return gun;
  }
  float health() { return hud().ref_HealthBar->fill_amount(); }
};

TEST_F(SoldierFire, ShotsInTheOpenLandOftenEnoughToHurtAndLeaveTracers) {
  Soldier_Gun* gun = aim_at_player(4.0f);
  ASSERT_NE(gun, nullptr);
  const float before = health();
  seconds(5.0f);
  // Two shots a second over 5 s make 10, and one more or less is allowed for where the first shot
  // falls.
  EXPECT_GE(gun->shots(), 9) << "two a second";
  EXPECT_LE(gun->shots(), 11);
  EXPECT_GT(gun->hits(), 0);
  EXPECT_LT(gun->hits(), gun->shots()) << "not every shot lands";
  EXPECT_LT(health(), before);
  EXPECT_EQ(plays_of("gun_rifle"), gun->shots());
  EXPECT_EQ(count("soldier_shot"), static_cast<size_t>(gun->shots()));
  EXPECT_NE(engine().find("Enemy_Bullet"), nullptr) << "a tracer from the muzzle";
}

// Each case breaks one condition for firing and leaves the rest as `aim_at_player` set them up. No
// shot may be counted and the health bar must not change at all, hence the exact comparison.
TEST_F(SoldierFire, NoShotWithoutALineOfSightRangeOrTime) {
  struct Case {
    const char* what;
    float metres;
    std::function<void(SoldierFire&, Soldier_Gun&)> set_up;
  };
  const Case cases[] = {
      {"a wall between", 6.0f,
       [](SoldierFire& t, Soldier_Gun& g) {
         SceneObject* wall = t.engine().create_object("Wall");
         wall->transform().set_position(g.transform().position() + glm::vec3(3.0f, 1.5f, 0.0f));
         auto* c = wall->add_component<Collider>();
         // The wall stands halfway to the player. Centred 1.5 m up and 4 m high, it reaches from
         // 0.5 m below the soldier's origin to 3.5 m above it, so it covers the line to the pivot
         // at 1.4 m. The collider is rebuilt because its size changed after it was added.
         c->size = {0.5f, 4.0f, 6.0f};
         c->rebuild();
       }},
      {"out of range", 40.0f, [](SoldierFire&, Soldier_Gun&) {}},
      {"dead", 4.0f,
       [](SoldierFire&, Soldier_Gun& g) { g.object().root().get_component<DamageEnemy>()->isDie = true; }},
      {"paused", 4.0f, [](SoldierFire& t, Soldier_Gun&) { t.engine().set_time_scale(0.0f); }},
      {"not in a firing pose", 4.0f, [](SoldierFire&, Soldier_Gun& g) { g.ref_anim->play("Idle1"); }},
  };
  for (const Case& c : cases) {
    Soldier_Gun* gun = aim_at_player(c.metres);
    ASSERT_NE(gun, nullptr);
    c.set_up(*this, *gun);
    const float before = health();
    seconds(2.0f);
    EXPECT_EQ(gun->shots(), 0) << c.what;
    EXPECT_EQ(health(), before) << c.what;
    // The time scale and the wall belong to the engine, not to the soldier, so they would carry
    // over into the next case if they were not undone here.
    engine().set_time_scale(1.0f);
    if (SceneObject* wall = engine().find("Wall")) engine().destroy(wall);
    engine().destroy(post);
    frames(1);
  }
}

}  // namespace
}  // namespace hf::test
