#pragma once
// Weak handles. Every scene object and component takes a slot in a handle table when it is
// made; destroying it bumps the slot's generation, so every Ref that still names the old
// generation reads as dead. That is how game code tells that a manager of an unloaded scene
// is gone: `ref.alive()` is the engine's liveness test.

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace hf {

class SceneObject;
class Component;

namespace detail {

class HandleTable {
 public:
  struct Handle {
    uint32_t index = 0;       ///< Slot index; 0 is never handed out so a zero handle is "none".
    uint32_t generation = 0;  ///< Generation the slot had when the handle was taken.
  };

  Handle acquire(void* object);
  void release(Handle handle);
  void* get(Handle handle) const {
    if (handle.index == 0 || handle.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[handle.index];
    return s.generation == handle.generation ? s.object : nullptr;
  }

 private:
  struct Slot {
    void* object = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_{Slot{}};
  std::vector<uint32_t> free_;
};

HandleTable& object_handles();
HandleTable& component_handles();

[[noreturn]] void dead_ref_used(const char* what);

template <class T>
constexpr bool kIsObject = std::is_same_v<std::remove_cv_t<T>, SceneObject>;

template <class T>
HandleTable& table_for() {
  if constexpr (kIsObject<T>) return object_handles();
  else return component_handles();
}

}  // namespace detail

/// A weak handle to a scene object (`Ref<SceneObject>`) or to a component (`Ref<T>` for any
/// component type T). Copying is free; it never keeps its target alive.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  /// From a live object or component (or null).
  Ref(T* target) {
    if (target != nullptr) handle_ = target->handle();
  }
  /// A Ref to a derived component converts to a Ref to its base.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
  Ref(const Ref<U>& other) : handle_(other.raw_handle()) {}

  /// The target, or nullptr when it was destroyed (or never set).
  T* get() const {
    void* p = detail::table_for<T>().get(handle_);
    if (p == nullptr) return nullptr;
    if constexpr (detail::kIsObject<T>) return static_cast<T*>(p);
    else return static_cast<T*>(static_cast<Component*>(p));
  }
  /// The liveness test. It asks only the handle table, so it works where T is only declared
  /// (the hub's references to other subsystems' managers).
  bool alive() const { return detail::table_for<T>().get(handle_) != nullptr; }
  /// The target as a component, or nullptr when dead: what code that sees T only declared may
  /// still do with it (reach its object, call a method by name, ask dynamic_cast for an
  /// interface it implements).
  Component* component() const
    requires(!detail::kIsObject<T>)
  {
    return static_cast<Component*>(detail::table_for<T>().get(handle_));
  }
  /// True when the Ref was ever pointed at something, alive or not.
  bool is_set() const { return handle_.index != 0; }
  explicit operator bool() const { return alive(); }

  /// Using a dead Ref is a programming error: debug builds stop here with a message.
  T* operator->() const {
    T* p = get();
#ifndef NDEBUG
    if (p == nullptr) detail::dead_ref_used(typeid_name());
#endif
    return p;
  }
  T& operator*() const { return *operator->(); }

  void reset() { handle_ = {}; }
  detail::HandleTable::Handle raw_handle() const { return handle_; }
  static Ref from_raw(detail::HandleTable::Handle h) {
    Ref r;
    r.handle_ = h;
    return r;
  }

  friend bool operator==(const Ref& a, const Ref& b) {
    return a.handle_.index == b.handle_.index && a.handle_.generation == b.handle_.generation;
  }

 private:
  static const char* typeid_name() { return detail::kIsObject<T> ? "Ref<SceneObject>" : "Ref<component>"; }
  detail::HandleTable::Handle handle_{};
};

using ObjectRef = Ref<SceneObject>;

}  // namespace hf
