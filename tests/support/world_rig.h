#pragma once
// The engine under every test that plays a world: an engine with the given folders, a physics
// world in the services with the world step installed (physics, then the crowd) as start-up
// installs it, the trace captured, and builders for objects and box colliders. When it ends the scene goes first, while the physics
// world, the crowds and every service its components reach still exist.

#include <memory>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/physics/physics_world.h"
#include "platform/world/collider.h"
#include "platform/world/world.h"
#include "support/recorder.h"

namespace hf::test {

class WorldRig {
 public:
  explicit WorldRig(Engine::Config config, bool physics = true)
      : physics_(physics ? std::make_unique<PhysicsWorld>() : nullptr),
        engine_(std::make_unique<Engine>(std::move(config))) {
    log().clear();
    if (physics_) {
      services().physics = physics_.get();
      install_world(*engine_);
    }
    engine_->tracer().capture(true);
  }
  ~WorldRig() {
    engine_->load_scene_json(Json{{"objects", Json::array()}}, "Empty", "empty.json");
    engine_.reset();
    services() = Services{};
  }
  WorldRig(const WorldRig&) = delete;
  WorldRig& operator=(const WorldRig&) = delete;

  Engine& engine() const { return *engine_; }
  PhysicsWorld& physics() { return *physics_; }
  /// Steps `n` frames of `dt` seconds.
  void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) engine_->step(dt);
  }

  /// An inactive object at `position` local to its parent; switch it on with
  /// `->set_active(true)` once its fields are set, the order a scene load uses.
  SceneObject* make(const char* name, glm::vec3 position = glm::vec3(0.0f), SceneObject* parent = nullptr) {
    SceneObject* o = engine_->create_object(name, parent);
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

 private:
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace hf::test
