/*
 * Runs a player's weapons from input to hit. Each frame FpsWeapons counts its timers down, then
 * reads input to select, zoom, reload or fire, and last reports view and ammo to the game's hooks.
 * A shot either casts a ray at once or spawns an FpsArrow that tests the segment it covers frame
 * by frame; both find their hit through first_hit and deliver it through serve_hit. The position
 * in hand, zoom, cooldown and reload timer are shared by these methods. Serving a hit can destroy
 * objects, so values needed for it are copied beforehand.
 */
#include "platform/kits/fps/fps_weapons.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "platform/core/services.h"
#include "platform/kits/fps/fps_hooks.h"
#include "platform/kits/fps/fps_input.h"
#include "platform/kits/fps/fps_player.h"
#include "platform/kits/fps/fps_target.h"
#include "platform/physics/physics_world.h"
#include "platform/world/world.h"

namespace hf {

void FpsWeapon::reflect(Reflect<FpsWeapon>& r) {
  r.field("name", &FpsWeapon::name)
      .field("kind", &FpsWeapon::kind)
      .field("have", &FpsWeapon::have)
      .field("damage", &FpsWeapon::damage)
      .field("fire_rate", &FpsWeapon::fire_rate)
      .field("automatic", &FpsWeapon::automatic)
      .field("magazine_size", &FpsWeapon::magazine_size)
      .field("bullets_left", &FpsWeapon::bullets_left)
      .field("reserve_ammo", &FpsWeapon::reserve_ammo)
      .field("reload_seconds", &FpsWeapon::reload_seconds)
      .field("range", &FpsWeapon::range)
      .field("arrow_speed", &FpsWeapon::arrow_speed)
      .field("zoom_fov", &FpsWeapon::zoom_fov)
      .field("scope", &FpsWeapon::scope)
      .field("shot_sound", &FpsWeapon::shot_sound);
}

void FpsWeapons::reflect(Reflect<FpsWeapons>& r) {
  r.field("weapons", &FpsWeapons::weapons)
      .field("player", &FpsWeapons::player)
      .field("normal_fov", &FpsWeapons::normal_fov)
      .field("shot_layers", &FpsWeapons::shot_layers)
      .field("draw_on_start", &FpsWeapons::draw_on_start)
      .field("sound", &FpsWeapons::sound)
      .field("reload_sound", &FpsWeapons::reload_sound)
      .method("SelectWeapon", &FpsWeapons::select_method)
      .method("Reload", &FpsWeapons::reload_method);
}

void FpsArrow::reflect(Reflect<FpsArrow>& r) {
  r.field("velocity", &FpsArrow::velocity)
      .field("damage", &FpsArrow::damage)
      .field("gravity", &FpsArrow::gravity)
      .field("lifetime", &FpsArrow::lifetime);
}

namespace {

// The nearest hit along a segment that does not belong to `exclude_root`'s hierarchy.
std::optional<RayHit> first_hit(glm::vec3 origin, glm::vec3 direction, float distance, uint32_t mask,
                                const SceneObject* exclude_root, SceneObject** object_out) {
  PhysicsWorld* physics = services().physics;
  // Writing !(distance > 0) rather than distance <= 0 also turns away a NaN distance.
  if (physics == nullptr || glm::length(direction) <= 0.0f || !(distance > 0.0f)) return std::nullopt;
  thread_local std::vector<RayHit> hits;
  physics->raycast_all(origin, direction, hits, distance, mask);
  // Returning the first survivor as the nearest relies on raycast_all filling hits in order of
  // distance.
  for (const RayHit& h : hits) {
    SceneObject* o = object_of_user_id(h.user_id);
    // A hit with no scene object still blocks the ray: it is returned with a null object_out,
    // which callers check before dealing damage.
    if (o != nullptr && exclude_root != nullptr && &o->root() == exclude_root) continue;
    *object_out = o;
    return h;
  }
  return std::nullopt;
}

nlohmann::json vec_json(glm::vec3 v) { return {v.x, v.y, v.z}; }

}  // namespace

bool FieldCodec<Ref<FpsWeapons>>::read(const Json& j, Ref<FpsWeapons>& v, LoadContext& c) {
  ObjectRef o;
  if (!detail::read_object_ref(j, o, c, typeid(FpsWeapons), typeid(FpsWeapons).name())) return false;
  SceneObject* obj = o.get();
  v = obj ? Ref<FpsWeapons>(static_cast<FpsWeapons*>(detail::component_of(obj, typeid(FpsWeapons)))) : nullptr;
  return true;
}

namespace fps_detail {

void serve_hit(SceneObject& object, float damage, const std::string& weapon, glm::vec3 point) {
  // take_hit can destroy the object, so this reference is checked after each target; once the
  // object is gone, neither the remaining targets nor the character hook are reached.
  const ObjectRef alive(&object);
  HF_TRACE("shot_hit", {{"weapon", weapon}, {"object", object.path()}, {"layer", object.layer()},
                     {"point", vec_json(point)}});
  for (FpsTarget* t : object.get_components<FpsTarget>()) {
    t->take_hit(damage);
    if (!alive.alive()) return;
  }
  if (static_cast<uint32_t>(object.layer()) == kCharacterLayer && fps_hooks().character_hit)
    fps_hooks().character_hit(object);
}

}  // namespace fps_detail

const FpsWeapon* FpsWeapons::in_hand() const {
  if (current_ < 0 || current_ >= static_cast<int32_t>(weapons.size())) return nullptr;
  return &weapons[static_cast<size_t>(current_)];
}

FpsWeapon* FpsWeapons::in_hand() {
  return const_cast<FpsWeapon*>(static_cast<const FpsWeapons*>(this)->in_hand());
}

bool FpsWeapons::scoped() const {
  const FpsWeapon* w = in_hand();
  return zoomed_ && w != nullptr && w->scope;
}

float FpsWeapons::field_of_view() const {
  const FpsWeapon* w = in_hand();
  return zoomed_ && w != nullptr ? w->zoom_fov : normal_fov;
}

bool FpsWeapons::select(int32_t position) {
  if (position < 0 || position >= static_cast<int32_t>(weapons.size())) {
    spdlog::warn("{}: weapon position {} does not exist ({} weapons)", object().path(), position, weapons.size());
    return false;
  }
  if (!weapons[static_cast<size_t>(position)].have) {
    spdlog::warn("{}: weapon position {} is not carried", object().path(), position);
    return false;
  }
  // Choosing the weapon already in hand succeeds without disturbing its reload, cooldown or zoom.
  if (position == current_) return true;
  current_ = position;
  zoomed_ = false;
  // Clearing the timer abandons a reload: rounds move only in finish_reload, so none are lost or
  // gained.
  reload_left_ = 0.0f;
  cooldown_ = 0.0f;
  HF_TRACE("weapon_selected", {{"position", position}, {"weapon", weapons[static_cast<size_t>(position)].name}});
  return true;
}

void FpsWeapons::select_next(int direction) {
  const int n = static_cast<int>(weapons.size());
  if (n == 0) return;
  if (current_ < 0 && first_ >= 0 && first_ < n && weapons[static_cast<size_t>(first_)].have) {
    select(first_);
    return;
  }
  const int step = direction >= 0 ? 1 : -1;
  // These starting points make the first step land on an end of the list: with three weapons,
  // going up gives (-1 + 1) % 3 = 0, going down gives (0 - 1) % 3 = -1, wrapped to 2.
  int i = current_ < 0 ? (step > 0 ? -1 : 0) : current_;
  // From a weapon in hand, the last of the n tries comes back to it, so a sole carried weapon is
  // simply kept; with none carried nothing changes.
  for (int tries = 0; tries < n; ++tries) {
    i = ((i + step) % n + n) % n;
    if (weapons[static_cast<size_t>(i)].have) {
      select(i);
      return;
    }
  }
}

void FpsWeapons::setup_weapon_list() {
  set_up_ = true;
  const FpsHooks& hooks = fps_hooks();
  nlohmann::json carried = nlohmann::json::array();
  for (size_t i = 0; i < weapons.size(); ++i) {
    FpsWeapon& w = weapons[i];
    if (hooks.weapon_available) w.have = hooks.weapon_available(static_cast<int>(i), w.have);
    if (w.have) carried.push_back(static_cast<int>(i));
  }
  int first = hooks.first_weapon ? hooks.first_weapon() : -1;
  // Cleared before the select below, which returns early when asked for the position already in
  // hand.
  current_ = -1;
  first_ = -1;
  if (first >= 0 && first < static_cast<int>(weapons.size()) && weapons[static_cast<size_t>(first)].have) {
    first_ = first;
  } else {
    if (first >= 0)
      spdlog::warn("{}: the first weapon, position {}, is not carried; taking the first one carried", object().path(),
                   first);
    for (size_t i = 0; i < weapons.size() && first_ < 0; ++i)
      if (weapons[i].have) first_ = static_cast<int32_t>(i);
  }
  if (draw_on_start && first_ >= 0) select(first_);
  HF_TRACE("weapon_list", {{"carried", carried}, {"first", first_}, {"in_hand", current_}});
}

void FpsWeapons::on_first_run() {
  if (!set_up_) setup_weapon_list();
}

void FpsWeapons::on_disabled() {
  const bool was_zoomed = zoomed_;
  zoomed_ = false;
  reload_left_ = 0.0f;
  // Put away zoomed, the view must not stay narrow for whatever camera is used next.
  reported_fov_ = normal_fov;
  if (!was_zoomed) return;
  HF_TRACE("zoom", {{"zoomed", false}, {"fov", normal_fov}});
  // on_frame compares against reported_fov_, already reset above, so it would see no change; the
  // hook is told here instead.
  if (FpsPlayer* p = player.get(); p != nullptr && fps_hooks().field_of_view) fps_hooks().field_of_view(*p, normal_fov);
}

void FpsWeapons::play_effect(const AudioClipRef& clip) {
  AudioSource* s = sound.get();
  if (s == nullptr || !clip.is_set() || (fps_hooks().effects_on && !fps_hooks().effects_on())) return;
  s->play_one_shot(clip);
}

bool FpsWeapons::reload() {
  FpsWeapon* w = in_hand();
  if (w == nullptr || reloading() || w->bullets_left >= w->magazine_size || w->reserve_ammo <= 0) return false;
  // Even a reload of zero seconds needs a positive timer, because on_frame calls finish_reload
  // only when the timer runs down from above zero.
  reload_left_ = std::max(w->reload_seconds, 1e-6f);
  zoomed_ = false;
  HF_TRACE("reload", {{"weapon", w->name}});
  play_effect(reload_sound);
  return true;
}

void FpsWeapons::finish_reload() {
  reload_left_ = 0.0f;
  FpsWeapon* w = in_hand();
  if (w == nullptr) return;
  // With a magazine of 12, 5 rounds left and 4 in reserve, wanted is 7 and taken is 4, leaving 9
  // and 0. The max stops an overfull magazine from handing rounds back.
  const int32_t wanted = std::max(w->magazine_size - w->bullets_left, 0);
  const int32_t taken = std::min(wanted, w->reserve_ammo);
  w->bullets_left += taken;
  w->reserve_ammo -= taken;
}

bool FpsWeapons::fire() {
  FpsWeapon* w = in_hand();
  FpsPlayer* p = player.get();
  if (w == nullptr || p == nullptr || reloading() || cooldown_ > 0.0f) return false;
  if (w->bullets_left <= 0) {
    reload();
    return false;
  }
  --w->bullets_left;
  // A rate of 4 gives 0.25 s between shots; the floor keeps a zero rate from dividing by zero and
  // gives 1000 s.
  cooldown_ = 1.0f / std::max(w->fire_rate, 1e-3f);
  ++shots_fired_;
  HF_TRACE("shot", {{"weapon", w->name}, {"position", current_}, {"bullets_left", w->bullets_left},
                 {"reserve", w->reserve_ammo}});
  play_effect(w->shot_sound);
  const glm::vec3 origin = p->eye_position();
  const glm::vec3 direction = p->eye_forward();
  if (w->kind == FpsWeapon::Kind::Arrow) launch_arrow(*w, origin, direction);
  else shoot_ray(*w, origin, direction);
  // The weapon may be gone if the hit destroyed the player's rig; look it up again.
  if (FpsWeapon* still = in_hand(); still != nullptr && still->bullets_left == 0) reload();
  return true;
}

void FpsWeapons::shoot_ray(FpsWeapon& w, glm::vec3 origin, glm::vec3 direction) {
  FpsPlayer* p = player.get();
  SceneObject* hit_object = nullptr;
  // Copied because serve_hit can run game code or destroy objects, while w refers into the weapons
  // list.
  const std::string weapon_name = w.name;
  const float damage = w.damage;
  auto hit = first_hit(origin, direction, w.range, static_cast<uint32_t>(shot_layers),
                       p != nullptr ? &p->object().root() : nullptr, &hit_object);
  if (hit && hit_object != nullptr) fps_detail::serve_hit(*hit_object, damage, weapon_name, hit->point);
}

// The arrow takes its own copy of damage, layers and name, so later changes to the weapon do not
// affect it in flight. The weapon's range is not used: an arrow that misses ends by its lifetime.
void FpsWeapons::launch_arrow(FpsWeapon& w, glm::vec3 origin, glm::vec3 direction) {
  SceneObject* o = engine().create_object("Arrow");
  o->transform().set_position(origin);
  o->transform().look_at(origin + direction);
  FpsArrow* a = o->add_component<FpsArrow>();
  a->velocity = glm::normalize(direction) * w.arrow_speed;
  a->damage = w.damage;
  a->layers = static_cast<uint32_t>(shot_layers);
  a->weapon = w.name;
  if (FpsPlayer* p = player.get()) a->shooter = ObjectRef(&p->object().root());
}

void FpsWeapons::on_frame() {
  FpsPlayer* p = player.get();
  FpsInput* in = p != nullptr ? p->input_state() : nullptr;
  const float dt = engine().time().delta;
  // Clamping discards the overshoot, so the wait rounds up to whole frames: with a 0.25 s cooldown
  // and 0.1 s frames, the next shot can go on the third frame, after 0.3 s.
  cooldown_ = std::max(cooldown_ - dt, 0.0f);
  if (reload_left_ > 0.0f) {
    reload_left_ -= dt;
    if (reload_left_ <= 0.0f) finish_reload();
  }
  // The timers above run even when input is ignored. Selection comes first here, so a zoom, reload
  // or shot pressed in the same frame acts on the new weapon.
  if (in != nullptr && !p->restarting && !p->dead()) {
    in->poll();
    if (in->mouseWheel > 0.0f || in->selectNextPress) select_next(+1);
    else if (in->mouseWheel < 0.0f || in->selectPrevPress) select_next(-1);
    if (in->zoomPress && in_hand() != nullptr) zoomed_ = !zoomed_;
    if (in->reloadPress) reload();
    if (const FpsWeapon* w = in_hand(); w != nullptr && (in->firePress || (w->automatic && in->fireHold))) fire();
  }
  // Against what the view was last given, not this frame's start: a reload or a weapon chosen
  // between frames (a picker button) ends the zoom too, and the view must follow it.
  const float last = reported_fov_ >= 0.0f ? reported_fov_ : normal_fov;
  if (p != nullptr && field_of_view() != last) {
    HF_TRACE("zoom", {{"zoomed", zoomed_}, {"fov", field_of_view()}});
    if (fps_hooks().field_of_view) fps_hooks().field_of_view(*p, field_of_view());
  }
  reported_fov_ = field_of_view();
  // Sent every frame, changed or not, with the reserve before the magazine.
  if (const FpsWeapon* w = in_hand(); w != nullptr && fps_hooks().ammo)
    fps_hooks().ammo(static_cast<float>(w->reserve_ammo), static_cast<float>(w->bullets_left));
}

void FpsArrow::on_frame() {
  const float dt = engine().time().delta;
  if (dt <= 0.0f) return;
  age_ += dt;
  if (age_ > lifetime) {
    engine().destroy(&object());
    return;
  }
  const glm::vec3 from = transform().position();
  // Gravity changes the velocity before the step is taken: from level flight with dt 0.1 s,
  // velocity.y becomes -0.981 and the arrow drops 0.0981 m this frame.
  velocity.y -= gravity * dt;
  const glm::vec3 step = velocity * dt;
  const float length = glm::length(step);
  SceneObject* hit_object = nullptr;
  if (auto hit = first_hit(from, step, length, layers, shooter.get(), &hit_object)) {
    const std::string weapon_name = weapon;
    const float dealt = damage;
    SceneObject* self = &object();
    // A hit without a scene object deals no damage but still ends the arrow.
    if (hit_object != nullptr) fps_detail::serve_hit(*hit_object, dealt, weapon_name, hit->point);
    if (!destroyed()) engine().destroy(self);
    return;
  }
  transform().set_position(from + step);
  // The position is already from + step, so the point to face lies one more step ahead; a zero
  // step would give no direction to face.
  if (length > 0.0f) transform().look_at(from + step * 2.0f);
}

}  // namespace hf
