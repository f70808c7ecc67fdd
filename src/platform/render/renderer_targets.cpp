/*
 * Creates the framebuffers that 3D drawing goes into besides the window's own, runs an off-screen
 * view from start to finish, and reads finished pixels back. A render target lives in a texture
 * slot that also owns a depth renderbuffer and a framebuffer. Its view runs begin_view, then
 * queued items, then end_view, which draws them through render_3d, or cancel_view, which drops
 * them. Views share the item list, camera and counters in Impl, so they may neither nest nor
 * overlap a frame. Readback goes through one helper for both targets and the window, and PNG
 * saving builds on that.
 */
#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/render/renderer.h"
#include "platform/render/renderer_impl.h"
#include "platform/render/window.h"

namespace hf {

// The window's own framebuffer takes the frame; only multisampling needs a target of ours,
// resolved into the window before the overlay goes on.
std::string Renderer::Impl::ensure_msaa_target(glm::ivec2 size) {
  // With one sample or fewer nothing is allocated. Otherwise the work is repeated only when the
  // size changes.
  if (config.msaa_samples <= 1 || (size == msaa_size && msaa_fbo != 0)) return {};
  if (msaa_fbo == 0) {
    glGenFramebuffers(1, &msaa_fbo);
    glGenRenderbuffers(1, &msaa_color);
    glGenRenderbuffers(1, &msaa_depth);
    glGenFramebuffers(1, &resolve_fbo);
    glGenRenderbuffers(1, &resolve_color);
  }
  // The object names are generated once. A new size only gives the same names new storage and
  // attaches them again.
  glBindRenderbuffer(GL_RENDERBUFFER, resolve_color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolve_color);
  const bool resolve_complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindRenderbuffer(GL_RENDERBUFFER, msaa_color);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, config.msaa_samples, GL_RGBA8, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, config.msaa_samples, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa_depth);
  // The status call looks only at the framebuffer bound at that moment, so the resolve
  // framebuffer's answer had to be kept before msaa_fbo was bound.
  const bool complete = resolve_complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) return fmt::format("the {}x{} {}x MSAA framebuffer is incomplete", size.x, size.y, config.msaa_samples);
  msaa_size = size;
  return {};
}

// Sizes are checked before a slot is taken, so a refused size leaves nothing to undo.
TextureResult Renderer::create_render_target(int width, int height) {
  GLint max_texture = 0;
  GLint max_renderbuffer = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_renderbuffer);
  // Colour is a texture and depth a renderbuffer, so the smaller limit rules: with 16384 and 8192,
  // a side may be at most 8192.
  const int max_size = std::min(max_texture, max_renderbuffer);
  if (width < 1 || height < 1 || width > max_size || height > max_size) {
    return TextureResult::failure(fmt::format("render target size {}x{} is outside 1..{}", width, height, max_size));
  }
  Impl& s = *impl_;
  const uint32_t index = s.take_texture_slot();
  TextureSlot& t = s.textures[index];
  t.id = make_texture(GL_RGBA8, {width, height}, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.id, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  // A new target shows nothing until a view renders into it, not whatever the driver left there.
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  t.size = {width, height};
  t.live = true;
  if (!complete) {
    // The slot is released and its index returned to the free list, so a failed creation does not
    // use one up.
    s.release_texture(t);
    s.recycle(s.free_textures, index);
    return TextureResult::failure(fmt::format("the {}x{} render target's framebuffer is incomplete", width, height));
  }
  return TextureHandle{index, t.generation};
}

bool Renderer::is_render_target(TextureHandle texture) const {
  const TextureSlot* t = impl_->resolve(texture);
  // GL never generates the name 0 for a framebuffer, so 0 marks a plain texture.
  return t != nullptr && t->fbo != 0;
}

// On false in_view stays unset, so the caller must not go on to end_view or cancel_view, which
// both assert it.
bool Renderer::begin_view(TextureHandle target, const Camera& camera, const ViewOptions& options) {
  Impl& s = *impl_;
  assert(!s.in_frame && "begin_view inside begin_frame / end_frame");
  assert(!s.in_view && "begin_view called twice without end_view");
  const TextureSlot* t = s.resolve(target);
  if (t == nullptr || t->fbo == 0) {
    if (!s.warned_view_target) {
      spdlog::warn("begin_view with a texture handle (slot {}) that is {}; the view is skipped", target.index,
                   t == nullptr ? "invalid or destroyed" : "not a render target");
      s.warned_view_target = true;
    }
    return false;
  }
  s.in_view = true;
  // The handle is kept, not the slot pointer, so that end_view can look it up again and notice a
  // target destroyed in between.
  s.view_target = target;
  s.view_options = options;
  s.camera = camera;
  s.view = view_matrix(camera);
  // The casts keep the division from truncating: 512 by 256 gives 2.0, and 256 by 512 gives 0.5,
  // not 0.
  s.set_frustum(static_cast<float>(t->size.x) / static_cast<float>(std::max(t->size.y, 1)));
  s.items.clear();
  s.building = {};
  return true;
}

void Renderer::end_view() {
  Impl& s = *impl_;
  assert(s.in_view && "end_view without begin_view");
  s.in_view = false;
  const TextureSlot* t = s.resolve(s.view_target);
  if (t == nullptr) {
    // Destroyed while the view was being queued: nothing left to draw into.
    s.flush_dead();
    s.last_view = s.building;
    return;
  }
  PassTarget pass;
  pass.fbo = t->fbo;
  pass.size = t->size;
  pass.shadows = s.view_options.shadows;
  pass.fog = s.view_options.fog;
  pass.sky = s.view_options.sky;
  pass.clear = premultiply(s.view_options.clear_color);
  // Makes render_shadow fit a map to this view's camera and draw still and moving casters afresh,
  // instead of using the kept still map.
  pass.frame = false;
  pass_timer().mark(RenderPass::kCpu);
  s.render_3d(pass);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  pass_timer().mark(RenderPass::kTargets);
  s.flush_dead();
  s.last_view = s.building;
  pass_timer().count(s.building.gl_draw_calls, s.building.triangles);
  s.items.clear();
  // GL keeps an error until it is read, so the one logged may come from a call made before this
  // view.
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) spdlog::warn("OpenGL error 0x{:04x} during an off-screen view", e);
}

// Nothing is drawn, and last_view keeps the figures of the view ended before.
void Renderer::cancel_view() {
  Impl& s = *impl_;
  assert(s.in_view && "cancel_view without begin_view");
  s.in_view = false;
  s.items.clear();
  s.flush_dead();
}

FrameStats Renderer::view_stats() const { return impl_->last_view; }

namespace {
// GL rows start at the bottom; images start at the top. Framebuffer 0 is the window's, read
// from its back buffer.
Image read_framebuffer(GLuint fbo, glm::ivec2 size) {
  Image image;
  image.width = size.x;
  image.height = size.y;
  const size_t row = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> raw(row * static_cast<size_t>(image.height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  // GL_BACK is valid only for the window's framebuffer, and a framebuffer object is read by its
  // attachment.
  glReadBuffer(fbo == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
  // Rows must follow each other without padding, as raw holds exactly width * 4 bytes for each.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  image.rgba.resize(raw.size());
  for (int y = 0; y < image.height; ++y) {
    // Flips the rows: with a height of 3, image row 0 comes from raw row 2 and row 2 from raw row
    // 0.
    std::memcpy(&image.rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(image.height - 1 - y) * row], row);
  }
  return image;
}
}  // namespace

Image Renderer::read_target(TextureHandle target) const {
  const TextureSlot* t = impl_->resolve(target);
  if (t == nullptr || t->fbo == 0) return Image{};
  return read_framebuffer(t->fbo, t->size);
}

// Works only between rendering a frame and presenting it; otherwise the image is empty, which
// save_png recognises by its zero width.
Image Renderer::read_pixels() const {
  const Impl& s = *impl_;
  // Once presented, the back buffer holds whatever the window system left there.
  if (!s.has_frame || s.frame_presents != s.window->presents()) return Image{};
  return read_framebuffer(0, s.viewport);
}

Status Renderer::save_png(const std::string& path) const {
  const Image image = read_pixels();
  if (image.width == 0)
    return Status::failure(fmt::format("cannot save {}: no frame is waiting to be shown (none rendered since the last present)", path));
  return write_png(image, path);
}

}  // namespace hf
