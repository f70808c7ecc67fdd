#pragma once
// An engine with a physics world and the world step installed, and small builders for the
// objects the tests need. Objects are made inactive, given their fields, then switched on,
// which is the order a scene load uses.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/world/collider.h"
#include "platform/world/nav_agent.h"
#include "platform/world/nav_surface.h"
#include "support/world_rig.h"

namespace hf::test {

class WorldTest : public ::testing::Test, public WorldRig {
 protected:
  WorldTest() : WorldRig(TestEngine::config({})) {}

  /// A flat square of ground, `side` metres, as a two-triangle mesh collider.
  Collider* ground(SceneObject* o, float x0, float z0, float side) {
    auto* c = o->add_component<Collider>();
    c->shape = ColliderShape::Mesh;
    c->vertices = {{x0, 0, z0}, {x0 + side, 0, z0}, {x0 + side, 0, z0 + side}, {x0, 0, z0 + side}};
    c->triangles = {0, 2, 1, 0, 3, 2};
    return c;
  }
};

}  // namespace hf::test
