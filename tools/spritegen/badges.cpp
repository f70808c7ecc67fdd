// The language pictures. A language is not a country, so instead of flags each is a round
// badge with the language's own short name in its own script. The files keep the flag_<code>
// names the language screen uses.

#include <algorithm>
#include <cmath>
#include <string>

#include "recipes.h"
#include "vector.h"

namespace spritegen {

namespace {

struct Badge {
  const char* sprite;
  const char* label;  ///< UTF-8 in display order.
  const char* font;   ///< fontconfig pattern: the script's Noto family, bold.
};

// Han text needs the Japanese or the Chinese form of the CJK font: several shared characters
// are drawn differently, and each badge should look right to its own readers.
constexpr Badge kBadges[] = {
    {"flag_en", "EN", "Noto Sans:bold"},
    {"flag_fr", "FR", "Noto Sans:bold"},
    {"flag_nl", "NL", "Noto Sans:bold"},
    {"flag_pt", "PT", "Noto Sans:bold"},
    {"flag_ja", "日本", "Noto Sans CJK JP:bold"},
    {"flag_zh", "中文", "Noto Sans CJK SC:bold"},
    {"flag_ar", "ع", "Noto Sans Arabic:bold"},
};

// The language screen shows the picture in a 110 x 80 box; drawn at 1.6 times that.
constexpr int kWidth = 176, kHeight = 128;

Made badge(Context& ctx, const Badge& b) {
  Image img(kWidth, kHeight);
  const glm::vec2 c(kWidth * 0.5f, kHeight * 0.5f);
  const float r = kHeight * 0.5f - 6.0f;
  fill(img, circle(c + glm::vec2(0.0f, 3.0f), r), hex(0x000000, 0.45f), 6.0f);
  fill(img, circle(c, r), linear(c - r, c + r, hex(0xF4CF6A), hex(0xA0711F)));
  fill(img, circle(c, r - 5.0f), linear(c - r, c + r, hex(0x8A6420), hex(0xE6BC55)));
  const Sdf face = circle(c, r - 8.0f);
  fill(img, face, linear(c - glm::vec2(0.0f, r), c + glm::vec2(0.0f, r), hex(0x3A5E46), hex(0x1E3628)));
  // Gloss over the upper half of the face.
  fill(img, intersect(face, ellipse(c - glm::vec2(0.0f, r * 0.55f), glm::vec2(r * 0.8f, r * 0.5f))),
       linear(c - glm::vec2(0.0f, r), c, hex(0xFFFFFF, 0.16f), hex(0xFFFFFF, 0.02f)));

  // The label fills the face: as large as fits the inner circle's middle band.
  const float max_w = (r - 8.0f) * 1.5f, max_h = (r - 8.0f) * 0.95f;
  TextResult text = ctx.fonts.line(b.label, b.font, 64);
  if (!text.error.empty()) return {{}, text.error};
  const float fit = std::min(max_w / static_cast<float>(text.image.width), max_h / static_cast<float>(text.image.height));
  text = ctx.fonts.line(b.label, b.font, static_cast<int>(std::floor(64.0f * fit)));
  if (!text.error.empty()) return {{}, text.error};
  const glm::vec2 at = glm::floor(c - glm::vec2(text.image.width, text.image.height) * 0.5f);
  Image shade = tinted(blurred(text.image, 2), hex(0x000000, 0.6f));
  composite(img, shade, at + glm::vec2(0.0f, 2.0f));
  composite(img, tinted(text.image, hex(0xFFFFFF)), at);
  return {std::move(img), {}};
}

}  // namespace

std::vector<Recipe> badge_recipes() {
  std::vector<Recipe> out;
  for (const Badge& b : kBadges) out.push_back({b.sprite, [b](Context& ctx) { return badge(ctx, b); }});
  return out;
}

}  // namespace spritegen
