/*
 * Gives enemy code one place to reach the level's controllers, the player, the cut-scene state and
 * objects by name. Controller lookups go through Game_Controller on each call and can come back
 * null, so callers test the result. Stored flags and named objects are cached between calls, and
 * Rearmed_Call keeps a small queue of due times.
 */
#include "enemies/enemy_links.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "platform/world/collider.h"
#include "play/Scene_Controller.h"
#include "play/Sound_Controller.h"
#include "play/UIController.h"

namespace {
/// Engine timers count a call due within this much of its time as due, and so do we.
constexpr double kDueSlackSeconds = 1e-5;
}  // namespace

// The slots form a ring, oldest at head_. When all are taken, the newest entry is overwritten, so
// the earlier calls still fall due and the latest request replaces the one before it.
void Rearmed_Call::arm(double due_time) {
  if (count_ == kSlots) {
    due_[(head_ + count_ - 1) % kSlots] = due_time;
    return;
  }
  due_[(head_ + count_) % kSlots] = due_time;
  ++count_;
}

// Drops every due time from the front and reports them as one call. Only the front is examined, so
// times must be armed in rising order: with 3.0 and 3.1 queued, a call at 3.05 removes the first
// and returns true.
bool Rearmed_Call::take_due(double now) {
  bool due = false;
  while (count_ > 0 && due_[head_] <= now + kDueSlackSeconds) {
    head_ = (head_ + 1) % kSlots;
    --count_;
    due = true;
  }
  return due;
}

namespace enemy_links {

Scene_Controller* level() { return Game_Controller::Instance().ref_Scene_Controller.get(); }
UIController* hud() { return Game_Controller::Instance().ref_UIController.get(); }
Sound_Controller* sound() { return Game_Controller::Instance().ref_soundController.get(); }

hf::SceneObject* player_object() {
  hf::Component* marker = Game_Controller::Instance().ref_Player.component();
  return marker != nullptr ? &marker->object() : nullptr;
}

// refs is written only if the switcher also implements CutScene_Player; otherwise the caller's
// values stand.
hf::Component* mode_switcher(CutScene_Refs* refs) {
  hf::Component* switcher = Game_Controller::Instance().ref_gpButtonsHandler.component();
  if (switcher != nullptr && refs != nullptr) {
    if (const auto* cut = dynamic_cast<const CutScene_Player*>(switcher)) *refs = cut->cutscene_refs();
  }
  return switcher;
}

bool joystick_canMOVE() {
  hf::Component* state = Game_Controller::Instance().ref_RotatingExample.component();
  if (const auto* joystick = dynamic_cast<const Turn_Joystick_State*>(state)) return joystick->joystick_canMOVE();
  // Without a joystick state, movement counts as allowed.
  return true;
}

void hold_player_car() {
  CutScene_Refs refs;
  if (mode_switcher(&refs) == nullptr) return;
  // refs started out empty, so a switcher that supplies no cut-scene references ends here with no
  // car.
  hf::SceneObject* car = refs.PlayerCar.get();
  if (car == nullptr) return;
  if (hf::Rigidbody* body = car->get_component<hf::Rigidbody>()) {
    if (!body->is_kinematic) body->set_kinematic(true);
  }
}

// Reads the store again only when its generation changes, which keeps frequent calls cheap. The
// reference points to shared storage that a later call may rewrite, so copy the flags to keep
// them.
const CutScene_Flags& cut_scene_flags(const hf::Prefs& store) {
  static CutScene_Flags kept;
  static uint64_t kept_at = 0;  // no store has generation 0
  if (store.generation() != kept_at) {
    kept = {store.get_int(pref_keys::effect, 0), store.get_int(pref_keys::resetstate, 0)};
    kept_at = store.generation();
  }
  return kept;
}

// Climbs to the nearest object with a live component that registers "ApplyDamage" in its
// reflection; a receiver missing that registration is passed over. If none is found, the part
// itself is returned.
hf::SceneObject& enemy_root(hf::SceneObject& part) {
  for (hf::SceneObject* o = &part; o != nullptr; o = o->parent())
    for (const auto& c : o->components())
      if (!c->destroyed() && c->type().method("ApplyDamage") != nullptr) return *o;
  return part;
}

// An object counts as part of itself.
bool is_part_of(const hf::SceneObject& object, const hf::SceneObject& ancestor) {
  for (const hf::SceneObject* o = &object; o != nullptr; o = o->parent())
    if (o == &ancestor) return true;
  return false;
}

hf::SceneObject* find_named(std::string_view name) {
  struct Entry {
    std::string name;
    hf::ObjectRef object;
  };
  static std::vector<Entry> entries;  // a handful of names: "commonDestination1", "FPS Player", ...
  Entry* entry = nullptr;
  for (Entry& e : entries)
    if (e.name == name) entry = &e;
  if (entry == nullptr) entry = &entries.emplace_back(Entry{std::string(name), {}});
  // A cached object is used only while it exists and is active; otherwise the scene is searched
  // again. A failed search stores an empty reference, so the next call tries afresh.
  if (hf::SceneObject* o = entry->object.get(); o != nullptr && o->active_in_hierarchy()) return o;
  hf::SceneObject* found = hf::Engine::current().find(name);
  entry->object = found != nullptr ? found->ref() : hf::ObjectRef();
  return found;
}

glm::vec3 random_inside_unit_sphere() {
  hf::Random& r = hf::random();
  // Rejection keeps the points uniform in the ball; on average fewer than two draws.
  for (;;) {
    const glm::vec3 p(r.range(-1.0f, 1.0f), r.range(-1.0f, 1.0f), r.range(-1.0f, 1.0f));
    // For example, (0.9, 0.9, 0.1) has squared length 1.63 and is drawn again, while (0.5, 0.5,
    // 0.5) gives 0.75 and is kept.
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace enemy_links
