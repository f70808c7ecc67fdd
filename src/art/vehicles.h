#pragma once
// The player's vehicles. Cars face +z with their tyres on y = 0; the "body" root pivots at the
// middle of the axles' height and each wheel is a child part ("wheel_fl", "wheel_fr",
// "wheel_bl", "wheel_br") pivoting on its hub, so it can spin about x and the front pair can
// steer about y. The helicopter sits on its skids with a "rotor" (spins about y) and a
// "tail_rotor" (spins about x).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/render/mesh_data.h"

namespace hf::art {

/// "jeep", "legojeep", "rubicon", "helicopter".
std::span<const std::string_view> vehicle_names();

/// Builds a vehicle by name; std::nullopt for an unknown name. The seed only nudges paint.
std::optional<Model> make_vehicle(std::string_view name, uint32_t seed = 0);

}  // namespace hf::art
