#pragma once
// Captions that keep to their box. A label is laid out for its English text; in French or
// Arabic the same caption can be half again as wide and would spill out of its button or tile.
// Before a text is drawn it is fitted to its rectangle: broken into lines at the places the
// Unicode rules allow while the rectangle is tall enough for them, otherwise drawn a little
// smaller, down to a floor below which it would not be readable. The measuring is the
// renderer's, passed in, so the rules are tested without a window.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/ui_types.h"

namespace hf::scene {

/// The smallest share of its own size a caption is drawn at to make it fit; below it a label is
/// too small to read on a phone, so a longer text then spills out of its box instead.
inline constexpr float kMinFitShare = 0.55f;

/// Pixel size of a block of text (one line per '\n') at a pixel size.
using MeasureText = std::function<glm::vec2(std::string_view text, float pixel_size)>;
/// Byte offsets where a line may start (hf::line_break_offsets).
using LineBreaks = std::function<std::vector<size_t>(std::string_view text)>;

struct FittedText {
  std::string text;      ///< The caption with '\n' where it was broken.
  float font_size = 0.0f;///< Pixels to draw it at.
  glm::vec2 block{0.0f}; ///< Its measured size at that font size, pixels.
};

/// Fits `text` drawn at `font_size` into a `box` (pixels). A text that fits, a box of no width
/// and kOverflow keep the text as it is. Right-to-left text arrives in visual order, so its
/// first line is the right-hand end of the string.
FittedText fit_text(std::string_view text, float font_size, glm::vec2 box, ui::TextOverflow overflow,
                    bool right_to_left, const MeasureText& measure, const LineBreaks& breaks);

/// `text` broken into lines no wider than `width` at `font_size` (a word wider than that stays
/// alone on its line); existing line breaks are kept.
std::vector<std::string> wrap_lines(std::string_view text, float font_size, float width, bool right_to_left,
                                    const MeasureText& measure, const LineBreaks& breaks);

/// Remembers fitted captions from frame to frame: a label is measured again only when its text,
/// size, box or font changes, not every frame.
class TextFitCache {
 public:
  /// The fitted form of a kText command; `family` is the font it will be drawn in.
  const FittedText& fit(const ui::DrawCommand& text, std::string_view family, const MeasureText& measure,
                        const LineBreaks& breaks);
  size_t size() const { return fits_.size(); }

 private:
  std::unordered_map<std::string, FittedText> fits_;
  std::string key_;  ///< Reused each call.
};

}  // namespace hf::scene
