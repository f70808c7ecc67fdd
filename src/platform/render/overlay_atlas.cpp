#include "platform/render/overlay_atlas.h"

#include <algorithm>
#include <vector>

#include "platform/render/gl_api.h"

namespace hf {

using namespace gl;

namespace {
// Transparent texels kept round each picture, so filtering at its edge never reads a
// neighbour's.
constexpr int kPad = 1;
// The white block in every page's top-left corner; its middle texel is what rectangles read.
constexpr int kWhite = 4;
// A picture goes on a shelf at most this much taller than itself (a quarter, plus a couple of
// texels), so short strings do not waste tall shelves.
constexpr int kShelfSlackDivisor = 4;
constexpr int kShelfSlackTexels = 2;
}  // namespace

OverlayAtlas::OverlayAtlas(int page_size, int max_pages)
    : page_size_(std::clamp(page_size, 64, 4096)), max_pages_(std::max(max_pages, 1)) {
  add_page();
}

OverlayAtlas::~OverlayAtlas() {
  for (Page& p : pages_) glDeleteTextures(1, &p.texture);
}

int OverlayAtlas::add_page() {
  Page page;
  page.texture = gl::make_texture(GL_RGBA8, {page_size_, page_size_}, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  pages_.push_back(page);
  reset(pages_.back());
  return static_cast<int>(pages_.size()) - 1;
}

void OverlayAtlas::reset(Page& page) {
  page.kept = false;
  page.shelves.clear();
  page.next_y = 0;
  // The white block sits on a shelf of its own height that later pictures may share.
  const std::vector<uint8_t> white(static_cast<size_t>(kWhite * kWhite * 4), 255);
  glBindTexture(GL_TEXTURE_2D, page.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhite, kWhite, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
  page.shelves.push_back({0, kWhite + kPad, kWhite + kPad});
  page.next_y = kWhite + kPad;
}

bool OverlayAtlas::place_on(Page& page, int width, int height, glm::ivec2& origin) {
  const int w = width + kPad;
  const int h = height + kPad;
  for (Shelf& s : page.shelves) {
    if (s.height < h || s.height > h + h / kShelfSlackDivisor + kShelfSlackTexels || s.x + w > page_size_) continue;
    origin = {s.x, s.y};
    s.x += w;
    return true;
  }
  if (page.next_y + h > page_size_) return false;
  page.shelves.push_back({page.next_y, h, w});
  origin = {0, page.next_y};
  page.next_y += h;
  return true;
}

OverlayAtlas::Place OverlayAtlas::add(int width, int height, const uint8_t* rgba, uint64_t frame, bool keep,
                                      int& emptied) {
  emptied = -1;
  Place place;
  // Pictures keep a frame of their own edge texels on every side; strings a transparent texel
  // to the right and below, next to the previous one's.
  const int frame_px = keep ? kPad : 0;
  const int w = width + 2 * frame_px;
  const int h = height + 2 * frame_px;
  if (width < 1 || height < 1 || w + kPad > page_size_ || h + kPad > page_size_) return place;
  glm::ivec2 origin{0};
  int page = -1;
  for (size_t i = 0; i < pages_.size() && page < 0; ++i)
    if (place_on(pages_[i], w, h, origin)) page = static_cast<int>(i);
  if (page < 0 && static_cast<int>(pages_.size()) < max_pages_) {
    page = add_page();
    if (!place_on(pages_[static_cast<size_t>(page)], w, h, origin)) return place;
  }
  if (page < 0) {
    // Every page is full: empty the one of strings alone drawn from longest ago, unless that
    // was this frame.
    auto oldest = pages_.end();
    for (auto it = pages_.begin(); it != pages_.end(); ++it)
      if (!it->kept && (oldest == pages_.end() || it->last_used < oldest->last_used)) oldest = it;
    if (oldest == pages_.end() || oldest->last_used >= frame) return place;
    reset(*oldest);
    page = static_cast<int>(oldest - pages_.begin());
    emptied = page;
    if (!place_on(*oldest, w, h, origin)) return place;
  }
  Page& p = pages_[static_cast<size_t>(page)];
  glBindTexture(GL_TEXTURE_2D, p.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The padding is written too: an emptied page still holds what was there before.
  const int row = w + kPad;
  std::vector<uint8_t> padded(static_cast<size_t>(row * (h + kPad)) * 4, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int sx = std::clamp(x - frame_px, 0, width - 1);
      const int sy = std::clamp(y - frame_px, 0, height - 1);
      const bool inside = x - frame_px == sx && y - frame_px == sy;
      if (!inside && frame_px == 0) continue;
      std::copy_n(rgba + (static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)) * 4, 4,
                  padded.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(y) * static_cast<size_t>(row) + static_cast<size_t>(x)) * 4));
    }
  }
  glTexSubImage2D(GL_TEXTURE_2D, 0, origin.x, origin.y, row, h + kPad, GL_RGBA, GL_UNSIGNED_BYTE, padded.data());
  p.last_used = frame;
  p.kept = p.kept || keep;
  place.page = page;
  place.origin = origin + frame_px;
  place.size = {width, height};
  return place;
}

int OverlayAtlas::page_of(unsigned texture) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].texture == texture) return static_cast<int>(i);
  return -1;
}

glm::vec4 OverlayAtlas::uv(const Place& p) const {
  const float s = static_cast<float>(page_size_);
  return {static_cast<float>(p.origin.x) / s, static_cast<float>(p.origin.y) / s,
          static_cast<float>(p.origin.x + p.size.x) / s, static_cast<float>(p.origin.y + p.size.y) / s};
}

glm::vec2 OverlayAtlas::white_uv() const {
  const float c = (static_cast<float>(kWhite) * 0.5f) / static_cast<float>(page_size_);
  return {c, c};
}

}  // namespace hf
