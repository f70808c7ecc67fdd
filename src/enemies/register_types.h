#pragma once
// The component types of this part of the game (creatures, soldiers and hit zones), for scenes and templates to name.

namespace hf {
class TypeRegistry;
}

/// Adds these component types, after those of the libraries they are built on.
void register_enemies_types(hf::TypeRegistry& registry);
