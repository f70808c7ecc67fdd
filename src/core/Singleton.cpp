/*
 * Resolves the shared holder through its handle and rebuilds it when that handle is dead.
 */
#include "core/Singleton.h"

hf::SceneObject& SingletonManager::holder() {
  if (hf::SceneObject* h = holder_.get()) return *h;
  hf::Engine& engine = hf::Engine::current();
  hf::SceneObject* h = engine.create_object(kHolderName);
  engine.keep_across_loads(h);
  holder_ = h->ref();
  return *h;
}
