#pragma once
// The player's vehicles. Cars face +z with their tyres on y = 0; the "body" root pivots at the
// middle of the axles' height and each wheel is a child part ("wheel_fl", "wheel_fr",
// "wheel_bl", "wheel_br") pivoting on its hub, so it can spin about x and the front pair can
// steer about y. The helicopter sits on its skids with a "rotor" (spins about y) and a
// "tail_rotor" (spins about x).
//
// All three cars put their hubs where the player's car physics hangs its wheels (kCarTrack,
// kCarWheelBase): one car object drives whichever body the player chose, so a body whose
// wheels stood elsewhere would float over bumps its physics wheels ride on, or sink into them.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/render/mesh_data.h"

namespace hf::art {

/// Front to rear hub of every car, m: the car physics' wheel base.
inline constexpr float kCarWheelBase = 2.6f;
/// Left to right hub of every car, m: the car physics' track.
inline constexpr float kCarTrack = 1.6f;
/// Tyre radius the car physics rolls on, m. Each body keeps its own tyre within 5 cm of it (a
/// slim field tyre, a chunky toy one, a big off-road one): the tyre still stands on y = 0, the
/// hub is a few centimetres off the physics one, which no one can see.
inline constexpr float kCarWheelRadius = 0.4f;

/// "jeep", "legojeep", "rubicon", "helicopter".
std::span<const std::string_view> vehicle_names();

/// Builds a vehicle by name; std::nullopt for an unknown name. The seed only nudges paint.
std::optional<Model> make_vehicle(std::string_view name, uint32_t seed = 0);

}  // namespace hf::art
