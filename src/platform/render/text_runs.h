#pragma once
// Splitting display-ready text into runs that each go to one font. No font library here: the
// caller says which font provides which code point, so the rules are tested on their own.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hf {

/// Replaces each malformed UTF-8 sequence (stray continuation byte, truncated or overlong
/// sequence, surrogate, value past U+10FFFF) with U+FFFD, so bad input draws a box, not garbage.
std::u32string decode_utf8(std::string_view utf8);

void append_utf8(std::string& out, char32_t code_point);

enum class Script : uint8_t {
  kNeutral,  ///< Spaces, digits, punctuation: takes the font of the text around it.
  kArabic,
  kCjk,      ///< Han, kana, Hangul and their punctuation.
  kOther,    ///< Latin and everything else Noto Sans covers.
};

Script script_of(char32_t code_point);

/// The fonts a piece of text may use. The primary is the requested family (Noto Sans unless the
/// caller named one); the others are the per-script fall-backs.
enum class FontSlot : uint8_t { kPrimary = 0, kArabic = 1, kCjk = 2 };
inline constexpr int kFontSlotCount = 3;

struct FontRun {
  FontSlot slot = FontSlot::kPrimary;
  std::string utf8;  ///< Valid UTF-8 for that font, never empty.
};

/// True when the font in `slot` has a glyph for `code_point`.
using GlyphQuery = std::function<bool(FontSlot slot, char32_t code_point)>;

/// Splits one line (no line breaks) into font runs, left to right as given. A strong code point
/// goes to the primary font when it has the glyph, else to its script's font, else to any font
/// that has it, else to the primary (which draws a missing-glyph box). Neutral code points
/// stay in the run around them when its font has them, so "ما 12" stays one Arabic run.
std::vector<FontRun> split_font_runs(std::u32string_view line, const GlyphQuery& provides);

}  // namespace hf
