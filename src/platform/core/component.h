#pragma once
// The base of every behaviour attached to a scene object (the update-method pattern). The
// engine calls the hooks by when they run:
//   on_created     once, when the object is first active in the hierarchy (scene data applied);
//   on_enabled     after on_created and whenever the component becomes enabled and active;
//   on_first_run   once, in the first frame after it became enabled and active, before on_frame;
//   on_frame       every frame while enabled and active;
//   on_late_frame  every frame after physics and navigation stepped;
//   on_disabled    when it stops being enabled and active;
//   on_destroyed   once, when it or its object is destroyed (after on_disabled).
// Delayed calls and routines it starts belong to it and are dropped with it.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/core/value.h"

namespace hf {

class SceneObject;
class Transform;
class Engine;
struct TypeInfo;

using RoutineId = uint64_t;

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& object() const { return *owner_; }
  Transform& transform() const;
  Engine& engine() const;
  const TypeInfo& type() const { return *type_; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  /// Enabled, and its object active in the hierarchy.
  bool active_and_enabled() const;
  bool destroyed() const { return destroyed_; }

  /// Delayed call of one of this component's registered methods, on scaled time.
  void invoke(std::string_view method, float delay_seconds, const Value& arg = {});
  /// Calls `method` after `delay_seconds`, then every `repeat_seconds`.
  void invoke_repeating(std::string_view method, float delay_seconds, float repeat_seconds);
  void cancel_invoke(std::string_view method);
  void cancel_invoke();  ///< Every pending call of this component.
  bool is_invoking(std::string_view method) const;

  /// Starts a routine; it is already running up to its first wait when this returns.
  RoutineId start_routine(Routine routine);
  void stop_routine(RoutineId id);
  void stop_all_routines();

  /// Calls a registered method by name now (what buttons and messages use). False if the type
  /// has no such method. A method of several parameters is not called (and that is logged):
  /// one value cannot fill them; use the form below.
  bool call_method(std::string_view method, const Value& arg = {});
  /// Calls a registered method with one value per parameter (an ad plug-in's events). When the
  /// count differs from the method's, nothing is called and the log names both. False if the
  /// type has no such method.
  bool call_method(std::string_view method, std::span<const Value> args);

  detail::HandleTable::Handle handle() const { return handle_; }

 protected:
  virtual void on_created() {}
  virtual void on_enabled() {}
  virtual void on_first_run() {}
  virtual void on_frame() {}
  virtual void on_late_frame() {}
  virtual void on_disabled() {}
  virtual void on_destroyed() {}

 private:
  /// Runs a named method's call, logging what it throws with the object and the method.
  void guarded_call(std::string_view method, const std::function<void()>& call);

  friend class Engine;
  friend class SceneObject;
  friend class SceneLoader;

  SceneObject* owner_;
  const TypeInfo* type_;
  detail::HandleTable::Handle handle_{};
  bool enabled_ = true;
  bool created_ = false;
  bool first_run_done_ = false;
  bool first_run_queued_ = false;
  bool running_ = false;  ///< Between on_enabled and on_disabled.
  bool destroyed_ = false;
};

template <class T>
Ref<T> ref_of(T* component) {
  return Ref<T>(component);
}

}  // namespace hf

#include "platform/core/type_registry.h"
