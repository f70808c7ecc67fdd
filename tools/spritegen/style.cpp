#include <algorithm>

#include "recipes.h"
#include "vector.h"

namespace spritegen {

void draw_card(Image& img, float corner_share) {
  const float w = static_cast<float>(img.width), h = static_cast<float>(img.height);
  const float unit = std::min(w, h);
  const float border = std::max(2.0f, unit * 0.022f);
  const glm::vec2 c(w * 0.5f, h * 0.5f);
  const Sdf outer = rounded_box(c, c - 1.0f, unit * corner_share);
  fill(img, outer, linear({0.0f, 0.0f}, {0.0f, h}, hex(0xFFF6E0), hex(0xE8CF9E)));
  // A soft light in the upper middle: the subject stands in it, the corners fall off.
  fill(img, intersect(outer, circle({c.x, h * 0.38f}, unit * 0.62f)),
       radial({c.x, h * 0.38f}, unit * 0.62f, hex(0xFFFFFF, 0.55f), hex(0xFFFFFF, 0.0f)));
  fill(img, edge_band(grown(outer, -border * 0.5f), border), hex(0xB9883E));
}

void drop_shadow(Image& img, const Image& subject, glm::vec2 offset, int blur, float opacity) {
  Image shade(subject.width, subject.height);
  for (size_t i = 0; i < shade.px.size(); ++i) shade.px[i] = glm::vec4(0.0f, 0.0f, 0.0f, subject.px[i].a);
  composite(img, blurred(shade, blur), offset, 1.0f, opacity);
}

Image contact_sheet(const std::vector<Image>& pictures) {
  // Rows no wider than this; the panel colour is the dark green most pictures sit on.
  constexpr int kRowWidth = 1400, kGap = 12;
  int x = kGap, y = kGap, row_h = 0, width = 0;
  std::vector<glm::ivec2> at;
  for (const Image& p : pictures) {
    if (x + p.width + kGap > kRowWidth && x > kGap) {
      x = kGap;
      y += row_h + kGap;
      row_h = 0;
    }
    at.push_back({x, y});
    x += p.width + kGap;
    row_h = std::max(row_h, p.height);
    width = std::max(width, x);
  }
  Image sheet(width, y + row_h + kGap);
  for (glm::vec4& p : sheet.px) p = hex(0x1E2A22);
  for (size_t i = 0; i < pictures.size(); ++i) composite(sheet, pictures[i], glm::vec2(at[i]));
  return sheet;
}

}  // namespace spritegen
