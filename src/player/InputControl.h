#pragma once
// The shooter kit's input state, written for touch: a large aim area over the left five sixths
// of the screen turns a finger's drag into look, the engine's stick axes pass a radial dead
// zone into the move values, the walking flags the on-screen stick sets become -1/0/+1, and the
// gamepad D-pad gets holds and first-frame presses. Desktop keys, mouse and gamepad buttons
// land on the same state through desktop_controls::.
//
// The kit polls it once per frame before it moves and fires, so what a button press wrote
// before that frame's work is seen in that frame.

#include <cstdint>

#include "platform/kits/fps/fps_input.h"
#include "platform/ui/touch_area.h"

namespace hf {
class FpsPlayer;
class Input;
}

class InputControl : public hf::FpsInput {
 public:
  // Gamepad D-pad: holds, presses true only in the first frame of a hold, and the latches
  // that make a press last one frame.
  bool xboxDpadLeftHold = false;
  bool xboxDpadRightHold = false;
  bool xboxDpadUpHold = false;
  bool xboxDpadDownHold = false;
  bool xboxDpadLeftPress = false;
  bool xboxDpadRightPress = false;
  bool xboxDpadUpPress = false;
  bool xboxDpadDownPress = false;
  bool xbdpLstate = false;
  bool xbdpRstate = false;
  bool xbdpUstate = false;
  bool xbdpDstate = false;

  hf::Ref<hf::ui::TouchArea> touchAim;  ///< The aim area, made when this first runs.
  float scwidth = 0.0f;                 ///< Aim-area width, pixels. [Limit: >= 0]
  float scheight = 0.0f;                ///< Aim-area height, pixels. [Limit: >= 0]
  bool desktop_controls = true;         ///< Keyboard, mouse and gamepad buttons drive it too.
  /// Every look (drag, mouse, stick) is multiplied by this: the player's sensitivity setting
  /// over its default, so 1 until the player moves the slider. Read when the controls come
  /// on and each time the game resumes. [Limit: > 0]
  float look_scale = 1.0f;

  /// The kit's player this state belongs to (found on the same object), or null.
  hf::FpsPlayer* player() const;
  /// A number that grows with every press stamp and every read of the state by the kit: a
  /// pulse stamped before the last read has been seen.
  static uint64_t stamp();
  uint64_t last_read() const { return last_read_; }
  /// The look scale the stored sensitivity setting asks for.
  static float stored_look_scale();
  /// One D-pad axis step: holds, presses and latches for the negative and positive sides.
  static void dpad_axis(float value, bool& neg_hold, bool& pos_hold, bool& neg_press, bool& pos_press,
                        bool& neg_latch, bool& pos_latch);

  static void reflect(hf::Reflect<InputControl>& r);

  /// Applies a frame's keys, mouse and gamepad to a state. The desktop mapping presses the
  /// on-screen buttons, which sit above this state, so it is handed in from above: the player
  /// library installs desktop_controls::apply with its types.
  using DesktopMapping = void (*)(InputControl& state, hf::Input& in);
  static inline DesktopMapping desktop_mapping = nullptr;

 protected:
  void on_first_run() override;
  void on_enabled() override;
  void update_state() override;

 private:
  hf::Ref<hf::FpsPlayer> player_;
  uint64_t last_read_ = 0;
  bool was_paused_ = false;

 public:
  /// What the desktop mapping remembers between frames (desktop_controls.cpp).
  struct DesktopState {
    uint32_t held_buttons = 0;    ///< Bits of desktop_controls:: buttons this mapping pressed.
    bool wheel_pulse = false;     ///< mouseWheel was written last frame and is to be cleared.
    bool prev_pulse = false;
    bool reload_pulse = false;
    bool sprint = false;          ///< sprintHold was set by a key.
    bool zoom_out_pending = false;///< A zoom press made on letting go of zoom, released next frame.
  } desktop;
};
