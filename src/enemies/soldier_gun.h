#pragma once
// A soldier's rifle. The soldier's behaviour only tells its animation controller when to fire;
// this component, on the same object, turns the firing states into shots: while the controller
// holds one of them it fires at the player at a steady rate, with the gunshot, a tracer from the
// muzzle and, for the shots that land, a bite out of the health bar. A shot needs the player in
// range and in the open (a hill or a rock between them stops it); a dead soldier, a paused or
// ended level (time scale 0) and a helicopter far overhead take no fire. Nearer shots land more
// often, so closing in on a soldier is a real risk and keeping distance a real choice.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/animator.h"
#include "platform/audio_source/audio_source.h"
#include "platform/core/engine.h"

class Soldier_Gun : public hf::Component {
 public:
  hf::Ref<hf::Animator> ref_anim;         ///< The soldier's controller; its own object's when unset.
  hf::ObjectRef ref_player_pos;           ///< What is aimed at; "FPS_Player_Pivot" when unset.
  hf::ObjectRef muzzle;                   ///< Where shots start; 1.4 m up and 0.6 m ahead when unset.
  hf::TemplateRef tracer;                 ///< Spawned at the muzzle facing the player; optional.
  hf::AudioClipRef shot_sound;            ///< Played on the soldier's AudioSource per shot; optional.
  std::vector<std::string> firing_states{"FireStand", "FireCrouch"};  ///< Controller states that fire.
  float shots_per_second = 2.0f;          ///< [Limit: > 0]
  float damage = 3.0f;                    ///< Health points a landed shot takes. [Limit: >= 0]
  float range = 30.0f;                    ///< Farther than this, m, no shot is fired. [Limit: > 0]
  float hit_chance_near = 0.6f;           ///< Share of shots that land at point blank. [Limit: 0..1]
  float hit_chance_far = 0.15f;           ///< Share that land at `range`. [Limit: 0..1]

  /// Shots fired and shots that landed since the level began (tests and the trace read them).
  int32_t shots() const { return shots_; }
  int32_t hits() const { return hits_; }

  static void reflect(hf::Reflect<Soldier_Gun>& r);

 protected:
  void on_first_run() override;
  void on_frame() override;

 private:
  bool firing() const;
  glm::vec3 muzzle_point() const;
  /// True when nothing but the soldier itself and the player's own hierarchy lies between.
  bool clear_line(glm::vec3 from, glm::vec3 to, hf::SceneObject& target) const;
  void fire(glm::vec3 from, const hf::SceneObject& target);

  float cooldown_ = 0.0f;  ///< Scaled seconds until the next shot may go.
  int32_t shots_ = 0;
  int32_t hits_ = 0;
};
