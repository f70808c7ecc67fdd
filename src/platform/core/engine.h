#pragma once
// The engine: owns every scene object, the frame, time, scheduling, scenes and templates.
// One Engine exists at a time and game code reaches it through Engine::current() (a service
// locator, next to hf::services() for the platform services).
//
// The frame (step) runs, top to bottom:
//   1. time        advance scaled, unscaled and real time
//   2. input       systems of phase Input (the input layer latches this frame's presses)
// Within a phase, systems run in the order of the table the engine is given (Config::
// system_order; the game's is in app/frame_order.h), whatever order they were added in.
//   3. queue       systems of phase Queue (results from other threads reach the loop here)
//   4. first run   on_first_run of components enabled since the last frame
//   5. timers      due delayed calls, then routines whose wait is over
//   6. frame       on_frame of every enabled, active component, in creation order
//   7. simulate    systems of phase Simulate (physics, navigation)
//   8. late        on_late_frame of every component, then systems of phase Late (cameras)
//   9. end         due delayed destroys, a requested scene load, freeing destroyed objects
// Rendering is the frontend's business after step() returns (systems of phase Render run
// only when the frontend calls render()).

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/core/random.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/core/type_registry.h"

namespace hf {

enum class SystemPhase { Input, Queue, Simulate, Late, Render };

/// One line of the frame's order table: a system, by the name it is added under, and its phase.
struct SystemSlot {
  SystemPhase phase;
  std::string_view name;
};

struct SceneLoadResult {
  bool ok = false;
  std::vector<LoadError> errors;
  std::string message() const;  ///< Every error on its own line.
};

// The engine is what its objects, their components and the loader call back into; each of those
// owns the small interface it calls through, and the engine implements all three.
class Engine final : private ObjectHost, private SceneBuildHost {
 public:
  struct Config {
    std::vector<std::filesystem::path> scene_dirs;     ///< Searched for NAME.json, in order.
    std::vector<std::filesystem::path> template_dirs;  ///< Searched for NAME.json, in order.
    std::vector<std::string> build_list;               ///< Scene names by build index.
    uint64_t seed = 1;
    /// The order systems run in within each phase. A system missing from a non-empty table
    /// (or added to another phase than its line says) is an error in the log and runs after
    /// the listed ones of its phase; with no table they run in the order they were added.
    std::vector<SystemSlot> system_order;
  };

  explicit Engine(Config config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The running engine. Aborts if there is none: game code only runs inside one.
  static Engine& current();
  static Engine* current_or_null();

  // ---- frame and time
  /// Steps one frame of `unscaled_dt` seconds.
  void step(float unscaled_dt);
  void render();
  const Time& time() const { return time_; }
  float time_scale() const { return time_.time_scale; }
  void set_time_scale(float scale);
  using SystemFn = std::function<void(float dt)>;
  /// Adds a platform system to a phase of the frame; returns an id for remove_system.
  int add_system(SystemPhase phase, std::string name, SystemFn fn);
  void remove_system(int id);
  /// The names of a phase's systems in the order they run.
  std::vector<std::string> systems_in(SystemPhase phase) const;

  // ---- objects
  SceneObject* create_object(std::string name, SceneObject* parent = nullptr);
  /// Destroys the object, its children and components now: hooks run, handles go dead.
  void destroy(SceneObject* object);
  /// Destroys after `delay_seconds` of scaled time.
  void destroy(SceneObject* object, float delay_seconds);
  void destroy(Component* component);
  /// Marks a root object (and so its subtree) to survive scene loads.
  void keep_across_loads(SceneObject* object);
  /// First active object with this name, in creation order.
  SceneObject* find(std::string_view name) const;
  /// An object by slash path from a root ("Canvas/Panel/Button"); inactive ones too.
  SceneObject* find_path(std::string_view path) const;
  /// Active objects with this tag, in creation order.
  std::vector<SceneObject*> find_with_tag(std::string_view tag) const;
  /// Calls `visit(SceneObject&)` for each object find_with_tag would return, allocating nothing:
  /// for what asks every frame (the minimap's blips).
  template <class Visit>
  void for_each_with_tag(std::string_view tag, Visit&& visit) const {
    for (const auto& o : objects_)
      if (!o->destroyed() && o->active_in_hierarchy() && o->tag() == tag) visit(*o);
  }
  std::vector<SceneObject*> roots() const;
  size_t object_count() const { return objects_.size(); }

  // ---- templates (prototypes)
  /// A template by name: defined by the active scene, else NAME.json in a template dir.
  const Template* find_template(std::string_view name);
  /// Copies a template into the active scene at a point, with no rotation unless given.
  /// Returns null (and logs why) when the template's data is broken.
  SceneObject* spawn(const Template& tmpl, const glm::vec3& position,
                     const glm::quat& rotation = glm::quat(1, 0, 0, 0), SceneObject* parent = nullptr);
  SceneObject* spawn(const TemplateRef& tmpl, const glm::vec3& position,
                     const glm::quat& rotation = glm::quat(1, 0, 0, 0), SceneObject* parent = nullptr);

  // ---- scenes
  /// Loads a scene by name at the end of this frame; the current one is unloaded then.
  void load_scene(std::string name);
  void load_scene(int build_index);
  void reload_scene();
  /// Loads now (start-up and tests). On failure the current scene keeps running.
  SceneLoadResult load_scene_now(std::string_view name);
  /// Loads scene data given directly (tests).
  SceneLoadResult load_scene_json(const Json& scene, std::string name, std::string file);
  const std::string& active_scene() const { return active_scene_; }
  int active_scene_index() const;
  const std::vector<std::string>& build_list() const { return config_.build_list; }
  std::optional<std::filesystem::path> scene_file(std::string_view name) const;
  /// Checks a scene file without loading it.
  SceneLoadResult check_scene(std::string_view name);
  /// Checks scene data without loading it; `file` names it in messages (tests, the fuzzer).
  SceneLoadResult check_scene_json(const Json& scene, const std::string& file);

  // ---- services of the frame
  Random& random() { return random_; }
  Tracer& tracer() { return tracer_; }

  // Scheduling, used through Component (the engine is its ComponentHost).
  void schedule_call(Component& owner, std::string method, float delay, float repeat, Value arg) override;
  void cancel_calls(const Component& owner, std::string_view method, bool all) override;
  bool has_call(const Component& owner, std::string_view method) const override;
  RoutineId adopt_routine(Component& owner, Routine routine) override;
  void stop_routine(const Component& owner, RoutineId id) override;
  void stop_routines(const Component& owner) override;
  size_t pending_calls() const;
  size_t running_routines() const;

 private:
  struct DelayedCall {
    Ref<Component> owner;
    std::string method;
    Value arg;
    double due = 0.0;
    float repeat = -1.0f;  ///< Seconds between calls; < 0 for a single call.
    bool active = false;
  };
  struct RoutineSlot {
    Ref<Component> owner;
    Routine::Handle handle;
    RoutineId id = 0;
    bool active = false;
  };
  struct PendingDestroy {
    ObjectRef object;
    double due = 0.0;
  };
  struct System {
    int id;
    size_t rank;  ///< Its line in the order table; past the end when it has none.
    SystemPhase phase;
    std::string name;
    SystemFn fn;
  };

  void run_systems(SystemPhase phase, float dt);
  void run_first_runs();
  void run_timers();
  void run_frame_hooks(bool late);
  void end_of_frame();
  void free_graveyard();
  void unload_scene();
  // SceneBuildHost
  SceneObject& new_object(std::string name) override;
  const Template* load_template(std::string_view name, std::vector<LoadError>& errors) override;
  bool check_templates(const std::unordered_map<std::string, std::unique_ptr<Template>>& templates,
                       std::vector<LoadError>& errors);

  // Lifecycle plumbing.
  void component_added(Component& c) override;
  void activation_changed(SceneObject& o) override;
  void component_activation(Component& c, bool active_now) override;
  void destroy_tree(SceneObject& o);
  void destroy_component_now(Component& c);
  bool guarded(Component& c, const char* hook, void (Component::*fn)());
  void finish_routine_slot(RoutineSlot& slot);

  Config config_;
  Time time_;
  Random random_;
  Tracer tracer_;
  std::vector<std::unique_ptr<SceneObject>> objects_;  ///< Creation order.
  std::vector<Component*> frame_list_;  ///< Creation order; null where the type has no on_frame.
  std::vector<Component*> late_list_;   ///< Creation order; null where the type has no on_late_frame.
  std::vector<Component*> first_run_queue_;
  std::vector<DelayedCall> calls_;
  std::vector<RoutineSlot> routines_;
  std::vector<PendingDestroy> pending_destroys_;
  std::vector<std::unique_ptr<SceneObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> component_graveyard_;
  std::vector<std::unique_ptr<System>> systems_;  ///< By line of the order table; each stays put while it runs.
  int next_system_id_ = 1;
  RoutineId next_routine_id_ = 1;
  std::optional<std::string> requested_scene_;
  std::string active_scene_;
  uint32_t scene_generation_ = 0;
  std::unordered_map<std::string, std::unique_ptr<Template>> templates_;        ///< From files.
  std::unordered_map<std::string, std::unique_ptr<Template>> scene_templates_;  ///< From the active scene.
  Routine::Handle resuming_{};         ///< The routine running right now, if any.
  bool resumed_was_stopped_ = false;  ///< It was stopped from inside: free it once it yields.
  std::vector<std::string> templates_loading_;  ///< Guards against templates that include themselves.
  bool frame_dirty_ = false;  ///< Something was destroyed: lists and objects to compact.
  bool hook_lists_dirty_ = false;  ///< frame_list_ or late_list_ holds nulls to compact.
};

}  // namespace hf
