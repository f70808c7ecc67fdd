#include "player/player_kit_hooks.h"

#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "enemies/Enemy_Body.h"
#include "platform/kits/car/car_kit.h"
#include "platform/kits/fps/fps_hooks.h"
#include "platform/kits/fps/fps_player.h"
#include "platform/kits/minimap/minimap.h"
#include "platform/prefs/prefs.h"
#include "platform/scene_render/components.h"
#include "platform/world/collider.h"
#include "play/Scene_Controller.h"
#include "play/UIController.h"
#include "play/aim_mark.h"
#include "player/GPButtonsHandler.h"
#include "player/player_links.h"
#include "player/UI_Controller.h"

namespace player_kit_hooks {

namespace {
// Positions 0 and 1 are the starting rifle and sniper (store/weapon_table.h): the store never
// sells them, so an absent flag must not take them away.
constexpr int kAlwaysKeptPositions = 2;
constexpr int32_t kHelicopter = 3;
constexpr int kHelicopterFirstWeapon = 1;
constexpr int kCarFirstWeapon = 0;
constexpr int kCarTarget = 0;
constexpr int kOnFootTarget = 1;
constexpr int32_t kDriving = 1;
}  // namespace

bool weapon_available(int position, bool kit_setting) {
  if (GamePrefs().get_int(pref_keys::WeaponSubItem(position), 0) == 1) return true;
  return position < kAlwaysKeptPositions ? kit_setting : false;
}

int first_weapon() {
  const Game_Controller& hub = Game_Controller::Instance();
  // The weapon chosen in the store before the level (its position + 1, 0 for none): the store
  // and the levels list weapons in one order, so it is the level's weapon at that position.
  const int chosen = hub.active_weapon_no - 1;
  if (chosen >= 0 && weapon_available(chosen, false)) return chosen;
  return hub.active_Car_no == kHelicopter ? kHelicopterFirstWeapon : kCarFirstWeapon;
}

void pedal_pressed() {
  if (GamePrefs().get_int(pref_keys::resetstate, 0) != 1) return;
  GPButtonsHandler* gp = Game_Controller::Instance().ref_gpButtonsHandler.get();
  if (gp == nullptr) return;
  if (hf::SceneObject* car = gp->PlayerCar.get())
    if (hf::Rigidbody* rb = car->get_component<hf::Rigidbody>()) rb->set_kinematic(false);
  GamePrefs().set_int(pref_keys::resetstate, 0);
  HF_TRACE("car_released", {});
}

namespace {
void character_hit(hf::SceneObject& object) {
  Enemy_Body* zone = object.get_component<Enemy_Body>();
  if (zone == nullptr) return;
  const hf::ObjectRef hit(&object);
  const bool hurts = Enemy_Body::damage_of(zone->Selected_Body_Part).has_value();
  const bool was_down = Enemy_Body::enemy_down(object);
  zone->Damage_Enemey();
  if (!hurts || was_down) return;
  // The marker on the crosshair answers the shot: white for a hit that hurt, red for the kill.
  const bool kill = hit.alive() && Enemy_Body::enemy_down(object);
  if (UIController* hud = Game_Controller::Instance().ref_UIController.get())
    if (AimMark* aim = hud->ref_aimMark.get()) aim->show_hit(kill);
}
}  // namespace

std::optional<int> minimap_target() {
  const GPButtonsHandler* gp = Game_Controller::Instance().ref_gpButtonsHandler.get();
  if (gp == nullptr) return std::nullopt;
  return gp->personactive == kDriving ? kCarTarget : kOnFootTarget;
}

void install() {
  hf::FpsHooks& fps = hf::fps_hooks();
  fps.player_first_run = [](hf::FpsPlayer& p) {
    Game_Controller::Instance().ref_FPS_Player = hf::Ref<hf::Component>(&p);
  };
  fps.damage = [](float damage) {
    if (UI_Controller* ui = player_links::ui_controller()) ui->damage_HealthBAR(damage);
  };
  fps.ammo = [](float total, float left) {
    if (UI_Controller* ui = player_links::ui_controller()) ui->ref_remaimaningBullets(total, left);
  };
  fps.use_reticle = [](bool usable) {
    if (UI_Controller* ui = player_links::ui_controller()) ui->show_pick_up(usable);
  };
  fps.character_hit = character_hit;
  fps.field_of_view = [](hf::FpsPlayer& p, float fov) {
    if (hf::SceneObject* eye = p.camera_pivot.get())
      if (hf::scene::Camera* cam = eye->get_component<hf::scene::Camera>()) cam->fov = fov;
  };
  fps.weapon_available = weapon_available;
  // The settings' "Sound" switch: 0 or nothing stored is on.
  fps.effects_on = [] { return GamePrefs().get_int(pref_keys::SoundValue, 0) == 0; };
  fps.first_weapon = first_weapon;

  hf::CarHooks& car = hf::car_hooks();
  car.steering_mode = [] {
    if (GPButtonsHandler::isSteering) return hf::SteeringMode::kWheel;
    if (GPButtonsHandler::istilt) return hf::SteeringMode::kTilt;
    return hf::SteeringMode::kButtons;
  };
  car.pedal_pressed = pedal_pressed;

  hf::minimap_hooks().choose_target = [](const hf::Minimap&) { return minimap_target(); };
}

}  // namespace player_kit_hooks
