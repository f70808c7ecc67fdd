/*
 * Hands the world's component types to a TypeRegistry, each under a string name written out here,
 * so renaming a C++ class does not change its registered name.
 */
#include "platform/world/register_types.h"

#include "platform/core/type_registry.h"
#include "platform/world/collider.h"
#include "platform/world/collider_group.h"
#include "platform/world/nav_agent.h"
#include "platform/world/nav_surface.h"

namespace hf {

void register_world_types(TypeRegistry& registry) {
  registry.add<Collider>("Collider");
  registry.add<Rigidbody>("Rigidbody");
  registry.add<ColliderGroup>("ColliderGroup");
  registry.add<NavMeshAgent>("NavMeshAgent");
  registry.add<NavMeshSurface>("NavMeshSurface");
  registry.add<NavMeshModifier>("NavMeshModifier");
}

}  // namespace hf
