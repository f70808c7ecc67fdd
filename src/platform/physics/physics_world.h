#pragma once
// The physics service: rigid bodies and colliders on Bullet, stepped at a fixed rate, and the
// ray casts that shots, the crosshair and AI sight lines use.
//
// This layer knows nothing of scene objects. Each body carries an opaque `user_id` (the engine
// keeps an object handle there) and a layer; tags live on scene objects, so a caller that needs
// one looks it up through the `user_id` of the hit. Units are metres, kilograms and seconds,
// y is up. Shapes are not scaled: the engine bakes an object's scale into the shape it passes.
//
// The frame uses it in this order: push the poses of kinematic bodies (colliders that follow
// animated objects) with set_transform, step, then read dynamic bodies back with get_transform.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/ray.h"

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace hf {

/// A body in one PhysicsWorld. Generations make a handle to a removed body stale rather than
/// an alias of whatever reuses its slot; every call accepts a stale handle and does nothing.
struct BodyHandle {
  uint32_t index = 0;       ///< Slot in the world's body pool.
  uint32_t generation = 0;  ///< 0 never names a live body, so a default handle is invalid.
  friend bool operator==(BodyHandle, BodyHandle) = default;
};

/// Layers are bits in a 32-bit mask. The shooter kit's character hit zones use this one.
constexpr uint32_t kCharacterLayer = 13;
constexpr uint32_t kLayerCount = 32;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t layer_bit(uint32_t layer) { return 1u << layer; }

enum class ShapeKind : uint8_t {
  Box,           ///< Uses `half_extents`.
  Sphere,        ///< Uses `radius`.
  Capsule,       ///< Uses `radius` and `height`, long axis along the body's y.
  TriangleMesh,  ///< Uses `vertices` and `indices`; static or kinematic bodies only.
};

struct ShapeDesc {
  ShapeKind kind = ShapeKind::Box;
  glm::vec3 half_extents{0.5f};  ///< Box, metres. [Limit: each > 0]
  float radius = 0.5f;           ///< Sphere and capsule, metres. [Limit: > 0]
  /// Capsule, metres, end to end including both caps. [Limit: >= 0; below 2 * radius the
  /// capsule is a sphere]
  float height = 2.0f;
  /// Triangle mesh, metres in body space; copied when the body is added. [Limit: not empty]
  std::span<const glm::vec3> vertices;
  /// Triangle mesh, a triangle list into `vertices`. [Limit: a non-zero multiple of 3, each
  /// < vertices.size()]
  std::span<const uint32_t> indices;

  static ShapeDesc box(glm::vec3 half_extents);
  static ShapeDesc sphere(float radius);
  static ShapeDesc capsule(float radius, float height);
  static ShapeDesc mesh(std::span<const glm::vec3> vertices, std::span<const uint32_t> indices);
};

struct BodyPose {
  glm::vec3 position{0.0f};                      ///< World, metres.
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};    ///< World. [Limit: non-zero; normalised on use]
};

/// One shape of a body made of several: its place in the body and its own user_id, which ray
/// hits on it report instead of the body's. A herd animal's hit zones are one body this way,
/// so a crowd of them costs the broadphase one proxy an animal, not one a zone.
struct BodyPart {
  ShapeDesc shape;  ///< Box, sphere or capsule. [Limit: no triangle mesh]
  BodyPose pose;    ///< In body space.
  uint64_t user_id = 0;
};

struct BodyDesc {
  /// When not empty, the body is these parts and `shape` and `shape_offset` are not used.
  std::span<const BodyPart> parts;
  ShapeDesc shape;
  glm::vec3 shape_offset{0.0f};  ///< Shape centre in body space, metres (a collider's centre).
  BodyPose pose;                 ///< Where the body origin starts.
  float mass = 0.0f;             ///< kg; 0 makes a static collider. [Limit: >= 0, finite]
  bool kinematic = false;        ///< Moved only by set_transform; pushes dynamic bodies.
  bool trigger = false;          ///< Detected by queries that ask for triggers, never collides.
  uint32_t layer = 0;            ///< [Limit: < kLayerCount]
  uint64_t user_id = 0;          ///< Opaque to physics, handed back in ray hits.
};

enum class PhysicsStatus : uint8_t {
  Ok,
  BadShape,      ///< A size is not positive and finite.
  BadMesh,       ///< Empty mesh, index count not a multiple of 3, index out of range, NaN.
  BadMass,       ///< Negative or non-finite mass, or a dynamic triangle mesh.
  BadLayer,      ///< Layer >= kLayerCount.
  BadTransform,  ///< Non-finite position or offset, or a zero or non-finite rotation.
};
const char* to_string(PhysicsStatus status);

struct AddBodyResult {
  BodyHandle handle;  ///< Invalid unless status is Ok.
  PhysicsStatus status = PhysicsStatus::Ok;
};

struct RayHit {
  uint64_t user_id = 0;    ///< Of the body hit, or of its part that was hit.
  BodyHandle body;         ///< The body hit.
  glm::vec3 point{0.0f};   ///< World, metres.
  glm::vec3 normal{0.0f};  ///< Surface normal at the point, facing the ray. Unit length.
  float distance = 0.0f;   ///< From the ray origin, metres.
};

struct PhysicsConfig {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};  ///< m/s^2.
  /// Seconds per internal sub-step. 60 Hz keeps stacking and a car's suspension stable
  /// without costing more than one sub-step in a 60 fps frame. [Limit: > 0]
  float fixed_step = 1.0f / 60.0f;
  /// Sub-steps one step() may take; after a long hitch the rest of the time is dropped so a
  /// slow frame cannot snowball into slower ones. [Limit: >= 1]
  int max_sub_steps = 8;
  uint32_t expected_bodies = 512;  ///< Pool capacity reserved up front; it grows past this.
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(const PhysicsConfig& config = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Bad descriptions are refused with a status and a log line naming the field and user_id.
  AddBodyResult add_body(const BodyDesc& desc);
  bool remove_body(BodyHandle body);  ///< false if already stale.
  bool is_alive(BodyHandle body) const;

  /// Time since the last call is simulated in fixed sub-steps; a remainder shorter than one
  /// sub-step is carried to the next call, and dynamic bodies' poses are interpolated over
  /// it. Returns the sub-steps taken. Negative or non-finite dt is ignored.
  int step(float dt);

  /// Teleports a static or dynamic body; a kinematic body is swept there over the next
  /// sub-step, so it pushes what it meets. Queries see the new pose at once.
  bool set_transform(BodyHandle body, const BodyPose& pose);
  std::optional<BodyPose> get_transform(BodyHandle body) const;
  bool set_kinematic(BodyHandle body, bool kinematic);  ///< Leaving kinematic starts at rest.
  std::optional<bool> is_kinematic(BodyHandle body) const;
  bool set_linear_velocity(BodyHandle body, glm::vec3 velocity);  ///< m/s; dynamic bodies.
  std::optional<glm::vec3> get_linear_velocity(BodyHandle body) const;  ///< m/s.
  bool apply_impulse(BodyHandle body, glm::vec3 impulse);  ///< N*s at the body origin.
  bool set_rotation_frozen(BodyHandle body, bool frozen);  ///< Contacts no longer spin it.
  std::optional<uint64_t> user_id(BodyHandle body) const;

  /// Nearest hit along the ray within max_distance (metres) on the layers in layer_mask.
  /// Triggers are skipped unless asked for, so invisible volumes stop no shot. A ray that
  /// starts inside a convex shape does not hit that shape; triangle meshes are hit from
  /// both sides. direction need not be unit length but must not be zero.
  std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 direction,
                                float max_distance = std::numeric_limits<float>::infinity(),
                                uint32_t layer_mask = kAllLayers,
                                bool include_triggers = false) const;
  std::optional<RayHit> raycast(const Ray& ray,
                                float max_distance = std::numeric_limits<float>::infinity(),
                                uint32_t layer_mask = kAllLayers,
                                bool include_triggers = false) const;
  /// Every body along the ray, one hit per body (its nearest) or per part of a body made of
  /// parts, nearest first. `hits` is
  /// cleared and refilled, so a caller that keeps it avoids allocating per query.
  std::size_t raycast_all(glm::vec3 origin, glm::vec3 direction, std::vector<RayHit>& hits,
                          float max_distance = std::numeric_limits<float>::infinity(),
                          uint32_t layer_mask = kAllLayers, bool include_triggers = false) const;

  std::size_t body_count() const;

  /// Escape hatch for platform kits only (the car kit's btRaycastVehicle): the Bullet world
  /// and a body's btRigidBody. Game code never calls these. A kit may add actions and
  /// constraints, and bodies of its own (those show up in ray hits with user_id 0 and an
  /// invalid handle). It must not remove or re-flag bodies this class owns, nor change their
  /// user pointer or user index, and must drop what it added that refers to a body before
  /// that body is removed.
  btDiscreteDynamicsWorld& native_world();
  btRigidBody* native_body(BodyHandle body);  ///< nullptr if stale.

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hf
