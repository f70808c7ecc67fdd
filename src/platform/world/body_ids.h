#pragma once
// How a physics body names the scene object it belongs to: the object's handle packed into the
// body's user_id. Below the colliders that make bodies and the ray casts that read hits back.

#include <cstdint>

#include "platform/core/engine.h"

namespace hf {

/// The user_id a body of `object` carries, and the live object a user_id names (null for a
/// destroyed object or a body a platform kit added with user_id 0).
uint64_t user_id_of(const SceneObject& object);
SceneObject* object_of_user_id(uint64_t user_id);

}  // namespace hf
