#pragma once
// Where scene objects meet physics and navigation: the step that keeps colliders, bodies and
// navigation agents in line with their objects, and the ray casts that lead from a hit back to
// the object (and its root) that was hit. Knows nothing of the game.
//
// One world step, in the engine's Simulate phase (after every component's on_frame):
//   0. build    navigation surfaces switched on since the last step build their meshes;
//   1. agents   objects moved by game code since the last step are warped to where they now
//               are; speed and acceleration written to an agent's fields reach its crowd agent;
//   2. crowd    services().nav_crowd advances every agent;
//   3. follow   each agent's object is put where its crowd agent stands, turned the way it walks;
//   4. push     static and kinematic bodies take their objects' poses, and each ColliderGroup's
//               body its object's;
//   5. physics  services().physics steps;
//   6. pull     dynamic bodies move their objects.
// So game logic sees last frame's physics and this frame's inputs, and hit zones riding on a
// walking animal are where the animal is by the time anything shoots at them.

#include <cstdint>
#include <limits>
#include <optional>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/ray.h"
#include "platform/world/body_ids.h"

namespace hf {

class Collider;

/// Installs the world step as a Simulate system of `engine`; returns the system id (pass it to
/// Engine::remove_system to take it out again). The app and tests call this once per engine.
int install_world(Engine& engine);

/// One world step of `dt` seconds of scaled time, for callers that drive the frame themselves
/// (benchmarks). The installed system calls exactly this.
void step_world(float dt);

/// Forgets every body and agent without touching the physics world or crowd they live in, for
/// a frontend about to destroy those services before the scene objects that use them.
void detach_world();

struct WorldHit {
  SceneObject* object = nullptr;   ///< The object whose collider was hit; valid this frame.
  Collider* collider = nullptr;    ///< The collider hit, null for a kit's own body.
  glm::vec3 point{0.0f};           ///< World, m.
  glm::vec3 normal{0.0f};          ///< Unit, facing the ray.
  float distance = 0.0f;           ///< From the ray origin, m.

  /// The root of the hit object's hierarchy: where messages to a whole enemy go.
  SceneObject* root() const { return object != nullptr ? &object->root() : nullptr; }
};

inline constexpr float kUnlimitedDistance = std::numeric_limits<float>::infinity();

/// Nearest collider hit along the ray within `max_distance` on the layers of `layer_mask`
/// (bits by layer number; kAllLayers for every layer). Nothing when physics is absent.
std::optional<WorldHit> ray_cast(glm::vec3 origin, glm::vec3 direction, float max_distance = kUnlimitedDistance,
                                 uint32_t layer_mask = kAllLayers, bool hit_triggers = false);
std::optional<WorldHit> ray_cast(const Ray& ray, float max_distance = kUnlimitedDistance,
                                 uint32_t layer_mask = kAllLayers, bool hit_triggers = false);

/// A perspective camera carried by a scene object that looks along its +Z with +Y up.
struct CameraLens {
  float vertical_fov_degrees = 60.0f;  ///< [Limit: 1..179]
  float near_clip = 0.1f;              ///< m. [Limit: > 0, < far_clip]
  float far_clip = 1000.0f;            ///< m.
};

/// The ray from the camera object through a pixel (origin bottom-left, y up, as touches
/// report it) of a viewport of `viewport_size` pixels.
std::optional<Ray> camera_ray(const Transform& camera, const CameraLens& lens, glm::vec2 viewport_size,
                              glm::vec2 screen_point);

/// ray_cast through a screen point of a camera, like a touch pick or the crosshair's test.
std::optional<WorldHit> ray_cast_screen(const Transform& camera, const CameraLens& lens, glm::vec2 viewport_size,
                                        glm::vec2 screen_point, float max_distance = kUnlimitedDistance,
                                        uint32_t layer_mask = kAllLayers);

}  // namespace hf
