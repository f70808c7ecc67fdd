#pragma once
// The brain of every hunted creature. A creature patrols while calm, turns aggressive when the
// player comes near or when it is shot, and then, by kind, chases the player and strikes
// (attacking) or runs to a point beyond the player, on to a far point, and calms down
// (non-attacking). It moves through its NavMeshAgent, plays its clips on its ClipAnimation,
// and when its health is used up it dies and pays its score into the level controller. The
// first creature to die in a level starts the cut-scene that puts the player on foot.
//
// The per-frame step runs in a fixed order (cut-scene, car hold, distance, alarm, attack
// facing, mode rules, stand-still test, common destination, movement); the order matters,
// because later steps overwrite the target that earlier ones chose.

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/clip_animation.h"
#include "platform/audio_source/audio_source.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_types.h"
#include "platform/world/nav_agent.h"
#include "enemies/enemy_links.h"
#include "play/Scene_Controller.h"

class Enemy_AI : public hf::Component, public Enemy_Path_Receiver {
 public:
  using enemyStatus = CreatureStatus;
  enum class enemyMode : int32_t { none = 0, happy = 1, aggressive = 2 };
  enum class enemyType : int32_t { none = 0, attacking = 1, non_attacking = 2 };

  // ---- tuning, set by the template (docs/creatures.md lists every kind's values)
  float health = 100.0f;            ///< Hit points; reset to 100 at first run.
  float anger_Threshold = 60.0f;    ///< A hit leaving health below this alarms the creature, hit points.
  float damgae_per_hit = 5.0f;      ///< Percentage points off the player's health bar per strike. [Limit: >= 0]
  float attacking_Dist = 3.0f;      ///< Reach: arrival distance to the current target while aggressive, m; rewritten every aggressive frame.
  float basic_speed = 2.0f;         ///< Walking speed, m/s. [Limit: >= 0]
  float player_chase_speed = 6.0f;  ///< Running speed towards the player or the forward point, m/s. [Limit: >= 0]
  float fake_chase_speed = 5.0f;    ///< Running speed to the far point after a strike, m/s. [Limit: >= 0]
  float walkRadius = 10.0f;         ///< Random scatter round a destination's base point, and the mesh search radius, m. [Limit: > 0]
  float alert_Threshold = 15.0f;    ///< The player's hit point this near (or nearer) alarms the creature, m.
  int32_t death_score = 100;        ///< Score paid on death. [Limit: >= 0]
  enemyStatus ref_enemyStatus = enemyStatus::idle;
  enemyMode ref_enemyMode = enemyMode::happy;
  enemyType ref_enemyType = enemyType::attacking;  ///< Template kind; resolved at first run.
  float dist = 1000.0f;             ///< Last measured distance to the player's hit point, m; the template's value stands for the first second.
  hf::AudioClipRef ref_attacking_Sound;
  hf::AudioClipRef ref_death_Sound;
  hf::ObjectRef ref_boold;          ///< Blood effect child, hidden until death.
  hf::ObjectRef effect_camera;      ///< Cut-scene camera child, hidden until the first kill.

  // ---- state
  float basic_attacking_distance = 0.0f;  ///< The template's reach, m.
  float speed = 0.0f;                     ///< Handed to the agent each frame, m/s.
  glm::vec3 current_Target{0.0f};         ///< Handed to the agent each frame, world m.
  bool can_Move = true;
  bool is_animal_attacking = false;  ///< The template's kind, before the helicopter rule.
  bool soundisplayed = true;         ///< The attack sound may play (blocked 3 s after each play).
  bool isvalidPath = false;          ///< Outcome of the last destination pick; kept between picks.
  bool isgotsecondposition = false;  ///< Found standing still: head for the common destination.
  hf::Ref<hf::ClipAnimation> ref_anim;
  hf::Ref<hf::NavMeshAgent> ref_agent;
  hf::NavPath path;                  ///< Scratch for validity checks.
  hf::NavHit hit;                    ///< Last sampled point.
  std::vector<glm::vec3> ref_Petroling_POS;     ///< From the spawner; the movement rules sample the mesh instead.
  std::vector<glm::vec3> ref_Hiding_POS;
  std::vector<glm::vec3> ref_Fake_Targets_POS;

  // ---- operations (named ones are registered for delayed calls and scene bindings)
  void ApplyDamage(int32_t Damage);
  void alert_Enemy(bool via_shoot);
  void hulk_Mode();
  void fake_Target();
  void chase_target_Again();
  void fake_Target_nonAttacking();
  void ChangeDestination();
  void changestatus();
  void changeThem();
  void AddingScoreEeffect();
  void emeyDied();
  void playattacksound();
  void Move_Towards_Target();
  glm::vec3 get_PetrolingPOS();
  glm::vec3 get_FakePOS();
  glm::vec3 get_forwardPt();
  void set_BasicParams();
  void set_Enemy_Target(glm::vec3 ref_target) { current_Target = ref_target; }
  void Test() { can_Move = false; }
  void Test2() { can_Move = true; }
  void reset_AttackingAnaimal();
  void reset_nonAttackingAnaimal();

  void receive_paths(const Enemy_Paths& paths) override;

  /// Status and mode changes go through here so the trace sees each one once.
  void set_status(enemyStatus s);
  void set_mode(enemyMode m);

  /// A pick that keeps landing on unreachable ground (an island, a ledge the herd cannot
  /// climb, off the mesh) gives up after this many candidates and sends the creature to the
  /// common destination. On the shipped levels a reachable candidate is almost always among
  /// the first two; eight misses in a row means the creature stands where the scatter cannot
  /// help, and further path searches would only eat frame time.
  static constexpr int kDestinationPickAttempts = 8;

  static void reflect(hf::Reflect<Enemy_AI>& r);

 protected:
  void on_created() override;
  void on_first_run() override;
  void on_frame() override;

 private:
  enum class Picker { Petroling, Fake, Forward };
  glm::vec3 pick_destination(Picker which);
  glm::vec3 common_destination();
  bool player_hit_point(glm::vec3& out);
  void start_cut_scene();
  void play(std::string_view clip);
  void cross_fade(std::string_view clip);
  void play_once(const hf::AudioClipRef& clip);

  hf::Ref<hf::AudioSource> audio_;
  bool warned_no_hit_point_ = false;
  bool warned_no_common_ = false;
  Rearmed_Call change_destination_;  ///< The 3 s ChangeDestination re-armed while standing.
};

HF_ENUM_NAMES(Enemy_AI::enemyMode, {"none", 0}, {"happy", 1}, {"aggressive", 2});
HF_ENUM_NAMES(Enemy_AI::enemyType, {"none", 0}, {"attacking", 1}, {"non_attacking", 2});
