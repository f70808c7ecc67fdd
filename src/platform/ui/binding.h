#pragma once
// Widget event bindings set in scene data: "when this fires, call that component's named
// method". A binding names a target object, a component type on it and one of that type's
// registered methods, with an optional fixed argument:
//
//   "on_click": [ { "target": "Canvas/HUD", "component": "UIController",
//                   "method": "ButtonClicked", "arg": "Pause" } ]
//
// Bindings are checked when the scene loads: the target must carry the component, the method
// must exist and the argument must suit it, or the scene is refused with a message naming the
// binding. Value bindings (sliders, drop-downs) may leave the argument out to receive the
// widget's new value instead.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/type_registry.h"

namespace hf::ui {

struct Binding {
  ObjectRef target;                   ///< Object that carries the component.
  const TypeInfo* type = nullptr;     ///< Component type looked up on the target.
  std::string method;                 ///< Registered method of `type`.
  Value arg;                          ///< Fixed argument; none to pass the widget's value (or nothing).
};

/// Fired with no value of its own (clicks, pointer down and up).
struct ClickBinding : Binding {};
/// Fired with the widget's new value when `arg` is left out.
struct ValueBinding : Binding {};

/// Calls the bound method. `value` is passed when the binding has no fixed argument. A target
/// that is gone or lost its component is logged with `source` and the binding's number.
void fire(const Binding& binding, const Value& value, const SceneObject& source, std::string_view event,
          size_t index);

/// Fires every binding of a widget's event in order, stopping if one of them destroys `owner`.
/// Walks a copy, since a bound method may rebind the widget.
void fire_all(const std::vector<ClickBinding>& bindings, Component& owner, std::string_view event);
void fire_all(const std::vector<ValueBinding>& bindings, const Value& value, Component& owner, std::string_view event);

/// A binding made in code, checked like scene data. Logs why and returns nothing when the
/// target lacks the component, the method is unknown or the argument does not suit it.
std::optional<ClickBinding> bind(SceneObject* target, std::string_view component, std::string_view method,
                                 const Value& arg = {});

namespace detail {
bool read_binding(const Json& j, Binding& out, LoadContext& ctx, bool value_binding);
/// Why `arg` cannot go to `method` of `type`, or empty when it can. `value_binding` allows a
/// missing argument for methods that take a number or a bool (they get the widget's value).
std::string argument_problem(const TypeInfo& type, const MethodInfo& method, const Value& arg, bool value_binding);
}  // namespace detail

}  // namespace hf::ui

namespace hf {
template <>
struct FieldCodec<ui::ClickBinding> {
  static constexpr const char* kName = "click binding";
  static bool read(const Json& j, ui::ClickBinding& v, LoadContext& c) { return ui::detail::read_binding(j, v, c, false); }
};
template <>
struct FieldCodec<ui::ValueBinding> {
  static constexpr const char* kName = "value binding";
  static bool read(const Json& j, ui::ValueBinding& v, LoadContext& c) { return ui::detail::read_binding(j, v, c, true); }
};
}  // namespace hf
