#pragma once
// Internal to hf_world: the live colliders and agents the world step walks. Kept as flat
// arrays with each member remembering its slot, so joining and leaving are O(1) and the step
// iterates contiguous pointers; hundreds of spawns and despawns a level never allocate once
// the arrays have grown to the level's peak.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hf {

class Collider;
class ColliderGroup;
class NavMeshAgent;
class NavCrowd;
class NavMeshSurface;

namespace world_detail {

template <class T>
class Roster {
 public:
  /// Adds `item` unless it is already listed; `slot` is the member's own slot field.
  void join(T* item, size_t& slot) {
    if (slot != kNone) return;
    slot = items_.size();
    items_.push_back(item);
  }
  void leave(size_t& slot) {
    if (slot == kNone || slot >= items_.size()) return;
    T* last = items_.back();
    items_[slot] = last;
    slot_of(last) = slot;
    items_.pop_back();
    slot = kNone;
  }
  const std::vector<T*>& items() const { return items_; }
  static constexpr size_t kNone = static_cast<size_t>(-1);

 private:
  static size_t& slot_of(T* item);  // defined by WorldAccess in world.cpp
  std::vector<T*> items_;
};

/// Colliders with bodies of their own (the parts of a group's body are not listed).
Roster<Collider>& colliders();
Roster<ColliderGroup>& collider_groups();
Roster<NavMeshAgent>& agents();
/// Surfaces enabled but not yet built: their children were not active yet when they were.
Roster<NavMeshSurface>& pending_surfaces();

/// Builds every pending surface; called before anything reads the navigation services.
void build_pending_surfaces();

/// Makes every agent holding a slot in `crowd` forget it without touching the crowd.
void forget_agents_of(const NavCrowd* crowd);

}  // namespace world_detail
}  // namespace hf
