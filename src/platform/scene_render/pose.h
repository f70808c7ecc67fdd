#pragma once
// Procedural posing of the art's rigid parts. The models carry no skeletons or keyframes: each
// clip ("idle", "walk", "run", "attack", "hit", "death") is a few sine waves and eases applied
// to the named parts about their pivots, shared by every model of a family so that one set of
// clips moves every animal. Pure functions, so poses are tested without a window.

#include <cstdint>
#include <optional>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hf::scene {

/// Which set of clips a model uses; the model source says which for each name
/// (model_source.h: model_kind).
enum class ModelKind : uint8_t {
  kStatic,      ///< Props, rocks, primitives, terrain: never posed.
  kQuadruped,   ///< Four legs, a neck, a head, a tail; a trunk if it has one.
  kBiped,       ///< Walks on two legs, swings two arms.
  kSoldier,
  kBird,
  kCar,         ///< Wheels spin with the distance driven.
  kHelicopter,  ///< Rotors spin.
  kTree,        ///< Crowns sway in the wind.
};

enum class Clip : uint8_t { kIdle, kWalk, kRun, kAttack, kHit, kDeath };

/// The clip of that exact name ("idle", "walk", "run", "attack", "hit", "death"), or nullopt.
std::optional<Clip> clip_named(std::string_view name);
/// The clip that best shows an animation state or clip of any name, matched without case by
/// the words in it: "Death", "die" -> death; "Fire_Stand", "Attack2", "shoot" -> attack; "Run",
/// "Chase" -> run; "Walk", "Patrol" -> walk; "Hit", "Damage" -> hit; anything else -> idle.
Clip clip_from_name(std::string_view name);
std::string_view clip_name(Clip clip);

/// What a part does in the clips, decided once from its name when the model is uploaded.
enum class PartRole : uint8_t {
  kOther,
  kBody,
  kNeck,
  kHead,
  kJaw,
  kTail,
  kLegFrontLeft,
  kLegFrontRight,
  kLegBackLeft,
  kLegBackRight,
  kLegLeft,
  kLegRight,
  kArmLeft,
  kArmRight,
  kWingLeft,
  kWingRight,
  kRotor,
  kTailRotor,
  kWheelFrontLeft,
  kWheelFrontRight,
  kWheelBack,
  kCrown,
  kTrunk,  ///< A quadruped's trunk (a tree's "trunk" is its root and never moves).
};

PartRole part_role(ModelKind kind, std::string_view part_name);

/// Where in its clips a model is this frame.
struct PoseInput {
  Clip clip = Clip::kIdle;
  float clip_time = 0.0f;    ///< Seconds since the clip started. [Limit: >= 0]
  float time = 0.0f;         ///< Seconds of a free-running clock: breathing, rotors, wings, wind.
  float travel = 0.0f;       ///< Metres driven forward so far (wheels); backwards lowers it.
  float size = 1.0f;         ///< Height of the model's root pivot above its feet, m; scales gait speed and drops. [Limit: > 0]
  float wheel_radius = 0.4f; ///< Metres. [Limit: > 0]
  float phase = 0.0f;        ///< Per-object offset in 0..1, so a herd does not move in lockstep.
};

/// A part's pose relative to its rest: rotated about its pivot, then the pivot moved.
struct PartPose {
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 offset{0.0f};  ///< Metres, in the parent part's space.
};

/// How long a death fall takes before the body lies still, s.
inline constexpr float kDeathFallSeconds = 0.7f;
/// One strike of the attack clip, s: long enough to read the lunge, short enough to repeat
/// while the animal stands at the player. An animation's attack clip of another length is
/// stretched to it.
inline constexpr float kAttackCycleSeconds = 0.9f;

PartPose pose_part(ModelKind kind, PartRole role, const PoseInput& input);
/// `from` turned `weight` of the way towards `to` (cross-fades). [Limit: weight 0..1]
PartPose blend(const PartPose& from, const PartPose& to, float weight);
/// The same by part name (tests and tools; the render system decides roles once per model).
PartPose pose_part(ModelKind kind, std::string_view part_name, std::string_view clip, float time);

}  // namespace hf::scene
