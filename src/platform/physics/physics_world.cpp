#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace hf {

namespace {

// Bullet's quantised BVH packs a triangle's index into 21 bits; bigger meshes fall back to the
// plain tree, which is slower to query but has no limit.
constexpr std::size_t kMaxQuantizedTriangles = (std::size_t{1} << 21) - 1;

// Unlimited rays are cut where they leave the world's bounds, plus this margin, so a hit's
// distance keeps float precision instead of being a tiny fraction of an enormous segment.
constexpr float kRayBoundsMargin = 1.0f;

// Normal length below which Bullet gave no usable normal (a degenerate contact).
constexpr float kMinNormalLength = 1e-6f;

// Squared quaternion length below which a rotation carries no orientation at all.
constexpr float kMinQuatLength2 = 1e-12f;

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

btVector3 to_bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

btTransform to_bt(const BodyPose& pose) {
  const glm::quat q = glm::normalize(pose.rotation);
  return btTransform(btQuaternion(q.x, q.y, q.z, q.w), to_bt(pose.position));
}

BodyPose to_pose(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return {to_glm(t.getOrigin()), glm::quat(q.w(), q.x(), q.y(), q.z())};
}

bool valid_rotation(const glm::quat& q) {
  const float length2 = glm::dot(q, q);
  return std::isfinite(length2) && length2 > kMinQuatLength2;
}

// Owns the copied geometry that Bullet's mesh shape only points at.
struct MeshStorage {
  std::vector<btScalar> positions;  // x, y, z per vertex
  std::vector<int> indices;
  btTriangleIndexVertexArray array;
};

struct Body {
  uint32_t index = 0;
  uint32_t generation = 0;
  uint64_t user_id = 0;
  uint32_t layer = 0;
  float mass = 0.0f;
  bool kinematic = false;
  btVector3 local_inertia{0, 0, 0};
  std::unique_ptr<MeshStorage> mesh;
  std::unique_ptr<btCollisionShape> shape;     // the collider itself
  std::unique_ptr<btCompoundShape> compound;   // wraps `shape` when it is offset, or the parts
  std::vector<std::unique_ptr<btCollisionShape>> part_shapes;  // a body of parts: child i of `compound`
  std::vector<uint64_t> part_user_ids;                          // ...and what its hits report
  btDefaultMotionState motion;
  std::unique_ptr<btRigidBody> rigid;

  int group() const { return static_cast<int>(layer_bit(layer)); }
  bool dynamic() const { return mass > 0.0f && !kinematic; }
};

struct Slot {
  std::unique_ptr<Body> body;
  uint32_t generation = 1;
};

// Marks the Bullet objects this class made, so a body a platform kit added on its own (whose
// user pointer means something else, or nothing) is never taken for one of ours.
constexpr int kOwnedBodyMark = 0x48467068;  // "HFph"

Body* body_of(const btCollisionObject* object) {
  if (object->getUserIndex() != kOwnedBodyMark) return nullptr;
  return static_cast<Body*>(object->getUserPointer());
}

// Static and kinematic colliders never push each other. With a few hundred animated hit zones
// standing on the terrain, those pairs would otherwise be most of the narrow phase.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    const bool layers_meet = (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
                             (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
    if (!layers_meet) return false;
    const auto* object_a = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* object_b = static_cast<const btCollisionObject*>(b->m_clientObject);
    return !(object_a->isStaticOrKinematicObject() && object_b->isStaticOrKinematicObject());
  }
};

bool query_accepts(const btBroadphaseProxy* proxy, int layer_mask, bool include_triggers) {
  if ((proxy->m_collisionFilterGroup & layer_mask) == 0) return false;
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return include_triggers || object->hasContactResponse();
}

// A ray cut to the length Bullet is asked to test.
struct Segment {
  glm::vec3 origin;
  glm::vec3 direction;  // unit
  float length = 0.0f;  // metres

  btVector3 from() const { return to_bt(origin); }
  btVector3 to() const { return to_bt(origin + direction * length); }
};

RayHit make_hit(const Segment& segment, const btCollisionWorld::LocalRayResult& result,
                bool normal_in_world) {
  const btCollisionObject* object = result.m_collisionObject;
  const btVector3 normal = normal_in_world
                               ? result.m_hitNormalLocal
                               : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
  const float distance = result.m_hitFraction * segment.length;
  const Body* body = body_of(object);
  RayHit hit;
  if (body != nullptr) {
    hit.user_id = body->user_id;
    hit.body = {body->index, body->generation};
    // Bullet names the child of a compound that was met by its index.
    if (!body->part_user_ids.empty() && result.m_localShapeInfo != nullptr) {
      const int part = result.m_localShapeInfo->m_triangleIndex;
      if (part >= 0 && static_cast<std::size_t>(part) < body->part_user_ids.size())
        hit.user_id = body->part_user_ids[static_cast<std::size_t>(part)];
    }
  }
  hit.point = segment.origin + segment.direction * distance;
  // A degenerate contact can come back without a normal; facing the ray is the safe answer.
  const glm::vec3 n = to_glm(normal);
  const float n_length = glm::length(n);
  hit.normal = n_length > kMinNormalLength ? n / n_length : -segment.direction;
  hit.distance = distance;
  return hit;
}

// Both callbacks keep Bullet's default sub-simplex test against convex shapes: on capsule hit
// zones it runs twice as fast as the GJK test and, unlike it, never reports a grazing ray that
// passes outside the shape; both are within about 2 cm of the true surface at grazing angles.
struct ClosestHit final : btCollisionWorld::RayResultCallback {
  ClosestHit(const Segment& s, uint32_t mask, bool triggers)
      : segment(s), include_triggers(triggers) {
    m_collisionFilterMask = static_cast<int>(mask);
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return query_accepts(proxy, m_collisionFilterMask, include_triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool in_world) override {
    m_closestHitFraction = result.m_hitFraction;
    m_collisionObject = result.m_collisionObject;
    hit = make_hit(segment, result, in_world);
    return result.m_hitFraction;
  }
  const Segment& segment;
  bool include_triggers;
  RayHit hit;
};

struct AllHits final : btCollisionWorld::RayResultCallback {
  AllHits(const Segment& s, uint32_t mask, bool triggers, std::vector<RayHit>& out)
      : segment(s), include_triggers(triggers), hits(out) {
    m_collisionFilterMask = static_cast<int>(mask);
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return query_accepts(proxy, m_collisionFilterMask, include_triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool in_world) override {
    m_collisionObject = result.m_collisionObject;
    const RayHit hit = make_hit(segment, result, in_world);
    // A mesh reports every triangle it crosses; a body (or a part of one) keeps only its
    // nearest crossing. A kit's own bodies have no handle to tell them apart, so each of their
    // crossings is kept.
    auto same_body = [&](const RayHit& h) { return h.body == hit.body && h.user_id == hit.user_id; };
    auto existing = hit.body.generation == 0 ? hits.end()
                                             : std::find_if(hits.begin(), hits.end(), same_body);
    if (existing == hits.end()) {
      hits.push_back(hit);
    } else if (hit.distance < existing->distance) {
      *existing = hit;
    }
    return m_closestHitFraction;  // keep the whole segment
  }
  const Segment& segment;
  bool include_triggers;
  std::vector<RayHit>& hits;
};

}  // namespace

const char* to_string(PhysicsStatus status) {
  switch (status) {
    case PhysicsStatus::Ok: return "ok";
    case PhysicsStatus::BadShape: return "bad shape size";
    case PhysicsStatus::BadMesh: return "bad triangle mesh";
    case PhysicsStatus::BadMass: return "bad mass";
    case PhysicsStatus::BadLayer: return "bad layer";
    case PhysicsStatus::BadTransform: return "bad transform";
  }
  return "unknown physics status";
}

ShapeDesc ShapeDesc::box(glm::vec3 half_extents) {
  ShapeDesc d;
  d.kind = ShapeKind::Box;
  d.half_extents = half_extents;
  return d;
}

ShapeDesc ShapeDesc::sphere(float radius) {
  ShapeDesc d;
  d.kind = ShapeKind::Sphere;
  d.radius = radius;
  return d;
}

ShapeDesc ShapeDesc::capsule(float radius, float height) {
  ShapeDesc d;
  d.kind = ShapeKind::Capsule;
  d.radius = radius;
  d.height = height;
  return d;
}

ShapeDesc ShapeDesc::mesh(std::span<const glm::vec3> vertices, std::span<const uint32_t> indices) {
  ShapeDesc d;
  d.kind = ShapeKind::TriangleMesh;
  d.vertices = vertices;
  d.indices = indices;
  return d;
}

struct PhysicsWorld::Impl {
  explicit Impl(const PhysicsConfig& c)
      : config(c),
        dispatcher(&collision_config),
        world(&dispatcher, &broadphase, &solver, &collision_config) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pair_filter);
    world.setGravity(to_bt(config.gravity));
    // Static colliders never move on their own; whoever moves one refreshes its bounds.
    world.setForceUpdateAllAabbs(false);
    slots.reserve(config.expected_bodies);
    free_slots.reserve(config.expected_bodies);
  }

  ~Impl() {
    for (Slot& slot : slots) {
      if (slot.body) world.removeRigidBody(slot.body->rigid.get());
    }
  }

  Body* find(BodyHandle handle) const {
    if (handle.generation == 0 || handle.index >= slots.size()) return nullptr;
    const Slot& slot = slots[handle.index];
    if (slot.generation != handle.generation || !slot.body) return nullptr;
    return slot.body.get();
  }

  PhysicsStatus check(const BodyDesc& desc) const;
  std::unique_ptr<btCollisionShape> make_shape(const BodyDesc& desc, Body& body) const;
  void apply_motion_type(Body& body);
  std::optional<Segment> segment_for(glm::vec3 origin, glm::vec3 direction,
                                     float max_distance) const;

  PhysicsConfig config;
  btDefaultCollisionConfiguration collision_config;
  btCollisionDispatcher dispatcher;
  PairFilter pair_filter;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  std::vector<Slot> slots;
  std::vector<uint32_t> free_slots;
  std::size_t live_count = 0;
};

PhysicsStatus PhysicsWorld::Impl::check(const BodyDesc& desc) const {
  const uint64_t id = desc.user_id;
  const ShapeDesc& s = desc.shape;
  auto refuse = [id](PhysicsStatus status, const std::string& why) {
    spdlog::warn("physics: body for user_id {} refused: {}", id, why);
    return status;
  };
  if (desc.layer >= kLayerCount) {
    return refuse(PhysicsStatus::BadLayer, fmt::format("layer {} is not below {}", desc.layer,
                                                       kLayerCount));
  }
  if (!std::isfinite(desc.mass) || desc.mass < 0.0f) {
    return refuse(PhysicsStatus::BadMass, fmt::format("mass {} is not a finite value >= 0",
                                                      desc.mass));
  }
  if (!finite(desc.pose.position) || !finite(desc.shape_offset)) {
    return refuse(PhysicsStatus::BadTransform, "position or shape_offset is not finite");
  }
  if (!valid_rotation(desc.pose.rotation)) {
    return refuse(PhysicsStatus::BadTransform, "rotation is zero or not finite");
  }
  auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
  auto check_convex = [&](const ShapeDesc& shape) {
    switch (shape.kind) {
      case ShapeKind::Box:
        if (!positive(shape.half_extents.x) || !positive(shape.half_extents.y) || !positive(shape.half_extents.z)) {
          return refuse(PhysicsStatus::BadShape, fmt::format("box half_extents ({}, {}, {}) must all be > 0",
                                                             shape.half_extents.x, shape.half_extents.y, shape.half_extents.z));
        }
        break;
      case ShapeKind::Sphere:
        if (!positive(shape.radius))
          return refuse(PhysicsStatus::BadShape, fmt::format("sphere radius {} must be > 0", shape.radius));
        break;
      case ShapeKind::Capsule:
        if (!positive(shape.radius) || !std::isfinite(shape.height) || shape.height < 0.0f) {
          return refuse(PhysicsStatus::BadShape,
                        fmt::format("capsule radius {} must be > 0 and height {} >= 0", shape.radius, shape.height));
        }
        break;
      case ShapeKind::TriangleMesh:
        return refuse(PhysicsStatus::BadMesh, "a triangle mesh cannot be a part of a body");
    }
    return PhysicsStatus::Ok;
  };
  if (!desc.parts.empty()) {
    for (const BodyPart& part : desc.parts) {
      if (!finite(part.pose.position) || !valid_rotation(part.pose.rotation))
        return refuse(PhysicsStatus::BadTransform, fmt::format("part of user_id {} has a pose that is not finite", part.user_id));
      if (const PhysicsStatus st = check_convex(part.shape); st != PhysicsStatus::Ok) return st;
    }
    return PhysicsStatus::Ok;
  }
  if (s.kind != ShapeKind::TriangleMesh) return check_convex(s);
  if (desc.mass > 0.0f) {
    return refuse(PhysicsStatus::BadMass,
                  "a triangle mesh must have mass 0 (static or kinematic)");
  }
  if (s.vertices.empty() || s.indices.empty() || s.indices.size() % 3 != 0) {
    return refuse(PhysicsStatus::BadMesh,
                  fmt::format("mesh has {} vertices and {} indices; needs vertices and a "
                              "non-zero multiple of 3 indices",
                              s.vertices.size(), s.indices.size()));
  }
  if (s.vertices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return refuse(PhysicsStatus::BadMesh, "mesh has more vertices than Bullet can index");
  }
  for (std::size_t i = 0; i < s.indices.size(); ++i) {
    if (s.indices[i] >= s.vertices.size()) {
      return refuse(PhysicsStatus::BadMesh,
                    fmt::format("mesh index {} at position {} is past the last vertex {}",
                                s.indices[i], i, s.vertices.size() - 1));
    }
  }
  for (std::size_t i = 0; i < s.vertices.size(); ++i) {
    if (!finite(s.vertices[i])) {
      return refuse(PhysicsStatus::BadMesh,
                    fmt::format("mesh vertex {} is not finite", i));
    }
  }
  return PhysicsStatus::Ok;
}

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::make_shape(const BodyDesc& desc,
                                                                 Body& body) const {
  const ShapeDesc& s = desc.shape;
  switch (s.kind) {
    case ShapeKind::Box:
      return std::make_unique<btBoxShape>(to_bt(s.half_extents));
    case ShapeKind::Sphere:
      return std::make_unique<btSphereShape>(s.radius);
    case ShapeKind::Capsule:
      // Bullet measures only the straight part between the cap centres.
      return std::make_unique<btCapsuleShape>(s.radius, std::max(0.0f, s.height - 2.0f * s.radius));
    case ShapeKind::TriangleMesh: {
      // The offset is baked into the copy: a compound around a mesh would only add a level.
      body.mesh = std::make_unique<MeshStorage>();
      MeshStorage& m = *body.mesh;
      m.positions.reserve(s.vertices.size() * 3);
      for (const glm::vec3& v : s.vertices) {
        const glm::vec3 p = v + desc.shape_offset;
        m.positions.insert(m.positions.end(), {p.x, p.y, p.z});
      }
      m.indices.assign(s.indices.begin(), s.indices.end());
      btIndexedMesh part;
      part.m_numTriangles = static_cast<int>(m.indices.size() / 3);
      part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m.indices.data());
      part.m_triangleIndexStride = 3 * sizeof(int);
      part.m_numVertices = static_cast<int>(s.vertices.size());
      part.m_vertexBase = reinterpret_cast<const unsigned char*>(m.positions.data());
      part.m_vertexStride = 3 * sizeof(btScalar);
      m.array.addIndexedMesh(part, PHY_INTEGER);
      const bool quantized = static_cast<std::size_t>(part.m_numTriangles) <= kMaxQuantizedTriangles;
      return std::make_unique<btBvhTriangleMeshShape>(&m.array, quantized);
    }
  }
  return nullptr;
}

void PhysicsWorld::Impl::apply_motion_type(Body& body) {
  btRigidBody& rigid = *body.rigid;
  int flags = rigid.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                            btCollisionObject::CF_STATIC_OBJECT);
  if (body.dynamic()) {
    rigid.setMassProps(body.mass, body.local_inertia);
    rigid.setCollisionFlags(flags);
    rigid.forceActivationState(ACTIVE_TAG);
    rigid.setDeactivationTime(0.0f);
  } else if (body.kinematic) {
    rigid.setMassProps(0.0f, btVector3(0, 0, 0));
    // setMassProps marks zero mass as static; a kinematic body must be in the moving list.
    rigid.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    rigid.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rigid.setMassProps(0.0f, btVector3(0, 0, 0));
    rigid.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
  }
  rigid.setLinearVelocity(btVector3(0, 0, 0));
  rigid.setAngularVelocity(btVector3(0, 0, 0));
  rigid.updateInertiaTensor();
}

std::optional<Segment> PhysicsWorld::Impl::segment_for(glm::vec3 origin, glm::vec3 direction,
                                                       float max_distance) const {
  const float dir_length = glm::length(direction);
  if (!finite(origin) || !std::isfinite(dir_length) || dir_length == 0.0f ||
      std::isnan(max_distance) || max_distance < 0.0f) {
    spdlog::warn("physics: ray cast refused: origin ({}, {}, {}), direction ({}, {}, {}), "
                 "max distance {}; needs a finite origin, a non-zero finite direction and a "
                 "distance >= 0",
                 origin.x, origin.y, origin.z, direction.x, direction.y, direction.z,
                 max_distance);
    return std::nullopt;
  }
  if (live_count == 0 || max_distance == 0.0f) return std::nullopt;
  btVector3 world_min, world_max;
  broadphase.getBroadphaseAabb(world_min, world_max);
  const glm::vec3 far_corner = glm::max(glm::abs(origin - to_glm(world_min)),
                                        glm::abs(origin - to_glm(world_max)));
  const float length = std::min(max_distance, glm::length(far_corner) + kRayBoundsMargin);
  return Segment{origin, direction / dir_length, length};
}

PhysicsWorld::PhysicsWorld(const PhysicsConfig& config) {
  PhysicsConfig c = config;
  if (!(c.fixed_step > 0.0f) || !std::isfinite(c.fixed_step)) {
    spdlog::warn("physics: fixed_step {} is not > 0; using 1/60 s", c.fixed_step);
    c.fixed_step = PhysicsConfig{}.fixed_step;
  }
  if (c.max_sub_steps < 1) {
    spdlog::warn("physics: max_sub_steps {} is below 1; using 1", c.max_sub_steps);
    c.max_sub_steps = 1;
  }
  if (!finite(c.gravity)) {
    spdlog::warn("physics: gravity is not finite; using -9.81 m/s^2 down");
    c.gravity = PhysicsConfig{}.gravity;
  }
  impl_ = std::make_unique<Impl>(c);
}

PhysicsWorld::~PhysicsWorld() = default;

AddBodyResult PhysicsWorld::add_body(const BodyDesc& desc) {
  const PhysicsStatus status = impl_->check(desc);
  if (status != PhysicsStatus::Ok) return {BodyHandle{}, status};

  auto body = std::make_unique<Body>();
  body->user_id = desc.user_id;
  body->layer = desc.layer;
  body->mass = desc.mass;
  body->kinematic = desc.kinematic;
  btCollisionShape* collider = nullptr;
  if (!desc.parts.empty()) {
    // A handful of parts: Bullet's linear child search beats keeping a tree of them.
    body->compound = std::make_unique<btCompoundShape>(false, static_cast<int>(desc.parts.size()));
    for (const BodyPart& part : desc.parts) {
      BodyDesc one;
      one.shape = part.shape;
      body->part_shapes.push_back(impl_->make_shape(one, *body));
      body->compound->addChildShape(to_bt(part.pose), body->part_shapes.back().get());
      body->part_user_ids.push_back(part.user_id);
    }
    collider = body->compound.get();
  } else {
    body->shape = impl_->make_shape(desc, *body);
    collider = body->shape.get();
  }
  const bool offset = desc.shape_offset != glm::vec3(0.0f);
  if (desc.parts.empty() && offset && desc.shape.kind != ShapeKind::TriangleMesh) {
    body->compound = std::make_unique<btCompoundShape>(false, 1);
    btTransform local;
    local.setIdentity();
    local.setOrigin(to_bt(desc.shape_offset));
    body->compound->addChildShape(local, collider);
    collider = body->compound.get();
  }
  if (desc.mass > 0.0f) collider->calculateLocalInertia(desc.mass, body->local_inertia);

  const btTransform start = to_bt(desc.pose);
  body->motion.setWorldTransform(start);
  btRigidBody::btRigidBodyConstructionInfo info(desc.mass, &body->motion, collider,
                                                body->local_inertia);
  body->rigid = std::make_unique<btRigidBody>(info);
  body->rigid->setUserPointer(body.get());
  body->rigid->setUserIndex(kOwnedBodyMark);
  if (desc.trigger) {
    body->rigid->setCollisionFlags(body->rigid->getCollisionFlags() |
                                   btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }
  impl_->apply_motion_type(*body);

  uint32_t index;
  if (!impl_->free_slots.empty()) {
    index = impl_->free_slots.back();
    impl_->free_slots.pop_back();
  } else {
    index = static_cast<uint32_t>(impl_->slots.size());
    impl_->slots.emplace_back();
  }
  Slot& slot = impl_->slots[index];
  body->index = index;
  body->generation = slot.generation;
  impl_->world.addRigidBody(body->rigid.get(), body->group(), btBroadphaseProxy::AllFilter);
  slot.body = std::move(body);
  ++impl_->live_count;
  return {BodyHandle{index, slot.generation}, PhysicsStatus::Ok};
}

bool PhysicsWorld::remove_body(BodyHandle handle) {
  Body* body = impl_->find(handle);
  if (body == nullptr) return false;
  impl_->world.removeRigidBody(body->rigid.get());
  Slot& slot = impl_->slots[handle.index];
  slot.body.reset();
  // Skip 0 on wrap-around: it is the generation no live body ever has.
  slot.generation = slot.generation == std::numeric_limits<uint32_t>::max() ? 1
                                                                              : slot.generation + 1;
  impl_->free_slots.push_back(handle.index);
  --impl_->live_count;
  return true;
}

bool PhysicsWorld::is_alive(BodyHandle handle) const { return impl_->find(handle) != nullptr; }

std::size_t PhysicsWorld::body_count() const { return impl_->live_count; }

int PhysicsWorld::step(float dt) {
  if (!std::isfinite(dt) || dt < 0.0f) {
    spdlog::warn("physics: step({}) ignored; the frame time must be finite and >= 0", dt);
    return 0;
  }
  return impl_->world.stepSimulation(dt, impl_->config.max_sub_steps, impl_->config.fixed_step);
}

bool PhysicsWorld::set_transform(BodyHandle handle, const BodyPose& pose) {
  Body* body = impl_->find(handle);
  if (body == nullptr) return false;
  if (!finite(pose.position) || !valid_rotation(pose.rotation)) {
    spdlog::warn("physics: set_transform for user_id {} ignored: the pose is not finite or "
                 "its rotation is zero",
                 body->user_id);
    return false;
  }
  const btTransform t = to_bt(pose);
  btRigidBody& rigid = *body->rigid;
  // A kinematic body keeps its previous pose as the start of the sweep, from which Bullet
  // derives the velocity it pushes with; anything else is a teleport.
  rigid.setWorldTransform(t);
  body->motion.setWorldTransform(t);
  if (!body->kinematic) {
    rigid.setInterpolationWorldTransform(t);
    if (body->dynamic()) rigid.activate(true);
  }
  impl_->world.updateSingleAabb(&rigid);
  return true;
}

std::optional<BodyPose> PhysicsWorld::get_transform(BodyHandle handle) const {
  const Body* body = impl_->find(handle);
  if (body == nullptr) return std::nullopt;
  if (body->dynamic()) {
    // The motion state holds the pose interpolated into the unsimulated remainder of the
    // frame, which is what keeps motion smooth when frames and sub-steps do not line up.
    btTransform t;
    body->motion.getWorldTransform(t);
    return to_pose(t);
  }
  return to_pose(body->rigid->getWorldTransform());
}

bool PhysicsWorld::set_kinematic(BodyHandle handle, bool kinematic) {
  Body* body = impl_->find(handle);
  if (body == nullptr) return false;
  if (body->kinematic == kinematic) return true;
  // Bullet sorts bodies into moving and fixed sets when they are added, so a change of motion
  // type takes a remove and re-add.
  btRigidBody* rigid = body->rigid.get();
  impl_->world.removeRigidBody(rigid);
  body->kinematic = kinematic;
  impl_->apply_motion_type(*body);
  // A kinematic body is read back from its motion state every sub-step, which for a dynamic
  // body held an interpolated pose; both must start from where the body really is.
  rigid->setInterpolationWorldTransform(rigid->getWorldTransform());
  body->motion.setWorldTransform(rigid->getWorldTransform());
  impl_->world.addRigidBody(rigid, body->group(), btBroadphaseProxy::AllFilter);
  return true;
}

std::optional<bool> PhysicsWorld::is_kinematic(BodyHandle handle) const {
  const Body* body = impl_->find(handle);
  if (body == nullptr) return std::nullopt;
  return body->kinematic;
}

bool PhysicsWorld::set_linear_velocity(BodyHandle handle, glm::vec3 velocity) {
  Body* body = impl_->find(handle);
  if (body == nullptr || !finite(velocity)) return false;
  if (!body->dynamic()) return true;  // Static and kinematic bodies move only by pose.
  body->rigid->setLinearVelocity(to_bt(velocity));
  body->rigid->activate(true);
  return true;
}

std::optional<glm::vec3> PhysicsWorld::get_linear_velocity(BodyHandle handle) const {
  const Body* body = impl_->find(handle);
  if (body == nullptr) return std::nullopt;
  return to_glm(body->rigid->getLinearVelocity());
}

bool PhysicsWorld::apply_impulse(BodyHandle handle, glm::vec3 impulse) {
  Body* body = impl_->find(handle);
  if (body == nullptr || !finite(impulse)) return false;
  if (!body->dynamic()) return true;
  body->rigid->applyCentralImpulse(to_bt(impulse));
  body->rigid->activate(true);
  return true;
}

bool PhysicsWorld::set_rotation_frozen(BodyHandle handle, bool frozen) {
  Body* body = impl_->find(handle);
  if (body == nullptr) return false;
  body->rigid->setAngularFactor(frozen ? 0.0f : 1.0f);
  if (frozen) body->rigid->setAngularVelocity(btVector3(0, 0, 0));
  return true;
}

std::optional<uint64_t> PhysicsWorld::user_id(BodyHandle handle) const {
  const Body* body = impl_->find(handle);
  if (body == nullptr) return std::nullopt;
  return body->user_id;
}

std::optional<RayHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction,
                                            float max_distance, uint32_t layer_mask,
                                            bool include_triggers) const {
  const auto segment = impl_->segment_for(origin, direction, max_distance);
  if (!segment) return std::nullopt;
  ClosestHit callback(*segment, layer_mask, include_triggers);
  impl_->world.rayTest(segment->from(), segment->to(), callback);
  if (!callback.hasHit()) return std::nullopt;
  return callback.hit;
}

std::optional<RayHit> PhysicsWorld::raycast(const Ray& ray, float max_distance,
                                            uint32_t layer_mask, bool include_triggers) const {
  return raycast(ray.origin, ray.direction, max_distance, layer_mask, include_triggers);
}

std::size_t PhysicsWorld::raycast_all(glm::vec3 origin, glm::vec3 direction,
                                      std::vector<RayHit>& hits, float max_distance,
                                      uint32_t layer_mask, bool include_triggers) const {
  hits.clear();
  const auto segment = impl_->segment_for(origin, direction, max_distance);
  if (!segment) return 0;
  AllHits callback(*segment, layer_mask, include_triggers, hits);
  impl_->world.rayTest(segment->from(), segment->to(), callback);
  std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.body.index < b.body.index;
  });
  return hits.size();
}

btDiscreteDynamicsWorld& PhysicsWorld::native_world() { return impl_->world; }

btRigidBody* PhysicsWorld::native_body(BodyHandle handle) {
  Body* body = impl_->find(handle);
  return body == nullptr ? nullptr : body->rigid.get();
}

}  // namespace hf
