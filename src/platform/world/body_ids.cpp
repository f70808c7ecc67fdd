/*
 * Packs an object's handle into one 64-bit number and unpacks it again: generation 2 with index 5
 * gives 0x0000000200000005.
 */
#include "platform/world/body_ids.h"

namespace hf {

uint64_t user_id_of(const SceneObject& object) {
  const auto h = object.handle();
  return (static_cast<uint64_t>(h.generation) << 32) | h.index;
}

SceneObject* object_of_user_id(uint64_t user_id) {
  detail::HandleTable::Handle h;
  h.index = static_cast<uint32_t>(user_id & 0xFFFFFFFFu);
  h.generation = static_cast<uint32_t>(user_id >> 32);
  return ObjectRef::from_raw(h).get();
}

}  // namespace hf
