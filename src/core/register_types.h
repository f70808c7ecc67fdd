#pragma once
// The component types of this part of the game (the hub, the settings, the levels' data and the mission loader), for scenes and templates to name.

namespace hf {
class TypeRegistry;
}

/// Adds these component types, after those of the libraries they are built on.
void register_game_core_types(hf::TypeRegistry& registry);
