/*
 * Turns the JSON description of a scene or template into live objects. index flattens the object
 * tree into nodes_, parents before children, and fills the path and id tables; check_node then
 * tests each node against the type registry and records its components. build walks the same nodes
 * and relies on check having passed: it makes the objects, then the components, applies the fields
 * and activates the roots last. The loader hands itself to its load contexts as the resolver,
 * which names an object by its position in nodes_.
 */
#include "platform/core/scene_loader.h"

#include <algorithm>

#include <set>

#include <spdlog/spdlog.h>

#include "platform/core/scene_object.h"

namespace hf {

namespace {
// A key read anywhere below must also be listed here, or index reports it as unknown. "comment" is
// accepted but not read.
const std::set<std::string> kObjectKeys = {"name",  "id",       "tag",      "layer",      "active",
                                           "persist", "position", "rotation", "scale", "components",
                                           "children", "comment"};
const std::set<std::string> kComponentKeys = {"type", "enabled", "fields", "comment"};
constexpr int kMaxLayer = 31;
}  // namespace

// roots is kept by reference and the nodes point into it, so the JSON must outlive the loader.
SceneLoader::SceneLoader(SceneBuildHost& host, std::string file, const Json& roots, bool template_mode,
                         const std::unordered_map<std::string, std::unique_ptr<Template>>* pending_templates)
    : host_(host), file_(std::move(file)), roots_(roots), template_mode_(template_mode),
      pending_templates_(pending_templates) {}

void SceneLoader::index(const Json& object, int parent, const std::string& parent_path,
                        std::vector<LoadError>& errors) {
  const std::string where = parent_path.empty() ? std::string("(root)") : parent_path;
  if (!object.is_object()) {
    errors.push_back({file_, where, "", "an object entry must be a JSON object"});
    return;
  }
  Node node;
  node.json = &object;
  node.parent = parent;
  if (auto it = object.find("name"); it != object.end()) {
    if (it->is_string()) node.name = it->get<std::string>();
    else errors.push_back({file_, where, "name", "expected a string"});
  } else {
    node.name = "Object";
  }
  const bool is_template_root = template_mode_ && parent < 0;
  // The template root gets an empty path, so its children start at their own name: under a
  // template root "Door", a child "Handle" is "Handle", while in a scene it is "Door/Handle".
  if (is_template_root) node.path = "";
  else node.path = parent_path.empty() || (template_mode_ && nodes_[parent].parent < 0 && nodes_[parent].path.empty())
                       ? node.name
                       : parent_path + "/" + node.name;
  // Nodes are named by number because the recursion below grows nodes_, which may move its
  // elements. The local node stays valid, so its path can be passed down.
  const int id = static_cast<int>(nodes_.size());
  nodes_.push_back(node);
  // emplace keeps the first entry, so when siblings share a name the path leads to the one listed
  // first.
  by_path_.emplace(node.path, id);
  if (is_template_root) by_path_.emplace(".", id);

  const std::string shown = node.path.empty() ? node.name : node.path;
  for (auto it = object.begin(); it != object.end(); ++it)
    if (!kObjectKeys.count(it.key())) errors.push_back({file_, shown, it.key(), "unknown key"});
  if (auto it = object.find("id"); it != object.end()) {
    if (!it->is_string()) {
      errors.push_back({file_, shown, "id", "expected a string"});
    } else if (!by_id_.emplace("#" + it->get<std::string>(), id).second) {
      errors.push_back({file_, shown, "id", "the id '" + it->get<std::string>() + "' is used twice"});
    }
  }
  if (auto it = object.find("children"); it != object.end()) {
    if (!it->is_array()) {
      errors.push_back({file_, shown, "children", "expected an array"});
      return;
    }
    for (const Json& child : *it) index(child, id, node.path, errors);
  }
}

// The whole tree is indexed before any node is checked, so a reference may name an object listed
// later. Success is judged by errors added here, not by errors the caller's list already held.
bool SceneLoader::check(std::vector<LoadError>& errors) {
  const size_t before = errors.size();
  if (!indexed_) {
    if (template_mode_) {
      index(roots_, -1, "", errors);
    } else if (!roots_.is_array()) {
      errors.push_back({file_, "", "objects", "expected an array of objects"});
    } else {
      for (const Json& root : roots_) index(root, -1, "", errors);
    }
    indexed_ = true;
  }
  for (Node& n : nodes_) check_node(n, errors);
  return errors.size() == before;
}

// Reads the values into locals that are dropped; the reads serve to report errors, and build reads
// the values again.
void SceneLoader::check_node(Node& node, std::vector<LoadError>& errors) {
  const Json& o = *node.json;
  LoadContext ctx(file_, errors, *this, true);
  ctx.set_object_path(node.path.empty() ? node.name : node.path);
  auto check_value = [&](const char* key, auto&& reader) {
    if (auto it = o.find(key); it != o.end()) {
      LoadContext::Scope s(ctx, key);
      reader(*it);
    }
  };
  check_value("tag", [&](const Json& j) { std::string s; detail::read_string(j, s, ctx); });
  check_value("active", [&](const Json& j) { bool b; detail::read_bool(j, b, ctx); });
  check_value("persist", [&](const Json& j) { bool b; detail::read_bool(j, b, ctx); });
  check_value("layer", [&](const Json& j) {
    int32_t l = 0;
    // The range is tested only when the read succeeded, so a wrong type is not reported a second
    // time as a bad layer.
    if (detail::read_int(j, l, ctx) && (l < 0 || l > kMaxLayer)) ctx.error("layer must be 0 to 31");
  });
  check_value("position", [&](const Json& j) { glm::vec3 v; FieldCodec<glm::vec3>::read(j, v, ctx); });
  check_value("scale", [&](const Json& j) { glm::vec3 v; FieldCodec<glm::vec3>::read(j, v, ctx); });
  check_value("rotation", [&](const Json& j) { glm::quat q; FieldCodec<glm::quat>::read(j, q, ctx); });

  // Emptied first so that a repeated check does not list the components twice.
  node.components.clear();
  auto comps = o.find("components");
  if (comps == o.end()) return;
  if (!comps->is_array()) {
    LoadContext::Scope s(ctx, "components");
    ctx.error("expected an array");
    return;
  }
  for (size_t i = 0; i < comps->size(); ++i) {
    const Json& c = (*comps)[i];
    LoadContext::Scope s(ctx, "components[" + std::to_string(i) + "]");
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      ctx.error("a component needs a \"type\" string");
      continue;
    }
    const std::string type_name = c["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::global().find(type_name);
    // A registered type without a create function cannot be built, so it is refused like an
    // unknown one.
    if (type == nullptr || !type->create) {
      ctx.error("unknown component type '" + type_name + "'");
      continue;
    }
    for (auto it = c.begin(); it != c.end(); ++it)
      if (!kComponentKeys.count(it.key())) {
        LoadContext::Scope k(ctx, it.key());
        ctx.error("unknown key");
      }
    if (auto en = c.find("enabled"); en != c.end() && !en->is_boolean()) {
      LoadContext::Scope k(ctx, "enabled");
      ctx.error("expected true or false");
    }
    // Keeps the type found and the JSON entry, so build needs no second registry lookup.
    node.components.emplace_back(type, &c);
    auto fields = c.find("fields");
    for (const std::string& name : type->required_fields) {
      // An explicit null counts as missing: with "target" required, both {} and {"target": null}
      // are reported.
      const bool given =
          fields != c.end() && fields->is_object() && fields->contains(name) && !(*fields)[name].is_null();
      if (given) continue;
      LoadContext::Scope fs(ctx, type_name + "." + name);
      const FieldInfo* field = type->field(name);
      ctx.error("required reference is not set (a " + (field ? field->type_name : std::string("field")) + ")");
    }
    // Leaves only after the required fields were tested, so a component without "fields" still has
    // its missing references reported.
    if (fields == c.end()) continue;
    if (!fields->is_object()) {
      ctx.error("\"fields\" must be an object");
      continue;
    }
    for (auto f = fields->begin(); f != fields->end(); ++f) {
      LoadContext::Scope fs(ctx, type_name + "." + f.key());
      const FieldInfo* field = type->field(f.key());
      if (field == nullptr) {
        ctx.error("unknown field of " + type_name);
        continue;
      }
      // No component exists during the check, so the target is null; build calls the same reader
      // with the real component.
      field->read(nullptr, f.value(), ctx);
    }
  }
}

// Uses the nodes that check filled in, and makes nothing if check has not run.
std::vector<SceneObject*> SceneLoader::build(SceneObject* parent, const glm::vec3* position,
                                             const glm::quat* rotation) {
  std::vector<SceneObject*> roots;
  // 1. Objects, inactive until the end so no hook sees half-made data.
  for (Node& n : nodes_) {
    const Json& o = *n.json;
    SceneObject* obj = &host_.new_object(n.name);
    n.object = obj;
    // nodes_ lists a parent before its children, so the parent's object has already been made
    // here. Top-level nodes fall back to the caller's parent, or to none.
    Transform* parent_t = n.parent >= 0 ? &nodes_[n.parent].object->transform_ : (parent ? &parent->transform_ : nullptr);
    if (parent_t) {
      // Both ends of the link are set directly, which leaves activation untouched until step 4.
      obj->transform_.parent_ = parent_t;
      parent_t->children_.push_back(&obj->transform_);
    }
    if (n.parent < 0) roots.push_back(obj);
    obj->tag_ = o.value("tag", std::string("Untagged"));
    obj->layer_ = o.value("layer", 0);
    obj->active_self_ = o.value("active", true);
    // check has already reported bad values, so errors from this second read are dropped.
    std::vector<LoadError> ignored;
    LoadContext ctx(file_, ignored, *this, false);
    if (auto it = o.find("position"); it != o.end()) FieldCodec<glm::vec3>::read(*it, obj->transform_.local_position_, ctx);
    if (auto it = o.find("scale"); it != o.end()) FieldCodec<glm::vec3>::read(*it, obj->transform_.local_scale_, ctx);
    if (auto it = o.find("rotation"); it != o.end()) FieldCodec<glm::quat>::read(*it, obj->transform_.local_rotation_, ctx);
    // "persist" takes effect on roots alone; on a child it is type-checked and then has no effect.
    if (n.parent < 0 && o.value("persist", false)) obj->persistent_ = true;
  }
  // 2. Components: constructors only.
  std::vector<std::pair<Component*, const Json*>> made;
  for (Node& n : nodes_)
    for (auto& [type, json] : n.components) {
      Component* c = n.object->add_component(*type);
      if (c == nullptr) continue;
      // Written straight to the member while the object is still inactive, so the flag is in place
      // before the hooks run.
      c->enabled_ = json->value("enabled", true);
      made.emplace_back(c, json);
    }
  // 3. Fields, now that every object and component a reference may name exists.
  std::vector<LoadError> errors;
  for (auto& [c, json] : made) {
    auto fields = json->find("fields");
    if (fields == json->end()) continue;
    LoadContext ctx(file_, errors, *this, false);
    ctx.set_object_path(c->object().path());
    for (auto f = fields->begin(); f != fields->end(); ++f) {
      LoadContext::Scope fs(ctx, c->type().name + "." + f.key());
      if (const FieldInfo* field = c->type().field(f.key())) field->read(c, f.value(), ctx);
    }
  }
  // The objects already exist at this point, so a field error is logged and the build goes on.
  for (const auto& e : errors) spdlog::error("{}", e.text());
  // 4. Placement, then the hooks.
  if (!roots.empty()) {
    // Overrides the placement read from the file, and comes before activation so the hooks see the
    // final position.
    if (position) roots[0]->transform_.set_position(*position);
    if (rotation) roots[0]->transform_.set_rotation(*rotation);
  }
  // Roots are activated by the start order of their own components (the lowest; 0 with none),
  // so a root that others read as they are created (a persistent singleton) comes first and
  // one that hides others as it starts comes last, wherever the file lists them.
  auto root_order = [](const SceneObject* o) {
    if (o->components_.empty()) return 0;
    int order = o->components_.front()->type().start_order;
    for (const auto& c : o->components_) order = std::min(order, c->type().start_order);
    return order;
  };
  // Sorts a copy, so the returned roots keep the file's order; the stable sort also keeps that
  // order between equal roots.
  std::vector<SceneObject*> activation = roots;
  std::stable_sort(activation.begin(), activation.end(),
                   [&](const SceneObject* a, const SceneObject* b) { return root_order(a) < root_order(b); });
  for (SceneObject* r : activation) {
    const SceneObject* p = r->parent();
    // Below an inactive parent this changes nothing, and the new objects stay inactive until that
    // parent is activated.
    r->refresh_active(p ? p->active_in_hierarchy() : true);
  }
  return roots;
}

// Returns a position in nodes_, or -1 when nothing matches; object_of and node_has_component
// accept -1.
int SceneLoader::resolve(std::string_view ref) const {
  if (!ref.empty() && ref[0] == '#') {
    auto it = by_id_.find(std::string(ref));
    return it == by_id_.end() ? -1 : it->second;
  }
  auto it = by_path_.find(std::string(ref));
  return it == by_path_.end() ? -1 : it->second;
}

// The reference is made from null until step 1 of build has created the node's object.
ObjectRef SceneLoader::object_of(int node) const {
  return ObjectRef(node >= 0 && node < static_cast<int>(nodes_.size()) ? nodes_[node].object : nullptr);
}

// Reads the JSON rather than node.components, which is still empty for a node whose turn in check
// has not come.
bool SceneLoader::node_has_component(int node, std::type_index type) const {
  if (node < 0 || node >= static_cast<int>(nodes_.size())) return false;
  const Json& o = *nodes_[node].json;
  auto comps = o.find("components");
  if (comps == o.end() || !comps->is_array()) return false;
  for (const Json& c : *comps) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
    const TypeInfo* t = TypeRegistry::global().find(c["type"].get<std::string>());
    if (t && t->is_a(type)) return true;
  }
  return false;
}

Component* SceneLoader::component_of(SceneObject& object, std::type_index type) const {
  return detail::component_of(&object, type);
}

// Pending templates are answered from the caller's map without asking the host. Errors from the
// host are passed on to ctx with the template's name in front.
const Template* SceneLoader::find_template(std::string_view name, LoadContext& ctx) const {
  if (pending_templates_) {
    auto it = pending_templates_->find(std::string(name));
    if (it != pending_templates_->end()) return it->second.get();
  }
  std::vector<LoadError> errors;
  const Template* t = host_.load_template(name, errors);
  for (auto& e : errors) ctx.error("template '" + std::string(name) + "': " + e.text());
  return t;
}

}  // namespace hf
