/*
 * Turns a line of text into a cropped coverage image in three stages: fontconfig resolves the
 * pattern to a font file and face index, SDL2_ttf renders that face, and the alpha channel is
 * copied out within the bounds of its ink. Start-up failures are kept in `error_`, and `line`
 * returns that text before touching either library. Each call matches, opens and closes its font
 * anew, so nothing is cached between calls.
 */
#include "text.h"

#include <strings.h>

#include <algorithm>
#include <climits>

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>
#include <fontconfig/fontconfig.h>

namespace spritegen {

// What the destructor must release. `ttf` records that TTF_Init succeeded, so TTF_Quit runs only
// to balance it, even when fontconfig failed afterwards.
struct Fonts::Impl {
  FcConfig* fc = nullptr;
  bool ttf = false;
};

Fonts::Fonts() : impl_(std::make_unique<Impl>()) {
  if (TTF_Init() != 0) {
    error_ = fmt::format("SDL2_ttf cannot start: {}", TTF_GetError());
    return;
  }
  impl_->ttf = true;
  impl_->fc = FcInitLoadConfigAndFonts();
  if (impl_->fc == nullptr) error_ = "fontconfig cannot load its configuration";
}

Fonts::~Fonts() {
  if (impl_->fc != nullptr) FcConfigDestroy(impl_->fc);
  if (impl_->ttf) TTF_Quit();
}

TextResult Fonts::line(std::string_view utf8, const std::string& pattern, int pixel_size) {
  TextResult out;
  if (!error_.empty()) {
    out.error = error_;
    return out;
  }
  pixel_size = std::clamp(pixel_size, 4, 1024);
  FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (want == nullptr) {
    out.error = fmt::format("font pattern \"{}\" cannot be parsed", pattern);
    return out;
  }
  FcChar8* family_wanted = nullptr;
  // Copied, because the returned pointer belongs to `want`, which is destroyed before the family
  // is compared.
  std::string family = FcPatternGetString(want, FC_FAMILY, 0, &family_wanted) == FcResultMatch
                           ? reinterpret_cast<const char*>(family_wanted)
                           : std::string();
  FcConfigSubstitute(impl_->fc, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(impl_->fc, want, &result);
  FcPatternDestroy(want);
  if (match == nullptr) {
    out.error = fmt::format("no font matches \"{}\"", pattern);
    return out;
  }
  FcChar8* file = nullptr;
  int index = 0;
  // FcFontMatch returns the nearest font even when the requested family is absent, so the names
  // are compared here. A font may list several, and one match ignoring case is enough; a pattern
  // without a family accepts whatever was found.
  bool same_family = family.empty();
  FcChar8* got = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &got) == FcResultMatch; ++i)
    same_family = same_family || strcasecmp(reinterpret_cast<const char*>(got), family.c_str()) == 0;
  const bool has_file = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  const std::string path = has_file ? reinterpret_cast<const char*>(file) : std::string();
  FcPatternDestroy(match);
  if (!has_file || !same_family) {
    out.error = fmt::format("font family \"{}\" (for \"{}\") is not installed{}", family, pattern,
                            has_file ? "; fontconfig offered " + path : "");
    return out;
  }

  TTF_Font* font = TTF_OpenFontIndex(path.c_str(), pixel_size, index);
  if (font == nullptr) {
    out.error = fmt::format("cannot open {} (face {}): {}", path, index, TTF_GetError());
    return out;
  }
  const std::string text(utf8);
  SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  // RGBA32 fixes the byte order as R, G, B, A on every platform, which is why `alpha` can read
  // byte 3 of each pixel.
  SDL_Surface* s = raw != nullptr ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (raw != nullptr) SDL_FreeSurface(raw);
  TTF_CloseFont(font);
  if (s == nullptr) {
    out.error = fmt::format("\"{}\" cannot be drawn in {}: {}", text, path, TTF_GetError());
    return out;
  }

  // Crop to the ink so callers centre what is seen, not the font's line box.
  SDL_LockSurface(s);
  auto alpha = [&](int x, int y) { return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3]; };
  // The bounds start inside out, so the first inked pixel sets all four; x1 still at -1 means
  // there was no ink, as with a line of spaces.
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      if (alpha(x, y) > 0) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) {
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    out.error = fmt::format("\"{}\" has no visible glyphs in {}", text, path);
    return out;
  }
  // Both bounds are inclusive, hence the + 1: ink in columns 3 to 10 gives a width of 8.
  out.image = Image(x1 - x0 + 1, y1 - y0 + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.image.at(x - x0, y - y0) = glm::vec4(static_cast<float>(alpha(x, y)) / 255.0f);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return out;
}

}  // namespace spritegen
