// Scenes and templates: finding their files, checking them, and swapping the active scene.
#include <algorithm>
#include <set>

#include <spdlog/spdlog.h>

#include "platform/core/data_file.h"
#include "platform/core/engine.h"
#include "platform/core/scene_loader.h"

namespace hf {

namespace {

// The folders are tried in order and the first hit wins, so with dirs {a, b} the name "x" gives
// a/x.json even if b/x.json exists too. A rejected name and a missing file both come back as
// nullopt.
std::optional<std::filesystem::path> find_file(const std::vector<std::filesystem::path>& dirs, std::string_view name) {
  // Names come from data: keep them to plain file names inside the asset folders.
  if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
      name.find("..") != std::string_view::npos)
    return std::nullopt;
  for (const auto& d : dirs) {
    std::filesystem::path p = d / (std::string(name) + ".json");
    std::error_code ec;
    // The error_code overload makes a missing or unreadable folder count as no match instead of
    // throwing.
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

// An empty error string means success. On failure exactly one LoadError is added, whether the
// reading or the parsing failed.
bool read_json_file(const std::filesystem::path& path, Json& out, std::vector<LoadError>& errors) {
  DataFileRead file = read_data_file(path);
  std::string error = file.ok() ? parse_json(file.value(), path.string(), out) : file.error();
  if (error.empty()) return true;
  // The messages start with the file's name already; LoadError adds it again in front.
  const std::string prefix = path.string() + ": ";
  if (error.starts_with(prefix)) error.erase(0, prefix.size());
  errors.push_back({path.string(), "", "", error});
  return false;
}

const std::set<std::string> kSceneKeys = {"name", "objects", "templates", "comment"};

}  // namespace

std::optional<std::filesystem::path> Engine::scene_file(std::string_view name) const {
  return find_file(config_.scene_dirs, name);
}

// Returns -1 when the active scene is not in the build list, as can happen with a scene given
// directly as JSON. If a name is listed twice, the first index is returned.
int Engine::active_scene_index() const {
  const auto& list = config_.build_list;
  auto it = std::find(list.begin(), list.end(), active_scene_);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

const Template* Engine::find_template(std::string_view name) {
  std::vector<LoadError> errors;
  const Template* t = load_template(name, errors);
  for (const auto& e : errors) spdlog::error("{}", e.text());
  return t;
}

// The active scene's templates are looked up first, so they hide file templates of the same name.
// A file template is read and checked on first use, then served from templates_. Failures are not
// cached, so asking again reads the file again.
const Template* Engine::load_template(std::string_view name, std::vector<LoadError>& errors) {
  const std::string key(name);
  if (auto it = scene_templates_.find(key); it != scene_templates_.end()) return it->second.get();
  if (auto it = templates_.find(key); it != templates_.end()) return it->second.get();
  // A name is on this list only while its own check runs, so finding it here means that check
  // asked for it again, directly or through another template: A needs B, B needs A, and the second
  // A stops the recursion.
  if (std::find(templates_loading_.begin(), templates_loading_.end(), key) != templates_loading_.end()) {
    errors.push_back({key, "", "", "the template includes itself"});
    return nullptr;
  }
  auto path = find_file(config_.template_dirs, name);
  if (!path) {
    errors.push_back({key, "", "", "no template of that name"});
    return nullptr;
  }
  auto t = std::make_unique<Template>();
  t->name = key;
  t->file = path->string();
  if (!read_json_file(*path, t->root, errors)) return nullptr;
  templates_loading_.push_back(key);
  SceneLoader loader(*this, t->file, t->root, true, nullptr);
  const bool ok = loader.check(errors);
  templates_loading_.pop_back();
  if (!ok) return nullptr;
  // Taken before the move empties t. The Template itself stays where it is on the heap, so the
  // pointer holds when the map grows.
  const Template* raw = t.get();
  templates_[key] = std::move(t);
  return raw;
}

bool Engine::check_templates(const std::unordered_map<std::string, std::unique_ptr<Template>>& templates,
                             std::vector<LoadError>& errors) {
  bool ok = true;
  for (const auto& [name, t] : templates) {
    SceneLoader loader(*this, t->file + " (template '" + name + "')", t->root, true, &templates);
    // check() stands left of && so that it runs for every template, even after one has failed, and
    // all errors are gathered in one pass.
    ok = loader.check(errors) && ok;
  }
  return ok;
}

// The data is checked on each spawn before anything is built, so a broken template leaves no
// half-made objects behind. Only the first root built is returned.
SceneObject* Engine::spawn(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation,
                           SceneObject* parent) {
  SceneLoader loader(*this, tmpl.file, tmpl.root, true, &scene_templates_);
  std::vector<LoadError> errors;
  if (!loader.check(errors)) {
    for (const auto& e : errors) spdlog::error("{}", e.text());
    return nullptr;
  }
  auto roots = loader.build(parent, &position, &rotation);
  SceneObject* root = roots.empty() ? nullptr : roots[0];
  if (root && tracing())
    HF_TRACE("spawned", {{"template", tmpl.name},
                      {"object", root->path()},
                      {"position", {position.x, position.y, position.z}}});
  return root;
}

SceneObject* Engine::spawn(const TemplateRef& tmpl, const glm::vec3& position, const glm::quat& rotation,
                           SceneObject* parent) {
  // A resolved pointer skips the lookup by name. Otherwise find_template logs why it failed, and
  // the line below adds which spawn was given up.
  const Template* t = tmpl.resolved ? tmpl.resolved : find_template(tmpl.name);
  if (t == nullptr) {
    spdlog::error("cannot spawn '{}': no such template", tmpl.name);
    return nullptr;
  }
  return spawn(*t, position, rotation, parent);
}

// Only records the request, so the caller's scene is still there when this returns. A later
// request replaces an earlier one.
void Engine::load_scene(std::string name) { requested_scene_ = std::move(name); }

// A bad index is logged and leaves any earlier request standing.
void Engine::load_scene(int build_index) {
  if (build_index < 0 || build_index >= static_cast<int>(config_.build_list.size())) {
    spdlog::error("no scene at build index {} (the build list has {})", build_index, config_.build_list.size());
    return;
  }
  requested_scene_ = config_.build_list[build_index];
}

void Engine::reload_scene() {
  if (!active_scene_.empty()) requested_scene_ = active_scene_;
}

SceneLoadResult Engine::check_scene(std::string_view name) {
  SceneLoadResult r;
  auto path = scene_file(name);
  if (!path) {
    r.errors.push_back({std::string(name), "", "", "no scene of that name"});
    return r;
  }
  Json scene;
  if (!read_json_file(*path, scene, r.errors)) return r;
  return check_scene_json(scene, path->string());
}

SceneLoadResult Engine::check_scene_json(const Json& scene, const std::string& file) {
  SceneLoadResult r;
  // Checking alone must not disturb the running scene's templates.
  auto saved = std::move(scene_templates_);
  // A moved-from map is valid but its contents are unspecified, so it is emptied explicitly. The
  // saved templates go back at the end, so a return added in between would lose them.
  scene_templates_.clear();
  std::unordered_map<std::string, std::unique_ptr<Template>> pending;
  if (scene.is_object() && scene.contains("templates") && scene["templates"].is_object())
    for (auto it = scene["templates"].begin(); it != scene["templates"].end(); ++it)
      pending[it.key()] = std::make_unique<Template>(Template{it.key(), file, it.value()});
  check_templates(pending, r.errors);
  if (scene.is_object() && scene.contains("objects")) {
    SceneLoader loader(*this, file, scene["objects"], false, &pending);
    loader.check(r.errors);
  } else {
    r.errors.push_back({file, "", "objects", "missing"});
  }
  scene_templates_ = std::move(saved);
  r.ok = r.errors.empty();
  return r;
}

SceneLoadResult Engine::load_scene_now(std::string_view name) {
  SceneLoadResult r;
  auto path = scene_file(name);
  if (!path) {
    r.errors.push_back({std::string(name), "", "", "no scene of that name in the scene folders"});
    return r;
  }
  Json scene;
  if (!read_json_file(*path, scene, r.errors)) return r;
  return load_scene_json(scene, std::string(name), path->string());
}

// Everything is checked before the running scene is touched. Errors are collected across the steps
// and reported together; only a scene that is not an object or has no "objects" returns early, as
// there is nothing further to check.
SceneLoadResult Engine::load_scene_json(const Json& scene, std::string name, std::string file) {
  SceneLoadResult r;
  if (!scene.is_object()) {
    r.errors.push_back({file, "", "", "a scene must be a JSON object with an \"objects\" array"});
    return r;
  }
  for (auto it = scene.begin(); it != scene.end(); ++it)
    if (!kSceneKeys.count(it.key())) r.errors.push_back({file, "", it.key(), "unknown key"});
  std::unordered_map<std::string, std::unique_ptr<Template>> pending;
  if (auto it = scene.find("templates"); it != scene.end()) {
    if (!it->is_object()) {
      r.errors.push_back({file, "", "templates", "expected an object of named templates"});
    } else {
      for (auto t = it->begin(); t != it->end(); ++t)
        pending[t.key()] = std::make_unique<Template>(Template{t.key(), file, t.value()});
    }
  }
  auto objects = scene.find("objects");
  if (objects == scene.end()) {
    r.errors.push_back({file, "", "objects", "missing"});
    return r;
  }
  check_templates(pending, r.errors);
  SceneLoader loader(*this, file, *objects, false, &pending);
  loader.check(r.errors);
  // The last exit that keeps the old scene; past this line it is torn down.
  if (!r.errors.empty()) return r;

  // Unloading clears scene_templates_, so it must come before the new templates are installed.
  // Those, the scene name and the zeroed scene time are set before build(), so code that runs
  // while objects are made sees the new scene's values.
  unload_scene();
  scene_templates_ = std::move(pending);
  active_scene_ = std::move(name);
  time_.time_since_scene_load = 0.0;
  loader.build(nullptr);
  r.ok = true;
  HF_TRACE("scene_loaded", {{"scene", active_scene_}, {"index", active_scene_index()}, {"objects", loader.node_count()}});
  return r;
}

// roots() returns its own vector, so destroying trees does not disturb this loop. The persistent
// flag is read on roots only and decides for the whole subtree. Pointers to the scene's templates
// die here, while those to file templates stay valid.
void Engine::unload_scene() {
  for (SceneObject* r : roots())
    if (!r->persistent_) destroy_tree(*r);
  scene_templates_.clear();
  ++scene_generation_;
}

}  // namespace hf
