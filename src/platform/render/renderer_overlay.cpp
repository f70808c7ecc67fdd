/*
 * Turns rectangles, pictures and strings into textured quads and draws them over the window's back
 * buffer. The draw calls work out a rectangle, texture coordinates and a premultiplied colour, and
 * push_quad() appends these to one vertex list and groups neighbours that share texture and
 * program into batches. Nothing reaches the screen until render_overlay() uploads that list and
 * walks the batches in call order. Strings are rasterised once and kept in a cache, in an atlas
 * page or a texture of their own. The first quad is remembered apart, since an opaque one over the
 * whole frame hides the scene.
 */
#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <iterator>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/render/renderer.h"
#include "platform/render/renderer_impl.h"

namespace hf {

namespace {

// Adding a half before the cast rounds to nearest: 0.5 gives 128. Clamping first keeps the cast in
// range, so 1.0 gives 255.5 and ends at 255.
glm::u8vec3 to_bytes(glm::vec3 c) {
  const glm::vec3 v = glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f;
  return {static_cast<uint8_t>(v.r), static_cast<uint8_t>(v.g), static_cast<uint8_t>(v.b)};
}

}  // namespace

// Corners go in clockwise on screen from the top left, four per quad, so the vertex count over 4
// is the next quad's index. A full pool drops the quad before any state changes.
void Renderer::Impl::push_quad(GLuint texture, const Rect& r, glm::vec4 uv, glm::vec4 local,
                               glm::vec4 color, glm::vec2 fill, bool opaque, bool plain) {
  const int quad = static_cast<int>(overlay_vertices.size() / 4);
  if (quad >= config.max_overlay_quads) {
    ++building.dropped;
    if (!warned_overlay_pool) {
      spdlog::warn("more than {} overlay quads in one frame; the rest are dropped", config.max_overlay_quads);
      warned_overlay_pool = true;
    }
    return;
  }
  // `plain` is stored only together with `opaque`, so render_overlay() can test it alone before
  // replacing the quad with a clear.
  if (quad == 0) first_quad = {opaque, opaque && plain, r, color};
  if (const int page = atlas->page_of(texture); page >= 0) atlas->touch(page, frame_number);
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  overlay_vertices.push_back({{x0, y0}, {uv.x, uv.y}, {local.x, local.y}, color, fill});
  overlay_vertices.push_back({{x1, y0}, {uv.z, uv.y}, {local.z, local.y}, color, fill});
  overlay_vertices.push_back({{x1, y1}, {uv.z, uv.w}, {local.z, local.w}, color, fill});
  overlay_vertices.push_back({{x0, y1}, {uv.x, uv.w}, {local.x, local.w}, color, fill});
  const bool radial = fill.y > 0.5f;
  // Only the last batch may grow, because blending depends on call order. Textures A, A, B, A make
  // three batches, not two.
  if (!overlay_batches.empty() && overlay_batches.back().texture == texture && overlay_batches.back().radial == radial) {
    ++overlay_batches.back().quad_count;
  } else {
    overlay_batches.push_back({texture, quad, 1, radial});
  }
}

bool Renderer::Impl::overlay_hides_scene() const {
  // With nothing queued, `first_quad` may still describe an earlier queue, hence the test for
  // vertices.
  if (!first_quad.opaque || overlay_vertices.empty()) return false;
  const Rect& r = first_quad.rect;
  return r.x <= 0.0f && r.y <= 0.0f && r.x + r.width >= static_cast<float>(viewport.x) &&
         r.y + r.height >= static_cast<float>(viewport.y);
}

// `scene_hidden` must be true only if the first quad covers the frame: a plain one is then swapped
// for a clear of the whole window.
void Renderer::Impl::render_overlay(bool scene_hidden) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, viewport.x, viewport.y);
  building.overlay_quads = static_cast<int>(overlay_vertices.size() / 4);
  int skip = 0;
  if (scene_hidden && first_quad.plain) {
    // A full-frame plain rectangle is what a clear does, at a fraction of the cost.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(first_quad.color.r, first_quad.color.g, first_quad.color.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    skip = 1;
  }
  if (overlay_batches.empty() || building.overlay_quads <= skip) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Source colour is added as it is and the background scaled by 1 - alpha: half-transparent white
  // over black gives 0.5 + 0 * 0.5 = 0.5. The alpha factors leave the back buffer's own alpha
  // unchanged.
  glEnable(GL_BLEND);
  // Overlay pixels are premultiplied, so bilinear filtering never darkens a picture's edges.
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glBindVertexArray(overlay_vao);
  glBindBuffer(GL_ARRAY_BUFFER, overlay_vbo);
  const size_t bytes = sizeof(OverlayVertex) * overlay_vertices.size();
  // Fresh storage each time means the driver need not wait for draws still reading the old data.
  // Rounding up to a power of two keeps the size steady: 10 quads take 1920 bytes and get 2048.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::bit_ceil(bytes)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), overlay_vertices.data());
  glActiveTexture(GL_TEXTURE0);
  const OverlayProgram* in_use = nullptr;
  for (const OverlayBatch& b : overlay_batches) {
    // Leaves out the quad the clear replaced: with `skip` 1, a batch of quads 0 to 2 draws 2 from
    // quad 1, and a batch of quad 0 alone draws nothing.
    const int first = std::max(b.first_quad, skip);
    const int count = b.first_quad + b.quad_count - first;
    if (count <= 0) continue;
    const OverlayProgram& want = b.radial ? overlay_radial_u : overlay_u;
    if (&want != in_use) {
      glUseProgram(want.program);
      // Uniforms belong to a program, so the scale is set at each switch. In an 800-pixel-wide
      // window, pixel 800 maps to 2, the full width of clip space.
      glUniform2f(want.pixel_to_ndc, 2.0f / static_cast<float>(viewport.x), 2.0f / static_cast<float>(viewport.y));
      in_use = &want;
    }
    glBindTexture(GL_TEXTURE_2D, b.texture);
    // Six indices make a quad's two triangles, and the offset is in bytes: quad 3 starts at 3 * 6
    // * 4 = 72.
    glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<size_t>(first) * 6 * sizeof(uint32_t)));
    ++building.gl_draw_calls;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

void Renderer::draw_rect(const Rect& rect, glm::vec4 color) {
  assert(impl_->in_frame && "draw_rect outside begin_frame / end_frame");
  if (rect.width <= 0.0f || rect.height <= 0.0f) return;
  impl_->push_quad(impl_->plain_texture(), rect, impl_->plain_uv(), {0, 0, 1, 1}, premultiply(color), {1.0f, 0.0f},
                   color.a >= 1.0f, true);
}

void Renderer::draw_image(const Rect& rect, const Sprite& sprite, glm::vec4 color, float fill, FillMode mode) {
  Impl& s = *impl_;
  assert(s.in_frame && "draw_image outside begin_frame / end_frame");
  const TextureSlot* t = s.resolve(sprite.texture);
  if (t == nullptr) {
    ++s.building.dropped;
    if (!s.warned_stale_texture) {
      spdlog::warn("draw_image with an invalid or destroyed texture handle (slot {}); skipped", sprite.texture.index);
      s.warned_stale_texture = true;
    }
    return;
  }
  // Clamping would let NaN through, so a non-finite fill, even minus infinity, shows the whole
  // picture.
  fill = std::isfinite(fill) ? std::clamp(fill, 0.0f, 1.0f) : 1.0f;
  if (fill <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) return;
  Rect r = rect;
  glm::vec4 uv = sprite.uv_rect;
  if (t->fbo != 0) {
    // A rendered picture's first row is its bottom one; pictures are addressed from the top.
    uv.y = 1.0f - uv.y;
    uv.w = 1.0f - uv.w;
  }
  if (t->place.page >= 0) {
    // Into its place on the atlas page.
    const glm::vec4 p = s.atlas->uv(t->place);
    // The sprite's coordinates become shares of its place: 0.5 in a place from 0.5 to 0.75 lands
    // at 0.625.
    uv = {p.x + uv.x * (p.z - p.x), p.y + uv.y * (p.w - p.y), p.x + uv.z * (p.z - p.x), p.y + uv.w * (p.w - p.y)};
  }
  glm::vec4 local(0, 0, 1, 1);
  glm::vec2 fill_attr(1.0f, 0.0f);
  switch (mode) {
    case FillMode::kHorizontal:
      // Rectangle and coordinates shrink by the same share, so the picture is cut rather than
      // squeezed. `local` still refers to the uncut rectangle.
      r.width *= fill;
      uv.z = uv.x + (uv.z - uv.x) * fill;
      local.z = fill;
      break;
    case FillMode::kVertical:
      // Keeps the bottom part: y 10, height 100 and fill 0.25 give y 85, height 25, with
      // coordinates starting three quarters down.
      r.y += rect.height * (1.0f - fill);
      r.height *= fill;
      uv.y = uv.y + (uv.w - uv.y) * (1.0f - fill);
      local.y = 1.0f - fill;
      break;
    case FillMode::kRadial:
      // The quad stays whole; the radial program makes the cut from this amount and `local`.
      fill_attr = {fill, 1.0f};
      break;
  }
  if (t->size == glm::ivec2(1) && t->fbo == 0) {
    // One texel is one colour: drawn as a rectangle, it joins the batch around it.
    const glm::vec4 c = premultiply(color) * t->only_texel;
    // Both factors are premultiplied, so their product is too. Opacity needs tint and texel both
    // at full alpha and no cut.
    s.push_quad(s.plain_texture(), r, s.plain_uv(), local, c, fill_attr, c.a >= 1.0f && fill >= 1.0f, true);
    return;
  }
  const bool opaque = t->opaque && color.a >= 1.0f && fill >= 1.0f;
  s.push_quad(t->id, r, uv, local, premultiply(color), fill_attr, opaque);
}

void Renderer::draw_text(std::string_view utf8, glm::vec2 position, float pixel_size, glm::vec4 color,
                         TextAlign align, std::string_view family) {
  Impl& s = *impl_;
  assert(s.in_frame && "draw_text outside begin_frame / end_frame");
  if (utf8.empty() || !s.text.error().empty()) return;
  // The size is rounded to whole pixels, so 24.6 and 25 share a cached picture. A non-finite size
  // becomes 0 and is then raised to 1.
  const int size = std::clamp(static_cast<int>(std::lround(std::isfinite(pixel_size) ? pixel_size : 0.0f)), 1, kMaxTextPixelSize);
  const glm::u8vec3 rgb = to_bytes(glm::vec3(color));
  // Alpha is not part of the key: fading text reuses one texture.
  s.key_buffer.clear();
  // Whatever changes the rasterised picture must be in the key, colour included, or a string would
  // show another's picture.
  fmt::format_to(std::back_inserter(s.key_buffer), "{}|{:02x}{:02x}{:02x}|{}|{}|", size, rgb.r, rgb.g,
                 rgb.b, static_cast<int>(align), family);
  s.key_buffer.append(utf8);
  TextEntry* entry = s.text_cache.find(s.key_buffer);
  if (entry == nullptr) {
    const Image image = s.text.rasterize(utf8, size, rgb, align, family);
    TextEntry fresh;
    fresh.size = {image.width, image.height};
    if (image.width > 0 && image.height > 0) {
      int emptied = -1;
      fresh.place = s.atlas->add(image.width, image.height, image.rgba.data(), s.frame_number, false, emptied);
      // Must run before the insert below: the new entry may sit on the page just emptied and would
      // be forgotten with the old ones.
      if (emptied >= 0) s.forget_page(emptied);
      if (fresh.place.page < 0) fresh.texture = s.upload_texture(image.width, image.height, image.rgba.data());
    }
    // Cost is in texels, against the cache's texel budget. Blank strings count as 1.
    const size_t cost = std::max<size_t>(1, static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    entry = &s.text_cache.insert(s.key_buffer, fresh, cost);
  }
  if (entry->size.x <= 0 || entry->size.y <= 0) return;
  float x = position.x;
  // `position.x` is the text's centre or right end here: at 400, a 100-pixel string starts at 350
  // or 300.
  if (align == TextAlign::kCenter) x -= static_cast<float>(entry->size.x) * 0.5f;
  if (align == TextAlign::kRight) x -= static_cast<float>(entry->size.x);
  // Whole pixels keep the glyphs as crisp as the rasteriser made them.
  const Rect r{std::floor(x + 0.5f), std::floor(position.y + 0.5f), static_cast<float>(entry->size.x),
               static_cast<float>(entry->size.y)};
  const float a = std::clamp(color.a, 0.0f, 1.0f);
  // The colour is already in the picture's premultiplied texels, so all four channels are scaled
  // by alpha alone. Text is never marked opaque, so it cannot hide the scene.
  if (entry->place.page >= 0) {
    s.push_quad(s.atlas->texture(entry->place.page), r, s.atlas->uv(entry->place), {0, 0, 1, 1}, glm::vec4(a), {1.0f, 0.0f});
  } else {
    s.push_quad(entry->texture, r, {0, 0, 1, 1}, {0, 0, 1, 1}, glm::vec4(a), {1.0f, 0.0f});
  }
}

glm::vec2 Renderer::measure_text(std::string_view utf8, float pixel_size, std::string_view family) {
  // Same rounding as draw_text(), so the measured block matches the drawn one.
  const int size = std::clamp(static_cast<int>(std::lround(std::isfinite(pixel_size) ? pixel_size : 0.0f)), 1, kMaxTextPixelSize);
  return glm::vec2(impl_->text.measure(utf8, size, family));
}

}  // namespace hf
