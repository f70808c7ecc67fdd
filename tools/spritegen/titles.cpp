// The main menu's title picture, one per language: the game's name over a line that says what
// it is in the language itself. The files are title_<code>, in the language table's order.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/locale/arabic.h"
#include "recipes.h"
#include "vector.h"

namespace spritegen {

namespace {

struct Title {
  const char* sprite;
  const char* tagline;  ///< UTF-8 in logical order.
  const char* font;     ///< fontconfig pattern of the tagline's script.
  bool arabic = false;  ///< Shaped for display first, as the game shapes its Arabic labels.
};

constexpr Title kTitles[] = {
    {"title_en", "WILD HUNT", "Noto Sans:bold"},
    {"title_zh", "荒野狩猎", "Noto Sans CJK SC:bold"},
    {"title_nl", "WILDE JACHT", "Noto Sans:bold"},
    {"title_ja", "野生の狩り", "Noto Sans CJK JP:bold"},
    {"title_pt", "CAÇA SELVAGEM", "Noto Sans:bold"},
    {"title_fr", "CHASSE SAUVAGE", "Noto Sans:bold"},
    {"title_ar", "الصيد البري", "Noto Sans Arabic:bold", true},
};

// The main menu shows it in a 480 x 150 box; drawn at that size.
constexpr int kWidth = 480, kHeight = 150;
constexpr const char* kBrand = "HUNTFALL";

// Text scaled to fit `box`, its top-left corner where it is put.
TextResult fitted(Context& ctx, const std::string& text, const char* font, glm::vec2 box) {
  TextResult t = ctx.fonts.line(text, font, 96);
  if (!t.error.empty()) return t;
  const float fit = std::min(box.x / static_cast<float>(t.image.width), box.y / static_cast<float>(t.image.height));
  return ctx.fonts.line(text, font, std::clamp(static_cast<int>(std::floor(96.0f * fit)), 4, 1024));
}

void stamp(Image& img, const Image& text, glm::vec2 centre, glm::vec4 ink, glm::vec4 outline) {
  const glm::vec2 at = glm::floor(centre - glm::vec2(text.width, text.height) * 0.5f);
  composite(img, tinted(blurred(text, 3), hex(0x000000, 0.55f)), at + glm::vec2(0.0f, 4.0f));
  composite(img, spread(text, 3.0f, outline), at);
  composite(img, tinted(text, ink), at);
}

Made title(Context& ctx, const Title& t) {
  Image img(kWidth, kHeight);
  TextResult brand = fitted(ctx, kBrand, "Noto Sans:bold", {kWidth - 30.0f, 86.0f});
  if (!brand.error.empty()) return {{}, brand.error};
  const std::string line = t.arabic ? hf::arabic_display_form(t.tagline) : std::string(t.tagline);
  TextResult tagline = fitted(ctx, line, t.font, {kWidth * 0.7f, 34.0f});
  if (!tagline.error.empty()) return {{}, tagline.error};
  // A band behind the tagline ties the two lines together.
  const glm::vec2 band(kWidth * 0.5f, 122.0f);
  fill(img, rounded_box(band, glm::vec2(tagline.image.width * 0.5f + 22.0f, 20.0f), 10.0f),
       linear(band - glm::vec2(0.0f, 20.0f), band + glm::vec2(0.0f, 20.0f), hex(0x5C3B1E, 0.92f), hex(0x3A2412, 0.92f)));
  stamp(img, brand.image, {kWidth * 0.5f, 50.0f}, hex(0xF6E7C1), hex(0x3B2A17));
  composite(img, tinted(tagline.image, hex(0xF2C14E)), glm::floor(band - glm::vec2(tagline.image.width, tagline.image.height) * 0.5f));
  return {std::move(img), {}};
}

}  // namespace

std::vector<Recipe> title_recipes() {
  std::vector<Recipe> out;
  for (const Title& t : kTitles) out.push_back({t.sprite, [t](Context& ctx) { return title(ctx, t); }});
  return out;
}

}  // namespace spritegen
