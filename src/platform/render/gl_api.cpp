#include "platform/render/gl_api.h"

#include <SDL.h>
#include <fmt/format.h>

namespace hf::gl {

#define HF_GL_DEFINE(type, name) type name = nullptr;
HF_GL_FUNCTIONS(HF_GL_DEFINE)
#undef HF_GL_DEFINE

namespace {
bool g_loaded = false;
}

std::string load_functions() {
#define HF_GL_LOAD(type, name)                                                  \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));                  \
  if (name == nullptr) return fmt::format("OpenGL function {} is not available", #name);
  HF_GL_FUNCTIONS(HF_GL_LOAD)
#undef HF_GL_LOAD
  g_loaded = true;
  return {};
}

bool functions_loaded() { return g_loaded; }

}  // namespace hf::gl
