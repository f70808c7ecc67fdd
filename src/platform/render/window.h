#pragma once
// The game's one window and its OpenGL context: 3.3 core, or ES 3.0 as a phone has it. Events
// are polled by the input layer; it hands window events back here so the window can follow
// resizes.

#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/status.h"

struct SDL_Window;
union SDL_Event;

namespace hf {

/// Which OpenGL the window's context speaks.
enum class GlApi : uint8_t {
  kDefault,  ///< HF_GL from the environment ("gl" or "es"), else the build's own: 3.3 core,
             ///< or ES 3.0 in an HF_GLES build (which has no other).
  kDesktop,  ///< OpenGL 3.3 core.
  kEs,       ///< OpenGL ES 3.0.
};

struct WindowConfig {
  std::string title = "Huntfall";
  int width = 1280;        ///< Logical points (pixels on a low-DPI screen). [Limit: >= 1]
  int height = 720;        ///< Logical points. [Limit: >= 1]
  bool resizable = true;
  bool fullscreen = false;  ///< Borderless desktop-sized fullscreen.
  bool hidden = false;      ///< Never shown: screenshots and tests. Rendering still works.
  bool vsync = true;
  bool high_dpi = true;     ///< Ask for a full-resolution drawable on high-DPI screens.
  GlApi api = GlApi::kDefault;
};

class Window;

/// The open window, or why there is none: no display, no GL 3.3 (or ES 3.0), ...
using WindowResult = Result<std::unique_ptr<Window>>;

class Window {
 public:
  /// Opens the window and makes its GL context current. Fails, with a message and without
  /// side effects left behind, when there is no display, the driver lacks the OpenGL asked
  /// for, or HF_GL names none.
  static WindowResult open(const WindowConfig& config);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  glm::ivec2 size() const { return size_; }                    ///< Logical points.
  glm::ivec2 drawable_size() const { return drawable_size_; }  ///< Pixels the GL draws.
  float pixel_scale() const;  ///< Drawable pixels per logical point (2 on most "retina" screens).

  /// Re-reads the window and drawable sizes; returns true when the drawable size changed.
  bool refresh_size();
  /// Feed every SDL event here; returns true when it resized this window.
  bool handle_event(const SDL_Event& event);
  void set_size(int width, int height);  ///< Logical points. [Limit: >= 1]

  bool set_fullscreen(bool on);  ///< Returns false, with a warning, when the system refuses.
  bool toggle_fullscreen() { return set_fullscreen(!fullscreen_); }
  bool fullscreen() const { return fullscreen_; }

  bool set_vsync(bool on);  ///< Returns false when the driver cannot change the swap interval.
  bool vsync() const { return vsync_; }

  void present();  ///< Swaps the back buffer to the screen; what it held is gone after.
  uint64_t presents() const { return presents_; }  ///< Frames presented so far.

  SDL_Window* sdl_window() const { return window_; }
  uint32_t id() const;                                  ///< SDL window id, to match events.
  const std::string& gl_description() const { return gl_description_; }  ///< Vendor and version.
  bool gles() const { return gles_; }  ///< The context is OpenGL ES.

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  glm::ivec2 size_{0};
  glm::ivec2 drawable_size_{0};
  bool fullscreen_ = false;
  bool vsync_ = false;
  uint64_t presents_ = 0;
  bool gles_ = false;
  std::string gl_description_;
};

}  // namespace hf
