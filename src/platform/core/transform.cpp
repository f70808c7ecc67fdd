/*
 * Turns local position, rotation and scale into world values and back by recursing through the
 * parent links. Nothing is cached, so a change to a parent shows in its descendants at the next
 * read. The world setters undo the parent's share and store only local values; reparenting reads
 * the world values, relinks both sides, then writes them back through those setters.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace hf {

glm::quat quat_from_euler_degrees(const glm::vec3& d) {
  const glm::vec3 r = glm::radians(d);
  // Z first, then X, then Y: q = qy * qx * qz.
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

glm::vec3 euler_degrees_from_quat(const glm::quat& q) {
  // Inverse of the Z, X, Y composition above.
  const glm::mat3 m = glm::mat3_cast(q);
  // GLM indexes m[column][row], and in this rotation order m[2][1] is -sin(x). Rounding can carry
  // it just past 1, where asin gives NaN, hence the clamp.
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With x near 90 or -90 degrees, Y and Z turn about the same axis and only their combination
    // can be recovered. All of it goes to y: (90, 50, 20) comes back as (90, 30, 0), the same
    // rotation.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
  for (int i = 0; i < 3; ++i)
    if (deg[i] < 0.0f) deg[i] += 360.0f;
  return deg;
}

glm::vec3 Transform::position() const {
  return parent_ ? glm::vec3(parent_->local_to_world() * glm::vec4(local_position_, 1.0f)) : local_position_;
}

glm::quat Transform::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * local_rotation_) : local_rotation_;
}

// Multiplies the scales axis by axis and ignores rotation: under a parent scaled (2, 1, 1), a
// child turned 90 degrees about Z still reports (2, 1, 1), though the stretch runs along its own
// Y.
glm::vec3 Transform::lossy_scale() const { return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_; }

void Transform::set_position(const glm::vec3& world) {
  local_position_ = parent_ ? glm::vec3(parent_->world_to_local() * glm::vec4(world, 1.0f)) : world;
}

void Transform::set_rotation(const glm::quat& world) {
  local_rotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world);
}

glm::vec3 Transform::euler_angles() const { return euler_degrees_from_quat(rotation()); }
void Transform::set_euler_angles(const glm::vec3& d) { set_rotation(quat_from_euler_degrees(d)); }

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Transform::look_at(const glm::vec3& target, const glm::vec3& world_up) {
  const glm::vec3 dir = target - position();
  // A target at the object's own position gives no direction to normalise, so the rotation stays.
  if (glm::dot(dir, dir) < 1e-12f) return;
  const glm::vec3 f = glm::normalize(dir);
  glm::vec3 up = world_up;
  // An up vector parallel to the view direction leaves the roll undefined. With the default up,
  // looking straight up or down uses +Z instead.
  if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
  // quatLookAtLH points +Z at the direction, which is our forward.
  set_rotation(glm::quatLookAtLH(f, up));
}

void Transform::rotate(const glm::vec3& euler_degrees_local) {
  // Multiplying on the right turns about the object's own axes, on top of its current rotation.
  local_rotation_ = glm::normalize(local_rotation_ * quat_from_euler_degrees(euler_degrees_local));
}

glm::mat4 Transform::local_matrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), local_position_);
  m *= glm::mat4_cast(local_rotation_);
  return glm::scale(m, local_scale_);
}

glm::mat4 Transform::local_to_world() const {
  return parent_ ? parent_->local_to_world() * local_matrix() : local_matrix();
}

glm::vec3 Transform::transform_point(const glm::vec3& local) const {
  return glm::vec3(local_to_world() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverse_transform_point(const glm::vec3& world) const {
  return glm::vec3(world_to_local() * glm::vec4(world, 1.0f));
}

bool Transform::is_child_of(const Transform& other) const {
  // Starts at this transform, so it counts as a child of itself; set_parent relies on that to
  // refuse self-parenting.
  for (const Transform* t = this; t != nullptr; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::detach_from_parent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

bool Transform::set_parent(Transform* parent, bool keep_world) {
  if (parent == parent_) return true;
  // A loop in the parent links would keep every upward walk from ending.
  if (parent != nullptr && parent->is_child_of(*this)) return false;
  // Read before relinking, because world values depend on the current parent.
  const glm::vec3 world_pos = position();
  const glm::quat world_rot = rotation();
  const glm::vec3 world_scale = lossy_scale();
  detach_from_parent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keep_world) {
    set_position(world_pos);
    set_rotation(world_rot);
    const glm::vec3 ps = parent_ ? parent_->lossy_scale() : glm::vec3(1.0f);
    // World scale 2 under a parent of scale 4 becomes local 0.5; the floor keeps a zero parent
    // scale from dividing by zero.
    local_scale_ = world_scale / glm::max(ps, glm::vec3(1e-6f));
  }
  // Told last, so the owner sees the finished hierarchy.
  owner_->parent_changed();
  return true;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// An empty path returns this transform. Among siblings of the same name the first one is taken,
// with no return to the others if the rest of the path fails below it.
Transform* Transform::find_child(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_)
      if (c->owner_->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(at);
}

namespace {
void collect_active(Transform& t, std::vector<Transform*>& out) {
  for (Transform* c : t.children()) {
    if (!c->owner().active_self()) continue;
    out.push_back(c);
    collect_active(*c, out);
  }
}
}  // namespace

std::vector<Transform*> Transform::active_subtree() {
  std::vector<Transform*> out{this};
  collect_active(*this, out);
  return out;
}

}  // namespace hf
