/*
 * Turns UTF-8 into code points, sorts them by script and cuts a line into UTF-8 runs that each use
 * one font slot. Splitting takes two passes: the first picks a slot for each code point, asking
 * the caller's query which fonts have the glyph, and the second joins neighbours with equal slots.
 * Nothing is kept between calls.
 */
#include "platform/render/text_runs.h"

#include <array>

namespace hf {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
}

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = 0;
    char32_t cp = 0;
    // The smallest value that needs this length. A lower result is overlong: C0 80 decodes to 0,
    // below 0x80, and is replaced.
    char32_t min = 0;
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    } else if ((b0 & 0xE0) == 0xC0) {
      len = 2; cp = b0 & 0x1F; min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      len = 3; cp = b0 & 0x0F; min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      len = 4; cp = b0 & 0x07; min = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    int got = 1;
    while (got < len && i + got < s.size() &&
           (static_cast<unsigned char>(s[i + got]) & 0xC0) == 0x80) {
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + got]) & 0x3F);
      ++got;
    }
    if (got < len) {
      // Truncated: skip what was read and resume at the byte that broke the sequence.
      out.push_back(kReplacement);
      // The breaking byte is not consumed, so E2 82 41 gives U+FFFD and then "A".
      i += got;
      continue;
    }
    i += len;
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    out.push_back((cp < min || cp > 0x10FFFF || surrogate) ? kReplacement : cp);
  }
  return out;
}

// Does not validate: the caller must pass a code point decode_utf8() could return. U+20AC becomes
// E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

Script script_of(char32_t c) {
  const auto in = [c](char32_t lo, char32_t hi) { return c >= lo && c <= hi; };
  if (in(0x0600, 0x06FF) || in(0x0750, 0x077F) || in(0x08A0, 0x08FF) || in(0xFB50, 0xFDFF) ||
      in(0xFE70, 0xFEFF)) {
    // Arabic-Indic digits are Arabic letters' neighbours in every real string; keeping them
    // strong means a lone "١٢" still picks the Arabic font.
    return Script::kArabic;
  }
  if (in(0x2E80, 0x2FFF) || in(0x3000, 0x303F) || in(0x3040, 0x30FF) || in(0x3100, 0x31FF) ||
      in(0x3400, 0x4DBF) || in(0x4E00, 0x9FFF) || in(0xAC00, 0xD7AF) || in(0x1100, 0x11FF) ||
      in(0xF900, 0xFAFF) || in(0xFF00, 0xFFEF) || in(0x20000, 0x3FFFF)) {
    return Script::kCjk;
  }
  // The gaps between the ASCII ranges are the letters, which are strong. ASCII digits are neutral,
  // unlike the Arabic-Indic ones above.
  if (in(0x20, 0x40) || in(0x5B, 0x60) || in(0x7B, 0x7E) || in(0xA0, 0xBF) || c == 0xD7 ||
      c == 0xF7 || in(0x2000, 0x206F) || in(0x20A0, 0x20CF)) {
    return Script::kNeutral;
  }
  return Script::kOther;
}

std::vector<FontRun> split_font_runs(std::u32string_view line, const GlyphQuery& provides) {
  std::vector<FontRun> runs;
  if (line.empty()) return runs;

  const auto strong_slot = [&](char32_t c) {
    const Script s = script_of(c);
    // The primary is asked first, so a font that covers the whole line spares the caller any query
    // about the fallbacks.
    if (provides(FontSlot::kPrimary, c)) return FontSlot::kPrimary;
    const FontSlot own = s == Script::kArabic ? FontSlot::kArabic
                         : s == Script::kCjk  ? FontSlot::kCjk
                                              : FontSlot::kPrimary;
    if (own != FontSlot::kPrimary && provides(own, c)) return own;
    for (int k = 1; k < kFontSlotCount; ++k) {
      if (provides(static_cast<FontSlot>(k), c)) return static_cast<FontSlot>(k);
    }
    return FontSlot::kPrimary;
  };

  std::vector<FontSlot> slots(line.size(), FontSlot::kPrimary);
  bool have_current = false;
  // Follows strong characters only; a neutral that needs another font leaves it alone, so the next
  // neutral tries the surrounding font again.
  FontSlot current = FontSlot::kPrimary;
  for (size_t i = 0; i < line.size(); ++i) {
    const char32_t c = line[i];
    if (script_of(c) != Script::kNeutral) {
      current = strong_slot(c);
      have_current = true;
      slots[i] = current;
      continue;
    }
    if (!have_current) {
      // Leading neutrals join the first strong character, so "(12) مرحبا" does not start with
      // a needless Latin run when the Arabic font has those glyphs.
      for (size_t j = i + 1; j < line.size(); ++j) {
        if (script_of(line[j]) != Script::kNeutral) {
          current = strong_slot(line[j]);
          break;
        }
      }
      // Set even if no strong character was found: an all-neutral line keeps the primary as its
      // current font, and the search is not repeated.
      have_current = true;
    }
    if (provides(current, c)) {
      slots[i] = current;
    } else if (provides(FontSlot::kPrimary, c)) {
      slots[i] = FontSlot::kPrimary;
    } else {
      // Neither the surrounding font nor the primary has the glyph, so the fallbacks are searched
      // as for a strong character.
      slots[i] = strong_slot(c);
    }
  }

  for (size_t i = 0; i < line.size(); ++i) {
    // A run is opened only when a code point is about to go into it, so none is empty. If the
    // primary lacks Han, "A中B" gives three runs.
    if (runs.empty() || runs.back().slot != slots[i]) runs.push_back({slots[i], {}});
    append_utf8(runs.back().utf8, line[i]);
  }
  return runs;
}

}  // namespace hf
