/*
 * Keeps the table of component types and turns JSON into their fields. Types are found by name or
 * by C++ type; the name map owns each TypeInfo and the type map only points at it. Loading starts
 * in read_record, which matches JSON keys to FieldInfo readers; these end in the typed read
 * functions, which check kind and range. A failed check adds a LoadError to the context, which
 * knows the file, object and field being read, and returns false, so one load can gather several
 * errors. Value conversions serve named method calls.
 */
#include "platform/core/type_registry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/core/transform.h"

namespace hf {

// ---- registry

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
  auto it = methods.find(std::string(n));
  return it == methods.end() ? nullptr : &it->second;
}

// Passes an empty span to a method without parameters, so `arg` is dropped; otherwise a span of
// one that points at `arg` itself, without a copy.
void MethodInfo::call(Component& self, const Value& arg) const {
  if (params.empty()) {
    call_with(self, {});
  } else {
    call_with(self, std::span<const Value>(&arg, 1));
  }
}

std::string MethodInfo::signature() const {
  std::string s;
  for (const std::string& p : params) s += (s.empty() ? "" : ", ") + p;
  return s.empty() ? "no arguments" : s;
}

// One pass over `bases` covers indirect bases too, because Reflect::inherit runs the base's own
// reflect into the same list.
bool TypeInfo::is_a(std::type_index t) const {
  if (t == type) return true;
  for (const auto& b : bases)
    if (b == t) return true;
  return false;
}

TypeRegistry& TypeRegistry::global() {
  // Built on the first call, so it is ready whenever it is first asked for, whatever the order of
  // static initialisers.
  static TypeRegistry registry;
  return registry;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

const TypeInfo& TypeRegistry::of(std::type_index type, const char* fallback_name, std::function<Component*()> create) {
  if (const TypeInfo* t = find(type)) return *t;
  auto info = std::make_unique<TypeInfo>();
  info->name = fallback_name;
  info->type = type;
  info->create = std::move(create);
  TypeInfo* raw = info.get();
  by_type_[type] = raw;
  by_name_[std::string("#") + fallback_name] = std::move(info);
  return *raw;
}

// Unlike find(), throws for an unknown type; `what` names the calling function in the message.
TypeInfo& TypeRegistry::registered(std::type_index type, const char* what) {
  auto it = by_type_.find(type);
  if (it == by_type_.end())
    throw std::logic_error(std::string(what) + ": the type " + type.name() + " is not registered");
  return *it->second;
}

void TypeRegistry::set_start_order(std::type_index type, int order) {
  registered(type, "set_start_order").start_order = order;
}

void TypeRegistry::require_field(std::type_index type, const std::string& field) {
  TypeInfo& info = registered(type, "require_field");
  // The field must already be there, so this has to run after the type's reflect has filled in its
  // fields.
  if (info.field(field) == nullptr)
    throw std::logic_error("require_field: " + info.name + " has no field \"" + field + "\"");
  auto& list = info.required_fields;
  if (std::find(list.begin(), list.end(), field) == list.end()) list.push_back(field);
}

// The order is that of a hash map, so callers cannot rely on it.
std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, info] : by_name_)
    if (name.empty() || name[0] != '#') out.push_back(info.get());
  return out;
}

// ---- values

std::string value_to_text(const Value& v) {
  struct V {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int32_t i) const { return std::to_string(i); }
    // fmt writes the shortest text that reads back as the same float: 0.1f gives "0.1", where
    // std::to_string would give "0.100000".
    std::string operator()(float f) const { return fmt::format("{}", f); }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(V{}, v);
}

// Floats are cut towards zero: 2.9 gives 2 and -2.9 gives -2. A string is read by its leading
// number, and one without a number or out of range gives 0.
int32_t value_to_int(const Value& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return *i;
  if (auto* f = std::get_if<float>(&v)) return static_cast<int32_t>(*f);
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* s = std::get_if<std::string>(&v)) {
    try {
      return std::stoi(*s);
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

// Strings and the empty value give 0; no text is parsed here.
float value_to_float(const Value& v) {
  if (auto* f = std::get_if<float>(&v)) return *f;
  if (auto* i = std::get_if<int32_t>(&v)) return static_cast<float>(*i);
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0f : 0.0f;
  return 0.0f;
}

bool value_to_bool(const Value& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int32_t>(&v)) return *i != 0;
  if (auto* f = std::get_if<float>(&v)) return *f != 0.0f;
  return false;
}

std::string value_to_string(const Value& v) {
  // The empty value becomes an empty string here, not the "none" that value_to_text shows in
  // messages.
  if (std::holds_alternative<std::monostate>(v)) return {};
  return value_to_text(v);
}

// ---- errors and context

std::string LoadError::text() const {
  // The object and field parts appear only when set: "a.json: object 'A/B', field 'speed': unknown
  // field", or just "a.json: " and the message.
  std::string s = file;
  if (!object_path.empty()) s += ": object '" + object_path + "'";
  if (!field.empty()) s += ", field '" + field + "'";
  return s + ": " + message;
}

void LoadContext::error(std::string message) {
  // The position is copied now, since the field scopes that describe it are popped as the readers
  // return.
  errors_->push_back(LoadError{file_, object_path_, field_path(), std::move(message)});
}

std::string LoadContext::field_path() const {
  std::string s;
  for (const auto& f : fields_) {
    // Array indices join without a dot: "items", "[2]", "speed" become "items[2].speed".
    if (!s.empty() && f[0] != '[') s += '.';
    s += f;
  }
  return s;
}

// ---- codecs

const char* json_kind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return "a number with a fraction";
    default: return "a number";
  }
}

namespace detail {

// Strict: 0, 1 and "true" are refused. On failure `out` keeps its value, as it does in the other
// single-value readers.
bool read_bool(const Json& j, bool& out, LoadContext& ctx) {
  if (j.is_boolean()) {
    out = j.get<bool>();
    return true;
  }
  ctx.error("expected true or false, found " + std::string(json_kind(j)));
  return false;
}

// A number written with a fraction is refused, even 2.0, because the parser stores it as a float.
bool read_int(const Json& j, int32_t& out, LoadContext& ctx) {
  if (j.is_number_integer()) {
    const int64_t v = j.get<int64_t>();
    // Compared at 64 bits before narrowing, so 3000000000 is reported and not wrapped to a
    // negative number.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      ctx.error(fmt::format("{} does not fit a 32-bit integer", v));
      return false;
    }
    out = static_cast<int32_t>(v);
    return true;
  }
  if (j.is_number_unsigned()) {
    ctx.error("integer out of range");
    return false;
  }
  ctx.error("expected an integer, found " + std::string(json_kind(j)));
  return false;
}

bool read_float(const Json& j, float& out, LoadContext& ctx) {
  // Integers are accepted too, so a scene may write 3 for 3.0.
  if (j.is_number()) {
    const double v = j.get<double>();
    if (!std::isfinite(v)) {
      ctx.error("number is not finite");
      return false;
    }
    // Converting a double past float range is undefined, and in practice an infinite speed.
    if (std::abs(v) > std::numeric_limits<float>::max()) {
      ctx.error(fmt::format("{} does not fit a 32-bit float", v));
      return false;
    }
    out = static_cast<float>(v);
    return true;
  }
  ctx.error("expected a number, found " + std::string(json_kind(j)));
  return false;
}

bool read_string(const Json& j, std::string& out, LoadContext& ctx) {
  if (j.is_string()) {
    out = j.get<std::string>();
    return true;
  }
  ctx.error("expected a string, found " + std::string(json_kind(j)));
  return false;
}

// Writes `n` consecutive floats from `out`; callers pass the address of a vector's x and rely on
// its components lying side by side. It stops at the first bad element, with the earlier ones
// already written.
bool read_floats(const Json& j, float* out, int n, LoadContext& ctx, const char* what) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) {
    ctx.error(fmt::format("expected a {} of {} numbers, found {}", what, n, json_kind(j)));
    return false;
  }
  for (int i = 0; i < n; ++i) {
    // Adds the index to the path, so a bad second element is reported as "position[1]".
    LoadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
    if (!read_float(j[i], out[i], ctx)) return false;
  }
  return true;
}

bool read_color(const Json& j, glm::vec4& out, LoadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      try {
        const unsigned long v = std::stoul(s.substr(1), nullptr, 16);
        if (s.size() == 7) {
          // Red sits in the highest of three bytes: "#FF8000" gives (1, 0.502, 0) with alpha 1.
          out = glm::vec4(((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, 1.0f);
        } else {
          // With eight digits alpha takes the lowest byte, so each colour channel sits 8 bits
          // higher than in the short form.
          out = glm::vec4(((v >> 24) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f,
                          (v & 255) / 255.0f);
        }
        return true;
      } catch (...) {
      }
    }
    ctx.error("expected a colour like \"#RRGGBB\", found \"" + s + "\"");
    return false;
  }
  if (j.is_array() && j.size() == 3) {
    // Read into a temporary, so a bad element leaves `out` untouched; three numbers mean an opaque
    // colour.
    glm::vec3 rgb;
    if (!read_floats(j, &rgb.x, 3, ctx, "colour")) return false;
    out = glm::vec4(rgb, 1.0f);
    return true;
  }
  return read_floats(j, &out.x, 4, ctx, "colour");
}

bool read_object_ref(const Json& j, ObjectRef& out, LoadContext& ctx, std::type_index component,
                     const char* component_name) {
  // Null is a valid value that clears the reference; whether a field may be left null is decided
  // by the type's required fields, not here.
  if (j.is_null()) {
    out.reset();
    return true;
  }
  if (!j.is_string()) {
    ctx.error("expected a reference (an object path or \"#id\"), found " + std::string(json_kind(j)));
    return false;
  }
  const std::string ref = j.get<std::string>();
  const int node = ctx.resolver().resolve(ref);
  if (node < 0) {
    ctx.error("reference '" + ref + "' names no object in this file");
    return false;
  }
  // typeid(void) stands for a plain object reference, which needs no component. For the others the
  // component is looked up only in the checking pass, from what the node lists; when objects are
  // really made, the component codec fetches the live one.
  if (component != typeid(void)) {
    if (ctx.checking() && !ctx.resolver().node_has_component(node, component)) {
      const TypeInfo* t = TypeRegistry::global().find(component);
      ctx.error("object '" + ref + "' has no " + (t ? t->name : std::string(component_name)) + " component");
      return false;
    }
  }
  out = ctx.resolver().object_of(node);
  return true;
}

bool read_template(const Json& j, TemplateRef& out, LoadContext& ctx) {
  if (j.is_null()) {
    out = {};
    return true;
  }
  if (!j.is_string()) {
    ctx.error("expected a template name, found " + std::string(json_kind(j)));
    return false;
  }
  out.name = j.get<std::string>();
  // The resolver gets the context so that it can report a missing template itself; no second error
  // is added here.
  out.resolved = ctx.resolver().find_template(out.name, ctx);
  return out.resolved != nullptr;
}

bool read_enum(const Json& j, int32_t& out, LoadContext& ctx,
               const std::vector<std::pair<std::string, int32_t>>* names) {
  // Names work only for enums that registered them. Any other JSON value goes to read_int, so a
  // plain number is accepted for every enum and is not compared with the known values.
  if (j.is_string() && names) {
    const std::string s = j.get<std::string>();
    for (const auto& [n, v] : *names)
      if (n == s) {
        out = v;
        return true;
      }
    std::string known;
    for (const auto& [n, v] : *names) known += (known.empty() ? "" : ", ") + n;
    ctx.error("unknown value \"" + s + "\" (known: " + known + ")");
    return false;
  }
  return read_int(j, out, ctx);
}

bool read_record(const std::vector<FieldInfo>& fields, void* instance, const Json& j, LoadContext& ctx,
                 const char* record_name) {
  if (!j.is_object()) {
    ctx.error(std::string("expected an object (") + record_name + "), found " + std::string(json_kind(j)));
    return false;
  }
  bool ok = true;
  // Walks the keys present in the JSON, not the declared fields, so a field left out keeps the
  // value the instance already had.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldInfo* f = nullptr;
    for (const auto& candidate : fields)
      if (candidate.name == it.key()) f = &candidate;
    // Opened before the lookup, so that the error for an unknown field names its key too.
    LoadContext::Scope s(ctx, it.key());
    if (!f) {
      ctx.error("unknown field");
      ok = false;
      continue;
    }
    // The read stands before `&& ok` on purpose: the other way round, one failure would skip the
    // remaining fields and their errors would not be reported.
    ok = f->read(instance, it.value(), ctx) && ok;
  }
  return ok;
}

}  // namespace detail

bool FieldCodec<glm::quat>::read(const Json& j, glm::quat& v, LoadContext& c) {
  // The angles go through a temporary, so a failed read leaves the old rotation in place.
  glm::vec3 e;
  if (!detail::read_floats(j, &e.x, 3, c, "rotation (Euler degrees)")) return false;
  v = quat_from_euler_degrees(e);
  return true;
}

}  // namespace hf
