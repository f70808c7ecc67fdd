/*
 * Holds back normal play during the opening view and then hands over to the car or the helicopter.
 * on_created hides the play objects and schedules start_Game_Play, which the skip button can also
 * call early; handed_over_ lets only the first of them through. The hand-over notifies the HUD,
 * swaps the visible objects, places the player and shows the vehicle's own objects. The per-frame
 * code reads the lever and moves the helicopter's parent, which carries the player along once
 * attached.
 */
#include "play/Introduction_Scene_Controller.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "play/shooter_kit_messages.h"
#include "play/UIController.h"

namespace {
// active_Car_no names the helicopter with 3; every other number is a car.
constexpr int32_t kHelicopter = 3;
// The car's opening view is a slow pan over the level; the helicopter starts under a black
// cover that lifts just after play begins, hiding the jump into the cockpit.
constexpr float kCarIntroSeconds = 6.0f;
constexpr float kHeliIntroSeconds = 1.0f;
constexpr float kHeliCoverSeconds = 1.1f;
// The lever's rest position, and the altitude band the helicopter keeps to: low enough to
// aim at animals, high enough to clear the trees.
constexpr float kLeverRest = 0.5f;
constexpr float kMinAltitude = 30.0f;
constexpr float kMaxAltitude = 90.0f;
constexpr float kClimbRate = 10.0f;  // units per second of scaled time

// An unset or vanished reference is skipped without a word, so a scene may leave optional objects
// out.
void set_active(const hf::ObjectRef& ref, bool active) {
  if (hf::SceneObject* o = ref.get()) o->set_active(active);
}
}  // namespace

void Introduction_Scene_Controller::reflect(hf::Reflect<Introduction_Scene_Controller>& r) {
  r.field("ref_introduction_scene_Object", &Introduction_Scene_Controller::ref_introduction_scene_Object)
      .field("ref_game_play_Objects", &Introduction_Scene_Controller::ref_game_play_Objects)
      .field("skip_btn", &Introduction_Scene_Controller::skip_btn)
      .field("FPS_Car_Parent", &Introduction_Scene_Controller::FPS_Car_Parent)
      .field("FPS_Car_Place", &Introduction_Scene_Controller::FPS_Car_Place)
      .field("FPS_Heli_Parent", &Introduction_Scene_Controller::FPS_Heli_Parent)
      .field("FPS_Heli_Place", &Introduction_Scene_Controller::FPS_Heli_Place)
      .field("FPS_Object", &Introduction_Scene_Controller::FPS_Object)
      .field("black_image", &Introduction_Scene_Controller::black_image)
      .field("ref_Car_Objects", &Introduction_Scene_Controller::ref_Car_Objects)
      .field("ref_Heli_Objects", &Introduction_Scene_Controller::ref_Heli_Objects)
      .field("ref_Scroll_Bar", &Introduction_Scene_Controller::ref_Scroll_Bar)
      .method("start_Game_Play", &Introduction_Scene_Controller::start_Game_Play)
      .method("Skip_Button_Method", &Introduction_Scene_Controller::Skip_Button_Method)
      .method("Deselect_Scroll_Bar", &Introduction_Scene_Controller::Deselect_Scroll_Bar)
      .method("Image_Deactive", &Introduction_Scene_Controller::Image_Deactive);
}

void Introduction_Scene_Controller::on_created() {
  set_active(skip_btn, true);
  for (const auto& o : ref_game_play_Objects) set_active(o, false);
  if (Game_Controller::Instance().active_Car_no != kHelicopter) {
    invoke("start_Game_Play", kCarIntroSeconds);
  } else {
    set_active(black_image, true);
    invoke("start_Game_Play", kHeliIntroSeconds);
    invoke("Image_Deactive", kHeliCoverSeconds);
  }
}

void Introduction_Scene_Controller::on_first_run() {
  // The kit draws its own crosshair; the HUD's crosshair is the one the player sees.
  if (hf::SceneObject* player = FPS_Object.get()) player->send_message(shooter_kit_messages::kShowCrosshair, false);
}

// skipped_ has to be set before the hand-over, because the trace record at its end reads it. A
// press after the hand-over has no further effect, since start_Game_Play returns at once.
void Introduction_Scene_Controller::Skip_Button_Method() {
  cancel_invoke("start_Game_Play");
  skipped_ = true;
  start_Game_Play();
}

void Introduction_Scene_Controller::start_Game_Play() {
  if (handed_over_) return;
  handed_over_ = true;
  // Drops the timer for callers that come here directly; when the timer itself made the call there
  // is nothing left to drop.
  cancel_invoke("start_Game_Play");
  Game_Controller& hub = Game_Controller::Instance();
  if (UIController* hud = hub.ref_UIController.get()) hud->ButtonClicked("Skip");
  else spdlog::error("{} (Introduction_Scene_Controller): no HUD registered to start the waves", object().path());

  set_active(ref_introduction_scene_Object, false);
  set_active(skip_btn, false);
  for (const auto& o : ref_game_play_Objects) set_active(o, true);

  const bool helicopter = hub.active_Car_no == kHelicopter;
  hf::SceneObject* player = FPS_Object.get();
  hf::SceneObject* parent = (helicopter ? FPS_Heli_Parent : FPS_Car_Parent).get();
  hf::SceneObject* place = (helicopter ? FPS_Heli_Place : FPS_Car_Place).get();
  // The position is written after the parent changes, so the place object has the last word on
  // where the player stands. Parent and place are checked separately, and a missing one does not
  // stop the other.
  if (player && parent) player->transform().set_parent(&parent->transform());
  if (player && place) player->transform().set_position(place->transform().position());
  show_vehicle(helicopter);
  // on_frame reads the lever without asking which vehicle is in use, so locking it in a car keeps
  // the player from moving the helicopter's parent.
  if (!helicopter)
    if (hf::ui::ScrollBar* lever = ref_Scroll_Bar.get()) lever->set_interactable(false);
  HF_TRACE("introduction_done", {{"vehicle", helicopter ? "helicopter" : "car"}, {"skipped", skipped_}});
}

void Introduction_Scene_Controller::show_vehicle(bool helicopter) {
  if (ref_Car_Objects.size() != ref_Heli_Objects.size())
    spdlog::warn("{} (Introduction_Scene_Controller): {} car objects but {} helicopter objects; unmatched ones are "
                 "left as they are",
                 object().path(), ref_Car_Objects.size(), ref_Heli_Objects.size());
  for (size_t i = 0; i < ref_Car_Objects.size(); ++i) {
    // Objects at the same index get opposite states: in the helicopter, car object 0 is hidden and
    // helicopter object 0 shown.
    set_active(ref_Car_Objects[i], !helicopter);
    if (i < ref_Heli_Objects.size()) set_active(ref_Heli_Objects[i], helicopter);
  }
}

// The lever gives only a direction, not a speed: 0.6 climbs as fast as 1.0. With a frame of 0.02 s
// the step is 10 * 0.02 = 0.2 units. The limit is tested before the step, so the height can pass
// it by up to one step: from 89.9 it may reach 90.1, and then climbing stops.
void Introduction_Scene_Controller::on_frame() {
  const hf::ui::ScrollBar* lever = ref_Scroll_Bar.get();
  hf::SceneObject* heli = FPS_Heli_Parent.get();
  if (lever == nullptr || heli == nullptr) return;
  hf::Transform& t = heli->transform();
  const float altitude = t.position().y;
  const float step = kClimbRate * engine().time().delta;
  // Movement follows the parent's own up axis, so a tilted helicopter also drifts sideways and
  // gains less height per step.
  if (lever->value() > kLeverRest && altitude < kMaxAltitude) t.translate(t.up() * step);
  else if (lever->value() < kLeverRest && altitude > kMinAltitude) t.translate(-t.up() * step);
}

void Introduction_Scene_Controller::Deselect_Scroll_Bar() {
  // This is the very constant on_frame compares with, so neither the climb nor the descent test
  // holds and the helicopter hovers.
  if (hf::ui::ScrollBar* lever = ref_Scroll_Bar.get()) lever->set_value(kLeverRest);
}

void Introduction_Scene_Controller::Image_Deactive() { set_active(black_image, false); }
