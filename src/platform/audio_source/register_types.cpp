/*
 * Registers both sound components under the type names scene data uses, so objects can be built
 * with them.
 */
#include "platform/audio_source/register_types.h"

#include "platform/audio_source/ambient_calls.h"
#include "platform/audio_source/audio_source.h"
#include "platform/core/type_registry.h"

namespace hf {

void register_audio_source_types(TypeRegistry& registry) {
  registry.add<AudioSource>("AudioSource");
  registry.add<AmbientCalls>("AmbientCalls");
}

}  // namespace hf
