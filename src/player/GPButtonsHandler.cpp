/*
 * Moves the player between a vehicle and walking, and keeps cameras, panels, the car's physics and
 * the shooter's objects in step with that. Switch_Car_Control prepares the change and calls
 * ChangeMan, at once or after a delay; ChangeMan reads the present state and picks the layout that
 * apply_layout carries out. That state is the car controller's enabled flag in a car level and the
 * helicopter camera in a helicopter level, so it must be right before ChangeMan runs. The
 * cut-scene pair DeactiveAll and Active_Shooter switches objects directly, without apply_layout.
 */
#include "player/GPButtonsHandler.h"

#include <vector>

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "platform/anim/animator.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/kits/car/car_kit.h"
#include "platform/kits/fps/fps_input.h"
#include "platform/kits/fps/fps_player.h"
#include "platform/kits/fps/fps_weapons.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/selectable.h"
#include "platform/world/collider.h"
#include "platform/world/world.h"
#include "play/UIController.h"
#include "player/desktop_controls.h"
#include "player/Player_Handler.h"
#include "player/player_links.h"
#include "player/touch_cameras.h"
#include "player/UI_Controller.h"

namespace {
// Climbing out of the car plays the character's pick-up-and-step-down animation first.
constexpr float kLeavingSeconds = 1.5f;
// The black cover stays a moment after the cut-scene hands over, hiding the camera cut.
constexpr float kCoverSeconds = 1.2f;
// The active_Car_no value that marks a helicopter level; any other number is treated as a car
// level.
constexpr int32_t kHelicopter = 3;
// Stepping out, the ground is looked for from this far above the car's middle: above a car on
// its side or its roof, below any tree top.
constexpr float kStepOutProbeAbove = 3.0f;
// Counted from the car's middle downwards, so the whole ray is 3 + 8 = 11 metres long.
constexpr float kStepOutProbeDepth = 8.0f;

using player_links::camera_on;
using player_links::set_camera;
using player_links::show;
}  // namespace

// ChangeMan and FPSActive are also named as strings in the invoke and is_invoking calls below, so
// a rename has to be carried through there as well.
void GPButtonsHandler::reflect(hf::Reflect<GPButtonsHandler>& r) {
  r.field("DriveMode", &GPButtonsHandler::DriveMode)
      .field("PlayerCar", &GPButtonsHandler::PlayerCar)
      .field("car_Camera", &GPButtonsHandler::car_Camera)
      .field("car_Buttons", &GPButtonsHandler::car_Buttons)
      .field("shooter_Player", &GPButtonsHandler::shooter_Player)
      .field("FPS_Shooter", &GPButtonsHandler::FPS_Shooter)
      .field("FPS_Weapons", &GPButtonsHandler::FPS_Weapons)
      .field("shooter_Camera", &GPButtonsHandler::shooter_Camera)
      .field("shooter_Buttons", &GPButtonsHandler::shooter_Buttons)
      .field("switch_control", &GPButtonsHandler::switch_control)
      .field("ref_Black_Image", &GPButtonsHandler::ref_Black_Image)
      .field("ref_3rd_person_Camera", &GPButtonsHandler::ref_3rd_person_Camera)
      .field("ref_player_weapon", &GPButtonsHandler::ref_player_weapon)
      .field("ref_Player_Controls", &GPButtonsHandler::ref_Player_Controls)
      .field("ref_UI_Controller", &GPButtonsHandler::ref_UI_Controller)
      .field("Heli_camera", &GPButtonsHandler::Heli_camera)
      .field("Heli_joystick", &GPButtonsHandler::Heli_joystick)
      .field("Heli_Scroll_Bar", &GPButtonsHandler::Heli_Scroll_Bar)
      .field("desktop_controls", &GPButtonsHandler::desktop_controls)
      .field("Heli_look", &GPButtonsHandler::Heli_look)
      .method("Switch_Car_Control", &GPButtonsHandler::Switch_Car_Control)
      .method("ChangeMan", &GPButtonsHandler::ChangeMan)
      .method("ChangeDriveMode", &GPButtonsHandler::ChangeDriveMode)
      .method("DeactiveAll", &GPButtonsHandler::DeactiveAll)
      .method("Active_Shooter", &GPButtonsHandler::Active_Shooter)
      .method("FPSActive", &GPButtonsHandler::FPSActive)
      .method("RestartButton", &GPButtonsHandler::RestartButton);
}

bool GPButtonsHandler::helicopter_level() const { return Game_Controller::Instance().active_Car_no == kHelicopter; }

// The camera itself is the state; there is no separate flag. Code that switches Heli_camera
// therefore also changes what ChangeMan and Switch_Car_Control do next.
bool GPButtonsHandler::flying() const { return helicopter_level() && camera_on(Heli_camera); }

CutScene_Refs GPButtonsHandler::cutscene_refs() const {
  // The weapons reference is rebuilt as one to the base class, so the cut-scene code needs to know
  // nothing of the shooter kit's type. The values go in by position.
  return CutScene_Refs{PlayerCar, car_Camera, ref_Black_Image, hf::Ref<hf::Component>(ref_player_weapon.get())};
}

// ---- what the layouts switch

hf::Component* GPButtonsHandler::car_controller() const {
  hf::SceneObject* car = PlayerCar.get();
  return car != nullptr ? car->get_component<hf::CarController>() : nullptr;
}

void GPButtonsHandler::set_car_controller(bool on) {
  if (hf::Component* c = car_controller()) c->set_enabled(on);
}

// A missing car or controller counts as off, which makes ChangeMan choose Driving.
bool GPButtonsHandler::car_controller_on() const {
  const hf::Component* c = car_controller();
  return c != nullptr && c->enabled();
}

void GPButtonsHandler::set_player_handler(bool on) {
  if (hf::SceneObject* car = PlayerCar.get())
    if (Player_Handler* h = car->get_component<Player_Handler>()) h->set_enabled(on);
}

void GPButtonsHandler::set_car_kinematic(bool kinematic) {
  if (hf::SceneObject* car = PlayerCar.get())
    if (hf::Rigidbody* rb = car->get_component<hf::Rigidbody>()) rb->set_kinematic(kinematic);
}

void GPButtonsHandler::set_weapons(bool on) {
  if (hf::FpsWeapons* w = ref_player_weapon.get()) w->set_enabled(on);
}

void GPButtonsHandler::show_crosshair(bool shown) {
  if (hf::FpsPlayer* p = player_links::kit_player()) p->show_crosshair(shown);
}

void GPButtonsHandler::play_state(const char* state) {
  if (hf::SceneObject* o = shooter_Player.get())
    if (hf::Animator* a = o->get_component<hf::Animator>()) a->play(state);
}

// A case sets only the objects it lists and leaves the others as they were, so the result can
// depend on the layout before. Add a new object to the cases that need it on as well as to those
// that need it off.
void GPButtonsHandler::apply_layout(Layout l) {
  switch (l) {
    case Layout::Driving:
      set_car_controller(true);
      set_player_handler(true);
      // Undoes the freeze that Switch_Car_Control put on the car when the player left. OnFootCar
      // does not touch it, so a car left that way stays kinematic until someone drives it again.
      set_car_kinematic(false);
      set_camera(car_Camera, true);
      set_camera(shooter_Camera, false);
      show(car_Buttons, true);
      show(shooter_Buttons, false);
      show(Heli_Scroll_Bar, false);
      show(shooter_Player, true);
      show(FPS_Shooter, false);
      show(FPS_Weapons, false);
      set_weapons(false);
      show(ref_Player_Controls, false);
      break;
    case Layout::OnFootCar:
      set_car_controller(false);
      set_player_handler(false);
      set_camera(car_Camera, false);
      set_camera(shooter_Camera, true);
      show(car_Buttons, false);
      show(shooter_Buttons, true);
      show(Heli_Scroll_Bar, false);
      show(shooter_Player, false);
      show(FPS_Shooter, true);
      show(FPS_Weapons, true);
      set_weapons(true);
      show(ref_Player_Controls, true);
      break;
    case Layout::Flying:
      set_car_controller(false);
      set_camera(car_Camera, false);
      set_camera(shooter_Camera, false);
      set_camera(Heli_camera, true);
      player_links::set_sound(Heli_camera, true);
      show(car_Buttons, false);
      show(shooter_Buttons, false);
      show(Heli_joystick, true);
      show(Heli_Scroll_Bar, true);
      show(FPS_Shooter, false);
      show(FPS_Weapons, false);
      break;
    case Layout::OnFootHeli:
      set_car_controller(false);
      set_camera(car_Camera, false);
      set_camera(shooter_Camera, true);
      set_camera(Heli_camera, false);
      // The sound is set on here as in Flying, so stepping out does not switch it off with the
      // camera.
      player_links::set_sound(Heli_camera, true);
      show(car_Buttons, false);
      show(shooter_Buttons, true);
      show(Heli_joystick, false);
      show(Heli_Scroll_Bar, false);
      show(FPS_Shooter, true);
      show(FPS_Weapons, true);
      break;
  }
  // layout_ and mode_ are written before the trace calls because trace_position reads both.
  layout_ = l;
  ++layouts_applied_;
  // Indexed by the enum's value, so the names must keep the order of Layout. Both on-foot layouts
  // share one name, and the trace tells them apart by its vehicle field.
  static constexpr const char* kNames[] = {"driving", "on_foot", "flying", "on_foot"};
  mode_ = kNames[static_cast<int>(l)];
  HF_TRACE("player_mode", {{"mode", mode_},
                            {"vehicle", helicopter_level() ? "helicopter" : "car"},
                            {"personactive", personactive}});
  trace_position();
}

// ---- the position trace

hf::SceneObject* GPButtonsHandler::vehicle() const {
  // The helicopter has no reference of its own; it is found as the root of the object that its
  // camera hangs under.
  if (!helicopter_level()) return PlayerCar.get();
  hf::SceneObject* cam = Heli_camera.get();
  return cam != nullptr ? &cam->root() : nullptr;
}

namespace {
// Three numbers in braces become a JSON array, such as [1.0, 2.0, 3.0].
nlohmann::json xyz(glm::vec3 v) { return {v.x, v.y, v.z}; }

// Metres from `from` down to the first thing under it that is not part of `own` (the vehicle's
// own body and wheels); nothing when the ray finds no ground.
std::optional<float> height_above_ground(glm::vec3 from, hf::SceneObject& own) {
  hf::PhysicsWorld* physics = hf::services().physics;
  if (physics == nullptr) return std::nullopt;
  // Kept between calls so that the buffer's memory is reused instead of allocated for each trace
  // line.
  static thread_local std::vector<hf::RayHit> hits;
  physics->raycast_all(from, {0.0f, -1.0f, 0.0f}, hits, hf::kUnlimitedDistance, hf::kAllLayers);
  for (const hf::RayHit& h : hits) {
    hf::SceneObject* o = hf::object_of_user_id(h.user_id);
    // Comparing roots skips wheels and other child colliders along with the body. A hit without a
    // scene object still counts as ground. Returning the first hit left relies on the hits being
    // ordered nearest first.
    if (o != nullptr && &o->root() == &own.root()) continue;
    return h.distance;
  }
  return std::nullopt;
}
}  // namespace

void GPButtonsHandler::trace_position() {
  // Reset even when tracing is off, so on_frame does not come back here every frame. A mode change
  // also lands here and starts a new second.
  position_clock_ = 0.0f;
  if (!hf::tracing()) return;
  nlohmann::json fields{{"mode", mode_}};
  // The position is written even while the shooter is hidden; the look angles are added only while
  // it is active.
  if (const hf::SceneObject* shooter = FPS_Shooter.get()) {
    fields["player"] = xyz(shooter->transform().position());
    if (const auto* fps = shooter->get_component<hf::FpsPlayer>(); fps != nullptr && shooter->active_in_hierarchy())
      fields["look"] = {fps->yaw(), fps->pitch()};
  }
  // On foot the vehicle is left out, which also saves the ray for its height.
  const bool riding = layout_ == Layout::Driving || layout_ == Layout::Flying;
  if (hf::SceneObject* v = vehicle(); v != nullptr && riding) {
    const glm::vec3 at = v->transform().position();
    fields["vehicle"] = xyz(at);
    if (const auto h = height_above_ground(at, *v)) fields["height"] = *h;
  }
  HF_TRACE("position", fields);
}

// ---- operations

void GPButtonsHandler::first_weapon_selection() {
  // Set only after a selection has gone through, so a try that found no UI_Controller is repeated
  // the next time the player is on foot.
  if (onlyOnce) return;
  UI_Controller* ui = ref_UI_Controller.get();
  if (ui == nullptr) ui = player_links::ui_controller();
  if (ui == nullptr) {
    spdlog::warn("{}: no UI_Controller for the first weapon selection", object().path());
    return;
  }
  ui->weapon_Switch_Down();
  onlyOnce = true;
}

// Chooses the layout from the present state. In a helicopter level the caller has already switched
// the camera, so this only follows it. In a car level this is the toggle itself: controller on
// means the player is getting out, controller off means getting in.
void GPButtonsHandler::ChangeMan() {
  if (helicopter_level()) {
    if (camera_on(Heli_camera)) {
      apply_layout(Layout::Flying);
    } else {
      apply_layout(Layout::OnFootHeli);
      first_weapon_selection();
    }
    return;
  }
  hf::SceneObject* shooter = FPS_Shooter.get();
  if (car_controller_on()) {
    // Recorded once, before step_out_by_the_door moves the shooter. Taken later, it would hold the
    // end of a walk instead of the place by the door.
    if (shooter != nullptr && !door_local_) door_local_ = shooter->transform().local_position();
    personactive = 2;
    apply_layout(Layout::OnFootCar);
    step_out_by_the_door();
    first_weapon_selection();
  } else {
    // Undoes the walk, so the shooter rides along at the door again. The first time in, nothing
    // has been recorded yet and the shooter stays where the scene put it.
    if (shooter != nullptr && door_local_) shooter->transform().set_local_position(*door_local_);
    personactive = 1;
    apply_layout(Layout::Driving);
  }
}

// The player's switch, used by the button and the keys. A helicopter changes at once, and so does
// getting into the car; only getting out of the car waits for the animation.
void GPButtonsHandler::Switch_Car_Control() {
  if (helicopter_level()) {
    // The camera is flipped before ChangeMan, which reads it to choose between Flying and
    // OnFootHeli.
    if (camera_on(Heli_camera)) {
      set_camera(Heli_camera, false);
      show_crosshair(true);
    } else {
      set_camera(Heli_camera, true);
      show_crosshair(false);
    }
    ChangeMan();
    return;
  }
  if (car_controller_on()) {
    // A second press while climbing out is ignored: a second scheduled ChangeMan would find
    // the player on foot and put them straight back in the car.
    if (is_invoking("ChangeMan")) {
      HF_TRACE("player_switch_ignored", {{"reason", "leaving"}});
      return;
    }
    show_crosshair(true);
    if (UIController* hud = Game_Controller::Instance().ref_UIController.get()) hud->set_Basic_Refrences();
    // Holds the car still while the character climbs out. The controller stays enabled through the
    // delay on purpose: ChangeMan needs to find it on, or it would apply Driving instead of
    // OnFootCar.
    set_car_kinematic(true);
    play_state("C_PickUP_Down");
    HF_TRACE("player_leaving", {{"seconds", kLeavingSeconds}});
    invoke("ChangeMan", kLeavingSeconds);
  } else {
    show_crosshair(false);
    ChangeMan();
    // Played after ChangeMan because the Driving layout is what shows the character model again.
    play_state("idle");
  }
}

// DriveMode holds the input to apply now and is then moved on to the next. Starting from 2, the
// first call turns on the wheel and stores 3, the second turns on tilt and stores 1, the third
// clears both flags for the buttons and stores 2. Any other value changes nothing.
void GPButtonsHandler::ChangeDriveMode() {
  switch (DriveMode) {
    case 1:
      isSteering = false;
      istilt = false;
      DriveMode = 2;
      break;
    case 2:
      isSteering = true;
      istilt = false;
      DriveMode = 3;
      break;
    case 3:
      isSteering = false;
      istilt = true;
      DriveMode = 1;
      break;
    default:
      return;
  }
  HF_TRACE("drive_mode", {{"steering", isSteering}, {"tilt", istilt}});
}

void GPButtonsHandler::DeactiveAll() {
  // The cut-scene is watched, not played: the HUD's counters and the aiming mark go with the
  // controls and come back when it hands over.
  if (UIController* hud = Game_Controller::Instance().ref_UIController.get()) hud->set_UIStatus(false);
  show_crosshair(false);
  show(car_Camera, false);
  show(car_Buttons, false);
  // The character model stays visible for the cut-scene while the shooter kit's player and weapons
  // are hidden.
  show(shooter_Player, true);
  show(FPS_Shooter, false);
  show(FPS_Weapons, false);
  show(shooter_Camera, false);
  show(shooter_Buttons, false);
  show(switch_control, false);
  mode_ = "cut_scene";
  HF_TRACE("player_mode", {{"mode", mode_}});
  trace_position();
}

void GPButtonsHandler::Active_Shooter() {
  show(shooter_Player, false);
  show(switch_control, true);
  show(shooter_Camera, true);
  // Both calls are needed: DeactiveAll hid the camera's object, and the Driving layout switches
  // its camera off.
  set_camera(shooter_Camera, true);
  show(FPS_Shooter, true);
  show(FPS_Weapons, true);
  show(shooter_Buttons, true);
  if (UIController* hud = Game_Controller::Instance().ref_UIController.get()) hud->set_UIStatus(true);
  // On foot again, whatever the player was doing when the cut-scene began: the aiming mark
  // shows, as it does for every other way of getting out.
  show_crosshair(true);
  // A cut-scene can come before the player has ever left the car, so the door is recorded here
  // too; without it step_out_by_the_door would do nothing.
  if (hf::SceneObject* shooter = FPS_Shooter.get(); shooter != nullptr && !door_local_)
    door_local_ = shooter->transform().local_position();
  step_out_by_the_door();
  // A player whose first time on foot is this cut-scene still gets a weapon in hand.
  first_weapon_selection();
  // The controls are already live under the cover; only the black image waits.
  invoke("FPSActive", kCoverSeconds);
  mode_ = "on_foot";
  HF_TRACE("player_mode", {{"mode", mode_}, {"after", "cut_scene"}});
  trace_position();
}

void GPButtonsHandler::step_out_by_the_door() {
  // The door is where the shooter rides, in the car's space; a car that rolled onto its side
  // or its roof would put it in the ground, under which the shooter falls for ever, or in the
  // air. So the door is taken as if the car stood upright where it lies, on the ground there.
  hf::SceneObject* shooter = FPS_Shooter.get();
  hf::SceneObject* car = PlayerCar.get();
  hf::PhysicsWorld* physics = hf::services().physics;
  if (shooter == nullptr || car == nullptr || !door_local_ || physics == nullptr) return;
  const hf::Transform& c = car->transform();
  glm::vec3 heading = c.forward();
  heading.y = 0.0f;
  // A car pointing straight up or down has no heading on the ground, so the direction its roof
  // faces is used. If that is flat too, the shooter is left where it is.
  if (glm::length(heading) < 1e-3f) heading = glm::vec3(c.up().x, 0.0f, c.up().z);  // standing on its nose
  if (glm::length(heading) < 1e-3f) return;
  heading = glm::normalize(heading);
  // The heading turned a quarter to the right: facing (0, 0, 1) gives (1, 0, 0). With the car at
  // (10, 1, 5) on that heading and a door at local x -1.2 and z 0.4, the door comes out at x 8.8
  // and z 5.4. The local height is not used, as the ray supplies it.
  const glm::vec3 right{heading.z, 0.0f, -heading.x};
  const glm::vec3 door = c.position() + right * door_local_->x + heading * door_local_->z;
  thread_local std::vector<hf::RayHit> hits;
  // For a car whose middle is at height 1 the ray starts at 4 and reaches down to -7.
  const glm::vec3 from{door.x, c.position().y + kStepOutProbeAbove, door.z};
  // The character layer is masked out so that neither the shooter nor another character is taken
  // for the ground.
  physics->raycast_all(from, {0.0f, -1.0f, 0.0f}, hits, kStepOutProbeAbove + kStepOutProbeDepth,
                       hf::kAllLayers & ~hf::layer_bit(hf::kCharacterLayer));
  for (const hf::RayHit& h : hits) {
    hf::SceneObject* o = hf::object_of_user_id(h.user_id);
    if (o != nullptr && &o->root() == &car->root()) continue;  // the car itself
    // Only the height comes from the hit. With no hit besides the car, the loop ends and the
    // shooter keeps its position.
    shooter->transform().set_position({door.x, h.point.y, door.z});
    return;
  }
}

void GPButtonsHandler::FPSActive() { show(ref_Black_Image, false); }

void GPButtonsHandler::RestartButton() { engine().load_scene(0); }

// ---- lifecycle

void GPButtonsHandler::on_first_run() {
  onlyOnce = false;
  show(ref_Black_Image, false);
  Game_Controller::Instance().ref_gpButtonsHandler = hf::Ref<GPButtonsHandler>(this);
  // Applies the starting DriveMode and moves it on, so the scene's value is the input the level
  // begins with.
  ChangeDriveMode();
  if (helicopter_level()) {
    set_camera(Heli_camera, true);
    set_camera(car_Camera, false);
  } else {
    // Switched off so that ChangeMan, which toggles, finds it off and starts the level in Driving.
    // Left on, the level would start on foot.
    set_car_controller(false);
  }
  ChangeMan();
  set_camera(ref_3rd_person_Camera, false);
}

void GPButtonsHandler::on_frame() {
  position_clock_ += engine().time().delta;
  // The clock restarts from zero rather than keeping the excess, so with frames of 0.3 seconds a
  // line comes every 1.2 seconds.
  if (position_clock_ >= kPositionTraceSeconds) trace_position();
  if (camera_on(ref_3rd_person_Camera))
    if (hf::SceneObject* cam = ref_3rd_person_Camera.get())
      if (const hf::SceneObject* target = shooter_Player.get())
        cam->transform().look_at(target->transform().position());

  if (UIController* hud = Game_Controller::Instance().ref_UIController.get()) {
    const auto& panels = hud->ref_gameStatusPanel;
    // Looks at no more than the first three status panels; one that is visible is enough to hide
    // the helicopter's controls, and this repeats each frame while it stays up.
    for (size_t i = 0; i < panels.size() && i < 3; ++i) {
      const hf::SceneObject* p = panels[i].get();
      if (p != nullptr && p->active_in_hierarchy()) {
        show(Heli_joystick, false);
        show(Heli_Scroll_Bar, false);
        break;
      }
    }
  }

  if (desktop_controls) {
    hf::Input* in = hf::services().input;
    // The look keeps turning at the last direction it was given: the stick's, each frame.
    if (MouseLook_c* look = Heli_look.get(); look != nullptr && in != nullptr) {
      // Outside flight the stick reads as zero, and that zero is still passed to Aim below;
      // skipping the call would leave the camera turning in its last direction.
      const glm::vec2 raw = flying() ? glm::vec2(in->axis("Joystick Look X"), in->axis("Joystick Look Y")) : glm::vec2(0.0f);
      const glm::vec2 stick = hf::FpsInput::apply_deadzone(raw, kPadLookDeadzone);
      // A full push at 60 frames a second gives 1 x 60 / 60 = 1 per frame, and the frame time
      // keeps the turn per second the same at other rates.
      look->Aim(stick * kPadLookPerSecond * engine().time().unscaled_delta);
    }
    const hf::SceneObject* sw = switch_control.get();
    const hf::ui::Selectable* button = sw != nullptr ? sw->get_component<hf::ui::Selectable>() : nullptr;
    // The key obeys the button: hidden, or greyed out for the moment after a weapon change,
    // it does nothing.
    const bool switch_usable = !switch_control.is_set() || (sw != nullptr && sw->active_in_hierarchy() &&
                                                            (button == nullptr || button->interactable));
    // A time scale of zero means the game is paused, and the vehicle must not be left or entered
    // then.
    if (in != nullptr && switch_usable && engine().time_scale() > 0.0f)
      for (std::string_view k : desktop_controls::kVehicleKeys)
        if (in->key_down(k)) {
          Switch_Car_Control();
          // Two vehicle keys pressed in the same frame would otherwise switch twice.
          break;
        }
  }
}
