#include "platform/render/window.h"

#include <cstdio>
#include <cstdlib>

#include <SDL.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/render/gl_api.h"
#include "platform/render/pass_timer.h"

namespace hf {

namespace {

// ES 3.0 has every call and shader feature the renderer uses, so desktop builds can run in
// it too (HF_GL=es), which is how a phone's renderer is tried out on a desktop.
struct ContextKind {
  int profile;
  int major;
  int minor;
  const char* name;
};
constexpr ContextKind kDesktopContext{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, "OpenGL 3.3 core"};
constexpr ContextKind kEsContext{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, "OpenGL ES 3.0"};

// The context asked for, or an error naming the bad HF_GL.
bool pick_context(GlApi api, bool& es, std::string& error) {
#ifdef HF_GLES
  constexpr bool kBuildIsEs = true;
#else
  constexpr bool kBuildIsEs = false;
#endif
  if (api == GlApi::kDefault) {
    const char* env = std::getenv("HF_GL");
    const std::string want = env ? env : "";
    if (want.empty()) {
      api = kBuildIsEs ? GlApi::kEs : GlApi::kDesktop;
    } else if (want == "es") {
      api = GlApi::kEs;
    } else if (want == "gl") {
      api = GlApi::kDesktop;
    } else {
      error = fmt::format("HF_GL is \"{}\": it may be \"gl\" (OpenGL 3.3 core) or \"es\" (OpenGL ES 3.0)", want);
      return false;
    }
  }
  if (kBuildIsEs && api == GlApi::kDesktop) {
    error = "this build of the renderer is for OpenGL ES 3.0 only";
    return false;
  }
  es = api == GlApi::kEs;
  return true;
}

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
  if (config.width < 1 || config.height < 1) {
    return WindowResult::failure(fmt::format("window size {}x{} is not positive", config.width, config.height));
  }
  bool es = false;
  if (std::string why; !pick_context(config.api, es, why)) return WindowResult::failure(std::move(why));
  const ContextKind& kind = es ? kEsContext : kDesktopContext;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return WindowResult::failure(fmt::format("cannot start the video system (is there a display?): {}", SDL_GetError()));
  }

  std::unique_ptr<Window> window(new Window());
  window->gles_ = es;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kind.profile);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kind.major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.minor);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The renderer draws the frame straight into the window, so the window has the depth buffer.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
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
    return WindowResult::failure(fmt::format("cannot create a {}x{} OpenGL window: {}", config.width,
                               config.height, SDL_GetError()));  // The destructor shuts the video system down again.
  }
  window->context_ = SDL_GL_CreateContext(window->window_);
  if (window->context_ == nullptr) {
    return WindowResult::failure(fmt::format("the driver has no {} context: {}", kind.name, SDL_GetError()));
  }
  if (std::string missing = gl::load_functions(); !missing.empty()) {
    return WindowResult::failure(missing);
  }
  const auto* version = reinterpret_cast<const char*>(gl::glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(gl::glGetString(GL_RENDERER));
  if (!version_at_least(version, kind.major, kind.minor)) {
    return WindowResult::failure(fmt::format("{} is needed, the driver gives \"{}\"", kind.name, version ? version : "nothing"));
  }
  window->gl_description_ = fmt::format("{} ({})", renderer ? renderer : "unknown renderer", version);
  window->fullscreen_ = config.fullscreen;
  window->set_vsync(config.vsync);
  window->refresh_size();
  spdlog::info("window {}x{} (drawable {}x{}), {}", window->size_.x, window->size_.y,
               window->drawable_size_.x, window->drawable_size_.y, window->gl_description_);
  return window;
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
  if (drawable_size_ == old) return false;
  // The frame is drawn straight into the window's buffers, and a software driver looks at
  // the window's size again only after a swap: until then it keeps drawing at the old size.
  // What the swap shows is the last frame once more, and the back buffer it leaves is not a
  // finished frame any more.
  if (context_ != nullptr && old != glm::ivec2(0)) {
    SDL_GL_SwapWindow(window_);
    ++presents_;
  }
  return true;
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

void Window::present() {
  pass_timer().mark(RenderPass::kCpu);
  SDL_GL_SwapWindow(window_);
  ++presents_;
  pass_timer().mark(RenderPass::kSwap);
  pass_timer().frame_done();
}

uint32_t Window::id() const { return SDL_GetWindowID(window_); }

}  // namespace hf
