/*
 * Counts down hit points and, once they run out, plays a death animation and schedules the
 * object's removal.
 */
#include "enemies/DamageEnemy.h"

#include "platform/core/engine.h"

namespace {
constexpr float kFullHealth = 100.0f;
/// Long enough for the fall to read, short enough that the body is gone before the player
/// walks up to it.
constexpr float kRemoveAfterDeathSeconds = 1.0f;
constexpr float kDeathFadeSeconds = 0.2f;
}  // namespace

void DamageEnemy::reflect(hf::Reflect<DamageEnemy>& r) {
  r.field("health", &DamageEnemy::health).method("ApplyDamage", &DamageEnemy::ApplyDamage);
}

void DamageEnemy::on_first_run() {
  health = kFullHealth;
  isDie = false;
  ref_anim = hf::Ref<hf::ClipAnimation>(object().get_component_in_children<hf::ClipAnimation>());
  animator_ = hf::Ref<hf::Animator>(object().get_component_in_children<hf::Animator>());
}

// From 100, a hit of 60 leaves 40 and returns early; a further 50 gives -10 and the death steps
// run. Setting isDie first means hits during the second before removal are ignored, so the clip
// and the timed destroy start only once.
void DamageEnemy::ApplyDamage(int32_t Damage) {
  if (isDie) return;
  health -= static_cast<float>(Damage);
  if (health > 0.0f) return;
  isDie = true;
  if (hf::ClipAnimation* anim = ref_anim.get()) {
    anim->cross_fade("death");
  } else if (hf::Animator* animator = animator_.get(); animator != nullptr && animator->find_state("death")) {
    animator->cross_fade("death", kDeathFadeSeconds);
  }
  HF_TRACE("soldier_death", {{"object", object().path()}});
  engine().destroy(&object(), kRemoveAfterDeathSeconds);
}
