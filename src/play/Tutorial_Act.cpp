/*
 * Plays the hunter's fall after health runs out and then reports the level as lost. The component
 * enters itself in the hub, where the HUD finds it and calls play_fail_cut_scene. That starts the
 * fade and the fall routine, which ends in start_FailVideo; one frame later callGameOver returns
 * control to the HUD.
 */
#include "play/Tutorial_Act.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "core/Game_Controller.h"
#include "platform/kits/fps/fps_player.h"
#include "play/level_hud.h"

namespace {
// The hunter drops to lying height and rolls onto a side; the eye ends just above the grass.
constexpr float kLyingEyeHeight = 0.35f;
constexpr float kFallRollDegrees = 75.0f;
constexpr float kFallPitchDegrees = 20.0f;
}  // namespace

void Tutorial_Act::reflect(hf::Reflect<Tutorial_Act>& r) {
  r.field("ref_fade", &Tutorial_Act::ref_fade)
      .field("ref_view", &Tutorial_Act::ref_view)
      .field("fall_seconds", &Tutorial_Act::fall_seconds)
      .method("play_fail_cut_scene", &Tutorial_Act::play_fail_cut_scene)
      .method("start_FailVideo", &Tutorial_Act::start_FailVideo)
      .method("callGameOver", &Tutorial_Act::callGameOver);
}

void Tutorial_Act::on_first_run() { Game_Controller::Instance().ref_gameFailedVideo = hf::Ref<Tutorial_Act>(this); }

void Tutorial_Act::play_fail_cut_scene() {
  // playing_ is not cleared again here, so one instance plays the fall once and later calls do
  // nothing.
  if (playing_) return;
  playing_ = true;
  Game_Controller& hub = Game_Controller::Instance();
  if (LevelHud* hud = LevelHud::registered()) hud->disableObjectsForGameFail_VIDEO();
  // The fallen hunter neither walks, looks nor shoots while the scene plays.
  if (auto* player = dynamic_cast<hf::FpsPlayer*>(hub.ref_FPS_Player.get())) player->restarting = true;
  if (hf::ui::Image* fade = ref_fade.get()) {
    fade->object().set_active(true);
    fade->set_fade_alpha(0.0f);
    fade->cross_fade_alpha(1.0f, fall_seconds, false);
  }
  HF_TRACE("fail_cut_scene", {{"seconds", fall_seconds}});
  start_routine(fall());
}

hf::Routine Tutorial_Act::fall() {
  hf::SceneObject* view = ref_view.get();
  // The starting pose is read once and each frame blends from it, so rounding does not build up.
  // For an eye at 1.75 and a 1.6 s fall, 0.8 s gives t 0.5, eased 0.25 and a height of 1.40.
  const glm::vec3 from = view != nullptr ? view->transform().local_position() : glm::vec3(0.0f);
  const glm::quat turn_from = view != nullptr ? view->transform().local_rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::quat lying = glm::quat(glm::radians(glm::vec3(kFallPitchDegrees, 0.0f, kFallRollDegrees)));
  const double start = engine().time().time;
  for (;;) {
    // A length of zero or less skips the division and goes straight to the final pose.
    const float t = fall_seconds > 0.0f
                        ? std::clamp(static_cast<float>(engine().time().time - start) / fall_seconds, 0.0f, 1.0f)
                        : 1.0f;
    // A fall speeds up as it goes.
    const float eased = t * t;
    // Fetched anew after each wait, because the view may have gone meanwhile; the timing runs on
    // without it, so the level still ends.
    if (view = ref_view.get(); view != nullptr) {
      view->transform().set_local_position({from.x, from.y + (kLyingEyeHeight - from.y) * eased, from.z});
      view->transform().set_local_rotation(glm::slerp(turn_from, turn_from * lying, eased));
    }
    // Tested after the pose is written, so the last frame lands exactly on the lying pose.
    if (t >= 1.0f) break;
    co_await hf::next_frame();
  }
  start_FailVideo();
}

void Tutorial_Act::start_FailVideo() { start_routine(fail_next_frame()); }

hf::Routine Tutorial_Act::fail_next_frame() {
  co_await hf::next_frame();
  callGameOver();
}

void Tutorial_Act::callGameOver() {
  // This reason text must match the one UIController::fail_level waits for during the fall.
  if (LevelHud* hud = LevelHud::registered()) hud->fail_level("cut-scene");
}
