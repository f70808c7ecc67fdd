#pragma once
// The type registry: every component type registers its name, the data fields scenes may set
// and the named methods that delayed calls, buttons and messages may call, in one place next to
// the class:
//
//   class Foo : public hf::Component {
//    public:
//     static void reflect(hf::Reflect<Foo>& r) {
//       r.field("speed", &Foo::speed);
//       r.method("Jump", &Foo::Jump);
//     }
//     float speed = 1.0f;  ///< m/s. [Limit: >= 0]
//     void Jump();
//   };
//
// and its library's register_*_types(TypeRegistry&) (register_types.cpp next to the library's
// files) adds it with `r.add<Foo>("Foo")`. The app calls those functions from one place at
// start-up and every test program from its main, so no type depends on a static initialiser
// (nor on the linker keeping the file that would hold one).
//
// Plain records held in fields (structs with the same static reflect) are read field by field.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/handle.h"
#include "platform/core/value.h"

namespace hf {

class Component;
class SceneObject;
class LoadContext;
struct Template;

using Json = nlohmann::json;

struct FieldInfo {
  std::string name;
  std::string type_name;  ///< For messages: "int", "float", "object reference", ...
  /// Reads `json` into the field of `instance`; with a null instance only checks it.
  std::function<bool(void* instance, const Json& json, LoadContext& ctx)> read;
};

struct MethodInfo {
  std::string name;
  /// Calls the method with one value per parameter, in order. [Limit: args.size() == params.size()]
  std::function<void(Component& self, std::span<const Value> args)> call_with;
  std::vector<std::string> params;  ///< Each parameter's kind: "int", "float", "string" or "bool".
  /// "none", the kind of the one parameter, or "several" for methods of two or more (which only
  /// a call with every argument can reach: a binding or a delayed call carries one value).
  std::string arg_type;

  /// The one-value form that buttons, delayed calls and messages use: no parameter ignores
  /// `arg`, one takes it (none reads as 0, "" or false). [Limit: params.size() <= 1]
  void call(Component& self, const Value& arg) const;
  /// "string, string, bool": the parameters for messages.
  std::string signature() const;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<Component*()> create;           ///< Null for abstract bases.
  std::vector<std::type_index> bases;           ///< Registered bases, nearest first.
  std::vector<FieldInfo> fields;
  std::unordered_map<std::string, MethodInfo> methods;
  /// When its components start among a scene's, lower first (0 unless the registering library
  /// says otherwise): a loaded scene's roots are activated by the lowest order of their own
  /// components, and the first runs of one frame run by it, equal orders in creation order. So
  /// a component that others read as they start is ready whatever order the file lists them in.
  int start_order = 0;
  /// References it cannot work without: a scene or template that leaves one out or null is
  /// refused whole, the message naming the object and the field.
  std::vector<std::string> required_fields;

  const FieldInfo* field(std::string_view n) const;
  const MethodInfo* method(std::string_view n) const;
  bool is_a(std::type_index t) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& global();
  template <class T>
  const TypeInfo& add(std::string name);
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  /// The registered type of T, or a field-less stand-in named after T when it was never
  /// registered (test-only components).
  const TypeInfo& of(std::type_index type, const char* fallback_name, std::function<Component*()> create);
  std::vector<const TypeInfo*> all() const;
  /// The start order and required references of a registered type (see TypeInfo). Naming a
  /// type that is not registered, or a field it does not have, is a mistake in the registering
  /// code and throws std::logic_error.
  void set_start_order(std::type_index type, int order);
  void require_field(std::type_index type, const std::string& field);
  template <class T>
  void set_start_order(int order) {
    set_start_order(typeid(T), order);
  }
  template <class T>
  void require_field(const std::string& field) {
    require_field(typeid(T), field);
  }

 private:
  TypeInfo& registered(std::type_index type, const char* what);
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> by_name_;
  std::unordered_map<std::type_index, TypeInfo*> by_type_;
};

// ---------------------------------------------------------------------------------------------
// Loading context: where a value comes from (for messages) and how references resolve.

struct LoadError {
  std::string file;
  std::string object_path;
  std::string field;
  std::string message;
  std::string text() const;
};

/// What a reference in scene data may point at, answered by the loader.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  /// Node number of the object named by `ref` ("Path/To/Object", "#id"), or -1.
  virtual int resolve(std::string_view ref) const = 0;
  /// The object made for a node; unset while only checking.
  virtual ObjectRef object_of(int node) const = 0;
  /// While checking: does the node list a component of type `type` (or derived)?
  virtual bool node_has_component(int node, std::type_index type) const = 0;
  /// The live component of type `type` (or derived) on an object made for a node, or null.
  virtual Component* component_of(SceneObject& object, std::type_index type) const = 0;
  /// A template by name, loading and checking it on first use; null with an error if missing.
  virtual const Template* find_template(std::string_view name, LoadContext& ctx) const = 0;
};

class LoadContext {
 public:
  LoadContext(std::string file, std::vector<LoadError>& errors, const RefResolver& resolver, bool checking)
      : file_(std::move(file)), errors_(&errors), resolver_(&resolver), checking_(checking) {}

  void error(std::string message);
  bool checking() const { return checking_; }
  const RefResolver& resolver() const { return *resolver_; }
  const std::string& file() const { return file_; }
  void set_object_path(std::string path) { object_path_ = std::move(path); }
  const std::string& object_path() const { return object_path_; }

  /// RAII: names the field (or array element) being read, for messages.
  class Scope {
   public:
    Scope(LoadContext& ctx, std::string part) : ctx_(ctx) { ctx_.fields_.push_back(std::move(part)); }
    ~Scope() { ctx_.fields_.pop_back(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    LoadContext& ctx_;
  };
  std::string field_path() const;

 private:
  std::string file_;
  std::string object_path_;
  std::vector<std::string> fields_;
  std::vector<LoadError>* errors_;
  const RefResolver* resolver_;
  bool checking_;
};

// ---------------------------------------------------------------------------------------------
// Field codecs: how a JSON value becomes a field of each supported C++ type.

/// A template (prototype) named in scene data; spawned with Engine::spawn.
struct TemplateRef {
  std::string name;
  const Template* resolved = nullptr;
  bool is_set() const { return resolved != nullptr; }
};

/// Optional names for an enum's values in scene data; specialise with HF_ENUM_NAMES.
template <class E>
struct EnumNames {
  static constexpr bool kHasNames = false;
};

/// What a JSON value is, for a message that says what was found instead ("a string", "null").
const char* json_kind(const Json& j);

/// The name scene data gives `value` (HF_ENUM_NAMES), or `fallback` for a value without one;
/// for traces and messages.
template <class E>
  requires EnumNames<E>::kHasNames
const char* enum_name(E value, const char* fallback = "?") {
  for (const auto& [name, number] : EnumNames<E>::names())
    if (number == static_cast<int32_t>(value)) return name.c_str();
  return fallback;
}

template <class T, class Enable = void>
struct FieldCodec;

template <class T>
concept Reflected = requires { &T::reflect; };

namespace detail {
bool read_bool(const Json& j, bool& out, LoadContext& ctx);
bool read_int(const Json& j, int32_t& out, LoadContext& ctx);
bool read_float(const Json& j, float& out, LoadContext& ctx);
bool read_string(const Json& j, std::string& out, LoadContext& ctx);
bool read_floats(const Json& j, float* out, int n, LoadContext& ctx, const char* what);
bool read_color(const Json& j, glm::vec4& out, LoadContext& ctx);
bool read_object_ref(const Json& j, ObjectRef& out, LoadContext& ctx, std::type_index component,
                     const char* component_name);
bool read_template(const Json& j, TemplateRef& out, LoadContext& ctx);
bool read_enum(const Json& j, int32_t& out, LoadContext& ctx,
               const std::vector<std::pair<std::string, int32_t>>* names);
template <class T>
void record_fields(std::vector<FieldInfo>& out);
bool read_record(const std::vector<FieldInfo>& fields, void* instance, const Json& j, LoadContext& ctx,
                 const char* record_name);
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static constexpr const char* kName = "bool";
  static bool read(const Json& j, bool& v, LoadContext& c) { return detail::read_bool(j, v, c); }
};
template <>
struct FieldCodec<int32_t> {
  static constexpr const char* kName = "int";
  static bool read(const Json& j, int32_t& v, LoadContext& c) { return detail::read_int(j, v, c); }
};
template <>
struct FieldCodec<float> {
  static constexpr const char* kName = "float";
  static bool read(const Json& j, float& v, LoadContext& c) { return detail::read_float(j, v, c); }
};
template <>
struct FieldCodec<std::string> {
  static constexpr const char* kName = "string";
  static bool read(const Json& j, std::string& v, LoadContext& c) { return detail::read_string(j, v, c); }
};
template <>
struct FieldCodec<glm::vec2> {
  static constexpr const char* kName = "vector2";
  static bool read(const Json& j, glm::vec2& v, LoadContext& c) { return detail::read_floats(j, &v.x, 2, c, kName); }
};
template <>
struct FieldCodec<glm::vec3> {
  static constexpr const char* kName = "vector3";
  static bool read(const Json& j, glm::vec3& v, LoadContext& c) { return detail::read_floats(j, &v.x, 3, c, kName); }
};
/// Colours: [r, g, b], [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<glm::vec4> {
  static constexpr const char* kName = "colour";
  static bool read(const Json& j, glm::vec4& v, LoadContext& c) { return detail::read_color(j, v, c); }
};
/// Rotations are written as Euler degrees [x, y, z].
template <>
struct FieldCodec<glm::quat> {
  static constexpr const char* kName = "rotation";
  static bool read(const Json& j, glm::quat& v, LoadContext& c);
};
template <>
struct FieldCodec<TemplateRef> {
  static constexpr const char* kName = "template";
  static bool read(const Json& j, TemplateRef& v, LoadContext& c) { return detail::read_template(j, v, c); }
};
template <>
struct FieldCodec<ObjectRef> {
  static constexpr const char* kName = "object reference";
  static bool read(const Json& j, ObjectRef& v, LoadContext& c) {
    return detail::read_object_ref(j, v, c, typeid(void), nullptr);
  }
};
/// A component reference names the object that carries the component.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<!detail::kIsObject<T>>> {
  static constexpr const char* kName = "component reference";
  static bool read(const Json& j, Ref<T>& v, LoadContext& c) {
    ObjectRef o;
    if (!detail::read_object_ref(j, o, c, typeid(T), typeid(T).name())) return false;
    SceneObject* obj = o.get();
    v = obj ? Ref<T>(static_cast<T*>(c.resolver().component_of(*obj, typeid(T)))) : Ref<T>();
    return true;
  }
};
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr const char* kName = "enum";
  static bool read(const Json& j, E& v, LoadContext& c) {
    int32_t raw = static_cast<int32_t>(v);
    const std::vector<std::pair<std::string, int32_t>>* names = nullptr;
    if constexpr (EnumNames<E>::kHasNames) names = &EnumNames<E>::names();
    if (!detail::read_enum(j, raw, c, names)) return false;
    v = static_cast<E>(raw);
    return true;
  }
};
template <class T>
struct FieldCodec<std::vector<T>> {
  static constexpr const char* kName = "array";
  static bool read(const Json& j, std::vector<T>& v, LoadContext& c) {
    if (!j.is_array()) {
      c.error("expected an array");
      return false;
    }
    std::vector<T> out(j.size());
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      LoadContext::Scope s(c, "[" + std::to_string(i) + "]");
      ok = FieldCodec<T>::read(j[i], out[i], c) && ok;
    }
    if (ok) v = std::move(out);
    return ok;
  }
};
/// Plain records with a static reflect(Reflect<T>&).
template <class T>
struct FieldCodec<T, std::enable_if_t<Reflected<T> && !std::is_base_of_v<Component, T>>> {
  static constexpr const char* kName = "record";
  static const std::vector<FieldInfo>& fields() {
    static const std::vector<FieldInfo> f = [] {
      std::vector<FieldInfo> v;
      detail::record_fields<T>(v);
      return v;
    }();
    return f;
  }
  static bool read(const Json& j, T& v, LoadContext& c) {
    return detail::read_record(fields(), &v, j, c, "record");
  }
};

// ---------------------------------------------------------------------------------------------
// The builder a type's reflect() fills in.

template <class T>
class Reflect {
 public:
  explicit Reflect(std::vector<FieldInfo>& fields, std::unordered_map<std::string, MethodInfo>* methods,
                   std::vector<std::type_index>* bases)
      : fields_(fields), methods_(methods), bases_(bases) {}

  template <class F>
  Reflect& field(std::string name, F T::*member) {
    return field(std::move(name), member, std::function<bool(const F&, LoadContext&)>());
  }

  /// A field whose value must also pass `check` (which reports through ctx.error) to load.
  template <class F>
  Reflect& field(std::string name, F T::*member, std::function<bool(const F&, LoadContext&)> check) {
    FieldInfo info;
    info.name = std::move(name);
    info.type_name = FieldCodec<F>::kName;
    info.read = [member, check](void* instance, const Json& j, LoadContext& ctx) {
      if (instance == nullptr) {
        F scratch{};
        return FieldCodec<F>::read(j, scratch, ctx) && (!check || check(scratch, ctx));
      }
      F& target = static_cast<T*>(instance)->*member;
      return FieldCodec<F>::read(j, target, ctx) && (!check || check(target, ctx));
    };
    for (auto& f : fields_)
      if (f.name == info.name) {
        f = std::move(info);
        return *this;
      }
    fields_.push_back(std::move(info));
    return *this;
  }

  /// Fields and methods of a component base class (its reflect runs into this builder).
  template <class Base>
  Reflect& inherit() {
    static_assert(std::is_base_of_v<Base, T>);
    Reflect<Base> base(fields_, methods_, bases_);
    if constexpr (Reflected<Base>) Base::reflect(base);
    if (bases_) bases_->push_back(typeid(Base));
    return *this;
  }

  Reflect& method(std::string name, void (T::*fn)()) { return add_typed(std::move(name), fn); }
  Reflect& method(std::string name, void (T::*fn)(int32_t)) { return add_typed(std::move(name), fn); }
  Reflect& method(std::string name, void (T::*fn)(float)) { return add_typed(std::move(name), fn); }
  Reflect& method(std::string name, void (T::*fn)(bool)) { return add_typed(std::move(name), fn); }
  Reflect& method(std::string name, void (T::*fn)(std::string)) { return add_typed(std::move(name), fn); }
  Reflect& method(std::string name, void (T::*fn)(const std::string&)) { return add_typed(std::move(name), fn); }
  /// Methods of two or more parameters, each an int32_t, float, bool or string (what an ad
  /// plug-in's events carry); reached by Component::call_method with every argument.
  template <class A1, class A2, class... Rest>
  Reflect& method(std::string name, void (T::*fn)(A1, A2, Rest...)) {
    return add_typed(std::move(name), fn);
  }

  static int32_t value_as_int(const Value& v);
  static float value_as_float(const Value& v);
  static bool value_as_bool(const Value& v);
  static std::string value_as_string(const Value& v);

 private:
  template <class P>
  struct Param {
    using Plain = std::remove_cvref_t<P>;
    static_assert(std::is_same_v<Plain, int32_t> || std::is_same_v<Plain, float> || std::is_same_v<Plain, bool> ||
                      std::is_same_v<Plain, std::string>,
                  "a named method's parameters are int32_t, float, bool or std::string");
    static constexpr const char* kind() {
      if constexpr (std::is_same_v<Plain, int32_t>) return "int";
      else if constexpr (std::is_same_v<Plain, float>) return "float";
      else if constexpr (std::is_same_v<Plain, bool>) return "bool";
      else return "string";
    }
    static Plain read(const Value& v) {
      if constexpr (std::is_same_v<Plain, int32_t>) return value_as_int(v);
      else if constexpr (std::is_same_v<Plain, float>) return value_as_float(v);
      else if constexpr (std::is_same_v<Plain, bool>) return value_as_bool(v);
      else return value_as_string(v);
    }
  };

  template <class... A>
  Reflect& add_typed(std::string name, void (T::*fn)(A...)) {
    if (!methods_) return *this;
    MethodInfo info;
    info.name = name;
    info.params = {Param<A>::kind()...};
    info.arg_type = info.params.empty() ? "none" : info.params.size() == 1 ? info.params.front() : "several";
    info.call_with = [fn](Component& c, std::span<const Value> args) {
      [&]<size_t... I>(std::index_sequence<I...>) {
        (static_cast<T&>(c).*fn)(Param<A>::read(I < args.size() ? args[I] : Value{})...);
      }(std::index_sequence_for<A...>{});
    };
    (*methods_)[name] = std::move(info);
    return *this;
  }
  std::vector<FieldInfo>& fields_;
  std::unordered_map<std::string, MethodInfo>* methods_;
  std::vector<std::type_index>* bases_;
};

int32_t value_to_int(const Value& v);
float value_to_float(const Value& v);
bool value_to_bool(const Value& v);
std::string value_to_string(const Value& v);

template <class T>
int32_t Reflect<T>::value_as_int(const Value& v) { return value_to_int(v); }
template <class T>
float Reflect<T>::value_as_float(const Value& v) { return value_to_float(v); }
template <class T>
bool Reflect<T>::value_as_bool(const Value& v) { return value_to_bool(v); }
template <class T>
std::string Reflect<T>::value_as_string(const Value& v) { return value_to_string(v); }

namespace detail {
template <class T>
void record_fields(std::vector<FieldInfo>& out) {
  Reflect<T> r(out, nullptr, nullptr);
  T::reflect(r);
}
}  // namespace detail

template <class T>
const TypeInfo& TypeRegistry::add(std::string name) {
  // A library registers the libraries it stands on first, so two that share one both add its
  // types: the second add keeps the first, and every TypeInfo handed out stays valid.
  if (auto it = by_name_.find(name); it != by_name_.end() && it->second->type == typeid(T)) return *it->second;
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = typeid(T);
  if constexpr (!std::is_abstract_v<T>) info->create = [] { return static_cast<Component*>(new T()); };
  if constexpr (Reflected<T>) {
    Reflect<T> r(info->fields, &info->methods, &info->bases);
    T::reflect(r);
  }
  TypeInfo* raw = info.get();
  by_type_[typeid(T)] = raw;
  by_name_[name] = std::move(info);
  return *raw;
}

template <class T>
const TypeInfo& type_info_of() {
  std::function<Component*()> create;
  if constexpr (!std::is_abstract_v<T>) create = [] { return static_cast<Component*>(new T()); };
  return TypeRegistry::global().of(typeid(T), typeid(T).name(), std::move(create));
}

/// Lets scene data name an enum's values: HF_ENUM_NAMES(Kind, {"bear", 1}, {"lion", 2});
#define HF_ENUM_NAMES(E, ...)                                                             \
  template <>                                                                             \
  struct hf::EnumNames<E> {                                                               \
    static constexpr bool kHasNames = true;                                               \
    static const std::vector<std::pair<std::string, int32_t>>& names() {                  \
      static const std::vector<std::pair<std::string, int32_t>> n{__VA_ARGS__};           \
      return n;                                                                           \
    }                                                                                     \
  }

}  // namespace hf
