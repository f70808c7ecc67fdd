/*
 * Binds a component to its object and owner as it is constructed, then passes activation, delayed
 * calls and routines on to the host with itself as the subject. Calls by name go through the
 * type's method table and a guard that logs exceptions. The handle taken in the constructor is
 * given back in the destructor, so it spans the component's whole life.
 */
#include "platform/core/component.h"

#include <spdlog/spdlog.h>

#include "platform/core/type_registry.h"

namespace hf {

namespace detail {
// Carries the object, owner and type to the base constructor, so derived components need no
// constructor arguments. Being per thread, one thread's construction cannot disturb another's.
thread_local ComponentUnderConstruction g_constructing;
}  // namespace detail

Component::Component()
    : object_(detail::g_constructing.object), owner_(detail::g_constructing.owner), type_(detail::g_constructing.type) {
  // Components are made only through SceneObject::add_component, which sets these.
  assert(owner_ != nullptr && "add components with SceneObject::add_component");
  handle_ = detail::component_handles().acquire(this);
}

Component::~Component() { detail::component_handles().release(handle_); }

Transform& Component::transform() const { return owner_->transform(); }
Engine& Component::engine() const { return owner_->engine(); }

bool Component::active_and_enabled() const {
  return enabled_ && !destroyed_ && owner_->active_in_hierarchy();
}

void Component::set_enabled(bool enabled) {
  if (enabled == enabled_ || destroyed_) return;
  enabled_ = enabled;
  // The flag is kept even while the object is inactive, but the host is told only when the change
  // takes effect now.
  if (owner_->active_in_hierarchy()) host().component_activation(*this, enabled);
}

void Component::invoke(std::string_view method, float delay_seconds, const Value& arg) {
  host().schedule_call(*this, std::string(method), delay_seconds, -1.0f, arg);
}

void Component::invoke_repeating(std::string_view method, float delay_seconds, float repeat_seconds) {
  // Clamped to 0 so that a negative repeat cannot pass for the -1 that invoke() sends for a single
  // call.
  host().schedule_call(*this, std::string(method), delay_seconds, std::max(repeat_seconds, 0.0f), {});
}

void Component::cancel_invoke(std::string_view method) { host().cancel_calls(*this, method, false); }
void Component::cancel_invoke() { host().cancel_calls(*this, {}, true); }
bool Component::is_invoking(std::string_view method) const { return host().has_call(*this, method); }

RoutineId Component::start_routine(Routine routine) { return host().adopt_routine(*this, std::move(routine)); }
void Component::stop_routine(RoutineId id) { host().stop_routine(*this, id); }
void Component::stop_all_routines() { host().stop_routines(*this); }

// False means only that the type has no such method. A call refused for its parameters, or one
// that threw, still returns true because the name was found.
bool Component::call_method(std::string_view method, const Value& arg) {
  const MethodInfo* m = type_->method(method);
  if (m == nullptr) return false;
  if (m->params.size() > 1) {
    spdlog::error("{} ({}).{} takes {}; one value cannot fill them, so it was not called", owner_->path(),
                  type_->name, method, m->signature());
    return true;
  }
  guarded_call(method, [&] { m->call(*this, arg); });
  return true;
}

bool Component::call_method(std::string_view method, std::span<const Value> args) {
  const MethodInfo* m = type_->method(method);
  if (m == nullptr) return false;
  // The count must match exactly; nothing is filled in or dropped.
  if (args.size() != m->params.size()) {
    spdlog::error("{} ({}).{} takes {}, but {} values came; it was not called", owner_->path(), type_->name, method,
                  m->signature(), args.size());
    return true;
  }
  guarded_call(method, [&] { m->call_with(*this, args); });
  return true;
}

void Component::guarded_call(std::string_view method, const std::function<void()>& call) {
  // One failing method is logged with its object's path and the caller carries on. Exceptions not
  // derived from std::exception pass through.
  try {
    call();
  } catch (const std::exception& e) {
    spdlog::error("{} ({}).{} failed: {}", owner_->path(), type_->name, method, e.what());
  }
}

}  // namespace hf
