#pragma once
// The single-instance base of the hub and the input hub. The last instance constructed is the
// current one; Instance() makes one on the persistent holder object when there is none.

#include <string>

#include "platform/core/engine.h"

/// Holds the persistent object "-SingletonManager" on which Instance() creates components.
class SingletonManager {
 public:
  static constexpr const char* kHolderName = "-SingletonManager";
  /// The holder, made (and kept across scene loads) the first time it is asked for.
  static hf::SceneObject& holder();

 private:
  static inline hf::ObjectRef holder_;
};

template <class T>
class Singleton : public hf::Component {
 public:
  /// The current instance. When none is alive, a new one is made on the holder: a hub left
  /// behind by an unloaded scene must not be handed out, since using it would touch freed data.
  static T& Instance() {
    if (!_instance.alive()) SingletonManager::holder().add_component<T>();
    return *_instance.get();
  }
  static inline hf::Ref<T> _instance;

 protected:
  Singleton() { _instance = hf::Ref<T>::from_raw(handle()); }
};
