#pragma once
// Text for the pictures (the language badges), drawn by SDL2_ttf in fonts found by fontconfig:
// the same installed Noto families the game's own text uses.

#include <memory>
#include <string>
#include <string_view>

#include "image.h"

namespace spritegen {

struct TextResult {
  Image image;          ///< White glyph coverage (premultiplied), cropped to the ink.
  std::string error;    ///< Empty on success, else what failed and for which text and font.
};

class Fonts {
 public:
  Fonts();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  /// Empty when fonts can be used, else why not.
  const std::string& error() const { return error_; }

  /// One line of `utf8` in the face fontconfig matches for `pattern` ("Noto Sans:bold"), at
  /// `pixel_size`. The match must be of the family the pattern names: a badge silently drawn in
  /// a stand-in font would ship wrong, so that is an error instead.
  /// [Limit: pixel_size 4..1024]
  TextResult line(std::string_view utf8, const std::string& pattern, int pixel_size);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

}  // namespace spritegen
