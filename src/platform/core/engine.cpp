/*
 * Runs the game's objects and components: keeps the clock, calls component hooks in frame order,
 * fires delayed calls, resumes routines and tears objects down. A step advances time first, then
 * goes through systems, first runs, timers and frame hooks, and ends with due destroys, a
 * requested scene load and the freeing of memory. Destroying only runs the last hooks and marks
 * things; the memory stays until free_graveyard, so raw pointers held in lists and on the stack
 * last out the frame. Hooks may add, destroy or schedule while a list is being walked, which is
 * why loops here use indexes, fixed counts and flags instead of erasing in place.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <spdlog/spdlog.h>

#include "platform/core/scene_loader.h"

namespace hf {

namespace {
// The engine that the free functions below talk to. The constructor sets it, and it is null when
// no engine exists.
Engine* g_current = nullptr;

// Waits compare accumulated float frame times with a target; without a little slack a
// 6-second wait at 1/60 s frames could land a frame late on rounding alone.
constexpr double kWaitSlackSeconds = 1e-5;
}  // namespace

// ---- the routine and trace free functions

namespace detail {
// The clocks read as zero without an engine instead of aborting as Engine::current() does, so code
// that asks for the time can run without one.
double scaled_now() { return g_current ? g_current->time().time : 0.0; }
double realtime_now() { return g_current ? g_current->time().realtime_since_startup : 0.0; }
uint64_t frame_now() { return g_current ? g_current->time().frame : 0; }
}  // namespace detail

// Called inside the coroutine's own catch, so the bare rethrow recovers the exception for its
// text. Because nothing leaves this function, the routine goes on to its final suspend point, and
// run_timers finds it done and frees it.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    spdlog::error("a routine stopped on an error: {}", e.what());
  } catch (...) {
    spdlog::error("a routine stopped on an unknown error");
  }
}

Random& random() { return Engine::current().random(); }

void trace(std::string_view event, const nlohmann::json& fields) {
  if (g_current && g_current->tracer().enabled())
    g_current->tracer().write(g_current->time().frame, g_current->time().time, event, fields);
}

bool tracing() { return g_current && g_current->tracer().enabled(); }

std::string SceneLoadResult::message() const {
  std::string s;
  for (const auto& e : errors) s += e.text() + "\n";
  return s;
}

// ---- construction

Engine::Engine(Config config) : config_(std::move(config)), random_(config_.seed) {
  // The newest engine wins. The destructor clears the pointer only if it is still its own, so an
  // older engine that goes away later does not unhook the newer one.
  if (g_current != nullptr) spdlog::warn("a second engine replaces the running one");
  g_current = this;
}

Engine::~Engine() {
  // Tear down like a scene unload, persistent objects included, so every hook runs.
  for (SceneObject* r : roots()) destroy_tree(*r);
  // Routine frames go before the objects: their locals may refer to components, which are freed
  // further down. The raw pointer lists are emptied before their targets for the same reason.
  for (auto& slot : routines_) finish_routine_slot(slot);
  frame_list_.clear();
  late_list_.clear();
  first_run_queue_.clear();
  graveyard_.clear();
  objects_.clear();
  // Cleared last, so that hooks and destructors run by the teardown can still reach the engine
  // through current().
  if (g_current == this) g_current = nullptr;
}

Engine& Engine::current() {
  if (g_current == nullptr) {
    spdlog::critical("no engine is running");
    std::abort();
  }
  return *g_current;
}

Engine* Engine::current_or_null() { return g_current; }

// ---- frame

void Engine::step(float unscaled_dt) {
  // A negative frame time counts as zero, so the clocks never run backwards. With 0.25 s and a
  // time scale of 0.5, scaled time moves 0.125 s while the unscaled and realtime clocks move the
  // full 0.25 s.
  unscaled_dt = std::max(unscaled_dt, 0.0f);
  ++time_.frame;
  time_.unscaled_delta = unscaled_dt;
  time_.delta = unscaled_dt * time_.time_scale;
  time_.time += time_.delta;
  time_.unscaled_time += unscaled_dt;
  time_.realtime_since_startup += unscaled_dt;
  time_.time_since_scene_load += time_.delta;

  // Input and queue systems get unscaled time, so they go on while the time scale is 0; the
  // simulate and late phases then get a delta of 0.
  run_systems(SystemPhase::Input, unscaled_dt);
  run_systems(SystemPhase::Queue, unscaled_dt);
  // First runs come before timers and frame hooks, so a component enabled before this point has
  // started by the time its on_frame is called. One enabled later in the step waits for the next
  // frame's pass.
  run_first_runs();
  run_timers();
  run_frame_hooks(false);
  run_systems(SystemPhase::Simulate, time_.delta);
  run_frame_hooks(true);
  run_systems(SystemPhase::Late, time_.delta);
  end_of_frame();
}

void Engine::render() { run_systems(SystemPhase::Render, time_.unscaled_delta); }

void Engine::set_time_scale(float scale) {
  scale = std::max(scale, 0.0f);
  if (scale == time_.time_scale) return;
  time_.time_scale = scale;
  HF_TRACE("time_scale_changed", {{"scale", scale}});
}

int Engine::add_system(SystemPhase phase, std::string name, SystemFn fn) {
  const auto& order = config_.system_order;
  const auto line = std::find_if(order.begin(), order.end(), [&](const SystemSlot& s) { return s.name == name; });
  // One past the last line of the order table, so a system without a matching line sorts behind
  // those that have one. With an empty table, systems share rank 0 and run in the order they were
  // added.
  size_t rank = order.size();
  if (line == order.end()) {
    if (!order.empty()) spdlog::error("system '{}' is not in the frame's order table; it runs last in its phase", name);
  } else if (line->phase != phase) {
    spdlog::error("system '{}' is added to another phase than the frame's order table gives it; it runs last in its phase", name);
  } else {
    rank = static_cast<size_t>(line - order.begin());
  }
  // After every system of the same or an earlier line, so equal lines keep the order they came in.
  const auto at = std::upper_bound(systems_.begin(), systems_.end(), rank,
                                   [](size_t r, const std::unique_ptr<System>& s) { return r < s->rank; });
  systems_.insert(at, std::make_unique<System>(System{next_system_id_, rank, phase, std::move(name), std::move(fn)}));
  return next_system_id_++;
}

std::vector<std::string> Engine::systems_in(SystemPhase phase) const {
  std::vector<std::string> names;
  for (const auto& s : systems_)
    if (s->phase == phase) names.push_back(s->name);
  return names;
}

void Engine::remove_system(int id) {
  std::erase_if(systems_, [id](const std::unique_ptr<System>& s) { return s->id == id; });
}

void Engine::run_systems(SystemPhase phase, float dt) {
  for (size_t i = 0; i < systems_.size(); ++i) {
    System& system = *systems_[i];
    if (system.phase != phase) continue;
    // The id is kept because the system may add others while it runs, after which index i can
    // point at a different entry.
    const int id = system.id;
    try {
      system.fn(dt);
    } catch (const std::exception& e) {
      spdlog::error("system '{}' failed: {}", system.name, e.what());
    }
    // One added on an earlier line of the order table moved this one along: go on after it.
    if (i < systems_.size() && systems_[i]->id != id) {
      const auto it = std::find_if(systems_.begin(), systems_.end(), [id](const auto& s) { return s->id == id; });
      if (it != systems_.end()) i = static_cast<size_t>(it - systems_.begin());
    }
  }
}

bool Engine::guarded(Component& c, const char* hook, void (Component::*fn)()) {
  try {
    (c.*fn)();
    return true;
  } catch (const std::exception& e) {
    spdlog::error("{} ({}) {} failed: {}", c.object().path(), c.type().name, hook, e.what());
    return false;
  }
}

// Swapping the queue out means that components enabled by an on_first_run land in the fresh queue
// and start next frame, and that the vector being walked cannot grow.
void Engine::run_first_runs() {
  std::vector<Component*> queue;
  queue.swap(first_run_queue_);
  // By the types' start order, then creation: what others read when they start goes first.
  std::stable_sort(queue.begin(), queue.end(), [](const Component* a, const Component* b) {
    return a->type().start_order < b->type().start_order;
  });
  for (Component* c : queue) {
    if (c->destroyed_) continue;
    // Cleared even when the component is skipped for being switched off: component_activation
    // queues it again when it is next enabled.
    c->first_run_queued_ = false;
    if (!c->running_ || c->first_run_done_) continue;
    // Set before the hook, so a first run that throws is logged and not tried again.
    c->first_run_done_ = true;
    guarded(*c, "on_first_run", &Component::on_first_run);
  }
}

void Engine::run_timers() {
  // Delayed calls that are due, earliest first; calls scheduled from inside wait a frame.
  std::vector<size_t> due;
  // Indexes, not pointers: a called method may schedule more calls and make calls_ reallocate.
  for (size_t i = 0; i < calls_.size(); ++i)
    if (calls_[i].active && calls_[i].due <= time_.time + kWaitSlackSeconds) due.push_back(i);
  std::stable_sort(due.begin(), due.end(), [this](size_t a, size_t b) { return calls_[a].due < calls_[b].due; });
  for (size_t i : due) {
    DelayedCall& call = calls_[i];
    if (!call.active) continue;  // cancelled by an earlier call this frame
    Component* owner = call.owner.get();
    if (owner == nullptr || owner->destroyed_) {
      call.active = false;
      continue;
    }
    // Copied out because the call below may grow calls_ and leave the reference `call` dangling.
    const std::string method = call.method;
    const Value arg = call.arg;
    // A negative repeat marks a single call. A repeating one is moved on from its due time, not
    // from now, so late frames add no drift: due at 2.0 with a repeat of 0.5 gives 2.5, even if
    // the frame ran at 2.1. The small minimum keeps the due time advancing for a repeat of 0. Both
    // branches update the entry before the method runs, so the method can cancel its own
    // repetition.
    if (call.repeat >= 0.0f) {
      call.due += std::max(call.repeat, 1e-6f);
    } else {
      call.active = false;
    }
    if (!owner->call_method(method, arg))
      spdlog::error("{} ({}) has no method '{}' to call", owner->object().path(), owner->type().name, method);
  }

  // The count is taken once, so routines appended by a resumed one are left for the next frame.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    if (!routines_[i].active) continue;
    Routine::Handle h = routines_[i].handle;
    const WaitState& w = h.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case WaitKind::Scaled: ready = time_.time + kWaitSlackSeconds >= w.until; break;
      case WaitKind::Realtime: ready = time_.realtime_since_startup + kWaitSlackSeconds >= w.until; break;
      // Strictly later than the frame noted in the wait, so a routine that starts waiting during
      // frame 10 resumes in frame 11 at the earliest.
      case WaitKind::NextFrame: ready = time_.frame > w.frame; break;
      case WaitKind::None: ready = true; break;
    }
    if (!ready) continue;
    Component* owner = routines_[i].owner.get();
    if (owner == nullptr || owner->destroyed_) {
      finish_routine_slot(routines_[i]);
      continue;
    }
    // The old wait is cleared before resuming, because the routine writes its next one into the
    // same promise.
    h.promise().wait = WaitState{};
    // Tells finish_routine_slot which coroutine is on the stack. If that one is stopped meanwhile,
    // its slot is released but the frame is left alive, and the code after the resume destroys it.
    resuming_ = h;
    h.resume();
    resuming_ = {};
    if (resumed_was_stopped_) {
      resumed_was_stopped_ = false;
      h.destroy();
      continue;
    }
    // The slot vector may have grown while the routine ran: index again.
    if (routines_[i].active && routines_[i].handle.done()) finish_routine_slot(routines_[i]);
  }
}

void Engine::run_frame_hooks(bool late) {
  std::vector<Component*>& list = late ? late_list_ : frame_list_;
  const size_t count = list.size();  // components added this frame start next frame
  for (size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    // A component that is enabled but has not had its first run is passed over, which keeps
    // on_first_run ahead of the frame hooks.
    if (c == nullptr || c->destroyed_ || !c->running_ || !c->first_run_done_) continue;
    if (late) guarded(*c, "on_late_frame", &Component::on_late_frame);
    else guarded(*c, "on_frame", &Component::on_frame);
    // The base hook has just set this flag, so the entry is dropped after one visit. It is nulled,
    // not erased, to keep the indexes of this loop valid; free_graveyard compacts the list.
    if (late ? c->no_late_frame_hook_ : c->no_frame_hook_) {
      list[i] = nullptr;
      hook_lists_dirty_ = true;
    }
  }
}

void Engine::end_of_frame() {
  if (!pending_destroys_.empty()) {
    std::vector<SceneObject*> due;
    for (auto& p : pending_destroys_) {
      if (SceneObject* o = p.object.get(); o && p.due <= time_.time + kWaitSlackSeconds) {
        due.push_back(o);
        // Emptying the reference makes the erase below drop this entry together with those whose
        // object died before its delay was up.
        p.object.reset();
      }
    }
    std::erase_if(pending_destroys_, [](const PendingDestroy& p) { return !p.object.alive(); });
    for (SceneObject* o : due)
      if (!o->destroyed_) destroy(o);
  }
  // Loading waits until here so that no hook or system of the frame is still running on objects of
  // the old scene. The request is taken out first, so one made during the load is kept for the
  // next frame.
  if (requested_scene_) {
    const std::string name = *requested_scene_;
    requested_scene_.reset();
    SceneLoadResult r = load_scene_now(name);
    if (!r.ok) spdlog::error("scene '{}' was not loaded; the current scene goes on:\n{}", name, r.message());
  }
  free_graveyard();
}

// Must run after the frame's hooks have returned, since it frees what they may still be using. Raw
// pointers are removed from the hook lists and the first-run queue before the components behind
// them are deleted.
void Engine::free_graveyard() {
  if (frame_dirty_ || hook_lists_dirty_) {
    const auto gone = [](Component* c) { return c == nullptr || c->destroyed_; };
    std::erase_if(frame_list_, gone);
    std::erase_if(late_list_, gone);
    hook_lists_dirty_ = false;
  }
  if (frame_dirty_) {
    std::erase_if(first_run_queue_, [](Component* c) { return c->destroyed_; });
    for (auto& o : objects_) {
      if (o->destroyed_) continue;
      auto& comps = o->components_;
      // Only components destroyed on a living object are picked out one by one; those of a
      // destroyed object are freed along with it.
      for (auto& c : comps)
        if (c->destroyed_) component_graveyard_.push_back(std::move(c));
      std::erase_if(comps, [](const std::unique_ptr<Component>& c) { return c == nullptr; });
    }
    for (auto& o : objects_)
      if (o->destroyed_) graveyard_.push_back(std::move(o));
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o == nullptr; });
    std::erase_if(calls_, [](const DelayedCall& c) { return !c.active; });
    std::erase_if(routines_, [](const RoutineSlot& s) { return !s.active; });
    frame_dirty_ = false;
  }
  // Destructors run only now, when the containers above are compacted and no longer being walked.
  component_graveyard_.clear();
  graveyard_.clear();
}

// ---- objects

SceneObject& Engine::new_object(std::string name) {
  auto* o = new SceneObject(*this, *this, std::move(name));
  objects_.emplace_back(o);
  o->scene_generation_ = scene_generation_;
  return *o;
}

SceneObject* Engine::create_object(std::string name, SceneObject* parent) {
  SceneObject* o = &new_object(std::move(name));
  if (parent) {
    o->transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&o->transform_);
  }
  // A root counts as having an active parent, so its state in the hierarchy depends on itself
  // alone.
  o->refresh_active(parent ? parent->active_in_hierarchy_ : true);
  return o;
}

void Engine::keep_across_loads(SceneObject* object) {
  if (object == nullptr) return;
  SceneObject& root = object->root();
  // Persistence is held by roots, so asking for a child keeps the whole tree it belongs to.
  if (&root != object) spdlog::warn("'{}' is not a root; keeping its root '{}' instead", object->path(), root.name());
  root.persistent_ = true;
}

void Engine::destroy(SceneObject* object) {
  if (object == nullptr || object->destroyed_) return;
  HF_TRACE("destroyed", {{"object", object->path()}});
  destroy_tree(*object);
}

void Engine::destroy(SceneObject* object, float delay_seconds) {
  if (object == nullptr || object->destroyed_) return;
  if (delay_seconds <= 0.0f) {
    destroy(object);
    return;
  }
  // The delay is on scaled time and stands still while the time scale is 0. Holding a reference
  // lets the object be destroyed earlier by other means without leaving a stale pointer here.
  pending_destroys_.push_back(PendingDestroy{object->ref(), time_.time + delay_seconds});
}

void Engine::destroy(Component* component) {
  if (component == nullptr || component->destroyed_) return;
  destroy_component_now(*component);
}

void Engine::destroy_component_now(Component& c) {
  if (c.running_) {
    // Cleared before the hook, so switching the component off from inside on_disabled does not run
    // the hook a second time.
    c.running_ = false;
    guarded(c, "on_disabled", &Component::on_disabled);
  }
  // A component whose object was never active had no on_created, so it gets no on_destroyed
  // either.
  if (c.created_) guarded(c, "on_destroyed", &Component::on_destroyed);
  c.destroyed_ = true;
  // Routines and calls are dropped before the handle is released, because they are matched to
  // their owner by a reference built from it.
  stop_routines(c);
  cancel_calls(c, {}, true);
  detail::component_handles().release(c.handle_);
  frame_dirty_ = true;
}

void Engine::destroy_tree(SceneObject& o) {
  if (o.destroyed_) return;
  // A copy, because each child detaches from this transform as it is destroyed. Children go first,
  // so their last hooks can still reach a living parent.
  const std::vector<Transform*> children = o.transform_.children();
  for (Transform* c : children) destroy_tree(c->object());
  // Index loop: on_destroyed of one component may add components to this object.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    if (!c->destroyed_) destroy_component_now(*c);
  }
  o.destroyed_ = true;
  o.active_in_hierarchy_ = false;
  o.transform_.detach_from_parent();
  detail::object_handles().release(o.handle_);
  frame_dirty_ = true;
}

SceneObject* Engine::find(std::string_view name) const {
  // Skips inactive objects, unlike find_path, which also returns them. With several matches the
  // earliest in the list is returned.
  for (const auto& o : objects_)
    if (!o->destroyed_ && o->active_in_hierarchy_ && o->name_ == name) return o.get();
  return nullptr;
}

SceneObject* Engine::find_path(std::string_view path) const {
  // For "a/b/c" the head is "a" and "b/c" is looked up below that root. Several roots may share a
  // name, so a root without the wanted child does not end the search.
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const auto& o : objects_) {
    if (o->destroyed_ || o->parent() != nullptr || o->name_ != head) continue;
    if (slash == std::string_view::npos) return o.get();
    if (Transform* t = o->transform_.find_child(path.substr(slash + 1))) return &t->object();
  }
  return nullptr;
}

std::vector<SceneObject*> Engine::find_with_tag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for_each_with_tag(tag, [&out](SceneObject& o) { out.push_back(&o); });
  return out;
}

std::vector<SceneObject*> Engine::roots() const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (!o->destroyed_ && o->parent() == nullptr) out.push_back(o.get());
  return out;
}

// ---- lifecycle plumbing

void Engine::component_added(Component& c) {
  // Listed even when inactive, as run_frame_hooks checks the state on each visit. This must come
  // before activation, whose hooks may already destroy the component.
  frame_list_.push_back(&c);
  late_list_.push_back(&c);
  if (c.object_->active_in_hierarchy_) component_activation(c, true);
}

void Engine::activation_changed(SceneObject& o) {
  const bool active = o.active_in_hierarchy_;
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    if (c->destroyed_) continue;
    // A deactivated object's routines end, as a scene's do; its delayed calls wait.
    if (!active) stop_routines(*c);
    component_activation(*c, active);
  }
}

// Brings a component in line with its object's state. The flags are set before each hook, so a
// call that comes back in here from a hook finds the step already taken and does not repeat it.
void Engine::component_activation(Component& c, bool active_now) {
  if (active_now) {
    if (!c.created_) {
      c.created_ = true;
      guarded(c, "on_created", &Component::on_created);
      // on_created may have destroyed the component or deactivated its object, in which case
      // on_enabled must not follow. Whether it disabled itself is covered by the next check.
      if (c.destroyed_ || !c.object_->active_in_hierarchy_) return;
    }
    if (c.enabled_ && !c.running_) {
      c.running_ = true;
      guarded(c, "on_enabled", &Component::on_enabled);
      // on_first_run happens once in a lifetime, so enabling again after it does not queue the
      // component. The queued flag prevents a double entry when it is switched off and on before
      // the queue is run.
      if (!c.first_run_done_ && !c.first_run_queued_ && !c.destroyed_) {
        c.first_run_queued_ = true;
        first_run_queue_.push_back(&c);
      }
    }
  } else if (c.running_) {
    c.running_ = false;
    guarded(c, "on_disabled", &Component::on_disabled);
  }
}

// ---- scheduling

void Engine::schedule_call(Component& owner, std::string method, float delay, float repeat, Value arg) {
  if (owner.destroyed_) return;
  // The name is checked now, so a misspelt method is reported where it is scheduled and not only
  // when the delay is over.
  if (owner.type().method(method) == nullptr) {
    spdlog::error("{} ({}): no method '{}' to call later", owner.object().path(), owner.type().name, method);
    return;
  }
  DelayedCall call{Ref<Component>(&owner), std::move(method), std::move(arg), time_.time + std::max(delay, 0.0f),
                   repeat, true};
  // Finished entries are reused first, so a steady stream of short calls does not keep growing the
  // vector.
  for (auto& slot : calls_)
    if (!slot.active) {
      slot = std::move(call);
      return;
    }
  calls_.push_back(std::move(call));
}

void Engine::cancel_calls(const Component& owner, std::string_view method, bool all) {
  // The cast only serves to build a reference for comparing owners; the component is not changed
  // through it.
  const Ref<Component> ref(const_cast<Component*>(&owner));
  for (auto& c : calls_)
    if (c.active && c.owner == ref && (all || c.method == method)) c.active = false;
}

bool Engine::has_call(const Component& owner, std::string_view method) const {
  const Ref<Component> ref(const_cast<Component*>(&owner));
  for (const auto& c : calls_)
    if (c.active && c.owner == ref && c.method == method) return true;
  return false;
}

RoutineId Engine::adopt_routine(Component& owner, Routine routine) {
  // From here the engine owns the coroutine frame, so each way out must either store the handle or
  // destroy it.
  Routine::Handle h = routine.release();
  if (!h) return 0;
  // The routine has already run to its first wait. If it finished there, or its owner cannot run
  // routines, nothing is left to schedule and the caller gets 0.
  if (h.done() || owner.destroyed_ || !owner.object_->active_in_hierarchy_) {
    h.destroy();
    return 0;
  }
  RoutineSlot slot{Ref<Component>(&owner), h, next_routine_id_++, true};
  for (auto& s : routines_)
    if (!s.active) {
      s = slot;
      return slot.id;
    }
  routines_.push_back(slot);
  return slot.id;
}

void Engine::finish_routine_slot(RoutineSlot& slot) {
  if (!slot.active) return;
  // The slot is closed and its handle taken before the frame is destroyed, so a destructor in the
  // routine that stops routines again finds nothing left to free twice.
  slot.active = false;
  frame_dirty_ = true;
  // A routine that stops itself (or destroys its owner) from inside is still on the stack:
  // let it reach its next wait and free the frame at the next scheduling pass instead.
  Routine::Handle h = std::exchange(slot.handle, {});
  if (!h) return;
  if (h == resuming_) resumed_was_stopped_ = true;
  else h.destroy();
}

void Engine::stop_routine(const Component& owner, RoutineId id) {
  const Ref<Component> ref(const_cast<Component*>(&owner));
  for (auto& s : routines_)
    if (s.active && s.id == id && s.owner == ref) finish_routine_slot(s);
}

void Engine::stop_routines(const Component& owner) {
  const Ref<Component> ref(const_cast<Component*>(&owner));
  for (auto& s : routines_)
    if (s.active && s.owner == ref) finish_routine_slot(s);
}

size_t Engine::pending_calls() const {
  return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(), [](const DelayedCall& c) { return c.active; }));
}

size_t Engine::running_routines() const {
  return static_cast<size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const RoutineSlot& s) { return s.active; }));
}

}  // namespace hf
