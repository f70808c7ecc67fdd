/*
 * Adds the minimap widget to a type registry, along with the type sets it builds on.
 */
#include "platform/kits/minimap/register_types.h"

#include "platform/core/type_registry.h"
#include "platform/kits/minimap/minimap.h"
#include "platform/scene_render/register_types.h"
#include "platform/ui/register_types.h"

namespace hf {

void register_minimap_kit_types(TypeRegistry& registry) {
  // Minimap derives from ui::Graphic, so the UI types go in before it.
  register_ui_types(registry);
  register_scene_render_types(registry);
  registry.add<Minimap>("Minimap");
}

}  // namespace hf
