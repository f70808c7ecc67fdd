/*
 * Registers the UI types first, then the stick under the name "VirtualJoystick", all from one
 * call.
 */
#include "platform/kits/joystick/register_types.h"

#include "platform/core/type_registry.h"
#include "platform/kits/joystick/virtual_joystick.h"
#include "platform/ui/register_types.h"

namespace hf {

void register_joystick_kit_types(TypeRegistry& registry) {
  register_ui_types(registry);
  registry.add<joystick::VirtualJoystick>("VirtualJoystick");
}

}  // namespace hf
