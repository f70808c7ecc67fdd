#pragma once
// Position, rotation and scale of a scene object, local to its parent. World values are
// derived on demand by walking up the parents: hierarchies here are shallow and it keeps
// reparenting trivially correct.

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hf {

class SceneObject;

/// What a transform needs of the object it places. The scene object, which holds the transform
/// and stands above it, implements it: the hierarchy reads names and the active flags through
/// it and tells it of a new parent, so the hierarchy can be read and built without the object.
class TransformOwner {
 public:
  virtual const std::string& name() const = 0;
  virtual bool active_self() const = 0;
  virtual bool active_in_hierarchy() const = 0;
  /// Called after set_parent changed the parent: whether the object runs may have changed.
  virtual void parent_changed() = 0;

 protected:
  ~TransformOwner() = default;
};

class Transform {
 public:
  /// `object` and `owner` are the same scene object, as itself and as what the hierarchy asks.
  Transform(SceneObject& object, TransformOwner& owner) : object_(&object), owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return *object_; }
  const TransformOwner& owner() const { return *owner_; }

  // Local values, relative to the parent (world values for a root).
  const glm::vec3& local_position() const { return local_position_; }
  const glm::quat& local_rotation() const { return local_rotation_; }
  const glm::vec3& local_scale() const { return local_scale_; }
  void set_local_position(const glm::vec3& p) { local_position_ = p; }
  void set_local_rotation(const glm::quat& q) { local_rotation_ = glm::normalize(q); }
  void set_local_scale(const glm::vec3& s) { local_scale_ = s; }

  // World values.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossy_scale() const;
  void set_position(const glm::vec3& world);
  void set_rotation(const glm::quat& world);
  /// Euler angles in degrees, applied in the order Z, X, Y (the convention scene data uses).
  glm::vec3 euler_angles() const;
  void set_euler_angles(const glm::vec3& degrees);

  glm::vec3 forward() const;  ///< +Z of the object in world space.
  glm::vec3 right() const;    ///< +X.
  glm::vec3 up() const;       ///< +Y.

  /// Turns the object so +Z points at `target` with `world_up` as near up as possible.
  void look_at(const glm::vec3& target, const glm::vec3& world_up = {0, 1, 0});
  void translate(const glm::vec3& world_offset) { set_position(position() + world_offset); }
  void rotate(const glm::vec3& euler_degrees_local);

  glm::mat4 local_matrix() const;
  glm::mat4 local_to_world() const;
  glm::mat4 world_to_local() const { return glm::inverse(local_to_world()); }
  glm::vec3 transform_point(const glm::vec3& local) const;
  glm::vec3 inverse_transform_point(const glm::vec3& world) const;
  glm::vec3 transform_direction(const glm::vec3& local) const { return rotation() * local; }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  /// Reparents; keeps the world position and rotation unless `keep_world` is false.
  /// Refuses (returns false) to parent an object below itself.
  bool set_parent(Transform* parent, bool keep_world = true);
  Transform& root();
  size_t child_count() const { return children_.size(); }
  Transform& child(size_t i) const { return *children_[i]; }
  const std::vector<Transform*>& children() const { return children_; }
  Transform* find_child(std::string_view path) const;  ///< "A/B": by names, below this one.
  bool is_child_of(const Transform& other) const;

  /// This transform followed by every active transform below it, depth first, root first.
  /// The root is listed even when inactive; an inactive transform hides its whole subtree.
  std::vector<Transform*> active_subtree();

 private:
  friend class SceneObject;
  friend class Engine;
  friend class SceneLoader;
  void detach_from_parent();

  SceneObject* object_;
  TransformOwner* owner_;
  glm::vec3 local_position_{0.0f};
  glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 local_scale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

/// Quaternion from Euler degrees in Z, X, Y order, and back.
glm::quat quat_from_euler_degrees(const glm::vec3& degrees);
glm::vec3 euler_degrees_from_quat(const glm::quat& q);

}  // namespace hf
