#pragma once
// Texture pages that the overlay's small pictures share: rendered strings and a block of plain
// white for rectangles. A software renderer pays dearly each time a draw names another
// texture, so a HUD whose strings and panels sit on one page is drawn in one or two calls
// instead of one per string.
//
// Pictures are packed on shelves (rows of one height), which suits strings: many of a few
// heights. Nothing is freed one by one. Strings can be laid out again, so when every page is
// full the page used least recently is emptied whole and its owner forgets what was on it; but
// never a page drawn from in the current frame (quads already queued still read it) and never
// a page holding a picture, which cannot be made again. Needs a current GL context.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace hf {

class OverlayAtlas {
 public:
  struct Place {
    int page = -1;         ///< -1: not in the atlas.
    glm::ivec2 origin{0};  ///< Top-left texel on the page.
    glm::ivec2 size{0};    ///< Texels.
  };

  /// [Limit: page_size 64..4096, max_pages >= 1]
  OverlayAtlas(int page_size, int max_pages);
  ~OverlayAtlas();
  OverlayAtlas(const OverlayAtlas&) = delete;
  OverlayAtlas& operator=(const OverlayAtlas&) = delete;

  /// Finds room for a width x height picture of premultiplied RGBA rows (top row first) and
  /// uploads it there. Page -1 when it cannot be placed: larger than a page, or every page
  /// full and none may be emptied. `emptied` gets the page emptied to make room, or -1.
  /// `keep`: a picture that cannot be made again, whose page is never emptied; it also has its
  /// edge texels repeated round it, so drawn scaled it filters at its edges as a texture of its
  /// own would.
  Place add(int width, int height, const uint8_t* rgba, uint64_t frame, bool keep, int& emptied);

  /// Marks a page as drawn from in `frame`.
  void touch(int page, uint64_t frame) { pages_[static_cast<size_t>(page)].last_used = frame; }
  unsigned texture(int page) const { return pages_[static_cast<size_t>(page)].texture; }
  /// The page a texture is, or -1.
  int page_of(unsigned texture) const;
  /// u0, v0, u1, v1 of a place, v = 0 at its top.
  glm::vec4 uv(const Place& p) const;
  /// A point inside the white block every page has.
  glm::vec2 white_uv() const;
  int pages() const { return static_cast<int>(pages_.size()); }

 private:
  struct Shelf {
    int y = 0;
    int height = 0;
    int x = 0;  ///< Next free column.
  };
  struct Page {
    unsigned texture = 0;
    std::vector<Shelf> shelves;
    int next_y = 0;  ///< Top of the space no shelf has taken.
    uint64_t last_used = 0;
    bool kept = false;  ///< Holds a picture to keep: never emptied.
  };
  int add_page();
  void reset(Page& page);
  bool place_on(Page& page, int width, int height, glm::ivec2& origin);

  int page_size_;
  int max_pages_;
  std::vector<Page> pages_;
};

}  // namespace hf
