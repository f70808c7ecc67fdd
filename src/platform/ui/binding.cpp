/*
 * Checks event bindings and calls the methods they name. read_binding builds one from scene JSON
 * and bind builds one from code; both look up the component type and its method, let
 * argument_problem judge the argument, and hand over a binding only when everything has passed.
 * fire then looks again at what can change later: it finds the target and its component anew at
 * each call and logs a warning when either is gone. fire_all passes a widget's list to fire_list,
 * which copes with a method that changes the list or destroys the widget.
 */
#include "platform/ui/binding.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <spdlog/spdlog.h>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace hf::ui {

namespace {

// The numbers follow the order of the types in Value; changing that order would still compile but
// give the wrong words here.
const char* value_kind(const Value& v) {
  switch (v.index()) {
    case 0: return "none";
    case 1: return "a bool";
    case 2: return "an int";
    case 3: return "a float";
    default: return "a string";
  }
}

std::string method_list(const TypeInfo& type) {
  std::vector<std::string> names;
  for (const auto& [name, info] : type.methods) names.push_back(name);
  // Sorted so that the message reads the same whatever order the method table has.
  std::sort(names.begin(), names.end());
  if (names.empty()) return "it has no named methods";
  return "its methods: " + fmt::format("{}", fmt::join(names, ", "));
}

bool read_arg(const Json& j, Value& out, LoadContext& ctx) {
  if (j.is_boolean()) {
    out = j.get<bool>();
  } else if (j.is_number_integer()) {
    // Read wide and checked before narrowing: 3000000000 is above 2147483647 and is refused.
    // Integers are handled before is_number, which is true for them too, so 2 becomes an int and
    // 2.0 a float.
    const int64_t v = j.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      ctx.error(fmt::format("{} does not fit a 32-bit integer", v));
      return false;
    }
    out = static_cast<int32_t>(v);
  } else if (j.is_number()) {
    out = j.get<float>();
  } else if (j.is_string()) {
    out = j.get<std::string>();
  } else {
    // A null lands here as well, so an argument is omitted by dropping the key, not by writing
    // null.
    ctx.error(std::string("an argument is a bool, a number or a string, not ") + json_kind(j));
    return false;
  }
  return true;
}

}  // namespace

namespace detail {

std::string argument_problem(const TypeInfo& type, const MethodInfo& method, const Value& arg, bool value_binding) {
  const bool none = std::holds_alternative<std::monostate>(arg);
  const std::string& want = method.arg_type;
  if (method.params.size() > 1)
    return fmt::format("{}.{} takes {}; a binding carries one value, so it cannot call it", type.name, method.name,
                       method.signature());
  if (want == "none") {
    return none ? "" : fmt::format("{}.{} takes no argument, but the binding gives {}", type.name, method.name, value_kind(arg));
  }
  if (none) {
    // A click has no value to pass on, so it needs a fixed argument for a method that takes one; a
    // value binding may go without, except where a string is wanted.
    if (value_binding && want != "string") return "";
    return fmt::format("{}.{} takes {} {} argument; give the binding an \"arg\"", type.name, method.name,
                       want == "int" ? "an" : "a", want);
  }
  // An int also suits a float method, but a float does not suit an int one, not even 2.0. A caller
  // that accepts such an int has to store it as a float, as read_binding and bind do.
  const bool fits = (want == "int" && std::holds_alternative<int32_t>(arg)) ||
                    (want == "float" && (std::holds_alternative<float>(arg) || std::holds_alternative<int32_t>(arg))) ||
                    (want == "bool" && std::holds_alternative<bool>(arg)) ||
                    (want == "string" && std::holds_alternative<std::string>(arg));
  if (fits) return "";
  return fmt::format("{}.{} takes {} {} argument, but the binding gives {}", type.name, method.name,
                     want == "int" ? "an" : "a", want, value_kind(arg));
}

bool read_binding(const Json& j, Binding& out, LoadContext& ctx, bool value_binding) {
  if (!j.is_object()) {
    ctx.error(std::string("expected a binding {\"target\", \"component\", \"method\", \"arg\"}, found ") + json_kind(j));
    return false;
  }
  // Unknown, absent and mistyped keys are gathered before giving up, so one load reports them all.
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "target" || it.key() == "component" || it.key() == "method" || it.key() == "arg") continue;
    LoadContext::Scope s(ctx, it.key());
    ctx.error("unknown key (a binding has target, component, method and arg)");
    ok = false;
  }
  for (const char* key : {"target", "component", "method"}) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) {
      ctx.error(std::string("the binding has no \"") + key + "\"");
      ok = false;
    } else if (std::string_view(key) != "target" && !it->is_string()) {
      LoadContext::Scope s(ctx, key);
      ctx.error(std::string("expected a string, found ") + json_kind(*it));
      ok = false;
    }
  }
  // The lookups below index the const JSON directly, which is only allowed for keys that exist.
  if (!ok) return false;

  const std::string component = j["component"].get<std::string>();
  // The type is found before the target is read, because reading the target needs to know which
  // component is wanted.
  const TypeInfo* type = TypeRegistry::global().find(component);
  if (type == nullptr) {
    LoadContext::Scope s(ctx, "component");
    ctx.error("no component type named '" + component + "'");
    return false;
  }
  ObjectRef target;
  {
    LoadContext::Scope s(ctx, "target");
    if (!hf::detail::read_object_ref(j["target"], target, ctx, type->type, type->name.c_str())) return false;
  }
  const std::string method = j["method"].get<std::string>();
  const MethodInfo* info = type->method(method);
  if (info == nullptr) {
    LoadContext::Scope s(ctx, "method");
    ctx.error(fmt::format("{} has no method '{}' ({})", type->name, method, method_list(*type)));
    return false;
  }
  Value arg;
  if (auto it = j.find("arg"); it != j.end()) {
    LoadContext::Scope s(ctx, "arg");
    if (!read_arg(*it, arg, ctx)) return false;
  }
  if (std::string problem = argument_problem(*type, *info, arg, value_binding); !problem.empty()) {
    ctx.error(problem);
    return false;
  }
  if (info->arg_type == "float" && std::holds_alternative<int32_t>(arg)) arg = static_cast<float>(std::get<int32_t>(arg));
  // Nothing is written to out until every check has passed, so a refused binding leaves it as it
  // was.
  out.target = target;
  out.type = type;
  out.method = method;
  out.arg = std::move(arg);
  return true;
}

}  // namespace detail

void fire(const Binding& binding, const Value& value, const SceneObject& source, std::string_view event,
          size_t index) {
  SceneObject* target = binding.target.get();
  if (target == nullptr || binding.type == nullptr) {
    spdlog::warn("{}: {}[{}] ({}): the target object is gone", source.path(), event, index, binding.method);
    return;
  }
  // Looked up at each call, since the component may have been removed from a target that still
  // exists.
  Component* c = hf::detail::component_of(target, binding.type->type);
  if (c == nullptr) {
    spdlog::warn("{}: {}[{}]: '{}' no longer has a {} component", source.path(), event, index, target->path(),
                 binding.type->name);
    return;
  }
  // This refers into the binding or to the caller's value, so both must outlive the call.
  const Value& arg = std::holds_alternative<std::monostate>(binding.arg) ? value : binding.arg;
  c->call_method(binding.method, arg);
}

namespace {
template <class B>
void fire_list(const std::vector<B>& bindings, const Value& value, Component& owner, std::string_view event) {
  // Without the copy, a method that rebinds the widget would destroy the binding whose argument
  // fire still refers to.
  const std::vector<B> copy = bindings;
  const Ref<Component> self(&owner);
  const SceneObject& source = owner.object();
  for (size_t i = 0; i < copy.size(); ++i) {
    // Tested before each call: if the second of three bindings destroys the owner, the third is
    // not fired. fire reads source only before it calls the method, so the owner's object is not
    // touched afterwards.
    if (!self.alive() || self->destroyed()) return;
    fire(copy[i], value, source, event, i);
  }
}
}  // namespace

void fire_all(const std::vector<ClickBinding>& bindings, Component& owner, std::string_view event) {
  if (!bindings.empty()) fire_list(bindings, Value{}, owner, event);
}

void fire_all(const std::vector<ValueBinding>& bindings, const Value& value, Component& owner, std::string_view event) {
  if (!bindings.empty()) fire_list(bindings, value, owner, event);
}

std::optional<ClickBinding> bind(SceneObject* target, std::string_view component, std::string_view method,
                                 const Value& arg) {
  // Comes first because the later messages ask the target for its path.
  if (target == nullptr) {
    spdlog::warn("binding to {}.{}: no target object", component, method);
    return std::nullopt;
  }
  const TypeInfo* type = TypeRegistry::global().find(component);
  if (type == nullptr) {
    spdlog::warn("binding on '{}': no component type named '{}'", target->path(), component);
    return std::nullopt;
  }
  if (hf::detail::component_of(target, type->type) == nullptr) {
    spdlog::warn("binding on '{}': the object has no {} component", target->path(), type->name);
    return std::nullopt;
  }
  const MethodInfo* info = type->method(method);
  if (info == nullptr) {
    spdlog::warn("binding on '{}': {} has no method '{}' ({})", target->path(), type->name, method, method_list(*type));
    return std::nullopt;
  }
  // The result is a click binding, so a missing argument is refused when the method takes one.
  if (std::string problem = detail::argument_problem(*type, *info, arg, false); !problem.empty()) {
    spdlog::warn("binding on '{}': {}", target->path(), problem);
    return std::nullopt;
  }
  ClickBinding b;
  b.target = ObjectRef(target);
  b.type = type;
  b.method = std::string(method);
  b.arg = arg;
  if (info->arg_type == "float" && std::holds_alternative<int32_t>(arg)) b.arg = static_cast<float>(std::get<int32_t>(arg));
  return b;
}

}  // namespace hf::ui
