/*
 * Makes the two animation components available from a type registry under the strings given here.
 */
#include "platform/anim/register_types.h"

#include "platform/anim/animator.h"
#include "platform/anim/clip_animation.h"
#include "platform/core/type_registry.h"

namespace hf {

void register_anim_types(TypeRegistry& registry) {
  registry.add<ClipAnimation>("ClipAnimation");
  registry.add<Animator>("Animator");
}

}  // namespace hf
