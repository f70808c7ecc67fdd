#include <algorithm>
#include <cstdint>
#include <vector>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/renderer.h"
#include "platform/render/renderer_impl.h"

namespace hf {

namespace {

// Slope-scaled bias for the shadow pass; with the normal offset in the shader this keeps low-poly
// faces at grazing sun angles clean.
constexpr float kShadowSlopeBias = 2.0f;
constexpr float kShadowConstantBias = 2.0f;

}  // namespace

std::string Renderer::Impl::make_shadow_map(ShadowMap& m, int size) {
  m.depth = make_texture(GL_DEPTH_COMPONENT24, {size, size}, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &m.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.depth, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) return fmt::format("the {}x{} shadow-map framebuffer is incomplete", size, size);
  return {};
}

// The shadow passes draw their casters again, visible or not, grouped by mesh after the
// drawing order; see-through draws cast nothing.
void Renderer::Impl::append_casters(ShadowRole role, std::vector<DrawGroup>& out, bool anchored) {
  out.clear();
  const size_t start = order.size();
  const float reach = env.shadow_distance * (1.0f + kShadowAnchorMargin) + kStillCasterSlackMetres;
  for (uint32_t i = 0; i < items.size(); ++i) {
    const DrawItem& d = items[i];
    if (d.options.shadow != role || d.tint.a < 1.0f) continue;
    // What lies out of the anchored map's reach casts nothing into it.
    if (anchored && glm::length(d.centre - shadow_anchor.centre) - d.radius > reach) continue;
    order.push_back(i);
  }
  std::sort(order.begin() + static_cast<std::ptrdiff_t>(start), order.end(),
            [this](uint32_t a, uint32_t b) { return items[a].mesh < items[b].mesh; });
  for (size_t i = start; i < order.size();) {
    DrawGroup g{items[order[i]].mesh, static_cast<uint32_t>(i), 0, false, 0.0f};
    for (; i < order.size() && items[order[i]].mesh == g.mesh; ++i) ++g.count;
    out.push_back(g);
  }
}

// Which still casters the still map holds, and seen how: their meshes and places, summed so
// that the order they came in does not matter, and the sun's view.
uint64_t Renderer::Impl::still_casters_key(const ShadowFrame& shadow) const {
  const auto mix = [](uint64_t h) {
    // splitmix64's finaliser: every input bit reaches every output bit.
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    return h ^ (h >> 31);
  };
  const auto hash_bytes = [&mix](const void* data, size_t n, uint64_t seed) {
    const auto* b = static_cast<const uint8_t*>(data);
    uint64_t h = seed;
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    return mix(h);
  };
  uint64_t key = hash_bytes(glm::value_ptr(shadow.view_proj), sizeof(float) * 16, 0xcbf29ce484222325ull);
  for (const DrawGroup& g : still_groups) {
    const uint64_t mesh = (static_cast<uint64_t>(g.mesh) << 32) | meshes[g.mesh].generation;
    for (uint32_t k = g.first; k < g.first + g.count; ++k)
      key += hash_bytes(glm::value_ptr(items[order[k]].model), sizeof(float) * 16, mix(mesh));
  }
  return key;
}

void Renderer::Impl::restore_frame_map(bool still_redrawn) {
  const int size = config.shadow_map_size;
  int64_t area = 0;
  for (const glm::ivec4& r : moving_rects) area += static_cast<int64_t>(r.z - r.x) * (r.w - r.y);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, still_shadow.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_shadow.fbo);
  // Past a quarter of the map one copy of it all is cheaper than many small ones.
  if (still_redrawn || !frame_map_copied || area * 4 > static_cast<int64_t>(size) * size) {
    glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    frame_map_copied = true;
  } else {
    for (const glm::ivec4& r : moving_rects)
      glBlitFramebuffer(r.x, r.y, r.z, r.w, r.x, r.y, r.z, r.w, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  }
}

void Renderer::Impl::note_moving_rects(const ShadowFrame& shadow) {
  const int size = config.shadow_map_size;
  moving_rects.clear();
  for (const DrawGroup& g : moving_groups) {
    for (uint32_t k = g.first; k < g.first + g.count; ++k) {
      const DrawItem& d = items[order[k]];
      const glm::vec4 c = shadow.view_proj * glm::vec4(d.centre, 1.0f);
      const glm::vec2 at = (glm::vec2(c) * 0.5f + 0.5f) * static_cast<float>(size);
      // The sphere's shadow in texels, and a texel more for the filter and the depth bias.
      const float r = d.radius / std::max(shadow.texel_metres, 1e-6f) + 2.0f;
      const glm::ivec4 rect(glm::clamp(glm::ivec2(glm::floor(at - r)), 0, size),
                            glm::clamp(glm::ivec2(glm::ceil(at + r)), 0, size));
      if (rect.z > rect.x && rect.w > rect.y) moving_rects.push_back(rect);
    }
  }
}

GLuint Renderer::Impl::render_shadow(const PassTarget& pass, float aspect, glm::vec3 sun, ShadowFrame& shadow) {
  const int size = config.shadow_map_size;
  const auto begin_map = [&](const ShadowMap& m, bool clear) {
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    if (clear) glClear(GL_DEPTH_BUFFER_BIT);
    // Both faces cast: ground tiles and leaves are single-sided.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(kShadowSlopeBias, kShadowConstantBias);
    glUseProgram(shadow_u.program);
    glUniformMatrix4fv(shadow_u.view_proj, 1, GL_FALSE, glm::value_ptr(shadow.view_proj));
  };
  GLuint result = frame_shadow.depth;
  if (!pass.frame) {
    // An off-screen view's shadows are its own, fitted to its slice, and not kept.
    shadow = fit_sun_shadow(camera, aspect, sun, env.shadow_distance, size);
    frame_map_copied = false;  // The frame's copy of the still map is overwritten here.
    begin_map(frame_shadow, true);
    draw_casters(still_groups);
    draw_casters(moving_groups);
  } else {
    // The frame's map covers a ball about a point that stays put while the camera wanders
    // within the margin, so still shadows drawn once serve until the camera leaves it (or a
    // still caster moves, or the sun does).
    const float margin = env.shadow_distance * kShadowAnchorMargin;
    shadow = fit_sun_ball(shadow_anchor.centre, sun, env.shadow_distance + margin, size);
    const uint64_t key = still_casters_key(shadow);
    const bool redrawn = !still_valid || key != still_key;
    if (redrawn) {
      begin_map(still_shadow, true);
      draw_casters(still_groups);
      still_key = key;
      still_valid = true;
      ++still_redraws;
      pass_timer().still_shadow_drawn();
    }
    if (moving_groups.empty()) {
      result = still_shadow.depth;
    } else {
      restore_frame_map(redrawn);
      begin_map(frame_shadow, false);
      draw_casters(moving_groups);
      note_moving_rects(shadow);
    }
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  if (pass.frame) pass_timer().mark(RenderPass::kShadow);
  return result;
}

}  // namespace hf
