/*
 * Hands the registry the UI and animation types first, then four scene types, each under the
 * string that scenes name it by; changing a string breaks scenes using it.
 */
#include "platform/scene_render/register_types.h"

#include "platform/anim/register_types.h"
#include "platform/core/type_registry.h"
#include "platform/scene_render/components.h"
#include "platform/scene_render/material.h"
#include "platform/ui/register_types.h"

namespace hf {

void register_scene_render_types(TypeRegistry& registry) {
  register_ui_types(registry);
  register_anim_types(registry);
  registry.add<scene::Camera>("Camera");
  registry.add<scene::Light>("Light");
  registry.add<scene::MeshRenderer>("MeshRenderer");
  registry.add<scene::MaterialLibrary>("MaterialLibrary");
}

}  // namespace hf
