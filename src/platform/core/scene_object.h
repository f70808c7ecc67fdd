#pragma once
// A named thing in a scene: a transform, a few flags and the components that give it
// behaviour (the component pattern). Objects belong to the engine; game code holds them
// through `ObjectRef` or briefly through raw pointers within one call.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/transform.h"
#include "platform/core/value.h"

namespace hf {

class Engine;
class SceneObject;
struct TypeInfo;

/// What a scene object tells the engine that owns it, on top of what its components ask: a
/// component was added, the object started or stopped running. The engine implements it; it is
/// declared here, below the engine, so that an object can be read and built without the engine.
class ObjectHost : public ComponentHost {
 public:
  virtual void component_added(Component& c) = 0;
  virtual void activation_changed(SceneObject& o) = 0;

 protected:
  ~ObjectHost() = default;
};

class SceneObject final : public TransformOwner, public ComponentOwner {
 public:
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  const std::string& name() const override { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  int layer() const { return layer_; }  ///< [Limit: 0..31]
  void set_layer(int layer) { layer_ = layer; }

  Transform& transform() override { return transform_; }
  const Transform& transform() const { return transform_; }
  SceneObject* parent() const;
  SceneObject& root();
  /// Slash-separated names from the root, for messages and traces.
  std::string path() const override;

  /// Own flag; the object runs only while it and every ancestor are active.
  bool active_self() const override { return active_self_; }
  bool active_in_hierarchy() const override { return active_in_hierarchy_; }
  void set_active(bool active);

  /// Kept across scene loads (set by the engine's keep_across_loads).
  bool persistent() const { return persistent_; }
  bool destroyed() const { return destroyed_; }

  // Components.
  template <class T>
  T* add_component();
  Component* add_component(std::string_view type_name);
  Component* add_component(const TypeInfo& type);
  template <class T>
  T* get_component() const;
  template <class T>
  std::vector<T*> get_components() const;
  /// Searches this object and its descendants, depth first; inactive ones only if asked.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const;
  template <class T>
  T* get_component_in_parent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Calls the method named `method` with `arg` on every component of this object that has one
  /// registered. Returns how many received it; no receiver is fine.
  int send_message(std::string_view method, const Value& arg = {});
  /// The same with one value per parameter of the method (see Component::call_method).
  int send_message(std::string_view method, std::span<const Value> args);

  ObjectRef ref() { return ObjectRef(this); }
  detail::HandleTable::Handle handle() const { return handle_; }
  Engine& engine() const override { return *engine_; }

 private:
  friend class Engine;
  friend class SceneLoader;
  /// `engine` and `host` are the same engine, as itself and as what an object tells it.
  SceneObject(Engine& engine, ObjectHost& host, std::string name);
  void refresh_active(bool parent_active);
  void parent_changed() override;
  ComponentHost& component_host() const override { return *host_; }
  int deliver(std::string_view method, const std::function<void(Component&)>& call);

  Engine* engine_;
  ObjectHost* host_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool persistent_ = false;
  bool destroyed_ = false;
  uint32_t scene_generation_ = 0;  ///< Which load of a scene made it; persistent objects ignore it.
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  detail::HandleTable::Handle handle_{};
};

namespace detail {
/// The first live component of `o` whose type is `t` or derives from it, or null.
Component* component_of(SceneObject* o, std::type_index t);
}  // namespace detail

template <class T>
T* SceneObject::add_component() {
  static_assert(std::is_base_of_v<Component, T>, "components derive from hf::Component");
  return static_cast<T*>(add_component(type_info_of<T>()));
}

template <class T>
T* SceneObject::get_component() const {
  for (const auto& c : components_)
    if (!c->destroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::get_components() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (!c->destroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::get_component_in_children(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_) return nullptr;
  if (T* t = get_component<T>()) return t;
  for (Transform* child : transform_.children()) {
    if (T* t = child->object().get_component_in_children<T>(include_inactive)) return t;
  }
  return nullptr;
}

template <class T>
T* SceneObject::get_component_in_parent() const {
  for (const SceneObject* o = this; o != nullptr; o = o->parent())
    if (T* t = o->get_component<T>()) return t;
  return nullptr;
}

}  // namespace hf
