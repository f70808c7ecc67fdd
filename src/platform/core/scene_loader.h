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
#include <unordered_map>
#include <vector>

#include "platform/core/type_registry.h"

namespace hf {

class Engine;
class SceneObject;
struct Template;

class SceneLoader final : public RefResolver {
 public:
  /// `roots` is the scene's "objects" array, or one template's root object.
  SceneLoader(Engine& engine, std::string file, const Json& roots, bool template_mode,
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
  SceneObject* object_of(int node) const override;
  bool node_has_component(int node, std::type_index type) const override;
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

  Engine& engine_;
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
