#pragma once
// Several colliders that move as one thing, made one body in physics. A walking animal's hit
// zones (head, chest, legs, body) are boxes on child objects that never move against the
// animal: as four static bodies they cost the broadphase four proxies to move every frame and
// four searches for pairs, which in a herd of hundreds is most of a frame. As one compound
// body they cost one; a ray hit still names the zone it met (each part keeps its object's
// user_id), so nothing that reads hits can tell the difference.
//
// The members are the enabled colliders on this object and below it that have no Rigidbody
// of their own, are boxes, spheres or capsules, are no triggers, and share the layer of the
// first of them; any other collider below keeps a body of its own. Members hold the place
// against this object they had when the body was made: moving one relative to it needs
// rebuild(). A group on an object with a Rigidbody groups nothing (the Rigidbody moves its
// own colliders). The body follows this object, like a static collider, before each physics
// step.

#include <cstddef>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/world/collider.h"

namespace hf {

class ColliderGroup : public Component, public ColliderCompound {
 public:
  /// Remakes the body from the members' current places against this object.
  void rebuild();

  bool has_body() const override { return body_ != BodyHandle{}; }
  BodyHandle body() const override { return body_; }
  /// Colliders that are parts of the body now.
  std::size_t member_count() const { return members_.size(); }

  static void reflect(Reflect<ColliderGroup>& r);

 protected:
  void on_enabled() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  friend class Collider;
  friend struct WorldAccess;

  /// Whether `c` may be a part (it has already found this group as its nearest one).
  bool accepts(const Collider& c) const override;
  void add(Collider& c) override;
  void remove(Collider& c) override;
  void make_body();
  void drop_body();
  void push_pose();    ///< Before the step: the body follows the object.
  void release_all();  ///< The members make bodies of their own again.

  std::vector<Collider*> members_;  ///< Each member leaves on its own disable or destroy.
  size_t world_slot_ = static_cast<size_t>(-1);
  PhysicsWorld* world_ = nullptr;
  BodyHandle body_{};
  BodyPose last_pose_{};
  bool closing_ = false;  ///< Being disabled: members leaving now need no new body made.
  bool refused_ = false;  ///< Physics refused the last body; not asked again until a member changes.
};

}  // namespace hf
