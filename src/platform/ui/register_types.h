#pragma once
// The component types of this library (the widgets), for scenes and templates to name.

namespace hf {

class TypeRegistry;

/// Adds this library's component types, after those of the libraries they are built on.
void register_ui_types(TypeRegistry& registry);

}  // namespace hf
