#pragma once
// An engine with a physics world and the world step installed, and small builders for the
// objects the tests need. Objects are made inactive, given their fields, then switched on,
// which is the order a scene load uses.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/services.h"
#include "platform/physics/physics_world.h"
#include "platform/world/collider.h"
#include "platform/world/nav_agent.h"
#include "platform/world/nav_surface.h"
#include "platform/world/world.h"
#include "support/recorder.h"

namespace hf::test {

class WorldTest : public ::testing::Test {
 protected:
  WorldTest() {
    services().physics = &physics_;
    install_world(t_.engine);
  }
  ~WorldTest() override {
    // Scene objects go first, while the physics world and crowds they use still exist.
    t_.engine.load_scene_json(Json{{"objects", Json::array()}}, "Empty", "empty.json");
    services() = Services{};
  }

  Engine& engine() { return t_.engine; }
  PhysicsWorld& physics() { return physics_; }
  void frames(int n, float dt = 1.0f / 60.0f) { t_.frames(n, dt); }

  /// An inactive object at `position` local to its parent; switch it on with
  /// `->set_active(true)` once its fields are set.
  SceneObject* make(const char* name, glm::vec3 position = glm::vec3(0.0f), SceneObject* parent = nullptr) {
    SceneObject* o = engine().create_object(name, parent);
    o->set_active(false);
    o->transform().set_local_position(position);
    return o;
  }
  Collider* box(SceneObject* o, glm::vec3 size) {
    auto* c = o->add_component<Collider>();
    c->shape = ColliderShape::Box;
    c->size = size;
    return c;
  }
  /// A flat square of ground, `side` metres, as a two-triangle mesh collider.
  Collider* ground(SceneObject* o, float x0, float z0, float side) {
    auto* c = o->add_component<Collider>();
    c->shape = ColliderShape::Mesh;
    c->vertices = {{x0, 0, z0}, {x0 + side, 0, z0}, {x0 + side, 0, z0 + side}, {x0, 0, z0 + side}};
    c->triangles = {0, 2, 1, 0, 3, 2};
    return c;
  }

 private:
  PhysicsWorld physics_;
  TestEngine t_;
};

}  // namespace hf::test
