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

class Component;
class SceneObject;
class Transform;
class Engine;
struct TypeInfo;

using RoutineId = uint64_t;

/// What a component asks of the engine that runs it: its delayed calls and routines, and
/// running its hooks when it is switched on or off. The engine implements it; it is declared
/// here, below the engine, so that a component can be read and built without the engine.
class ComponentHost {
 public:
  virtual void schedule_call(Component& owner, std::string method, float delay, float repeat, Value arg) = 0;
  virtual void cancel_calls(const Component& owner, std::string_view method, bool all) = 0;
  virtual bool has_call(const Component& owner, std::string_view method) const = 0;
  virtual RoutineId adopt_routine(Component& owner, Routine routine) = 0;
  virtual void stop_routine(const Component& owner, RoutineId id) = 0;
  virtual void stop_routines(const Component& owner) = 0;
  /// The component became enabled and active (`active_now`), or stopped being so.
  virtual void component_activation(Component& c, bool active_now) = 0;

 protected:
  ~ComponentHost() = default;
};

/// What a component asks of the object it is on. The scene object, which holds its components
/// and so stands above them, implements it.
class ComponentOwner {
 public:
  virtual Transform& transform() = 0;
  virtual Engine& engine() const = 0;
  /// The engine again, as what a component itself may ask of it.
  virtual ComponentHost& component_host() const = 0;
  virtual bool active_in_hierarchy() const = 0;
  /// Slash-separated names from the root, for messages.
  virtual std::string path() const = 0;

 protected:
  ~ComponentOwner() = default;
};

namespace detail {
/// Who is making a component right now: SceneObject::add_component sets it around the
/// constructor, so that a derived constructor can already reach its object and hand out a Ref
/// to itself.
struct ComponentUnderConstruction {
  SceneObject* object = nullptr;
  ComponentOwner* owner = nullptr;
  const TypeInfo* type = nullptr;
};
extern thread_local ComponentUnderConstruction g_constructing;
}  // namespace detail

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& object() const { return *object_; }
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
  // The do-nothing forms note that they ran, and the engine stops calling them: most
  // components (colliders, renderers, a creature's hit zones) have no per-frame work, and a
  // herd's worth of them visited twice a frame is a cache miss each. An override must not call
  // these.
  virtual void on_frame() { no_frame_hook_ = true; }
  virtual void on_late_frame() { no_late_frame_hook_ = true; }
  virtual void on_disabled() {}
  virtual void on_destroyed() {}

 private:
  ComponentHost& host() const { return owner_->component_host(); }
  /// Runs a named method's call, logging what it throws with the object and the method.
  void guarded_call(std::string_view method, const std::function<void()>& call);

  friend class Engine;
  friend class SceneObject;
  friend class SceneLoader;

  SceneObject* object_;
  ComponentOwner* owner_;
  const TypeInfo* type_;
  detail::HandleTable::Handle handle_{};
  bool enabled_ = true;
  bool created_ = false;
  bool first_run_done_ = false;
  bool first_run_queued_ = false;
  bool running_ = false;  ///< Between on_enabled and on_disabled.
  bool destroyed_ = false;
  bool no_frame_hook_ = false;       ///< The type keeps the do-nothing on_frame.
  bool no_late_frame_hook_ = false;  ///< The type keeps the do-nothing on_late_frame.
};

template <class T>
Ref<T> ref_of(T* component) {
  return Ref<T>(component);
}

}  // namespace hf

#include "platform/core/type_registry.h"
