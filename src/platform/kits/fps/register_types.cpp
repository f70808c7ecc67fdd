/*
 * Adds the shooter kit's types to the registry under string names, after the world types.
 * FpsWeapon gets no entry of its own, being a plain value held in the FpsWeapons list.
 */
#include "platform/kits/fps/register_types.h"

#include "platform/core/type_registry.h"
#include "platform/kits/fps/fps_input.h"
#include "platform/kits/fps/fps_items.h"
#include "platform/kits/fps/fps_player.h"
#include "platform/kits/fps/fps_weapons.h"
#include "platform/world/register_types.h"

namespace hf {

void register_fps_kit_types(TypeRegistry& registry) {
  register_world_types(registry);
  registry.add<FpsInput>("FpsInput");
  registry.add<FpsWeapons>("FpsWeapons");
  registry.add<FpsArrow>("FpsArrow");
  registry.add<FpsPlayer>("FpsPlayer");
  registry.add<FpsPickup>("FpsPickup");
  registry.add<FpsTarget>("FpsTarget");
}

}  // namespace hf
