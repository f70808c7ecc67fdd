/*
 * Merges the colliders below one object into a single multi-part physics body and keeps that body
 * at the object's pose. Colliders enter through accepts and add and leave through remove or
 * release_all, and a changed membership remakes the whole body, since parts are handed to physics
 * only at creation. A body handle has meaning only together with world_, the world that issued it,
 * so both are set and cleared together.
 */
#include "platform/world/collider_group.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "platform/core/services.h"
#include "platform/world/body_ids.h"
#include "platform/world/collider.h"
#include "platform/world/world_registry.h"

namespace hf {

void ColliderGroup::reflect(Reflect<ColliderGroup>&) {}

void ColliderGroup::on_enabled() {
  world_detail::collider_groups().join(this, world_slot_);
  // Colliders below that were enabled first made bodies of their own; they move in now.
  for (Transform* t : transform().active_subtree())
    for (Collider* c : t->object().get_components<Collider>())
      if (c->active_and_enabled() && !c->group_ && c->nearest_group() == this && accepts(*c)) c->rebuild();
}

void ColliderGroup::on_disabled() {
  // Set before the members are released: accepts answers false while it is set, so a collider
  // rebuilding itself inside release_all cannot be taken straight back.
  closing_ = true;
  release_all();
  drop_body();
  world_detail::collider_groups().leave(world_slot_);
  closing_ = false;
}

void ColliderGroup::on_destroyed() { on_disabled(); }

bool ColliderGroup::accepts(const Collider& c) const {
  if (closing_ || !active_and_enabled() || object().get_component<Rigidbody>() != nullptr) return false;
  if (c.is_trigger || c.object().get_component<Rigidbody>() != nullptr) return false;
  if (c.shape != ColliderShape::Box && c.shape != ColliderShape::Sphere && c.shape != ColliderShape::Capsule)
    return false;
  // The body has one layer, taken from its first member, so later ones must match it; an empty
  // group takes a collider of any layer.
  return members_.empty() || c.object().layer() == members_.front()->object().layer();
}

void ColliderGroup::add(Collider& c) {
  // Adding a member twice keeps one entry but still remakes the body, which picks up its current
  // shape and place.
  if (std::find(members_.begin(), members_.end(), &c) == members_.end()) members_.push_back(&c);
  make_body();
}

void ColliderGroup::remove(Collider& c) {
  members_.erase(std::remove(members_.begin(), members_.end(), &c), members_.end());
  if (!closing_) make_body();
}

void ColliderGroup::rebuild() { make_body(); }

void ColliderGroup::make_body() {
  drop_body();
  refused_ = false;
  PhysicsWorld* physics = services().physics;
  // Without a physics world the members stay listed, and push_pose makes the body once a world
  // appears.
  if (members_.empty() || physics == nullptr) return;
  const glm::vec3 origin = transform().position();
  const glm::quat inverse = glm::inverse(transform().rotation());
  std::vector<BodyPart> parts;
  parts.reserve(members_.size());
  for (const Collider* c : members_) {
    const Transform& t = c->transform();
    const glm::vec3 scale = t.lossy_scale();
    BodyPart part;
    part.shape = c->convex_shape();
    // Parts are placed in the group's unscaled frame. With an unrotated group at (10, 0, 0), an
    // unrotated child at (12, 1, 0) with scale 2 and center (0, 0.5, 0) has its centre at (12, 2,
    // 0), so the part sits at (2, 2, 0).
    const glm::vec3 centre = t.position() + t.rotation() * (c->center * scale);
    part.pose.position = inverse * (centre - origin);
    part.pose.rotation = inverse * t.rotation();
    part.user_id = user_id_of(c->object());
    parts.push_back(part);
  }
  BodyDesc desc;
  desc.parts = parts;
  desc.pose = BodyPose{origin, transform().rotation()};
  desc.layer = static_cast<uint32_t>(members_.front()->object().layer());
  desc.user_id = user_id_of(object());
  const AddBodyResult added = physics->add_body(desc);
  refused_ = added.status != PhysicsStatus::Ok;
  if (refused_) {
    spdlog::warn("ColliderGroup on '{}': physics refused the body of {} colliders ({})", object().path(),
                 members_.size(), to_string(added.status));
    return;
  }
  world_ = physics;
  body_ = added.handle;
  last_pose_ = desc.pose;
}

void ColliderGroup::drop_body() {
  // The world may have been torn down first (detach_world) or swapped for another.
  if (has_body() && world_ != nullptr && world_ == services().physics) world_->remove_body(body_);
  body_ = {};
  world_ = nullptr;
}

void ColliderGroup::push_pose() {
  if (members_.empty()) return;
  // After a refusal world_ is null and differs from the live world, so without the refused_ test
  // the body would be tried, and the warning logged, at every push.
  if (world_ != services().physics && !refused_) {  // the world was replaced under us
    body_ = {};
    world_ = nullptr;
    make_body();
    return;
  }
  if (!has_body()) return;
  const BodyPose pose{transform().position(), transform().rotation()};
  if (pose.position == last_pose_.position && pose.rotation == last_pose_.rotation) return;
  world_->set_transform(body_, pose);
  last_pose_ = pose;
}

void ColliderGroup::release_all() {
  // The list is emptied first, so the loop walks its own copy whatever the rebuilds do to
  // members_.
  std::vector<Collider*> leaving;
  leaving.swap(members_);
  for (Collider* c : leaving) {
    // The link is cut before the rebuild, so the collider no longer counts itself as part of this
    // group; disabled ones are only unlinked.
    c->group_ = {};
    c->compound_ = nullptr;
    if (c->active_and_enabled()) c->rebuild();
  }
}

}  // namespace hf
