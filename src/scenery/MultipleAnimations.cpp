/*
 * Each call of Play_Animation shows one step, moves animation_no on and books the next call, so
 * the cycle keeps itself going once on_first_run has started it at step 1.
 */
#include "scenery/MultipleAnimations.h"

#include <spdlog/spdlog.h>

#include "platform/anim/clip_animation.h"

void MultipleAnimations::reflect(hf::Reflect<MultipleAnimations>& r) {
  r.method("Play_Animation", &MultipleAnimations::Play_Animation);
}

void MultipleAnimations::on_first_run() {
  animation_no = 1;
  Play_Animation();
}

void MultipleAnimations::Play_Animation() {
  hf::ClipAnimation* clips = object().get_component<hf::ClipAnimation>();
  if (clips == nullptr && !warned_no_animation_) {
    spdlog::warn("{}: MultipleAnimations has no ClipAnimation on its object; the cycle runs unseen", object().path());
    warned_no_animation_ = true;
  }
  // The cycle keeps its timing without clips, so a model whose animation is added late joins
  // in step.
  switch (animation_no) {
    case 0:
      if (clips) clips->play("idle");
      break;
    case 1:
      if (clips) clips->cross_fade("idle");
      break;
    case 2:
      if (clips) clips->cross_fade("walk");
      break;
    case 3:
      if (clips) clips->cross_fade("run");
      break;
    case 4:
      if (clips) clips->cross_fade("attack");
      break;
    // Reached with 5 after the attack: idle shows, and the 0 set here is raised to 1 below. Step 1
    // is idle again, which makes the two idle periods before the walk.
    default:
      if (clips) clips->cross_fade("idle");
      animation_no = 0;
      break;
  }
  ++animation_no;
  invoke("Play_Animation", kStepSeconds);
}
