#pragma once
// The window frontend: an SDL window with the OpenGL renderer, the devices fed to the input
// layer, and the frame loop (events, step with the measured frame time, render, present).

#include <optional>
#include <string>

#include "app/options.h"
#include "platform/android/device.h"

namespace hf::app {

struct WindowOptions {
  std::string screenshot;  ///< PNG to write of the last frame (`--frames`, default 1), then exit; empty = play.
  int width = 1280;        ///< Window width, logical points. [Limit: >= 1]
  int height = 720;        ///< Window height, logical points. [Limit: >= 1]
  bool fullscreen = false; ///< Start in borderless fullscreen (F11 toggles).
  /// Edges widgets keep clear of, in drawable pixels, instead of what the device reports: a
  /// phone's notch tried on the desktop.
  std::optional<DeviceInsets> safe_area;
};

/// The longest frame the game is stepped by, s: after a stall (a window drag, a debugger) the
/// game slows down for a moment instead of jumping ahead past what the player could see.
inline constexpr float kMaxFrameSeconds = 0.1f;

struct WindowRun {
  bool opened = false;  ///< False when no window could be made (no display, no OpenGL 3.3).
  std::string why;      ///< When not opened: the reason, for the fall-back message.
  int exit_code = 0;    ///< When opened: the process exit code.
};

/// Plays the game in a window until it is closed, or until `opt.frames` frames have run. With
/// `win.screenshot` set the run is repeatable (fixed frame time `opt.dt`, seeded, hidden
/// window, no vsync) and writes the PNG of its last frame. A scripted run also steps by the
/// fixed frame time, so it plays the same way however fast the machine draws.
WindowRun run_window(const Options& opt, const WindowOptions& win);

}  // namespace hf::app
