#pragma once
// The component types of this part of the game (the player's modes, controls and cameras), for scenes and templates to name.

namespace hf {
class TypeRegistry;
}

/// Adds these component types, after those of the libraries they are built on, and connects
/// the shooter, car and minimap kits to them (player_kit_hooks::).
void register_player_types(hf::TypeRegistry& registry);
