#pragma once
// The component types of this part of the game (the menus and the store), for scenes and templates to name.

namespace hf {
class TypeRegistry;
}

/// Adds these component types, after those of the libraries they are built on.
void register_menus_types(hf::TypeRegistry& registry);
