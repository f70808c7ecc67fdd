#pragma once
// An engine with a physics world and the world step (WorldRig), for the kits' tests, and
// builders for a floor, a shooter-kit player and targets. Objects are made inactive, given
// their fields and then switched on, as a scene load does. The kits' global hooks are emptied
// for each test.

#include <gtest/gtest.h>

#include "platform/core/services.h"
#include "platform/kits/car/car_kit.h"
#include "platform/kits/fps/fps_hooks.h"
#include "platform/kits/fps/fps_input.h"
#include "platform/kits/fps/fps_items.h"
#include "platform/kits/fps/fps_player.h"
#include "platform/kits/fps/fps_weapons.h"
#include "platform/physics/physics_world.h"
#include "platform/world/collider.h"
#include "platform/world/world.h"
#include "support/world_rig.h"

namespace hf::test {

// Empties the kits' global hooks for a test and puts them back after it, once the test's
// objects are gone.
class KitHooksGuard {
 protected:
  KitHooksGuard() : saved_fps_(fps_hooks()), saved_car_(car_hooks()) {
    fps_hooks() = FpsHooks{};
    car_hooks() = CarHooks{};
  }
  ~KitHooksGuard() {
    fps_hooks() = saved_fps_;
    car_hooks() = saved_car_;
  }

 private:
  FpsHooks saved_fps_;
  CarHooks saved_car_;
};

// The guard is a base before the rig, so the hooks come back after the scene is torn down.
class KitWorld : public ::testing::Test, private KitHooksGuard, public WorldRig {
 protected:
  KitWorld() : WorldRig(TestEngine::config({})) {}

  /// A 200 m square floor with its top at y = 0.
  SceneObject* floor() {
    SceneObject* f = make("Floor", {0, -0.5f, 0});
    box(f, {200, 1, 200});
    f->set_active(true);
    return f;
  }
  /// A box on the character layer `distance` metres ahead of the origin at eye height.
  SceneObject* zone(float distance, const char* name = "Zone") {
    SceneObject* z = make(name, {0, 1.6f, distance});
    z->set_layer(static_cast<int>(kCharacterLayer));
    box(z, {1, 1, 1});
    z->set_active(true);
    return z;
  }

  struct Rig {
    SceneObject* body = nullptr;
    FpsPlayer* player = nullptr;
    FpsInput* input = nullptr;
    FpsWeapons* weapons = nullptr;
  };
  /// A player at the origin looking along +z, with a pistol (ray) and a bow (arrow).
  Rig rig() {
    Rig r;
    r.body = make("Player");
    SceneObject* eye = make("Eye", {0, 1.6f, 0}, r.body);
    eye->set_active(true);
    r.input = r.body->add_component<FpsInput>();
    r.player = r.body->add_component<FpsPlayer>();
    r.player->camera_pivot = ObjectRef(eye);
    SceneObject* w = make("Weapons", {0, 0, 0}, r.body);
    r.weapons = w->add_component<FpsWeapons>();
    r.weapons->player = Ref<FpsPlayer>(r.player);
    r.player->weapons = Ref<FpsWeapons>(r.weapons);
    FpsWeapon pistol;
    pistol.name = "pistol";
    pistol.magazine_size = 3;
    pistol.bullets_left = 3;
    pistol.reserve_ammo = 4;
    pistol.fire_rate = 10.0f;
    pistol.reload_seconds = 0.5f;
    FpsWeapon bow;
    bow.name = "bow";
    bow.kind = FpsWeapon::Kind::Arrow;
    bow.arrow_speed = 80.0f;
    r.weapons->weapons = {pistol, bow};
    r.weapons->draw_on_start = true;
    w->set_active(true);
    r.body->set_active(true);
    return r;
  }

  int traced(std::string_view event) {
    int n = 0;
    for (const Json& line : engine().tracer().captured())
      if (line.value("event", "") == event) ++n;
    return n;
  }
};

}  // namespace hf::test
