/*
 * Subtracts damage from a target's health and returns true only for the hit that takes it to zero
 * or below; later hits change nothing.
 */
#include "platform/kits/fps/fps_target.h"

#include "platform/core/trace.h"

namespace hf {

void FpsTarget::reflect(Reflect<FpsTarget>& r) {
  r.field("health", &FpsTarget::health).field("destroy_when_dead", &FpsTarget::destroy_when_dead);
}

bool FpsTarget::take_hit(float damage) {
  if (broken()) return false;
  health -= damage;
  if (!broken()) return false;
  HF_TRACE("target_broken", {{"object", object().path()}});
  if (destroy_when_dead) engine().destroy(&object());
  return true;
}

}  // namespace hf
