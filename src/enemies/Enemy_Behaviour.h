#pragma once
// A soldier: it walks a fixed circuit of patrol points and idles at each one; once the player
// is in sight it turns to face the player, runs up to close range, opens fire through its
// animation controller and then runs on to its next patrol point as cover, chasing again when
// the player is more than 7 m away. The shots, their sound and their harm belong to the
// soldier's animation controller and template; its hit points to DamageEnemy on its root.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/world/nav_agent.h"

class Enemy_Behaviour : public hf::Component {
 public:
  enum class EnemyStatus : int32_t {
    none = 0,
    idle = 1,
    walk = 2,
    walkShoot = 3,
    walkAim = 4,
    crouchShoot = 5,
    reload = 6,
    death = 7,
    run = 8,
    runShoot = 9,
  };
  enum class EnemyMode : int32_t {
    none = 0,
    defensive = 1,
    calmed = 2,
    attackedType1 = 3,
    attackedType2 = 4,
    attackedType3 = 5,
    attackedType4 = 6,
    s = 7,
  };

  float petrolingSpeed = 3.5f;    ///< Patrol speed, m/s; set when created.
  float chasingSpeed = 4.0f;      ///< Chase speed, m/s; set when created.
  float enemySight = 15.0f;       ///< Sight range, m; set when created.
  float idle_time_value = 5.0f;   ///< Seconds of idling at a patrol point: 5 or 6, drawn when created.
  float idle_time = 0.0f;         ///< Idle countdown, s.
  int32_t idle_no = 0;            ///< Which idle trigger was sent (0 "Idle1", 1 "Idle2").
  hf::Ref<hf::Animator> ref_anim;
  hf::Ref<hf::NavMeshAgent> ref_nav;
  hf::ObjectRef ref_player_pos;   ///< "FPS_Player_Pivot", found when created.
  std::vector<hf::ObjectRef> ref_petrolingPOS;  ///< The circuit, visited in array order.
  int32_t dest_POS = 0;           ///< Index of the next patrol point.
  hf::ObjectRef ref_enemy_Child;  ///< The part that turns to face the player.
  bool isCombatStart = false;     ///< A combat has started and no chase has ended it.
  bool canCall = true;            ///< The chase trigger may be sent (once per chase).
  EnemyMode enemy_mode = EnemyMode::calmed;
  EnemyStatus enemy_status = EnemyStatus::idle;

  void set_default_Values();
  void set_Component_refrences();
  void set_default_Anim();
  void Go_4_Petrolling();
  glm::vec3 get_petrolingDest();
  float playerDistance();
  void setEnemy_Mode();
  void Go_4_chaseing_Player();
  void Go_4_Player();
  hf::Routine startCombat();
  void Go_4_AttackType1();
  void Go_4_AttackType2();
  void Go_4_AttackType3();
  void Go_4_AttackType4();
  void Go_4_Cover();
  void Go_4_Reloading();
  void LookAtPlayer();
  void start_Navemesh(float desire_speed);
  void stop_Navemesh();

  void set_status(EnemyStatus s);
  void set_mode(EnemyMode m);

  static void reflect(hf::Reflect<Enemy_Behaviour>& r);

 protected:
  void on_created() override;
  void on_first_run() override;
  void on_frame() override;

 private:
  void trigger(const char* name);
  void begin_combat();
  bool warned_no_player_ = false;
  bool warned_no_points_ = false;
};

HF_ENUM_NAMES(Enemy_Behaviour::EnemyStatus, {"none", 0}, {"idle", 1}, {"walk", 2}, {"walkShoot", 3}, {"walkAim", 4},
              {"crouchShoot", 5}, {"reload", 6}, {"death", 7}, {"run", 8}, {"runShoot", 9});
HF_ENUM_NAMES(Enemy_Behaviour::EnemyMode, {"none", 0}, {"defensive", 1}, {"calmed", 2}, {"attackedType1", 3},
              {"attackedType2", 4}, {"attackedType3", 5}, {"attackedType4", 6}, {"s", 7});
