#include "player/weapon_view_handler.h"

#include <array>
#include <cmath>
#include <unordered_map>

#include <spdlog/spdlog.h>

#include "art/model_builder.h"
#include "art/props.h"
#include "core/Game_Controller.h"
#include "platform/kits/fps/fps_weapons.h"
#include "platform/scene_render/components.h"
#include "play/UIController.h"

namespace {

// Kicks grow with the punch of the round: a pistol snaps up, a shotgun or sniper shoves back,
// an automatic barely moves so a burst stays on target, a bow only twitches. The pistol is
// held a little higher and further out so the small gun is not lost in the corner of the
// view; the long sniper sits further back so its muzzle stays in view. The bow is drawn at
// archery size and would fill the view's height: it is held smaller, further out and canted,
// and the crossbow's wide prod is held a little smaller so it does not cross the crosshair.
// The Magnum is a pistol with a heavier kick; the elephant gun a long rifle that kicks hardest.
constexpr std::array<Weapon_View_Handler::Weapon_Look, 10> kWeapons = {{
    {"rifle", "rifle", {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, 0.035f, 4.0f},
    {"sniper", "sniper", {0.0f, 0.0f, -0.03f}, 1.0f, 0.0f, 0.06f, 7.0f},
    {"shotgun", "shotgun", {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, 0.07f, 9.0f},
    {"smg", "smg", {0.0f, 0.0f, 0.02f}, 1.0f, 0.0f, 0.015f, 1.5f},
    {"pistol", "pistol", {-0.02f, 0.04f, 0.06f}, 1.0f, 0.0f, 0.03f, 10.0f},
    {"bow", "bow", {-0.04f, 0.05f, 0.12f}, 0.5f, 20.0f, 0.01f, 1.0f},
    {"crossbow", "crossbow", {0.0f, 0.01f, 0.04f}, 0.8f, 0.0f, 0.025f, 3.0f},
    {"assault", "assault", {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, 0.025f, 2.5f},
    {"magnum", "pistol", {-0.02f, 0.04f, 0.06f}, 1.1f, 0.0f, 0.05f, 16.0f},
    {"elephant_gun", "rifle", {0.0f, 0.0f, -0.02f}, 1.1f, 0.0f, 0.09f, 12.0f},
}};

// Turns each flash about the barrel by the golden angle from the last, so no two shots in a
// row show the same star.
constexpr float kFlashRollDegrees = 137.5f;

// Where a weapon model's "muzzle" marker sits, in the model's space; the origin for a model
// without one. Weapons are few, so each is built once to read it.
glm::vec3 muzzle_of(const std::string& model) {
  static std::unordered_map<std::string, glm::vec3> known;
  if (auto it = known.find(model); it != known.end()) return it->second;
  glm::vec3 at{0.0f};
  if (std::optional<hf::Model> m = hf::art::make_prop(model)) {
    const std::vector<glm::vec3> pivots = hf::art::rest_pivots(*m);
    for (size_t i = 0; i < m->parts.size(); ++i)
      if (m->parts[i].name == "muzzle") at = pivots[i];
  }
  known.emplace(model, at);
  return at;
}

hf::scene::MeshRenderer* mesh_of(const hf::SceneObject* o) {
  return o != nullptr ? o->get_component<hf::scene::MeshRenderer>() : nullptr;
}

}  // namespace

void Weapon_View_Handler::reflect(hf::Reflect<Weapon_View_Handler>& r) {
  r.field("ref_weapons", &Weapon_View_Handler::ref_weapons).field("ref_Flash", &Weapon_View_Handler::ref_Flash);
}

std::optional<Weapon_View_Handler::Weapon_Look> Weapon_View_Handler::look_of(std::string_view name) {
  for (const Weapon_Look& w : kWeapons)
    if (w.weapon == name) return w;
  return std::nullopt;
}

bool Weapon_View_Handler::model_shown() const {
  const hf::scene::MeshRenderer* mesh = mesh_of(&object());
  return mesh != nullptr && mesh->enabled();
}

bool Weapon_View_Handler::flash_shown() const {
  const hf::SceneObject* flash = ref_Flash.get();
  return flash != nullptr && flash->active_self();
}

void Weapon_View_Handler::on_created() {
  rest_position_ = transform().local_position();
  rest_rotation_ = transform().local_rotation();
  rest_scale_ = transform().local_scale();
  if (const hf::scene::MeshRenderer* mesh = mesh_of(&object())) scene_model_ = mesh->model;
  else spdlog::warn("{}: no MeshRenderer to show the weapon in hand with", object().path());
  if (ref_Flash.is_set() && ref_Flash.get() == nullptr)
    spdlog::warn("{}: ref_Flash is gone; shots show no flash", object().path());
}

void Weapon_View_Handler::on_enabled() {
  // Shots fired while the view was away (there are none: the weapons are put away with it)
  // must not flash the moment it comes back.
  seen_shots_ = -1;
  show_flash(false);
  kick_ = 0.0f;
}

void Weapon_View_Handler::put_away() {
  if (hf::scene::MeshRenderer* mesh = mesh_of(&object())) mesh->set_enabled(false);
  show_flash(false);
  shown_weapon_.clear();
  kick_ = 0.0f;
  place_model();
}

void Weapon_View_Handler::take_in_hand(const hf::FpsWeapon& weapon) {
  const std::string& weapon_name = weapon.name;
  std::optional<Weapon_Look> look = look_of(weapon_name);
  if (!look) {
    if (warned_weapon_ != weapon_name)
      spdlog::warn("{}: no look for the weapon '{}'; showing '{}' for it", object().path(), weapon_name, scene_model_);
    warned_weapon_ = weapon_name;
    look = Weapon_Look{{}, {}, glm::vec3(0.0f), 1.0f, 0.0f, 0.03f, 4.0f};
  }
  look_ = *look;
  const std::string model = look_.model.empty() ? scene_model_ : std::string(look_.model);
  if (hf::scene::MeshRenderer* mesh = mesh_of(&object())) {
    mesh->model = model;
    mesh->set_enabled(true);
  }
  if (hf::SceneObject* flash = ref_Flash.get()) flash->transform().set_local_position(muzzle_of(model));
  shown_weapon_ = weapon_name;
  show_flash(false);
  kick_ = 0.0f;
  // The HUD shows the new weapon's rounds in the frame it comes into view.
  if (UIController* hud = Game_Controller::Instance().ref_UIController.get())
    hud->set_Ammos_Status(weapon.bullets_left, weapon.reserve_ammo);
}

void Weapon_View_Handler::show_flash(bool shown) {
  if (hf::SceneObject* flash = ref_Flash.get(); flash != nullptr && flash->active_self() != shown)
    flash->set_active(shown);
}

void Weapon_View_Handler::place_model() {
  const bool held = !shown_weapon_.empty();
  const glm::vec3 hold = held ? look_.hold_offset : glm::vec3(0.0f);
  transform().set_local_position(rest_position_ + hold + glm::vec3(0.0f, 0.0f, -look_.kick_back * kick_));
  transform().set_local_scale(rest_scale_ * (held ? look_.hold_scale : 1.0f));
  // A turn about -x lifts the muzzle (+z) towards +y; one about +z tips the top (+y) towards
  // -x, the view's centre for a weapon held on the right.
  const glm::quat lift = glm::angleAxis(glm::radians(look_.kick_pitch * kick_), glm::vec3(-1.0f, 0.0f, 0.0f));
  const glm::quat cant = glm::angleAxis(glm::radians(held ? look_.hold_roll : 0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
  transform().set_local_rotation(rest_rotation_ * lift * cant);
}

void Weapon_View_Handler::on_late_frame() {
  hf::FpsWeapons* weapons = ref_weapons.get();
  const hf::FpsWeapon* held = weapons != nullptr && weapons->active_and_enabled() ? weapons->in_hand() : nullptr;
  if (held == nullptr) {
    if (!shown_weapon_.empty() || model_shown()) put_away();
    seen_shots_ = weapons != nullptr ? weapons->shots_fired() : -1;
    return;
  }
  if (held->name != shown_weapon_) take_in_hand(*held);
  // Through a scope the weapon is out of sight: the scope's picture is the view.
  const bool scoped = weapons->scoped();
  if (hf::scene::MeshRenderer* mesh = mesh_of(&object()); mesh != nullptr && mesh->enabled() == scoped)
    mesh->set_enabled(!scoped);
  if (scoped) show_flash(false);

  const double now = engine().time().time;
  const int32_t shots = weapons->shots_fired();
  if (seen_shots_ >= 0 && shots > seen_shots_) {
    kick_ = 1.0f;
    if (held->kind != hf::FpsWeapon::Kind::Arrow && ref_Flash.get() != nullptr && !scoped) {
      flash_since_ = now;
      hf::SceneObject* flash = ref_Flash.get();
      const float roll = std::fmod(kFlashRollDegrees * static_cast<float>(shots), 360.0f);
      flash->transform().set_local_rotation(glm::angleAxis(glm::radians(roll), glm::vec3(0.0f, 0.0f, 1.0f)));
      show_flash(true);
    }
  } else {
    // Small slack: three 60 fps frames add up to a hair under or over 50 ms in floats.
    constexpr double kSlack = 1e-4;
    if (flash_shown() && now - flash_since_ + kSlack >= kFlashSeconds) show_flash(false);
    const float dt = engine().time().delta;
    kick_ = kick_ * std::exp(-dt / kRecoverSeconds);
    if (kick_ < 1e-3f) kick_ = 0.0f;
  }
  seen_shots_ = shots;
  place_model();
}
