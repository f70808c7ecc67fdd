#include "platform/render/window.h"

#include <cstdio>
#include <cstdlib>

#include <SDL.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/render/gl_api.h"

namespace hf {

namespace {

// Desktop builds ask for 3.3 core; a phone build would ask for ES 3.0, which has every call and
// shader feature the renderer uses.
#ifdef HF_GLES
constexpr int kGlProfile = SDL_GL_CONTEXT_PROFILE_ES;
constexpr int kGlMajor = 3;
constexpr int kGlMinor = 0;
#else
constexpr int kGlProfile = SDL_GL_CONTEXT_PROFILE_CORE;
constexpr int kGlMajor = 3;
constexpr int kGlMinor = 3;
#endif

// Parses the "major.minor" that GL_VERSION starts with (ES prefixes "OpenGL ES ").
bool version_at_least(const char* text, int major, int minor) {
  if (text == nullptr) return false;
  const char* p = text;
  while (*p != '\0' && (*p < '0' || *p > '9')) ++p;
  int got_major = 0;
  int got_minor = 0;
  if (std::sscanf(p, "%d.%d", &got_major, &got_minor) != 2) return false;
  return got_major > major || (got_major == major && got_minor >= minor);
}

}  // namespace

WindowResult Window::open(const WindowConfig& config) {
  WindowResult result;
  if (config.width < 1 || config.height < 1) {
    result.error = fmt::format("window size {}x{} is not positive", config.width, config.height);
    return result;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    result.error = fmt::format("cannot start the video system (is there a display?): {}", SDL_GetError());
    return result;
  }

  std::unique_ptr<Window> window(new Window());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kGlProfile);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kGlMajor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGlMinor);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The renderer draws into its own framebuffers and only copies colour to the window.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (config.high_dpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

  window->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
  if (window->window_ == nullptr) {
    result.error = fmt::format("cannot create a {}x{} OpenGL window: {}", config.width,
                               config.height, SDL_GetError());
    return result;  // The destructor shuts the video system down again.
  }
  window->context_ = SDL_GL_CreateContext(window->window_);
  if (window->context_ == nullptr) {
    result.error = fmt::format("the driver has no OpenGL {}.{} {} context: {}", kGlMajor, kGlMinor,
                               kGlProfile == SDL_GL_CONTEXT_PROFILE_ES ? "ES" : "core",
                               SDL_GetError());
    return result;
  }
  if (std::string missing = gl::load_functions(); !missing.empty()) {
    result.error = missing;
    return result;
  }
  const auto* version = reinterpret_cast<const char*>(gl::glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(gl::glGetString(GL_RENDERER));
  if (!version_at_least(version, kGlMajor, kGlMinor)) {
    result.error = fmt::format("OpenGL {}.{} is needed, the driver gives \"{}\"", kGlMajor,
                               kGlMinor, version ? version : "nothing");
    return result;
  }
  window->gl_description_ = fmt::format("{} ({})", renderer ? renderer : "unknown renderer", version);
  window->fullscreen_ = config.fullscreen;
  window->set_vsync(config.vsync);
  window->refresh_size();
  spdlog::info("window {}x{} (drawable {}x{}), {}", window->size_.x, window->size_.y,
               window->drawable_size_.x, window->drawable_size_.y, window->gl_description_);
  result.window = std::move(window);
  return result;
}

Window::~Window() {
  if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

float Window::pixel_scale() const {
  return size_.x > 0 ? static_cast<float>(drawable_size_.x) / static_cast<float>(size_.x) : 1.0f;
}

bool Window::refresh_size() {
  const glm::ivec2 old = drawable_size_;
  SDL_GetWindowSize(window_, &size_.x, &size_.y);
  SDL_GL_GetDrawableSize(window_, &drawable_size_.x, &drawable_size_.y);
  return drawable_size_ != old;
}

bool Window::handle_event(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT || event.window.windowID != id()) return false;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      return refresh_size();
    default:
      return false;
  }
}

void Window::set_size(int width, int height) {
  if (width < 1 || height < 1) {
    spdlog::warn("window size {}x{} ignored: sizes must be positive", width, height);
    return;
  }
  SDL_SetWindowSize(window_, width, height);
  refresh_size();
}

bool Window::set_fullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    spdlog::warn("cannot {} fullscreen: {}", on ? "enter" : "leave", SDL_GetError());
    return false;
  }
  fullscreen_ = on;
  refresh_size();
  return true;
}

bool Window::set_vsync(bool on) {
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
    // Virtual displays often cannot turn it off; that costs nothing, so it is no warning.
    if (on) {
      spdlog::warn("cannot turn vsync on: {}", SDL_GetError());
    } else {
      spdlog::debug("cannot turn vsync off: {}", SDL_GetError());
    }
    vsync_ = SDL_GL_GetSwapInterval() != 0;
    return false;
  }
  vsync_ = on;
  return true;
}

void Window::present() { SDL_GL_SwapWindow(window_); }

uint32_t Window::id() const { return SDL_GetWindowID(window_); }

}  // namespace hf
