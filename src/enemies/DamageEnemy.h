#pragma once
// The hit points of a soldier (and any simple enemy): 100, taken by "ApplyDamage" messages,
// then a death clip and the object removed a second later. Pays no score.

#include <cstdint>

#include "platform/anim/animator.h"
#include "platform/anim/clip_animation.h"
#include "platform/core/engine.h"

class DamageEnemy : public hf::Component {
 public:
  float health = 100.0f;  ///< Hit points; reset to 100 at first run.
  bool isDie = false;
  /// The death clip plays here: the object's own ClipAnimation, else the first one below it.
  hf::Ref<hf::ClipAnimation> ref_anim;

  void ApplyDamage(int32_t Damage);

  static void reflect(hf::Reflect<DamageEnemy>& r);

 protected:
  void on_first_run() override;

 private:
  /// Soldiers are animated by a state machine; without a clip animation its "death" state plays.
  hf::Ref<hf::Animator> animator_;
};
