#pragma once
// An ambient animal: it wanders while the player is far, walks and then runs off to a point
// beyond the player as the player comes near, and dies from any hit. It pays no score and the
// level controller does not count it.

#include <cstdint>

#include <glm/glm.hpp>

#include "enemies/enemy_links.h"
#include "platform/anim/clip_animation.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_types.h"
#include "platform/world/nav_agent.h"

class Animal_Walking_AI : public hf::Component {
 public:
  using enemyStatus = CreatureStatus;  ///< Only death is used.

  hf::ObjectRef player;             ///< Whom it reacts to: the hub's car marker, taken at first run.
  float health = 100.0f;            ///< Hit points; any hit kills all the same.
  float walkRadius = 10.0f;         ///< Scatter round a destination's base point and mesh search radius, m. [Limit: > 0]
  float dist = 0.0f;                ///< Distance to the player, measured every frame, m.
  hf::Ref<hf::NavMeshAgent> ref_agent;
  hf::NavHit hit;
  hf::NavPath path;
  bool _DoNotRun = false;           ///< A new wander destination may be picked.
  bool can_Move = true;
  bool can_search = true;           ///< The one walk-off search of its life is still to come.
  bool isgotsecondposition = false; ///< Found standing still: head for common_Destination.
  hf::ObjectRef common_Destination; ///< Fallback gathering point; the scene's "commonDestination1" when unset.
  enemyStatus ref_enemyStatus = enemyStatus::idle;

  void ApplyDamage(int32_t Damage);
  void emeyDied();
  void findway() { _DoNotRun = true; }
  void ChangeDestination() { isgotsecondposition = false; }

  static void reflect(hf::Reflect<Animal_Walking_AI>& r);

 protected:
  void on_first_run() override;
  void on_frame() override;

 private:
  glm::vec3 flee_candidate(const glm::vec3& player_at) const;
  void stand_still_test();
  void play(const char* clip);
  hf::Ref<hf::ClipAnimation> anim_;
  Rearmed_Call change_destination_;  ///< The 3 s ChangeDestination re-armed while standing.
};
