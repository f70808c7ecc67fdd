/*
 * Puts the creature, soldier and hit-zone components into the registry, after running the play
 * part's own registration on that same registry, so one call covers both sets.
 */
#include "enemies/register_types.h"

#include "enemies/Animal_Enemy_Handler.h"
#include "enemies/Animal_Walking_AI.h"
#include "enemies/Bullet.h"
#include "enemies/DamageEnemy.h"
#include "enemies/EnemyLiner.h"
#include "enemies/Enemy_AI.h"
#include "enemies/Enemy_Behaviour.h"
#include "enemies/Enemy_Body.h"
#include "enemies/soldier_gun.h"
#include "platform/core/type_registry.h"
#include "play/register_types.h"

void register_enemies_types(hf::TypeRegistry& registry) {
  register_play_types(registry);
  // The string is the registered name, separate from the C++ identifier: renaming a class alone
  // leaves it unchanged.
  registry.add<Animal_Enemy_Handler>("Animal_Enemy_Handler");
  registry.add<Enemy_AI>("Enemy_AI");
  registry.add<Soldier_Gun>("Soldier_Gun");
  registry.add<Enemy_Body>("Enemy_Body");
  registry.add<Bullet>("Bullet");
  registry.add<Enemy_Behaviour>("Enemy_Behaviour");
  registry.add<EnemyLiner>("EnemyLiner");
  registry.add<DamageEnemy>("DamageEnemy");
  registry.add<Animal_Walking_AI>("Animal_Walking_AI");
}
