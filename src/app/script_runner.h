#pragma once
// Scripted play: `huntfall --script FILE` (headless or in the window) plays a list of steps the
// way a player would, one frame at a time, and checks what a player would see or what would
// be saved. A step that fails ends the run with exit code 1 and names its line; a script that
// cannot be read or parsed ends it with exit code 2 before the game starts. The steps, one a
// line (blank lines and lines starting with # are skipped; "double quotes" group words):
//
//   wait SECONDS                 let that much real (unscaled) time pass
//   click OBJECT_PATH            press and release the button at that path, as a finger would
//   tap X Y                      a finger down and up at screen pixel X, Y (from the top left)
//   key NAME [SECONDS]           hold a key, mouse button or gamepad button (input names:
//                                "Escape", "W", "Mouse 0", "Gamepad A") for SECONDS, or one frame
//   press NAME / release NAME    put it down and leave it down / let it go
//   mouse-to X Y | OBJECT_PATH   move the mouse to window pixel X, Y (from the top left), or
//                                over the middle of a widget
//   mouse-move DX DY [SECONDS]   move the mouse by DX, DY pixels (right, down), spread over SECONDS
//   mouse-aim TAG [SECONDS]      move the mouse as a player's hand would until the crosshair is
//                                on the nearest live object tagged TAG (within SECONDS, default 2)
//   stick left|right X Y [SEC]   push a gamepad stick to X, Y (-1..1, up positive); with SECONDS
//                                it is let go after that long, without it stays
//   drag OBJECT_PATH DX DY [SEC] a finger lands on the widget, moves DX, DY pixels (right, down),
//                                stays SECONDS and lifts: an on-screen stick, a look pad
//   slide OBJECT_PATH VALUE [SEC] a finger drags the slider or scroll bar there to VALUE, stays
//                                SECONDS and lifts
//   autoplay                     let the game's bot play the running level until it is won or lost
//   expect-pref KEY VALUE        the preference KEY holds VALUE (compared as its stored type)
//   expect-active OBJECT_PATH    the object is active in the hierarchy
//   expect-hidden OBJECT_PATH    the object is not active in the hierarchy (or not there)
//   expect-text OBJECT_PATH TEXT the text widget there (or the first one below it) shows TEXT
//   expect-colour OBJECT_PATH #RRGGBB[AA]  the picture or text there shows that colour
//   expect-fill OBJECT_PATH VALUE          the image there is filled to VALUE (0..1)
//   expect-countdown MIN [MAX]   the level's countdown shows MIN whole seconds (or MIN to MAX)
//   expect-focus OBJECT_PATH     the pad's (or the arrow keys') focus is on that widget
//   screenshot FILE              write the current frame to a PNG (window runs only)
//
// Mouse, gamepad and key steps go in as device events: in a window through SDL's own event
// queue, so they take the path a real device takes (a captured pointer's motion looks, a click
// over a button presses it); headless straight into the input layer's device feeder.
//
// The runner is a system of the engine's input phase, so it drives any frame loop that steps
// the engine; instant steps run back to back within a frame, timed steps span frames.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace hf {
class Engine;
}

namespace hf::app {

enum class ScriptStepKind : int32_t {
  kWait,
  kClick,
  kTap,
  kKey,
  kPress,
  kRelease,
  kMouseTo,
  kMouseMove,
  kMouseAim,
  kStick,
  kDrag,
  kSlide,
  kAutoplay,
  kExpectPref,
  kExpectActive,
  kExpectHidden,
  kExpectText,
  kExpectColour,
  kExpectFill,
  kExpectCountdown,
  kExpectFocus,
  kScreenshot
};

/// mouse-aim without SECONDS gives the hand this long to bring the crosshair on.
inline constexpr float kDefaultAimSeconds = 2.0f;

struct ScriptStep {
  ScriptStepKind kind = ScriptStepKind::kWait;
  int line = 0;           ///< 1-based line in the file.
  std::string source;     ///< The line as written, trimmed, for messages.
  std::string target;     ///< Object path, key name, preference key or file.
  std::string value;      ///< Expected value or text.
  float seconds = 0.0f;   ///< wait, key and the other timed steps. [Limit: >= 0]
  bool timed = false;     ///< SECONDS was given.
  glm::vec2 point{0.0f};  ///< tap and mouse-to: pixels from the top left; mouse-move, drag: pixels;
                          ///< stick: its position; expect-countdown: the range.
  glm::vec4 colour{0.0f}; ///< expect-colour: straight RGBA 0..1.
  bool has_alpha = false; ///< expect-colour: the alpha was given.
  float number = 0.0f;    ///< slide, expect-fill: the value.
};

struct Script {
  std::string file;  ///< For messages.
  std::vector<ScriptStep> steps;
};

struct ScriptParseResult {
  std::optional<Script> script;  ///< Set when every line was understood.
  std::string error;             ///< "FILE:LINE: what is wrong"; empty on success.
};

/// Longest script read, bytes: thousands of steps. Past it the file is refused, so --script
/// /dev/zero or a huge file cannot fill memory.
inline constexpr size_t kMaxScriptBytes = 1024 * 1024;

/// Reads script text; `file` names it in messages. A leading UTF-8 byte-order mark is skipped;
/// a NUL byte refuses the script (it is not text).
ScriptParseResult parse_script(std::string_view text, std::string file);
/// Reads and parses FILE, refusing a folder, a device or pipe that never ends, and a file of
/// more than kMaxScriptBytes.
ScriptParseResult load_script(const std::filesystem::path& file);

/// Exit codes of a scripted run.
inline constexpr int kScriptPassed = 0;
inline constexpr int kScriptFailed = 1;
inline constexpr int kScriptUnreadable = 2;

/// Asks the next game start-up to run the script in `file`.
void request_script(std::string file);
bool script_requested();
/// Called by start-up once the first scene is loaded: reads the requested script and installs
/// it on `engine`. True when there is none or it is installed; false (logged) when it cannot
/// be read, and the game should not start.
bool install_requested_script(Engine& engine);
/// The installed script has run to its end or failed.
bool script_finished();
/// The run's exit code: the script's when one ran, else `fallback`.
int script_exit_code(int fallback);
/// A headless run of the installed script: fixed frames of `dt` until it finishes. Returns the
/// exit code. A script still running after `frame_limit` frames fails.
int run_script_headless(Engine& engine, float dt, int64_t frame_limit);

/// Headless scripted runs give up after this many frames: half an hour of game at 60 Hz.
inline constexpr int64_t kScriptFrameLimit = 60LL * 60 * 30;

}  // namespace hf::app
