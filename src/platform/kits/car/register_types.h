#pragma once
// The component types of this library (the car kit's), for scenes and templates to name.

namespace hf {

class TypeRegistry;

/// Adds this library's component types, after those of the libraries they are built on.
void register_car_kit_types(TypeRegistry& registry);

}  // namespace hf
