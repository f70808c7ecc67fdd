#pragma once
// Which device steers what, decided once a frame, right after the input is latched, for every
// frontend:
//   - while the on-foot shooter is played the pointer is captured (SDL's relative mouse mode in
//     a window), so every mouse motion looks, as in desktop shooters; on the pause panel, the
//     end panels, in the menus and whenever the window has lost the focus it is free again;
//   - whenever no level is being played (the menus, dialogues, the pause and end panels, the
//     level introduction) a gamepad's d-pad or left stick, and the arrow keys, move the focus
//     between the buttons a finger could press; A and Return press the focused one, B steps
//     back as Escape does.

#include <functional>

namespace hf {
class Input;
}

namespace hf::app {

/// Stick travel that moves the focus one step, and the travel it must fall back under before
/// the next: the gap keeps a stick resting near the threshold from stepping twice.
inline constexpr float kFocusStickPress = 0.6f;
inline constexpr float kFocusStickRelease = 0.35f;
/// A stick held over the threshold steps again after this long, then at the repeat interval,
/// real seconds (menus work while the game's time stands still).
inline constexpr double kFocusRepeatDelay = 0.45;
inline constexpr double kFocusRepeatInterval = 0.15;

class InputModes {
 public:
  /// `capture` switches the window's pointer capture and says whether the window is now as
  /// asked; empty for a frontend without a window (the input's pointer lock still follows, so
  /// scripted mouse motion looks headless too). A capture the window refuses is asked for again
  /// each frame until it holds.
  InputModes(Input& input, std::function<bool(bool captured)> capture);
  ~InputModes();
  InputModes(const InputModes&) = delete;
  InputModes& operator=(const InputModes&) = delete;

  /// The window has (or has lost) the keyboard focus. Losing it lets the pointer go at once.
  void set_focused(bool focused);
  bool captured() const { return captured_; }

 private:
  void frame(Input& in);
  void update_capture(Input& in);
  void navigate(Input& in);
  void navigate_by_stick(Input& in, double now);

  Input& input_;
  std::function<bool(bool)> capture_;
  int listener_ = 0;
  bool focused_ = true;
  bool captured_ = false;
  bool back_held_ = false;   ///< B is down and has pressed Escape.
  int stick_step_ = -1;      ///< The focus move the stick holds (a FocusMove), or -1.
  double next_repeat_ = 0.0; ///< Real time of the held stick's next step.
};

}  // namespace hf::app
