#pragma once
// The component types of this part of the game (the level's play, HUD and panels, the sound manager, languages, ads and scenery), for scenes and templates to name.

namespace hf {
class TypeRegistry;
}

/// Adds these component types, after those of the libraries they are built on.
void register_play_types(hf::TypeRegistry& registry);
