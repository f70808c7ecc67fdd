#pragma once
// Colliders and rigid bodies on scene objects. Each enabled Collider owns one body in the
// PhysicsWorld of services().physics, with its object's handle as the body's user_id, so a ray
// hit leads back to the object (see ray_cast.h). Layer comes from the object; tags are read
// from the object when a hit is handled, so they never need copying into physics.
//
// How a collider's body moves depends on the Rigidbody on the same object:
//   none             static: the body follows the object whenever it moved (hit zones riding on
//                    an animal, a gate an animation swings) and pushes nothing;
//   kinematic        the object's pose is pushed before every physics step, so it shoves
//                    dynamic bodies out of its way (a car held still by a cut-scene);
//   dynamic          physics moves it; the pose is read back into the object after the step.
// A Rigidbody moves the colliders of its own object only; colliders on its children follow
// their objects like static ones. The object's scale is baked into the shape when the body is
// made; scaling the object later needs set_enabled(false) and back to take effect.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"

namespace hf {

class Collider;
class Rigidbody;

enum class ColliderShape : int32_t { Box = 0, Sphere = 1, Capsule = 2, Mesh = 3, Heightfield = 4 };

/// One body made of several colliders: those below it join it as parts instead of making
/// bodies of their own. ColliderGroup is the one kind; the collider owns this interface so that
/// it needs nothing of the group, which is built on colliders.
class ColliderCompound {
 public:
  /// Whether `c` may be a part (it has already found this compound as its nearest one).
  virtual bool accepts(const Collider& c) const = 0;
  virtual void add(Collider& c) = 0;
  virtual void remove(Collider& c) = 0;
  virtual bool has_body() const = 0;
  virtual BodyHandle body() const = 0;

 protected:
  ~ColliderCompound() = default;
};

class Collider : public Component {
 public:
  ColliderShape shape = ColliderShape::Box;
  glm::vec3 center{0.0f};     ///< Shape centre in the object's local space, m.
  glm::vec3 size{1.0f};       ///< Box: full extent along each local axis, m. [Limit: each > 0]
  float radius = 0.5f;        ///< Sphere and capsule, m. [Limit: > 0]
  float height = 2.0f;        ///< Capsule, end to end along local y, m. [Limit: >= 0]
  std::vector<glm::vec3> vertices;  ///< Mesh: positions in the object's local space, m.
  std::vector<int32_t> triangles;   ///< Mesh: three vertex indices per triangle. [Limit: each in 0..vertices-1]
  /// Heightfield: ground heights on a square grid centred on the object, m, row by row along
  /// +z, each row along +x. The collider is the mesh of that grid, each cell cut along its
  /// (x0, z0)-(x1, z1) diagonal, as a drawn terrain cuts it; vertices and triangles are made
  /// from it. A level's ground needs one number a point here instead of a whole mesh in its
  /// file. [Limit: grid_columns x rows numbers, rows >= 2]
  std::vector<float> heights;
  int32_t grid_columns = 0;   ///< Heightfield: samples a row. [Limit: >= 2]
  float cell_size = 1.0f;     ///< Heightfield: spacing of the samples, m. [Limit: > 0]
  bool is_trigger = false;    ///< Seen only by queries that ask for triggers; stops no shot.

  /// Replaces the mesh (a generated terrain, say) and remakes the body.
  void set_mesh(std::vector<glm::vec3> mesh_vertices, std::vector<int32_t> mesh_triangles);
  /// Remakes the body from the current fields, scale and layer.
  void rebuild();

  /// In physics: a body of its own, or a part of its ColliderGroup's body.
  bool has_body() const;
  /// Its body, or its group's.
  BodyHandle body() const;
  /// The ColliderGroup nearest above it (its own object's included), or null.
  ColliderCompound* nearest_group() const;
  /// Its shape as physics takes it, its object's scale baked in (boxes, spheres, capsules).
  ShapeDesc convex_shape() const;
  /// Why the last attempt to make the body failed (Ok when it has one or never tried).
  PhysicsStatus status() const { return status_; }
  /// The Rigidbody on this object, or null.
  Rigidbody* attached_rigidbody() const;

  /// World-space triangles of this collider (boxes, meshes; spheres and capsules as their
  /// bounding boxes), appended to `out_vertices`/`out_indices`; what navigation builds from.
  void append_triangles(std::vector<glm::vec3>& out_vertices, std::vector<uint32_t>& out_indices) const;

  static void reflect(Reflect<Collider>& r);

 protected:
  void on_enabled() override;
  void on_disabled() override;
  void on_destroyed() override;

 private:
  friend class Rigidbody;
  friend class ColliderGroup;
  friend struct WorldAccess;

  enum class Motion : uint8_t { Static, Kinematic, Dynamic };

  Motion wanted_motion() const;
  bool is_mesh() const { return shape == ColliderShape::Mesh || shape == ColliderShape::Heightfield; }
  bool own_body() const { return body_ != BodyHandle{}; }
  /// Heightfield: fills vertices and triangles from the heights; false (and a warning) when
  /// the grid does not add up.
  bool expand_heightfield();
  void make_body();
  void drop_body();
  void push_pose();     ///< Before the step: static and kinematic bodies follow the object.
  void pull_pose();     ///< After the step: dynamic bodies move the object.
  BodyPose object_pose() const;

  size_t world_slot_ = static_cast<size_t>(-1);  ///< Place in the world's roster.
  /// The Rigidbody of this object, looked up when the body is made and when a Rigidbody
  /// turns up, so the per-frame motion check costs no component search.
  Ref<Rigidbody> rigidbody_;
  /// The group whose body it is a part of, instead of one of its own: the handle says whether
  /// the group still lives, the pointer is the same component as a compound.
  Ref<Component> group_;
  ColliderCompound* compound_ = nullptr;
  ColliderCompound* group() const { return group_.get() != nullptr ? compound_ : nullptr; }
  PhysicsWorld* world_ = nullptr;  ///< The world the body lives in.
  BodyHandle body_{};
  PhysicsStatus status_ = PhysicsStatus::Ok;
  Motion motion_ = Motion::Static;
  int layer_ = 0;
  BodyPose last_pose_{};  ///< Last pose exchanged with physics, to skip unchanged pushes.
  bool warned_no_world_ = false;
};

/// Mass and motion for the colliders of its object.
class Rigidbody : public Component {
 public:
  float mass = 1.0f;            ///< kg. [Limit: > 0]
  bool is_kinematic = false;    ///< Moved by its object, not by forces; may be written at any time.
  bool freeze_rotation = false; ///< Contacts never spin it (cars, upright characters).

  /// Sets is_kinematic and applies it at once (a write to the field applies at the next step).
  void set_kinematic(bool kinematic);
  glm::vec3 velocity() const;          ///< m/s; zero for non-dynamic bodies.
  void set_velocity(glm::vec3 velocity);
  void add_impulse(glm::vec3 impulse);  ///< N*s.

  static void reflect(Reflect<Rigidbody>& r);

 protected:
  void on_enabled() override;
  void on_disabled() override;

 private:
  Collider* own_collider() const;
  void refresh_colliders();
};

}  // namespace hf

HF_ENUM_NAMES(hf::ColliderShape, {"box", 0}, {"sphere", 1}, {"capsule", 2}, {"mesh", 3}, {"heightfield", 4});
