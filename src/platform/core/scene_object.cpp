#include "platform/core/scene_object.h"

#include <spdlog/spdlog.h>

#include "platform/core/engine.h"

namespace hf {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {
  handle_ = detail::object_handles().acquire(this);
}

SceneObject::~SceneObject() { detail::object_handles().release(handle_); }

SceneObject* SceneObject::parent() const {
  return transform_.parent() ? &transform_.parent()->object() : nullptr;
}

SceneObject& SceneObject::root() { return transform_.root().object(); }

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

void SceneObject::refresh_active(bool parent_active) {
  const bool now = parent_active && active_self_ && !destroyed_;
  if (now == active_in_hierarchy_) return;
  active_in_hierarchy_ = now;
  engine_->activation_changed(*this);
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

namespace detail {
// The component base constructor reads its owner and type from here, so that a derived
// constructor can already reach its object and hand out a Ref to itself.
thread_local SceneObject* g_constructing_owner = nullptr;
thread_local const TypeInfo* g_constructing_type = nullptr;
}  // namespace detail

Component* SceneObject::add_component(const TypeInfo& type) {
  if (destroyed_ || !type.create) return nullptr;
  SceneObject* prev_owner = detail::g_constructing_owner;
  const TypeInfo* prev_type = detail::g_constructing_type;
  detail::g_constructing_owner = this;
  detail::g_constructing_type = &type;
  Component* c = type.create();
  detail::g_constructing_owner = prev_owner;
  detail::g_constructing_type = prev_type;
  components_.emplace_back(c);
  engine_->component_added(*c);
  return c;
}

int SceneObject::send_message(std::string_view method, const Value& arg) {
  return deliver(method, [&](Component& c) { c.call_method(method, arg); });
}

int SceneObject::send_message(std::string_view method, std::span<const Value> args) {
  return deliver(method, [&](Component& c) { c.call_method(method, args); });
}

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

}  // namespace hf
