/*
 * Steers a navigation agent towards another object's current position while a flag allows it.
 */
#include "enemies/Animal_Enemy_Handler.h"

#include "platform/world/nav_agent.h"

void Animal_Enemy_Handler::reflect(hf::Reflect<Animal_Enemy_Handler>& r) {
  r.field("Enemy_Destination", &Animal_Enemy_Handler::Enemy_Destination)
      .method("Set_Enemy_Near", &Animal_Enemy_Handler::Set_Enemy_Near);
}

void Animal_Enemy_Handler::on_frame() {
  if (!isEnemy_Near_to_Player) return;
  // Both are looked up afresh each frame, so a missing destination or agent just skips that
  // frame's update.
  const hf::SceneObject* destination = Enemy_Destination.get();
  hf::NavMeshAgent* agent = object().get_component<hf::NavMeshAgent>();
  if (destination != nullptr && agent != nullptr) agent->set_destination(destination->transform().position());
}
