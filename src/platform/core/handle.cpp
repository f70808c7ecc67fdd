/*
 * Hands out index-and-generation handles for raw pointers, with one table for objects and one for
 * components. Releasing a slot raises its generation and puts it on the free list, from which
 * acquire takes the latest. Slot 5 released at generation 1 comes back as generation 2, so old
 * copies stay dead.
 */
#include "platform/core/handle.h"

#include <cstdio>
#include <cstdlib>

namespace hf::detail {

HandleTable::Handle HandleTable::acquire(void* object) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back(Slot{});
  }
  slots_[index].object = object;
  return Handle{index, slots_[index].generation};
}

void HandleTable::release(Handle handle) {
  if (handle.index == 0 || handle.index >= slots_.size()) return;
  Slot& s = slots_[handle.index];
  // A second release of the same handle stops here, so a slot is not put on the free list twice.
  if (s.generation != handle.generation) return;
  s.object = nullptr;
  // A generation of 0 would match a default handle's generation; skip it on wrap-around.
  if (++s.generation == 0) s.generation = 1;
  free_.push_back(handle.index);
}

HandleTable& object_handles() {
  static HandleTable table;
  return table;
}

HandleTable& component_handles() {
  static HandleTable table;
  return table;
}

void dead_ref_used(const char* what) {
  std::fprintf(stderr, "huntfall: a dead %s was used; test alive() first\n", what);
  std::abort();
}

}  // namespace hf::detail
