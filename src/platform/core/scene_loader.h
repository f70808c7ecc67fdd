#pragma once
// Reads scene and template data into objects. Loading happens in two passes: everything is
// checked first (types, fields, references, templates) without making anything, so a broken
// file is refused whole and the running scene is never torn down for it; only then are objects
// made, components constructed, fields applied, and the hooks run.
//
// Object data:
//   { "name": "Player", "id": "player", "tag": "Player", "layer": 0, "active": true,
//     "persist": false, "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Scene_Controller", "enabled": true, "fields": { ... } } ],
//     "children": [ ... ] }
// References in fields name objects by slash path from the scene's roots ("World/Start") or by
// "#id"; inside a template, paths start below the template's root and "." is the root itself.

#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/type_registry.h"

namespace hf {

class SceneObject;

/// A prototype: an object tree described in data, copied into the scene by Engine::spawn().
struct Template {
  std::string name;
  std::string file;
  Json root;
};

/// What the loader asks of the engine it builds into. The engine, which runs the loader and so
/// stands above it, implements it: the loader can be read and built without the engine.
class SceneBuildHost {
 public:
  /// A new object of this load of the scene, owned by the engine: no parent, not yet running.
  virtual SceneObject& new_object(std::string name) = 0;
  /// A template by name, loaded and checked on first use; null with errors when it is missing
  /// or broken.
  virtual const Template* load_template(std::string_view name, std::vector<LoadError>& errors) = 0;

 protected:
  ~SceneBuildHost() = default;
};

class SceneLoader final : public RefResolver {
 public:
  /// `roots` is the scene's "objects" array, or one template's root object.
  SceneLoader(SceneBuildHost& host, std::string file, const Json& roots, bool template_mode,
              const std::unordered_map<std::string, std::unique_ptr<Template>>* pending_templates);

  /// Checks everything; errors go to `errors`. True when nothing was wrong.
  bool check(std::vector<LoadError>& errors);
  /// Makes the objects below `parent` (roots of the scene when null); the first root is placed
  /// at `position`/`rotation` when given. Hooks run at the end. Returns the roots made.
  std::vector<SceneObject*> build(SceneObject* parent, const glm::vec3* position = nullptr,
                                  const glm::quat* rotation = nullptr);
  size_t node_count() const { return nodes_.size(); }

  // RefResolver
  int resolve(std::string_view ref) const override;
  ObjectRef object_of(int node) const override;
  bool node_has_component(int node, std::type_index type) const override;
  Component* component_of(SceneObject& object, std::type_index type) const override;
  const Template* find_template(std::string_view name, LoadContext& ctx) const override;

 private:
  struct Node {
    const Json* json = nullptr;
    int parent = -1;
    std::string name;
    std::string path;
    SceneObject* object = nullptr;
    std::vector<std::pair<const TypeInfo*, const Json*>> components;
  };

  void index(const Json& object, int parent, const std::string& parent_path, std::vector<LoadError>& errors);
  void check_node(Node& node, std::vector<LoadError>& errors);

  SceneBuildHost& host_;
  std::string file_;
  const Json& roots_;
  bool template_mode_;
  const std::unordered_map<std::string, std::unique_ptr<Template>>* pending_templates_;
  std::vector<Node> nodes_;
  std::unordered_map<std::string, int> by_path_;
  std::unordered_map<std::string, int> by_id_;
  bool indexed_ = false;
};

}  // namespace hf
