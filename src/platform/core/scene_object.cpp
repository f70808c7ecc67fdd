/*
 * Implements the scene object: its handle, its place in the hierarchy, its active state and its
 * components. Activation runs from parent to child through refresh_active, which set_active and
 * parent_changed both start with the parent's current state. The host is told of each change of
 * state and each added component. Messages go to the object's own components, not to its children.
 */
#include "platform/core/scene_object.h"

#include <spdlog/spdlog.h>

#include "platform/core/type_registry.h"

namespace hf {

SceneObject::SceneObject(Engine& engine, ObjectHost& host, std::string name)
    : engine_(&engine), host_(&host), name_(std::move(name)), transform_(*this, *this) {
  handle_ = detail::object_handles().acquire(this);
}

SceneObject::~SceneObject() { detail::object_handles().release(handle_); }

SceneObject* SceneObject::parent() const {
  return transform_.parent() ? &transform_.parent()->object() : nullptr;
}

SceneObject& SceneObject::root() { return transform_.root().object(); }

// Walks upwards and puts each ancestor's name in front: "Start" becomes "World/Start".
std::string SceneObject::path() const {
  std::string p = name_;
  for (const SceneObject* o = parent(); o != nullptr; o = o->parent()) p = o->name_ + "/" + p;
  return p;
}

void SceneObject::set_active(bool active) {
  if (destroyed_ || active == active_self_) return;
  active_self_ = active;
  const SceneObject* p = parent();
  refresh_active(p ? p->active_in_hierarchy_ : true);
}

void SceneObject::parent_changed() {
  const SceneObject* p = parent();
  refresh_active(p ? p->active_in_hierarchy_ : true);
}

// When the combined state is unchanged the walk stops, since the children depend on nothing else
// from above. The new state is stored before the host is told, so hooks read the current value,
// and a parent is reported before its children.
void SceneObject::refresh_active(bool parent_active) {
  const bool now = parent_active && active_self_ && !destroyed_;
  if (now == active_in_hierarchy_) return;
  active_in_hierarchy_ = now;
  host_->activation_changed(*this);
  // Copy: a hook may reparent or destroy children while we walk them.
  const std::vector<Transform*> children = transform_.children();
  for (Transform* c : children) c->object().refresh_active(now);
}

Component* SceneObject::add_component(std::string_view type_name) {
  const TypeInfo* t = TypeRegistry::global().find(type_name);
  if (t == nullptr || !t->create) {
    spdlog::error("{}: no component type named '{}'", path(), type_name);
    return nullptr;
  }
  return add_component(*t);
}

Component* SceneObject::add_component(const TypeInfo& type) {
  if (destroyed_ || !type.create) return nullptr;
  // Saved and restored because a component's constructor may add another component, which would
  // overwrite this record.
  const detail::ComponentUnderConstruction prev = detail::g_constructing;
  detail::g_constructing = {this, this, &type};
  Component* c = type.create();
  detail::g_constructing = prev;
  // The object takes ownership before the host is told, so the host finds the component already in
  // the list.
  components_.emplace_back(c);
  host_->component_added(*c);
  return c;
}

int SceneObject::send_message(std::string_view method, const Value& arg) {
  return deliver(method, [&](Component& c) { c.call_method(method, arg); });
}

int SceneObject::send_message(std::string_view method, std::span<const Value> args) {
  return deliver(method, [&](Component& c) { c.call_method(method, args); });
}

// The size is read again on each pass, so a component added by a receiver also gets the message if
// it has the method. Destroyed components are skipped and not counted.
int SceneObject::deliver(std::string_view method, const std::function<void(Component&)>& call) {
  int received = 0;
  // Index loop: a receiver may add components.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed()) continue;
    if (c->type().method(method) == nullptr) continue;
    call(*c);
    ++received;
  }
  return received;
}

namespace detail {
Component* component_of(SceneObject* o, std::type_index t) {
  for (const auto& c : o->components())
    if (!c->destroyed() && c->type().is_a(t)) return c.get();
  return nullptr;
}
}  // namespace detail

}  // namespace hf
