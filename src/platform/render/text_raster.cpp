/*
 * Lays text out as lines of font runs, then copies the drawn runs into one image and premultiplies
 * it. Measuring and drawing share three steps (decode within the limits, lay out, check the
 * picture size), which is why their sizes agree; drawing then reuses the widths and font pointers
 * the layout stored. Resolved families, open fonts and warning counters live in Impl and carry
 * over between calls. The font cache owns the fonts, so a layout must not outlive the call that
 * made it. SDL2_ttf must start before the first font opens and stop after the last one closes.
 */
#include "platform/render/text_raster.h"

#include <algorithm>
#include <array>
#include <strings.h>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>
#include <fontconfig/fontconfig.h>
#include <spdlog/spdlog.h>

#include "platform/render/lru_cache.h"
#include "platform/render/text_runs.h"

namespace hf {

namespace {

// Each open face holds FreeType's glyph cache for one size; a UI uses a handful of sizes in a
// few families, so a few dozen cover every screen without reopening fonts each frame.
constexpr size_t kMaxOpenFonts = 32;

// Where one family's font lives on disk; index picks the face inside a collection file. When found
// is false the path is empty and must not be opened.
struct FontFile {
  std::string path;
  int index = 0;
  bool found = false;
};

bool same_family(const char* a, const std::string& b) {
  return a != nullptr && strcasecmp(a, b.c_str()) == 0;
}

// Refused labels are logged by their first characters, this many of them; after that the log
// says no more, so a label that changes every frame cannot flood it.
constexpr int kMaxRefusalWarnings = 8;
constexpr size_t kShownPrefix = 40;

// Drops control characters the fonts would draw as boxes; tabs become a space.
std::u32string clean_line(std::u32string_view line) {
  // Line breaks are split off before this runs, but the '\r' of a "\r\n" pair still arrives and is
  // dropped here: "a\tb\r" becomes "a b".
  std::u32string out;
  out.reserve(line.size());
  for (char32_t c : line) {
    if (c == U'\t') {
      out.push_back(U' ');
    } else if (c >= 0x20 && c != 0x7F) {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

struct TextRaster::Impl {
  FontFamilies families;
  FcConfig* fc = nullptr;
  bool ttf_started = false;
  // Failed lookups are stored too, so fontconfig is asked once per family name.
  std::unordered_map<std::string, FontFile> resolved;
  LruCache<std::string, TTF_Font*> fonts{kMaxOpenFonts, kMaxOpenFonts,
                                        [](TTF_Font*& f) { TTF_CloseFont(f); }};
  std::unordered_set<std::string> warned;
  int refusals = 0;

  // The three vectors run in parallel: entry r of each describes the same run, so they must grow
  // together. width is the sum of run_widths.
  struct Line {
    std::vector<FontRun> runs;
    std::vector<TTF_Font*> run_fonts;
    std::vector<int> run_widths;
    int width = 0;
  };
  // The metrics hold for the whole block, so one tall fallback font on one line spaces out every
  // line. descent is zero or negative, as SDL2_ttf reports it.
  struct Block {
    std::vector<Line> lines;
    int ascent = 0;
    int descent = 0;
    int line_step = 0;
    int width = 0;
    int height = 0;
  };

  void warn_once(const std::string& key, const std::string& message) {
    if (warned.insert(key).second) spdlog::warn("{}", message);
  }

  // The returned reference stays valid as more families are added, because unordered_map does not
  // move its elements when it rehashes.
  const FontFile& resolve(const std::string& family) {
    if (auto it = resolved.find(family); it != resolved.end()) return it->second;
    FontFile file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern != nullptr) {
      // FcFontMatch expects both substitutions to have been applied to the pattern first.
      FcConfigSubstitute(fc, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      FcPattern* match = FcFontMatch(fc, pattern, &result);
      if (match != nullptr) {
        FcChar8* path = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
          // The string belongs to the match pattern, so it is copied before the pattern is
          // destroyed.
          file.path = reinterpret_cast<const char*>(path);
          file.found = true;
          if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) file.index = index;
          bool exact = false;
          FcChar8* got = nullptr;
          // fontconfig returns its closest font even when the family is absent, so a match alone
          // proves nothing. A font may list several family names; one equal name is enough to
          // count as installed.
          for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &got) == FcResultMatch; ++i) {
            exact = exact || same_family(reinterpret_cast<const char*>(got), family);
          }
          if (!exact) {
            warn_once("family:" + family, fmt::format("font family \"{}\" is not installed; using {}",
                                                      family, file.path));
          }
        }
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pattern);
    }
    if (!file.found) {
      warn_once("family:" + family, fmt::format("no font file found for family \"{}\"", family));
    }
    return resolved.emplace(family, std::move(file)).first->second;
  }

  TTF_Font* font(const std::string& family, int size) {
    const FontFile& file = resolve(family);
    if (!file.found) return nullptr;
    // Keyed by file, face and size instead of family, so two families that resolve to the same
    // file share one open font.
    const std::string key = fmt::format("{}#{}@{}", file.path, file.index, size);
    if (TTF_Font** f = fonts.find(key)) return *f;
    TTF_Font* f = TTF_OpenFontIndex(file.path.c_str(), size, file.index);
    // A failed open is not cached: later calls try again, but the warning appears once per file.
    if (f == nullptr) {
      warn_once("open:" + file.path, fmt::format("cannot open font {} (face {}) for \"{}\": {}",
                                                 file.path, file.index, family, TTF_GetError()));
      return nullptr;
    }
    return fonts.insert(key, f, 1);
  }

  void refuse(std::string_view utf8, const std::string& why) {
    if (refusals >= kMaxRefusalWarnings) return;
    // Counted before logging, so the eighth message is the one that announces the silence after
    // it.
    ++refusals;
    std::string shown(utf8.substr(0, kShownPrefix));
    for (char& c : shown)
      if (c == '\n' || c == '\r') c = ' ';
    spdlog::warn("text \"{}{}\" is not drawn: {}{}", shown, utf8.size() > kShownPrefix ? "..." : "", why,
                 refusals == kMaxRefusalWarnings ? " (further refused labels are not logged)" : "");
  }

  // Null when the text is past the limits (logged), checked before any font work: the cost of
  // laying text out grows with its length.
  std::optional<std::u32string> decode_within_limits(std::string_view utf8) {
    // Each code point takes at least one byte, so this skips decoding megabytes of text.
    if (utf8.size() > kMaxTextCodePoints * 4) {
      // A UTF-8 sequence takes at most four bytes, so more than 2048 * 4 = 8192 bytes must decode
      // to more than 2048 code points.
      refuse(utf8, fmt::format("{} bytes of text, more than {} characters can take", utf8.size(), kMaxTextCodePoints));
      return std::nullopt;
    }
    std::u32string text = decode_utf8(utf8);
    if (text.size() > kMaxTextCodePoints) {
      refuse(utf8, fmt::format("{} characters, more than {}", text.size(), kMaxTextCodePoints));
      return std::nullopt;
    }
    // Counts lines as layout() does: empty text is one line and "a\n" is two.
    if (const auto lines = std::count(text.begin(), text.end(), U'\n') + 1; lines > kMaxTextLines) {
      refuse(utf8, fmt::format("{} lines, more than {}", lines, kMaxTextLines));
      return std::nullopt;
    }
    return text;
  }

  // The sides are checked as well as the area: 4096x1024 is exactly the pixel limit and passes,
  // 4096x1025 is refused, and so is 5000x10 despite its small area.
  bool fits(std::string_view utf8, const Block& block) {
    if (block.width <= kMaxTextImageSide && block.height <= kMaxTextImageSide &&
        static_cast<size_t>(block.width) * static_cast<size_t>(block.height) <= kMaxTextImagePixels)
      return true;
    refuse(utf8, fmt::format("its picture would be {}x{} pixels, more than {} a side or {} in all", block.width,
                             block.height, kMaxTextImageSide, kMaxTextImagePixels));
    return false;
  }

  // Builds the lines and then the shared metrics. Missing fonts do not stop it: their runs get
  // zero width.
  Block layout(std::u32string_view text, int size, std::string_view family) {
    Block block;
    std::array<TTF_Font*, kFontSlotCount> slot_fonts{};
    slot_fonts[0] = font(family.empty() ? families.latin : std::string(family), size);
    bool fallbacks_open = false;
    const auto provides = [&](FontSlot slot, char32_t c) {
      if (slot != FontSlot::kPrimary && !fallbacks_open) {
        // Only text that needs them pays for opening the big Arabic and CJK faces.
        slot_fonts[1] = font(families.arabic, size);
        slot_fonts[2] = font(families.cjk, size);
        // Set even when a fallback failed to open, so the attempt is not repeated for each
        // character.
        fallbacks_open = true;
      }
      // The slot's enum value is the index into slot_fonts, so the order here must follow
      // FontSlot.
      TTF_Font* f = slot_fonts[static_cast<int>(slot)];
      return f != nullptr && TTF_GlyphIsProvided32(f, static_cast<Uint32>(c)) != 0;
    };

    std::vector<TTF_Font*> used;
    size_t start = 0;
    // The comparison includes the end, so empty text and a trailing '\n' still yield a last, blank
    // line.
    while (start <= text.size()) {
      size_t end = text.find(U'\n', start);
      if (end == std::u32string::npos) end = text.size();
      Line line;
      const std::u32string cleaned = clean_line(text.substr(start, end - start));
      line.runs = split_font_runs(cleaned, provides);
      for (const FontRun& run : line.runs) {
        TTF_Font* f = slot_fonts[static_cast<int>(run.slot)];
        if (f == nullptr) f = slot_fonts[0];
        int w = 0;
        int h = 0;
        // A null font here means the primary is missing too. The run is still recorded, with width
        // 0, to keep the vectors aligned.
        if (f != nullptr && TTF_SizeUTF8(f, run.utf8.c_str(), &w, &h) != 0) w = 0;
        line.run_fonts.push_back(f);
        line.run_widths.push_back(w);
        line.width += w;
        if (f != nullptr && std::find(used.begin(), used.end(), f) == used.end()) used.push_back(f);
      }
      block.width = std::max(block.width, line.width);
      block.lines.push_back(std::move(line));
      start = end + 1;
    }
    // Text of blank lines alone used no font; the primary then supplies the height.
    if (used.empty() && slot_fonts[0] != nullptr) used.push_back(slot_fonts[0]);
    for (TTF_Font* f : used) {
      block.ascent = std::max(block.ascent, TTF_FontAscent(f));
      block.descent = std::min(block.descent, TTF_FontDescent(f));
      block.line_step = std::max(block.line_step, TTF_FontLineSkip(f));
    }
    const int line_height = block.ascent - block.descent;
    // The largest line skip can still be less than the tallest ascent plus the deepest descent
    // when they come from different fonts; lines would then overlap.
    block.line_step = std::max(block.line_step, line_height);
    // With ascent 20, descent -5, step 27 and three lines: 25 + 27 * 2 = 79. There is at least one
    // line, so size() - 1 cannot wrap.
    block.height = line_height + block.line_step * static_cast<int>(block.lines.size() - 1);
    return block;
  }
};

// Failure is reported through error_, not thrown; measure() and rasterize() then return empty
// results without touching a font.
TextRaster::TextRaster(FontFamilies families) : impl_(std::make_unique<Impl>()) {
  impl_->families = std::move(families);
  if (TTF_Init() != 0) {
    error_ = fmt::format("cannot start SDL2_ttf: {}", TTF_GetError());
    return;
  }
  impl_->ttf_started = true;
  impl_->fc = FcInitLoadConfigAndFonts();
  if (impl_->fc == nullptr) error_ = "cannot load the fontconfig configuration";
}

TextRaster::~TextRaster() {
  // Fonts must be closed while SDL2_ttf is still running, hence before TTF_Quit().
  impl_->fonts.clear();
  if (impl_->fc != nullptr) FcConfigDestroy(impl_->fc);
  if (impl_->ttf_started) TTF_Quit();
}

glm::ivec2 TextRaster::measure(std::string_view utf8, int pixel_size, std::string_view family) {
  if (!error_.empty()) return {0, 0};
  // Clamped exactly as in rasterize(); a difference would make the two sizes disagree.
  pixel_size = std::clamp(pixel_size, 1, kMaxTextPixelSize);
  const std::optional<std::u32string> text = impl_->decode_within_limits(utf8);
  if (!text) return {0, 0};
  const Impl::Block block = impl_->layout(*text, pixel_size, family);
  if (!impl_->fits(utf8, block)) return {0, 0};
  return {block.width, block.height};
}

Image TextRaster::rasterize(std::string_view utf8, int pixel_size, glm::u8vec3 color,
                            TextAlign align, std::string_view family) {
  Image image;
  if (!error_.empty()) return image;
  pixel_size = std::clamp(pixel_size, 1, kMaxTextPixelSize);
  const std::optional<std::u32string> text = impl_->decode_within_limits(utf8);
  if (!text) return image;
  const Impl::Block block = impl_->layout(*text, pixel_size, family);
  if (!impl_->fits(utf8, block)) return image;
  image.width = block.width;
  image.height = block.height;
  image.rgba.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4, 0);
  // Blank text leaves here with its line height kept, since there are no pixels to draw.
  if (image.width == 0 || image.height == 0) return image;

  // Full opacity, so the alpha of the drawn surface is glyph coverage alone.
  const SDL_Color fg{color.r, color.g, color.b, 255};
  int line_top = 0;
  for (const Impl::Line& line : block.lines) {
    int x = 0;
    if (align == TextAlign::kCenter) x = (block.width - line.width) / 2;
    if (align == TextAlign::kRight) x = block.width - line.width;
    for (size_t r = 0; r < line.runs.size(); ++r) {
      TTF_Font* f = line.run_fonts[r];
      if (f == nullptr) continue;
      SDL_Surface* raw = TTF_RenderUTF8_Blended(f, line.runs[r].utf8.c_str(), fg);
      // RGBA32 means bytes in R, G, B, A order on either endianness, which the offsets below and
      // the image rely on.
      SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
      if (raw) SDL_FreeSurface(raw);
      if (s == nullptr) {
        x += line.run_widths[r];
        continue;  // Whitespace-only runs render nothing; that is not an error.
      }
      // Runs of different fonts share one baseline: each sits lower by how much shorter its
      // ascent is than the tallest font on the block.
      const int y0 = line_top + block.ascent - TTF_FontAscent(f);
      SDL_LockSurface(s);
      for (int sy = 0; sy < s->h; ++sy) {
        const int dy = y0 + sy;
        // Glyphs may reach past the measured box; those pixels are cut off instead of written
        // outside the image.
        if (dy < 0 || dy >= image.height) continue;
        const auto* src = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(sy) * s->pitch;
        for (int sx = 0; sx < s->w; ++sx) {
          const int dx = x + sx;
          if (dx < 0 || dx >= image.width) continue;
          uint8_t* dst = &image.rgba[(static_cast<size_t>(dy) * image.width + dx) * 4];
          // Keep the stronger coverage where neighbouring runs' glyphs overhang each other.
          if (src[sx * 4 + 3] > dst[3]) std::memcpy(dst, src + sx * 4, 4);
        }
      }
      SDL_UnlockSurface(s);
      SDL_FreeSurface(s);
      // Advances by the measured width, not the surface's, so the runs add up to the line width
      // used for alignment.
      x += line.run_widths[r];
    }
    line_top += block.line_step;
  }
  // Premultiplied last, because the overlap test above copies unmultiplied pixels. Adding 127
  // rounds to nearest: 200 at alpha 130 gives 26127 / 255 = 102, where plain division would give
  // 101.
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    const unsigned a = image.rgba[i + 3];
    for (int c = 0; c < 3; ++c) image.rgba[i + c] = static_cast<uint8_t>((image.rgba[i + c] * a + 127) / 255);
  }
  return image;
}

}  // namespace hf
