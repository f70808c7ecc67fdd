/*
 * Gathers the touch drag, stick axes, D-pad and desktop keys into the input state the kit reads.
 * Setup creates the aim area and publishes this object through the hub; update_state then rebuilds
 * move and look, lets the desktop mapping change them, scales the look and takes a stamp. That
 * stamp comes from the same counter UI_Controller uses for its button presses, which is how it can
 * tell whether a press has been read.
 */
#include "player/InputControl.h"

#include <cmath>

#include <spdlog/spdlog.h>

#include "core/Game_Controls.h"
#include "core/pref_keys.h"
#include "platform/prefs/prefs.h"
#include "platform/core/services.h"
#include "platform/input/input.h"
#include "platform/kits/fps/fps_player.h"
#include "platform/ui/canvas.h"

namespace {
// Shared by presses and reads, so comparing two stamps gives their order. The first stamp is 1,
// which keeps a last_read_ of 0 older than any press.
uint64_t g_stamp = 0;
}  // namespace

void InputControl::reflect(hf::Reflect<InputControl>& r) {
  r.inherit<hf::FpsInput>();
  r.field("desktop_controls", &InputControl::desktop_controls);
}

uint64_t InputControl::stamp() { return ++g_stamp; }

hf::FpsPlayer* InputControl::player() const { return player_.get(); }

float InputControl::stored_look_scale() {
  const float stored = GamePrefs().get_float(pref_keys::Rotation_Sensitivity, pref_keys::Rotation_SensitivityDefault);
  // NaN would pass the <= 0 test alone, hence the finite check. A stored value of half the default
  // gives a scale of 0.5.
  if (!std::isfinite(stored) || stored <= 0.0f) {
    spdlog::warn("the stored look sensitivity {} is not a positive number; the look keeps its default", stored);
    return 1.0f;
  }
  return stored / pref_keys::Rotation_SensitivityDefault;
}

void InputControl::on_enabled() { look_scale = stored_look_scale(); }

void InputControl::on_first_run() {
  player_ = hf::Ref<hf::FpsPlayer>(object().get_component<hf::FpsPlayer>());
  const glm::vec2 screen = hf::ui::screen_size();
  // The aim area covers the left five sixths of the screen: the right sixth holds the fire,
  // jump and other buttons, whose fingers must not also turn the view.
  scwidth = screen.x * 0.5f + screen.x / 3.0f;
  scheight = screen.y;
  hf::SceneObject* area = engine().create_object("TouchAim", &object());
  hf::ui::TouchArea* aim = area->add_component<hf::ui::TouchArea>();
  aim->set_screen_rect({0.0f, 0.0f, scwidth, scheight}, hf::ui::TouchAnchor::kTopLeft);
  touchAim = hf::Ref<hf::ui::TouchArea>(aim);
  Game_Controls::Instance().ref_input_Controller = hf::Ref<InputControl>(this);
}

void InputControl::dpad_axis(float value, bool& neg_hold, bool& pos_hold, bool& neg_press, bool& pos_press,
                             bool& neg_latch, bool& pos_latch) {
  if (value > 0.0f) {
    pos_hold = true;
    neg_hold = false;
    neg_latch = false;
    // The latch still holds the previous frame's state here, so it must be read before it is set.
    // From rest, values 1, 1, 0 give presses true, false, false.
    pos_press = !pos_latch;
    pos_latch = true;
  } else if (value < 0.0f) {
    neg_hold = true;
    pos_hold = false;
    pos_latch = false;
    neg_press = !neg_latch;
    neg_latch = true;
  } else {
    neg_hold = pos_hold = false;
    neg_press = pos_press = false;
    neg_latch = pos_latch = false;
  }
}

void InputControl::update_state() {
  const hf::FpsPlayer* p = player_.get();
  if (p == nullptr || p->restarting) {
    // No stamp is taken on this path, so button presses stay unread until a later full update.
    fireHold = false;
    return;
  }
  // Opposite directions held together cancel to 0.
  moveXButton = leftHold && !rightHold ? -1.0f : (rightHold && !leftHold ? 1.0f : 0.0f);
  moveYButton = forwardHold && !backHold ? 1.0f : (backHold && !forwardHold ? -1.0f : 0.0f);

  hf::Input* in = hf::services().input;
  const glm::vec2 move_axes = in != nullptr ? glm::vec2(in->axis("Joystick Move X"), in->axis("Joystick Move Y"))
                                            : glm::vec2(0.0f);
  const glm::vec2 look_axes = in != nullptr ? glm::vec2(in->axis("Joystick Look X"), in->axis("Joystick Look Y"))
                                            : glm::vec2(0.0f);
  moveInput = apply_deadzone(move_axes, deadzone);
  lookInput = apply_deadzone(look_axes, deadzone);
  moveX = moveXButton + moveInput.x;
  moveY = moveYButton + moveInput.y;

  glm::vec2 drag(0.0f);
  if (hf::ui::TouchArea* aim = touchAim.get(); aim != nullptr && aim->active_and_enabled()) drag = aim->smoothed_drag();
  lookX = drag.x;
  lookY = -drag.y;

  const float dpad_x = in != nullptr ? in->axis("Xbox Dpad X") : 0.0f;
  const float dpad_y = in != nullptr ? in->axis("Xbox Dpad Y") : 0.0f;
  dpad_axis(dpad_x, xboxDpadLeftHold, xboxDpadRightHold, xboxDpadLeftPress, xboxDpadRightPress, xbdpLstate,
            xbdpRstate);
  dpad_axis(dpad_y, xboxDpadDownHold, xboxDpadUpHold, xboxDpadDownPress, xboxDpadUpPress, xbdpDstate, xbdpUstate);

  // Must run before the scaling below, so that look written by the mapping to lookX and lookY gets
  // the player's sensitivity too.
  if (desktop_controls && in != nullptr && desktop_mapping != nullptr) desktop_mapping(*this, *in);
  // The setting can change on the pause panel; the new value counts from the moment play resumes.
  const bool paused = engine().time_scale() <= 0.0f;
  if (was_paused_ && !paused) look_scale = stored_look_scale();
  was_paused_ = paused;
  lookX *= look_scale;
  lookY *= look_scale;
  // Stamped last: presses the desktop mapping just made are read by the kit right after this.
  last_read_ = stamp();
}
