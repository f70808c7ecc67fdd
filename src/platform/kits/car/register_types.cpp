/*
 * Makes the car kit's four components known to a type registry under their class names, once the
 * audio, world and UI types have been registered there.
 */
#include "platform/kits/car/register_types.h"

#include "platform/audio_source/register_types.h"
#include "platform/core/type_registry.h"
#include "platform/kits/car/car_kit.h"
#include "platform/ui/register_types.h"
#include "platform/world/register_types.h"

namespace hf {

void register_car_kit_types(TypeRegistry& registry) {
  register_audio_source_types(registry);
  register_world_types(registry);
  register_ui_types(registry);
  registry.add<CarController>("CarController");
  registry.add<CarPedal>("CarPedal");
  registry.add<SteeringWheel>("SteeringWheel");
  registry.add<CarCamera>("CarCamera");
}

}  // namespace hf
