#pragma once
// The component types of this library (cameras, lights, mesh renderers and materials), for scenes and templates to name.

namespace hf {

class TypeRegistry;

/// Adds this library's component types, after those of the libraries they are built on.
void register_scene_render_types(TypeRegistry& registry);

}  // namespace hf
