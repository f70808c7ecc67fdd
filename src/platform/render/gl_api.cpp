/*
 * Defines the renderer's table of OpenGL function pointers and fills it by name through SDL. Until
 * load_functions() has succeeded with a context current, the pointers may be null, so
 * depth_range() and make_texture() must not be called before it.
 */
#include "platform/render/gl_api.h"

#include <SDL.h>
#include <fmt/format.h>

namespace hf::gl {

#define HF_GL_DEFINE(type, name) type name = nullptr;
HF_GL_FUNCTIONS(HF_GL_DEFINE)
#undef HF_GL_DEFINE

namespace {
bool g_loaded = false;
PFNGLDEPTHRANGEFPROC g_depth_range_f = nullptr;
#ifndef HF_GLES
PFNGLDEPTHRANGEPROC g_depth_range_d = nullptr;
#endif
}  // namespace

std::string load_functions() {
// The return leaves load_functions() itself at the first missing name; pointers resolved before it
// stay set, while g_loaded is not touched.
#define HF_GL_LOAD(type, name)                                                  \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));                  \
  if (name == nullptr) return fmt::format("OpenGL function {} is not available", #name);
  HF_GL_FUNCTIONS(HF_GL_LOAD)
#undef HF_GL_LOAD
  g_depth_range_f = reinterpret_cast<PFNGLDEPTHRANGEFPROC>(SDL_GL_GetProcAddress("glDepthRangef"));
#ifndef HF_GLES
  g_depth_range_d = reinterpret_cast<PFNGLDEPTHRANGEPROC>(SDL_GL_GetProcAddress("glDepthRange"));
  // Either variant is enough, because depth_range() falls back to the double version when the
  // float one is null.
  if (g_depth_range_f == nullptr && g_depth_range_d == nullptr)
    return "OpenGL function glDepthRangef (or glDepthRange) is not available";
#else
  if (g_depth_range_f == nullptr) return "OpenGL function glDepthRangef is not available";
#endif
  g_loaded = true;
  return {};
}

bool functions_loaded() { return g_loaded; }

void depth_range(float near_value, float far_value) {
#ifndef HF_GLES
  if (g_depth_range_f == nullptr) {
    g_depth_range_d(near_value, far_value);
    return;
  }
#endif
  g_depth_range_f(near_value, far_value);
}

// The caller owns the returned name and must delete it.
GLuint make_texture(GLenum internal_format, glm::ivec2 size, GLenum format, GLenum type, const void* pixels) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal_format), size.x, size.y, 0, format, type, pixels);
  // Only level 0 is uploaded, and GL's default minifying filter needs mipmaps, so without this
  // line the texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return id;
}

}  // namespace hf::gl
