#pragma once
// Turns display-ready UTF-8 into pixels with SDL2_ttf, picking Noto fonts through fontconfig.
// CPU only: the renderer uploads what comes out and caches it.

#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/render/render_types.h"

namespace hf {

/// Which installed families stand in for each script when the caller names none.
struct FontFamilies {
  std::string latin = "Noto Sans";          ///< Primary font for text with no family given.
  std::string arabic = "Noto Sans Arabic";  ///< Fall-back for Arabic code points.
  std::string cjk = "Noto Sans CJK SC";     ///< Fall-back for Han, kana and Hangul.
};

/// Largest pixel size text is drawn at; larger requests are clamped (a title fills a phone
/// screen well below this).
inline constexpr int kMaxTextPixelSize = 512;

/// Longest text drawn as one label, code points. A screen holds a few hundred characters; a
/// label past this is broken data, and laying it out would take seconds a frame (combining
/// marks stacked on one letter cost the shaper time that grows with the square of their count).
inline constexpr size_t kMaxTextCodePoints = 2048;
/// Most lines in one label.
inline constexpr int kMaxTextLines = 128;
/// Largest side of a label's picture, pixels: wider than any screen we target, and within the
/// texture size of every desktop GPU (a texture past the GPU's limit is refused, and the label
/// would be drawn again every frame in vain).
inline constexpr int kMaxTextImageSide = 4096;
/// Largest label picture, pixels (16 MB of RGBA).
inline constexpr size_t kMaxTextImagePixels = 4u * 1024u * 1024u;

class TextRaster {
 public:
  explicit TextRaster(FontFamilies families = {});
  ~TextRaster();
  TextRaster(const TextRaster&) = delete;
  TextRaster& operator=(const TextRaster&) = delete;

  /// Empty when fonts can be used, otherwise why not (SDL2_ttf or fontconfig failed to start).
  const std::string& error() const { return error_; }

  /// Renders `utf8` left to right as given, one line per '\n', each line placed inside the
  /// block by `align`. Pixels are premultiplied RGBA of `color` (alpha is coverage). A blank
  /// string gives a 0-width image with the line height. `family` empty means the primary
  /// font. [Limit: pixel_size 1..kMaxTextPixelSize, clamped] Text past kMaxTextCodePoints or
  /// kMaxTextLines, or whose picture would pass kMaxTextImageSide or kMaxTextImagePixels, is
  /// refused with a logged warning and gives a 0x0 image.
  Image rasterize(std::string_view utf8, int pixel_size, glm::u8vec3 color, TextAlign align,
                  std::string_view family = {});

  /// Size in pixels the same call to rasterize() would produce, without drawing (0x0 for text
  /// rasterize() refuses).
  glm::ivec2 measure(std::string_view utf8, int pixel_size, std::string_view family = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

}  // namespace hf
