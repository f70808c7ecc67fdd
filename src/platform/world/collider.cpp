/*
 * Keeps a physics body in step with each scene object's collider. make_body describes the shape,
 * mass, layer and pose from the object and its Rigidbody, then adds a body to the world, or hands
 * the collider to a ColliderCompound that takes it. push_pose sends changes of the object to the
 * body, pull_pose brings a dynamic body's movement back, and last_pose_ lets the two tell game
 * code's moves from the simulation's. What a living body cannot change is done by rebuild, which
 * drops it and makes another. A Rigidbody steers the colliders on its own object.
 */
#include "platform/world/collider.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "platform/core/services.h"
#include "platform/world/body_ids.h"
#include "platform/world/world_registry.h"

namespace hf {

void Collider::reflect(Reflect<Collider>& r) {
  r.field("shape", &Collider::shape)
      .field("center", &Collider::center)
      .field("size", &Collider::size)
      .field("radius", &Collider::radius)
      .field("height", &Collider::height)
      .field("vertices", &Collider::vertices)
      .field("triangles", &Collider::triangles)
      .field("heights", &Collider::heights)
      .field("grid_columns", &Collider::grid_columns)
      .field("cell_size", &Collider::cell_size)
      .field("is_trigger", &Collider::is_trigger);
}

void Rigidbody::reflect(Reflect<Rigidbody>& r) {
  r.field("mass", &Rigidbody::mass)
      .field("is_kinematic", &Rigidbody::is_kinematic)
      .field("freeze_rotation", &Rigidbody::freeze_rotation);
}

namespace {

bool same_pose(const BodyPose& a, const BodyPose& b) {
  return a.position == b.position && a.rotation == b.rotation;
}

glm::vec3 abs3(glm::vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Collider

Rigidbody* Collider::attached_rigidbody() const {
  // A disabled Rigidbody reads as none, so wanted_motion turns the collider static without anyone
  // clearing the reference.
  Rigidbody* rb = rigidbody_.get();
  return rb != nullptr && rb->active_and_enabled() ? rb : nullptr;
}

Collider::Motion Collider::wanted_motion() const {
  const Rigidbody* rb = attached_rigidbody();
  if (rb == nullptr) return Motion::Static;
  return rb->is_kinematic ? Motion::Kinematic : Motion::Dynamic;
}

BodyPose Collider::object_pose() const {
  return BodyPose{transform().position(), transform().rotation()};
}

bool Collider::has_body() const {
  if (const ColliderCompound* g = group()) return g->has_body();
  return own_body();
}

BodyHandle Collider::body() const {
  if (const ColliderCompound* g = group()) return g->body();
  return body_;
}

// The search begins at the collider's own object and the first compound upward wins, even if it
// then refuses the collider.
ColliderCompound* Collider::nearest_group() const {
  for (SceneObject* o = &object(); o != nullptr; o = o->parent())
    if (ColliderCompound* g = o->get_component<ColliderCompound>()) return g;
  return nullptr;
}

ShapeDesc Collider::convex_shape() const {
  const glm::vec3 scale = abs3(transform().lossy_scale());
  switch (shape) {
    // A sphere cannot be stretched unevenly, so the largest scale wins: radius 0.5 under scale (1,
    // 2, 3) gives 1.5. A capsule's radius looks at x and z only, here again 1.5, and its height
    // follows y.
    case ColliderShape::Sphere: return ShapeDesc::sphere(radius * std::max({scale.x, scale.y, scale.z}));
    case ColliderShape::Capsule: return ShapeDesc::capsule(radius * std::max(scale.x, scale.z), height * scale.y);
    default: return ShapeDesc::box(size * 0.5f * scale);
  }
}

void Collider::on_enabled() {
  world_detail::colliders().join(this, world_slot_);
  make_body();
}

void Collider::on_disabled() {
  drop_body();
  world_detail::colliders().leave(world_slot_);
}

void Collider::on_destroyed() {
  drop_body();
  world_detail::colliders().leave(world_slot_);
}

void Collider::set_mesh(std::vector<glm::vec3> mesh_vertices, std::vector<int32_t> mesh_triangles) {
  vertices = std::move(mesh_vertices);
  triangles = std::move(mesh_triangles);
  shape = ColliderShape::Mesh;
  rebuild();
}

// Fills vertices and triangles from heights, centred on the object in x and z. With 6 heights, 3
// columns and a cell of 2 there are 2 rows, x runs from -2 to 2, z from -1 to 1, and (2 - 1) * (3
// - 1) * 6 = 12 indices follow.
bool Collider::expand_heightfield() {
  const size_t columns = grid_columns > 0 ? static_cast<size_t>(grid_columns) : 0;
  const size_t rows = columns > 0 ? heights.size() / columns : 0;
  // The product catches a ragged last row: 7 heights in 3 columns divide to 2 rows, and 6 is not
  // 7. Writing !(cell_size > 0) also turns away NaN, which a plain <= 0 would let through.
  if (columns < 2 || rows < 2 || rows * columns != heights.size() || !(cell_size > 0.0f) ||
      !std::isfinite(cell_size)) {
    spdlog::warn("Collider on '{}': {} heights do not make a grid of {} columns of at least 2 by 2 with a cell of "
                 "{} m; no body",
                 object().path(), heights.size(), grid_columns, cell_size);
    return false;
  }
  const float x0 = -0.5f * cell_size * static_cast<float>(columns - 1);
  const float z0 = -0.5f * cell_size * static_cast<float>(rows - 1);
  vertices.clear();
  vertices.reserve(heights.size());
  for (size_t j = 0; j < rows; ++j)
    for (size_t i = 0; i < columns; ++i)
      vertices.emplace_back(x0 + static_cast<float>(i) * cell_size, heights[j * columns + i],
                            z0 + static_cast<float>(j) * cell_size);
  triangles.clear();
  triangles.reserve((rows - 1) * (columns - 1) * 6);
  const auto n = static_cast<int32_t>(columns);
  for (int32_t j = 0; j + 1 < static_cast<int32_t>(rows); ++j)
    for (int32_t i = 0; i + 1 < n; ++i) {
      // The corners of one cell, a to b along x and a to e along z. The first cell of a 3-column
      // grid has a 0, b 1, c 4, e 3, giving triangles 0 4 1 and 0 3 4.
      const int32_t a = j * n + i, b = a + 1, c = a + n + 1, e = a + n;
      // Wound so the faces look up: navigation walks only faces whose normal points up.
      triangles.insert(triangles.end(), {a, c, b, a, e, c});
    }
  return true;
}

void Collider::rebuild() {
  drop_body();
  if (active_and_enabled()) make_body();
}

void Collider::make_body() {
  rigidbody_ = Ref<Rigidbody>(object().get_component<Rigidbody>());
  PhysicsWorld* physics = services().physics;
  if (physics == nullptr) {
    if (!warned_no_world_)
      spdlog::warn("Collider on '{}': there is no physics world; the collider does nothing", object().path());
    warned_no_world_ = true;
    return;
  }
  if (ColliderCompound* group = nearest_group(); group != nullptr && group->accepts(*this)) {
    // A part of the group's body: the group moves it, so the step need not visit it.
    group_ = Ref<Component>(dynamic_cast<Component*>(group));
    compound_ = group;
    world_detail::colliders().leave(world_slot_);
    status_ = PhysicsStatus::Ok;
    group->add(*this);
    return;
  }
  world_detail::colliders().join(this, world_slot_);
  // These stand outside the switch so that the arrays behind a mesh shape last until add_body has
  // read it.
  std::vector<glm::vec3> scaled;
  std::vector<uint32_t> indices;

  BodyDesc desc;
  switch (shape) {
    case ColliderShape::Box:
    case ColliderShape::Sphere:
    case ColliderShape::Capsule:
      desc.shape = convex_shape();
      break;
    case ColliderShape::Heightfield:
      if (!expand_heightfield()) {
        status_ = PhysicsStatus::BadMesh;
        return;
      }
      [[fallthrough]];
    case ColliderShape::Mesh: {
      scaled.reserve(vertices.size());
      // Scale is baked into the points, sign included, because the body's pose carries only
      // position and rotation.
      for (const glm::vec3& v : vertices) scaled.push_back(v * transform().lossy_scale());
      indices.reserve(triangles.size());
      for (size_t i = 0; i < triangles.size(); ++i) {
        if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size()) {
          spdlog::warn("Collider on '{}': triangle index {} at position {} is outside the {} vertices; no body",
                       object().path(), triangles[i], i, vertices.size());
          status_ = PhysicsStatus::BadMesh;
          return;
        }
        indices.push_back(static_cast<uint32_t>(triangles[i]));
      }
      desc.shape = ShapeDesc::mesh(scaled, indices);
      break;
    }
  }
  motion_ = wanted_motion();
  const Rigidbody* rb = attached_rigidbody();
  if (is_mesh() && motion_ == Motion::Dynamic) {
    // A triangle soup has no inside, so it cannot be given mass; it rides along instead.
    spdlog::warn("Collider on '{}': a mesh collider cannot be dynamic; it is made kinematic", object().path());
    motion_ = Motion::Kinematic;
  }
  desc.shape_offset = center * transform().lossy_scale();
  desc.pose = object_pose();
  // Kinematic bodies are given their mass too, which they need if push_pose or set_kinematic later
  // turns them dynamic without a rebuild.
  desc.mass = motion_ == Motion::Static ? 0.0f : (rb != nullptr ? rb->mass : 1.0f);
  desc.kinematic = motion_ == Motion::Kinematic;
  desc.trigger = is_trigger;
  layer_ = object().layer();
  desc.layer = static_cast<uint32_t>(layer_);
  desc.user_id = user_id_of(object());

  const AddBodyResult added = physics->add_body(desc);
  status_ = added.status;
  if (added.status != PhysicsStatus::Ok) {
    spdlog::warn("Collider on '{}': physics refused the body ({})", object().path(), to_string(added.status));
    return;
  }
  world_ = physics;
  body_ = added.handle;
  // Without this the first push_pose could see a difference and teleport the body to where it
  // already is.
  last_pose_ = desc.pose;
  if (rb != nullptr && rb->freeze_rotation) physics->set_rotation_frozen(body_, true);
}

void Collider::drop_body() {
  if (ColliderCompound* group = this->group()) {
    group_ = {};
    compound_ = nullptr;
    group->remove(*this);
  }
  // The world may have been torn down first (detach_world) or swapped for another.
  if (own_body() && world_ != nullptr && world_ == services().physics) world_->remove_body(body_);
  body_ = {};
  world_ = nullptr;
}

void Collider::push_pose() {
  if (!own_body()) return;
  // The handle belongs to the old world, so it is forgotten, not removed, before a body is made in
  // the new one. With no world at all, make_body stops at its warning.
  if (world_ != services().physics) {  // the world was replaced under us
    body_ = {};
    world_ = nullptr;
    make_body();
    return;
  }
  const Motion wanted = wanted_motion();
  // Only a switch into or out of static rebuilds. Kinematic to dynamic compares false with false
  // and goes on to set_kinematic below.
  if (layer_ != object().layer() || (wanted == Motion::Static) != (motion_ == Motion::Static)) {
    // Layers are fixed per body, and static bodies have no mass to become dynamic with.
    rebuild();
    return;
  }
  // A mesh under a non-kinematic Rigidbody wants Dynamic but was made Kinematic; without the
  // second test that standing mismatch would switch it to dynamic on the next push.
  if (wanted != motion_ && !(is_mesh() && wanted == Motion::Dynamic)) {
    world_->set_kinematic(body_, wanted == Motion::Kinematic);
    motion_ = wanted;
  }
  const BodyPose pose = object_pose();
  if (same_pose(pose, last_pose_)) return;
  // A dynamic body moved by game code (a car placed at the level start) is teleported; its
  // own motion comes back in pull_pose.
  world_->set_transform(body_, pose);
  last_pose_ = pose;
}

void Collider::pull_pose() {
  // Static and kinematic bodies follow the object, never the reverse, so there is nothing to read
  // back from them.
  if (!own_body() || motion_ != Motion::Dynamic || world_ != services().physics) return;
  const auto pose = world_->get_transform(body_);
  if (!pose) return;
  transform().set_position(pose->position);
  transform().set_rotation(pose->rotation);
  // Read back what the transform holds, so float round-off in a parent's inverse is not taken
  // for game code moving the object.
  last_pose_ = object_pose();
}

void Collider::append_triangles(std::vector<glm::vec3>& out_vertices, std::vector<uint32_t>& out_indices) const {
  const glm::mat4 to_world = transform().local_to_world();
  // Indices count from the vertices already in the output, so several colliders can add to one
  // mesh: with 10 there, local index 2 becomes 12.
  const auto base = static_cast<uint32_t>(out_vertices.size());
  // A heightfield's mesh is made with its body; one that made none adds nothing.
  if (is_mesh()) {
    for (const glm::vec3& v : vertices) out_vertices.push_back(glm::vec3(to_world * glm::vec4(v, 1.0f)));
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
      const int32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
      const auto n = static_cast<int32_t>(vertices.size());
      if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;  // refused by make_body already
      out_indices.insert(out_indices.end(), {base + static_cast<uint32_t>(a), base + static_cast<uint32_t>(b),
                                             base + static_cast<uint32_t>(c)});
    }
    return;
  }
  // Spheres and capsules are given as the box that encloses them, not as round meshes. A capsule
  // of height 2 and radius 0.5 gets half extents 0.5, 1, 0.5; one shorter than its width still
  // reaches a full radius up and down.
  glm::vec3 half = size * 0.5f;
  if (shape == ColliderShape::Sphere) half = glm::vec3(radius);
  if (shape == ColliderShape::Capsule) half = glm::vec3(radius, std::max(height * 0.5f, radius), radius);
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner = center + glm::vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                                (i & 4) ? half.z : -half.z);
    out_vertices.push_back(glm::vec3(to_world * glm::vec4(corner, 1.0f)));
  }
  // Corner bits: 1 = +x, 2 = +y, 4 = +z.
  static constexpr uint32_t kFaces[] = {2, 6, 7, 2, 7, 3,  0, 1, 5, 0, 5, 4,  0, 4, 6, 0, 6, 2,
                                        1, 3, 7, 1, 7, 5,  0, 2, 3, 0, 3, 1,  4, 5, 7, 4, 7, 6};
  for (uint32_t i : kFaces) out_indices.push_back(base + i);
}

// ---------------------------------------------------------------------------------------------
// Rigidbody

Collider* Rigidbody::own_collider() const { return object().get_component<Collider>(); }

void Rigidbody::refresh_colliders() {
  // Only a collider that made its body before this component counted (static, no mass) needs
  // remaking; one made after it already has the right motion.
  for (Collider* c : object().get_components<Collider>()) {
    // Must come before wanted_motion, which reads it; a collider that made its body before this
    // component existed still holds null.
    c->rigidbody_ = Ref<Rigidbody>(this);
    if (c->own_body() && (c->motion_ == Collider::Motion::Static) != (c->wanted_motion() == Collider::Motion::Static))
      c->rebuild();
  }
}

void Rigidbody::on_enabled() { refresh_colliders(); }

void Rigidbody::on_disabled() {
  // Colliders still read this component as attached during its own on_disabled; they pick up
  // the change at the next step, when it reads as gone.
}

void Rigidbody::set_kinematic(bool kinematic) {
  is_kinematic = kinematic;
  for (Collider* c : object().get_components<Collider>()) {
    if (!c->own_body() || c->world_ == nullptr) continue;
    if (c->is_mesh()) continue;
    c->world_->set_kinematic(c->body_, kinematic);
    // Recorded at once so the next push_pose finds no difference to apply again.
    c->motion_ = kinematic ? Collider::Motion::Kinematic : Collider::Motion::Dynamic;
  }
}

// Zero also stands for no answer: no collider, no body, or a body held by a group.
glm::vec3 Rigidbody::velocity() const {
  const Collider* c = own_collider();
  if (c == nullptr || !c->own_body() || c->world_ == nullptr) return glm::vec3(0.0f);
  return c->world_->get_linear_velocity(c->body_).value_or(glm::vec3(0.0f));
}

void Rigidbody::set_velocity(glm::vec3 v) {
  // Without a body of its own the call does nothing, so a velocity set before the collider has its
  // body is lost.
  if (Collider* c = own_collider(); c != nullptr && c->own_body() && c->world_ != nullptr)
    c->world_->set_linear_velocity(c->body_, v);
}

void Rigidbody::add_impulse(glm::vec3 impulse) {
  if (Collider* c = own_collider(); c != nullptr && c->own_body() && c->world_ != nullptr)
    c->world_->apply_impulse(c->body_, impulse);
}

}  // namespace hf
